#include "zsynch/locks.h"

namespace ZSynch
{
CriticalSection* CreateCriticalSection(int)
{
    return new CriticalSection();
}
RWLock* CreateRWLock(int)
{
    return new RWLock();
}
Semaphore* CreateSemaphore(std::int64_t iInitial, std::int64_t)
{
    return new Semaphore(iInitial < 0 ? 0 : iInitial);
}

void Semaphore::Acquire()
{
    std::unique_lock<std::mutex> lLock(mMutex);
    mReleased.wait(lLock, [this] { return mAvailable > 0; });
    --mAvailable;
}

bool Semaphore::TryAcquireFor(std::int64_t iMilliseconds)
{
    std::unique_lock<std::mutex> lLock(mMutex);
    if (!mReleased.wait_for(lLock, std::chrono::milliseconds(iMilliseconds < 0 ? 0 : iMilliseconds),
                            [this] { return mAvailable > 0; }))
        return false;
    --mAvailable;
    return true;
}

void Semaphore::ReleaseResource()
{
    {
        std::lock_guard<std::mutex> lLock(mMutex);
        ++mAvailable;
    }
    mReleased.notify_one();
}

std::int64_t Semaphore::GetAvailable() const
{
    std::lock_guard<std::mutex> lLock(mMutex);
    return mAvailable;
}
}  // namespace ZSynch
