// The connection pool's process-wide state (odbcwrapper_pool.cc). Built
// before main (the lock is created then) and destroyed at exit.
#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_lockptrs.h"
#include "common/base/defines/smartptri.h"
#include "zdb/connection.h"

namespace ZSQLTEST
{
// Kept by InitConnectionManager, released by DestroyConnectionPool (main thread).
extern ZBase::SmartPtrI<ZDb::ConnectionManager> gConnectionManager;

// gPoolLock guards both lists, gConnectionString, gDBType and gPoolSize;
// reader threads check wrappers out and back, the main thread makes and
// destroys the pool. gPoolSemaphore holds one unit per wrapper of the free
// list; a check-out takes its unit before it takes gPoolLock and never
// waits while holding the lock. A buffer lock may be held while gPoolLock
// is taken, never the reverse.
extern CriticalSectionPtr gPoolLock;
extern std::list<ODBCWrapper*> gFreeConnectionPool;       // idle, the front handed out first
extern std::set<ODBCWrapper*> gCheckedOutConnectionPool;  // checked out and still existing
extern SemaphorePtr gPoolSemaphore;                       // set by InitConnectionPool
extern ZBase::SQLWString gConnectionString;               // for new wrappers; never shown
extern ZDb::DATABASE_TYPE gDBType;
extern int gPoolSize;  // connections InitConnectionPool made

// How long a check-out waits on the semaphore before it looks at the lists
// again (a wrapper may have been lost by every holder). Tests shorten it.
extern std::int64_t gPoolRecheckMilliseconds;
}  // namespace ZSQLTEST
