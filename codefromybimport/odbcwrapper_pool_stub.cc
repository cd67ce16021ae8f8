// Placeholder until the pooled connection layer lands.
#include "codefromybimport/odbcwrapper.h"

namespace ZSQLTEST
{
void ODBCWrapper::InitConnectionPool(int, const ZBase::SQLWString&, ZDb::DATABASE_TYPE) {}
void ODBCWrapper::DestroyConnectionPool() {}
}  // namespace ZSQLTEST
