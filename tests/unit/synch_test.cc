/*
 * Checks the thread starter, the semaphore with its guard, the two kinds of lock and the atomic
 * counter. The tests rely on joins and not on timing: results are read only after the threads that
 * write them have ended. The semaphore tests follow the number of free units through each step,
 * since a guard gives back what it took unless it was dismissed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "common/synch/defines/referencecountedimpl.h"
#include "common/synch/defines/runnable.h"
#include "zsynch/locks.h"
#include "zsynch/thread.h"

namespace
{
// Raised on the started thread and read by the test, as is gWorkerDeletes.
std::atomic<int> gRuns{0};
std::atomic<int> gWorkerDeletes{0};

class Worker : public virtual ZSynch::Runnable, public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    ~Worker() override { ++gWorkerDeletes; }
    void Run() override
    {
        // Gives the caller time to drop its reference while Run is still busy, which is the case
        // under test.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++gRuns;
    }
};

using SemaphorePtr = ZBase::StrongPtr<ZSynch::Semaphore, ZBase::DisposeC<ZSynch::Semaphore>>;
}  // namespace

TEST(SpawnThread, CallerMayDropItsReferenceRightAfterTheStart)
{
    gRuns = 0;
    gWorkerDeletes = 0;
    {
        ZBase::StrongPtr<ZSynch::Thread> lThreadPtr;
        {
            ZBase::SmartPtrI<Worker> lWorkerPtr(new Worker);
            // The running thread needs a reference of its own; without one the worker would be
            // deleted at the end of this block, during its run.
            lThreadPtr = ZSynch::SpawnThread(lWorkerPtr.Get());
        }  // the caller's reference goes while the thread still runs
    }      // destroying the handle waits for the thread
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(gWorkerDeletes, 1);
}

TEST(Semaphore, GuardWaitDismissAndRelease)
{
    SemaphorePtr lSemaphore(ZSynch::CreateSemaphore(2, 2));
    {
        ZSynch::Semaphore::SmartLock lGuard(*lSemaphore);
        EXPECT_EQ(lSemaphore->GetAvailable(), 2);  // constructing takes nothing
        lGuard.WaitForeverForResource();
        EXPECT_EQ(lSemaphore->GetAvailable(), 1);
    }
    EXPECT_EQ(lSemaphore->GetAvailable(), 2);  // the guard gave its unit back
    {
        ZSynch::Semaphore::SmartLock lGuard(*lSemaphore);
        lGuard.WaitForeverForResource();
        lGuard.Dismiss();
    }
    EXPECT_EQ(lSemaphore->GetAvailable(), 1);  // the dismissed unit stays taken

    // No hard maximum: more units can come back than the semaphore started with.
    lSemaphore->ReleaseResource();
    lSemaphore->ReleaseResource();
    // The 1 unit left and the 2 given back make 3, above the 2 at the start.
    EXPECT_EQ(lSemaphore->GetAvailable(), 3);
}

TEST(Semaphore, WaiterProceedsWhenAUnitComesBackAndTimedWaitGivesUp)
{
    SemaphorePtr lSemaphore(ZSynch::CreateSemaphore(0, 1));
    {
        ZSynch::Semaphore::SmartLock lGuard(*lSemaphore);
        // No unit is free and none comes back, so the wait ends after its time limit without
        // taking anything.
        EXPECT_FALSE(lGuard.WaitForResource(10));
        EXPECT_FALSE(lGuard.IsTaken());
    }
    // A guard whose wait failed returns nothing; otherwise the number would now be 1.
    EXPECT_EQ(lSemaphore->GetAvailable(), 0);

    std::atomic<bool> lGot{false};
    std::thread lWaiter(
        [&]
        {
            ZSynch::Semaphore::SmartLock lGuard(*lSemaphore);
            lGuard.WaitForeverForResource();
            lGot = true;
            // Keeps the unit taken, so the count after the join is 0; without this the guard would
            // give it back and the test would see 1.
            lGuard.Dismiss();
        });
    // It does not matter whether the waiter is already waiting: a unit that comes back early stays
    // free until the waiter takes it.
    lSemaphore->ReleaseResource();
    lWaiter.join();
    EXPECT_TRUE(lGot);
    EXPECT_EQ(lSemaphore->GetAvailable(), 0);
}

TEST(Locks, CriticalSectionAndRWLockSerialiseWriters)
{
    ZBase::StrongPtr<ZSynch::CriticalSection, ZBase::DisposeC<ZSynch::CriticalSection>> lSection(
        ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
    ZBase::StrongPtr<ZSynch::RWLock, ZBase::DisposeC<ZSynch::RWLock>> lRWLock(
        ZSynch::CreateRWLock(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
    // Plain numbers and not atomics, so that an increment made without a working lock can get lost
    // and show in the total.
    long lGuardedBySection = 0;  // guarded by lSection
    long lGuardedByRWLock = 0;   // written under the write lock, read under the read lock
    std::vector<std::thread> lThreads;
    for (int t = 0; t < 6; ++t)
        lThreads.emplace_back(
            [&]
            {
                for (int i = 0; i < 5000; ++i)
                {
                    {
                        // Released at the end of its block, before the write lock is asked for, so
                        // no thread holds both.
                        ZSynch::CriticalSection::SmartLock lLock(*lSection);
                        ++lGuardedBySection;
                    }
                    {
                        ZSynch::RWLock::WriteSmartLock lLock(*lRWLock);
                        ++lGuardedByRWLock;
                    }
                    // Taken after the write lock's block has ended; a thread that still held the
                    // write lock could block itself here.
                    ZSynch::RWLock::ReadSmartLock lRead(*lRWLock);
                    (void)(lGuardedByRWLock > 0);
                }
            });
    for (auto& lThread : lThreads) lThread.join();
    // 6 threads with 5000 increments each.
    EXPECT_EQ(lGuardedBySection, 30000);
    EXPECT_EQ(lGuardedByRWLock, 30000);
}

TEST(AtomicLong, IncrementAndDecrementReturnTheNewValue)
{
    ZSynch::AtomicLong lValue(5);
    EXPECT_EQ(++lValue, 6);
    EXPECT_EQ(--lValue, 5);
    // The compound assignment also returns the new value: 5 plus 10 gives 15.
    EXPECT_EQ(lValue += 10, 15);
    lValue = 3;
    EXPECT_EQ(static_cast<int>(lValue), 3);
}
