// Placeholder until the MongoDB run lands.
#include "sqltest/runnotavailable.h"
#include "sqltest/sqltestappimpl.h"

namespace ZSQLTEST
{
void SQLTestAppImpl::RunMongoDBTest() { throw RunNotAvailable("The MongoDB run is not available in this build yet."); }
}  // namespace ZSQLTEST
