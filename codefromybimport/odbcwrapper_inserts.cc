// Insert statements for each database type.
#include "codefromybimport/odbcwrapper.h"

namespace ZSQLTEST
{
bool ODBCWrapper::Insert(const wchar_t*, ZBase::SmartPtrI<ZDb::Table>&, bool) { return false; }
}  // namespace ZSQLTEST
