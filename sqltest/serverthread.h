// ZSQLTEST::ServerThread: a writer thread of the SQL run. It asks the
// application for one generated batch of work items per step, which go to
// the item queue, until its count of steps or its time is used up, and then
// counts itself off so that the reader threads know when no more work comes.
//
// Threads: constructed on the thread of the SQL run, run by the thread that
// ZSynch::SpawnThread starts. It shares only the application object, reached
// through a plain pointer (no reference): the application keeps the thread
// handles and waits for the thread before it goes. It takes no lock itself.
#pragma once

#include <cstdint>

#include "common/synch/defines/referencecountedimpl.h"
#include "common/synch/defines/runnable.h"
#include "zdatatype/datetime.h"
#include "zsynch/atomiclong.h"

namespace ZSQLTEST
{
class SQLTestAppImpl;

class ServerThread : public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>, public virtual ZSynch::Runnable
{
public:
    // iGenerateIDsCount: the most steps, 0 or less for no such limit;
    // iDurationSeconds: the most whole seconds from iStartTime, 0 or less for
    // no such limit. Prints and logs the writer's start.
    ServerThread(int iThreadIndex, int iGenerateIDsCount, int iDurationSeconds, ZDataType::DateTime iStartTime,
                 SQLTestAppImpl* ipApp);
    ~ServerThread() override = default;

    // Steps with the sequence numbers 0, 1, 2, ...; the limits are tested
    // before each step, the time measured after it. Whatever a step throws
    // ends the writer; either way it counts itself off exactly once.
    void Run() override;

protected:
    // One step: the application generates and queues a batch.
    // False when the writer is to stop: no reader is left to take its items.
    virtual bool AddItems(std::int64_t iSequence);

    SQLTestAppImpl* mpApp;
    int mThreadIndex;
    std::int64_t mGenerateIDsCount;
    ZDataType::DateTime mStartTime;
    int mDurationSeconds;
};
}  // namespace ZSQLTEST
