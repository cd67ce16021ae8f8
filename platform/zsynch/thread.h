// Threads of the synchronisation library. SpawnThread runs a Runnable in a
// new thread that holds its own reference to it while it runs, so the caller
// may drop its reference right after the start. Destroying the Thread handle
// waits for the thread to end: no thread outlives the objects its body
// points to.
#pragma once

#include <thread>

#include "common/base/defines/strongptr.h"
#include "common/synch/defines/runnable.h"

namespace ZSynch
{
class Thread
{
public:
    explicit Thread(Runnable* ipRunnable);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Waits for the thread; a thread that destroys its own handle detaches.
    virtual ~Thread();

    void Wait();
    bool IsWaitable() const { return mThread.joinable(); }

private:
    std::thread mThread;
};

using ThreadReturnPtr = ZBase::ReturnPtr<Thread, ZBase::DeleteC<Thread>>;

// Throws ZBase::Message when the system cannot start a thread.
ThreadReturnPtr SpawnThread(Runnable* ipRunnable);
}  // namespace ZSynch
