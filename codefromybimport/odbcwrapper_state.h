// The process-wide state of the connection layer. Built before main (the
// locks are created then) and destroyed at exit in reverse order.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "zdb/compositetable.h"
#include "zdb/connection.h"
#include "zsynch/locks.h"

namespace ZSQLTEST
{
using CriticalSectionPtr = ZBase::StrongPtr<ZSynch::CriticalSection, ZBase::DisposeC<ZSynch::CriticalSection>>;
using SemaphorePtr = ZBase::StrongPtr<ZSynch::Semaphore, ZBase::DisposeC<ZSynch::Semaphore>>;

// Kept by InitConnectionManager, released by DestroyConnectionPool (main thread).
extern ZBase::SmartPtrI<ZDb::ConnectionManager> gConnectionManager;

// The insertion buffer: rows gathered per SQL text, with the number flags of
// the item that made the entry. Guarded by gInsertionBufferLock; reader
// threads and the final flush.
extern CriticalSectionPtr gInsertionBufferLock;
extern std::map<std::wstring, ZBase::SmartPtrI<ZDb::CompositeTable>> gInsertionBuffer;
extern std::map<std::wstring, std::vector<bool>> gInsertionFlags;

// The pool. gPoolLock guards both lists, gConnectionString, gDBType and
// gPoolSize; reader threads check wrappers out and back, the main thread
// makes and destroys the pool. gPoolSemaphore holds one unit per wrapper of
// the free list; a check-out takes its unit before it takes gPoolLock and
// never waits while holding the lock. A buffer lock may be held while
// gPoolLock is taken, never the reverse.
extern CriticalSectionPtr gPoolLock;
extern std::list<ODBCWrapper*> gFreeConnectionPool;       // idle, the front handed out first
extern std::set<ODBCWrapper*> gCheckedOutConnectionPool;  // checked out and still existing
extern SemaphorePtr gPoolSemaphore;                       // set by InitConnectionPool
extern ZBase::SQLWString gConnectionString;               // for new wrappers; never shown
extern ZDb::DATABASE_TYPE gDBType;
extern int gPoolSize;  // connections InitConnectionPool made

// The special update path: registrations, guarded by gSpecialTableLock.
extern CriticalSectionPtr gSpecialTableLock;
extern std::map<std::wstring, std::wstring> gCreateTableSQL;
extern std::map<std::wstring, std::wstring> gSpecialUpdateSQL;
extern std::map<std::wstring, int> gKeyColumnCount;

// Copy settings: written by the configuration load before any worker
// starts, read without a lock afterwards.
extern std::wstring gRemotePath;
extern std::wstring gCopyPath;
extern int gCopyBatchSize;

// The copy buffer: tables gathered per table name, with the number flags of
// the item that made the entry. Guarded by gCopyBufferLock.
extern CriticalSectionPtr gCopyBufferLock;
extern std::map<std::wstring, std::vector<bool>> gCopyFlags;
extern std::map<std::wstring, std::vector<ZBase::SmartPtrI<ZDb::Table>>> gCopyBuffer;

// Rows at which the insertion buffer writes; set before the reader threads start.
extern int gInsertBatchSize;

// How long a check-out waits on the semaphore before it looks at the lists
// again (a wrapper may have been lost by every holder). Tests shorten it.
extern std::int64_t gPoolRecheckMilliseconds;
}  // namespace ZSQLTEST
