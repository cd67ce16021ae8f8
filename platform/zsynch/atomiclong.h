// AtomicLong: a 32-bit integer shared between threads without a lock.
// Increment and decrement return the new value.
#pragma once

#include <atomic>
#include <cstdint>

namespace ZSynch
{
class AtomicLong
{
public:
    AtomicLong(std::int32_t iInitial = 0) : mValue(iInitial) {}
    AtomicLong(const AtomicLong&) = delete;
    AtomicLong& operator=(const AtomicLong&) = delete;

    std::int32_t operator++() { return mValue.fetch_add(1, std::memory_order_acq_rel) + 1; }
    std::int32_t operator--() { return mValue.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    std::int32_t operator+=(std::int32_t iAdd) { return mValue.fetch_add(iAdd, std::memory_order_acq_rel) + iAdd; }
    AtomicLong& operator=(std::int32_t iValue)
    {
        mValue.store(iValue, std::memory_order_release);
        return *this;
    }
    operator std::int32_t() const { return mValue.load(std::memory_order_acquire); }

private:
    std::atomic<std::int32_t> mValue;
};
}  // namespace ZSynch
