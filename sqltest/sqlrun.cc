// Placeholder until the SQL run lands.
#include "sqltest/runnotavailable.h"
#include "sqltest/sqltestappimpl.h"

namespace ZSQLTEST
{
void SQLTestAppImpl::Run(bool, const char*) { throw RunNotAvailable("The SQL run is not available in this build yet."); }
}  // namespace ZSQLTEST
