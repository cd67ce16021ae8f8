#include "tests/support/connectionpool.h"

#include "codefromybimport/odbcwrapper_poolstate.h"

namespace TestSupport
{
void DiscardConnectionPool()
{
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
        for (ZSQLTEST::ODBCWrapper* lpConn : ZSQLTEST::gCheckedOutConnectionPool) delete lpConn;
        ZSQLTEST::gCheckedOutConnectionPool.clear();
    }
    ZSQLTEST::ODBCWrapper::DestroyConnectionPool();
    ZSQLTEST::gPoolSemaphore.Reset(NULL);
    ZSQLTEST::gPoolSize = 0;
}
}  // namespace TestSupport
