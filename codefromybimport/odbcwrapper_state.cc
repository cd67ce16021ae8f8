// Definitions of the connection layer's process-wide state, in the order of
// their construction (the locks first of each group). gRemotePath and
// gCopyPath live with SetCopyPaths.
#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_poolstate.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"

namespace ZSQLTEST
{
// Constructed first and so destroyed last, after the buffers and the pool's lists below.
ZBase::SmartPtrI<ZDb::ConnectionManager> gConnectionManager;
// Each lock stands above the data it guards, so it is built before that data and outlives it at
// exit.
CriticalSectionPtr gInsertionBufferLock(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
std::map<std::wstring, ZBase::SmartPtrI<ZDb::CompositeTable>> gInsertionBuffer;
std::map<std::wstring, std::vector<bool>> gInsertionFlags;
CriticalSectionPtr gPoolLock(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
// Plain pointers: destroying the two lists at exit deletes no wrapper.
std::list<ODBCWrapper*> gFreeConnectionPool;
std::set<ODBCWrapper*> gCheckedOutConnectionPool;
// Empty until InitConnectionPool sets it, so no check-out can wait on it earlier.
SemaphorePtr gPoolSemaphore;
ZBase::SQLWString gConnectionString;
CriticalSectionPtr gSpecialTableLock(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
std::map<std::wstring, std::wstring> gCreateTableSQL;
std::map<std::wstring, std::wstring> gSpecialUpdateSQL;
std::map<std::wstring, int> gKeyColumnCount;
CriticalSectionPtr gCopyBufferLock(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
std::map<std::wstring, std::vector<bool>> gCopyFlags;
std::map<std::wstring, std::vector<ZBase::SmartPtrI<ZDb::Table>>> gCopyBuffer;

// This and the numbers below have constant initial values, in place before any constructor above
// runs.
ZDb::DATABASE_TYPE gDBType = static_cast<ZDb::DATABASE_TYPE>(0);
int gPoolSize = 0;
int gInsertBatchSize = 100;
int gCopyBatchSize = 10000;

std::int64_t gPoolRecheckMilliseconds = 1000;
}  // namespace ZSQLTEST
