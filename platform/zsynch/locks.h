// Locks of the synchronisation library: critical section, reader/writer
// lock and counting semaphore, each with its scoped guard. The objects come
// from factory functions and are disposed of with Delete().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace ZSynch
{
// The lock-stack category every lock of this program is created with.
enum EnumKVWLockStackCategory
{
    LOCK_STACK_CATEGORY_DEFAULT = -3,
};

class CriticalSection
{
public:
    // Not re-entrant.
    class SmartLock
    {
    public:
        explicit SmartLock(CriticalSection& irLock) : mLock(irLock.mMutex) {}
        void Unlock()
        {
            if (mLock.owns_lock()) mLock.unlock();
        }

    private:
        std::unique_lock<std::mutex> mLock;
    };

    void Delete() { delete this; }

private:
    friend CriticalSection* CreateCriticalSection(int);
    CriticalSection() = default;
    ~CriticalSection() = default;
    std::mutex mMutex;
};

CriticalSection* CreateCriticalSection(int iCategory);

class RWLock
{
public:
    class ReadSmartLock
    {
    public:
        explicit ReadSmartLock(RWLock& irLock) : mLock(irLock.mMutex) {}

    private:
        std::shared_lock<std::shared_mutex> mLock;
    };
    class WriteSmartLock
    {
    public:
        explicit WriteSmartLock(RWLock& irLock) : mLock(irLock.mMutex) {}

    private:
        std::unique_lock<std::shared_mutex> mLock;
    };

    void Delete() { delete this; }

private:
    friend RWLock* CreateRWLock(int);
    RWLock() = default;
    ~RWLock() = default;
    std::shared_mutex mMutex;
};

RWLock* CreateRWLock(int iCategory);

// A counting semaphore without a hard maximum: units given back beyond the
// initial count are kept (a pool may hand back more than it started with).
class Semaphore
{
public:
    // Constructing the guard takes nothing. A unit it took is given back when
    // the guard ends, unless Dismiss() keeps it taken.
    class SmartLock
    {
    public:
        explicit SmartLock(Semaphore& irSemaphore) : mSemaphore(irSemaphore) {}
        SmartLock(const SmartLock&) = delete;
        SmartLock& operator=(const SmartLock&) = delete;
        ~SmartLock()
        {
            if (mTaken) mSemaphore.ReleaseResource();
        }

        // Blocks until a unit is free and takes it.
        bool WaitForeverForResource()
        {
            mSemaphore.Acquire();
            mTaken = true;
            return true;
        }
        // Waits at most iMilliseconds; true when a unit was taken.
        bool WaitForResource(std::int64_t iMilliseconds)
        {
            mTaken = mSemaphore.TryAcquireFor(iMilliseconds);
            return mTaken;
        }
        void Dismiss() { mTaken = false; }
        bool IsTaken() const { return mTaken; }

    private:
        Semaphore& mSemaphore;
        bool mTaken = false;
    };

    void ReleaseResource();
    std::int64_t GetAvailable() const;
    void Delete() { delete this; }

private:
    friend Semaphore* CreateSemaphore(std::int64_t, std::int64_t);
    explicit Semaphore(std::int64_t iInitial) : mAvailable(iInitial) {}
    ~Semaphore() = default;
    void Acquire();
    bool TryAcquireFor(std::int64_t iMilliseconds);

    mutable std::mutex mMutex;          // guards mAvailable
    std::condition_variable mReleased;  // signalled for each unit given back
    std::int64_t mAvailable;
};

// iMaximum is accepted and not enforced.
Semaphore* CreateSemaphore(std::int64_t iInitial, std::int64_t iMaximum);
}  // namespace ZSynch
