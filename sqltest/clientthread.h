// ZSQLTEST::ClientThread: a reader thread of the SQL run. It takes the
// newest work item from the application's queue, hands it to the
// connection layer's operation for its kind (a query, the buffered insert
// or the buffered copy) and counts it, until the queue is empty while no
// writer thread runs any more, or until anything is thrown in its loop.
//
// Threads: constructed on the thread of the SQL run, run by the thread that
// ZSynch::SpawnThread starts. It reaches the application through a plain
// pointer (no reference): the application keeps the thread handles and
// waits for the thread before it goes. It takes no lock of its own; the
// queue, the thread counts and the connection layer lock inside their
// operations.
#pragma once

#include <vector>

#include "common/synch/defines/referencecountedimpl.h"
#include "common/synch/defines/runnable.h"
#include "sqltest/sqlitem.h"
#include "zdatatype/datetime.h"
#include "zsynch/atomiclong.h"

namespace ZSQLTEST
{
class SQLTestAppImpl;

class ClientThread : public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>, public virtual ZSynch::Runnable
{
public:
    // A reader has no time limit of its own: iDurationSeconds and
    // iStartTime are kept and not used. Prints and logs the reader's start.
    ClientThread(int iThreadIndex, int iDurationSeconds, ZDataType::DateTime iStartTime, SQLTestAppImpl* ipApp);
    ~ClientThread() override = default;

    // Counts itself off exactly once: through the application's stop test
    // when it runs out of work, or after a failure.
    void Run() override;

protected:
    // One take from the queue: at most one item appended to irItems.
    virtual void FetchItems(std::vector<SQLItem>& irItems);
    // Executes and counts one item; kinds other than select, insert,
    // update and copy are neither executed nor counted.
    void ExecuteItem(const SQLItem& irItem);

    SQLTestAppImpl* mpApp;
    int mThreadIndex;
    ZDataType::DateTime mStartTime;
    double mDurationSeconds;
};
}  // namespace ZSQLTEST
