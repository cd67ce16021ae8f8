#include "sqltest/sqlitemqueue.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>

namespace ZSQLTEST
{
namespace
{
std::chrono::milliseconds Milliseconds(int iMilliseconds)
{
    return std::chrono::milliseconds(iMilliseconds > 0 ? iMilliseconds : 0);
}
}  // namespace

bool SQLItemQueue::IsFull() const
{
    std::shared_lock<std::shared_mutex> lLock(mLock);
    return mItems.size() > kWaitThreshold;
}

std::size_t SQLItemQueue::Size() const
{
    std::shared_lock<std::shared_mutex> lLock(mLock);
    return mItems.size();
}

bool SQLItemQueue::WaitWhileFull() const
{
    std::shared_lock<std::shared_mutex> lLock(mLock);
    while (mItems.size() > kWaitThreshold)
    {
        if (mNoReaderLeft) return false;
        mWritersWake.wait_for(lLock, Milliseconds(mWaits.mFullQueueWaitMs));
    }
    return true;
}

void SQLItemQueue::Append(std::vector<SQLItem>&& irItems)
{
    if (irItems.empty()) return;
    std::unique_lock<std::shared_mutex> lLock(mLock);
    mItems.insert(mItems.end(), std::make_move_iterator(irItems.begin()), std::make_move_iterator(irItems.end()));
    // One idle reader per new item: a reader woken with nothing left to
    // take would only wait again.
    const std::size_t lWakes = std::min(irItems.size(), mIdleReaders);
    for (std::size_t lWake = 0; lWake < lWakes; ++lWake) mReadersWake.notify_one();
}

void SQLItemQueue::TakeNewest(std::vector<SQLItem>& irItems)
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    if (mItems.empty()) return;
    irItems.push_back(std::move(mItems.back()));
    mItems.pop_back();
    // The size falls one at a time, so every way from full down to the wake
    // level passes through this fetch: no waiting writer is missed.
    if (mItems.size() == kWriterWakeLevel) mWritersWake.notify_all();
}

bool SQLItemQueue::IdleReaderStep(ZSynch::CriticalSection::SmartLock& irCountLock, bool iWriterRuns)
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    if (mItems.empty() && !iWriterRuns) return true;
    // Released only now: the last writer's stop, which wakes the readers
    // under the thread-count lock, comes after this reader waits.
    irCountLock.Unlock();
    if (mItems.empty())
    {
        ++mIdleReaders;
        mReadersWake.wait_for(lLock, Milliseconds(mWaits.mIdleReaderWaitMs));
        --mIdleReaders;
    }
    return false;
}

void SQLItemQueue::WakeIdleReaders()
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    mReadersWake.notify_all();
}

void SQLItemQueue::WaitForReaderStop(ZSynch::CriticalSection::SmartLock& irCountLock)
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    irCountLock.Unlock();
    mRunWake.wait_for(lLock, Milliseconds(mWaits.mRunWaitMs));
}

void SQLItemQueue::WakeRun()
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    mRunWake.notify_all();
}

void SQLItemQueue::SetNoReaderLeft(bool iNoReaderLeft)
{
    std::unique_lock<std::shared_mutex> lLock(mLock);
    mNoReaderLeft = iNoReaderLeft;
    if (iNoReaderLeft) mWritersWake.notify_all();
}
}  // namespace ZSQLTEST
