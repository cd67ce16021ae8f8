// The item queue of the SQL run: writer threads append generated batches,
// reader threads take the newest item. Writers wait while it is full and
// idle readers while it is empty; each wait ends as soon as the other side
// has done something about it, or after a bounded step.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <shared_mutex>
#include <vector>

#include "sqltest/sqlitem.h"
#include "zsynch/locks.h"

namespace ZSQLTEST
{
// One per application object, shared by the run's writer and reader
// threads and by the run itself. mLock guards every member but the wait
// settings: shared for the size tests, exclusive to append, take or change
// the no-reader-left flag. The wait operations that take the caller's
// thread-count lock take this lock after it (never the reverse order).
class SQLItemQueue
{
public:
    // Writers wait while the queue holds more items than this.
    static constexpr std::size_t kWaitThreshold = 10000;
    // The readers' fetches wake the waiting writers once they have brought
    // the queue down to this: a writer woken then makes many steps before it
    // waits again, instead of one wake-up for every few items taken.
    static constexpr std::size_t kWriterWakeLevel = kWaitThreshold - kWaitThreshold / 10;

    // The longest single waits. Set before any thread uses the queue (tests
    // shorten or lengthen them); only read afterwards.
    struct WaitSettings_t
    {
        int mFullQueueWaitMs = 10000;  // a writer's wait step on a full queue
        int mIdleReaderWaitMs = 1000;  // an idle reader's wait for work
        int mRunWaitMs = 2000;         // the run's wait for its readers' end
    };
    void SetWaitSettings(const WaitSettings_t& irSettings) { mWaits = irSettings; }

    bool IsFull() const;
    std::size_t Size() const;

    // Returns at once while the queue is at or below the threshold;
    // otherwise waits until the readers' fetches have brought it down to
    // kWriterWakeLevel, or at most mFullQueueWaitMs, and then tests again.
    // False when the queue is full and no reader is left to take from it.
    bool WaitWhileFull() const;
    // Appends at the back in the vector's order; wakes one idle reader per
    // item.
    void Append(std::vector<SQLItem>&& irItems);
    // Moves the newest item (if any) to the back of irItems; the fetch that
    // brings the queue down to kWriterWakeLevel wakes the waiting writers.
    void TakeNewest(std::vector<SQLItem>& irItems);

    // The idle reader's step, with irCountLock (the thread-count lock) held
    // by the caller, who has tested whether a writer runs: true, with the
    // lock still held, when the queue is empty and iWriterRuns is false (the
    // reader is to stop). Otherwise releases irCountLock and, while the
    // queue is empty, waits for a new item or WakeIdleReaders, at most
    // mIdleReaderWaitMs; false.
    bool IdleReaderStep(ZSynch::CriticalSection::SmartLock& irCountLock, bool iWriterRuns);
    // The last writer's stop, with the thread-count lock held.
    void WakeIdleReaders();

    // The run's wait, with the thread-count lock held by the caller, who
    // has found a reader still running: releases the lock and waits for
    // WakeRun, at most mRunWaitMs.
    void WaitForReaderStop(ZSynch::CriticalSection::SmartLock& irCountLock);
    // A reader's stop that left no reader running, with the thread-count
    // lock held.
    void WakeRun();

    // Set by the run once no reader runs, cleared when a run starts: a
    // writer waiting on a full queue then ends instead of waiting for ever.
    void SetNoReaderLeft(bool iNoReaderLeft);

private:
    mutable std::shared_mutex mLock;
    // Items by value, newest at the back.
    std::deque<SQLItem> mItems;
    bool mNoReaderLeft = false;
    // The readers in IdleReaderStep's wait (a woken one until it has the
    // lock again).
    std::size_t mIdleReaders = 0;
    // Writers waiting on a full queue; idle readers; the run.
    mutable std::condition_variable_any mWritersWake;
    std::condition_variable_any mReadersWake;
    std::condition_variable_any mRunWake;
    WaitSettings_t mWaits;
};
}  // namespace ZSQLTEST
