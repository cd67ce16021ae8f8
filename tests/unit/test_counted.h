// A counted object for the pointer tests: it records its deletion and its
// final-release hook.
#pragma once

#include <atomic>

#include "common/synch/defines/referencecountedimpl.h"

struct CountedProbe
{
    std::atomic<int> mDeletes{0};
    std::atomic<int> mFinalReleases{0};
};

class CountedObject : public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    explicit CountedObject(CountedProbe& irProbe) : mProbe(irProbe) {}
    ~CountedObject() override { ++mProbe.mDeletes; }
    int Count() const { return mnReferenceCounter; }

protected:
    void OnFinalRelease() override { ++mProbe.mFinalReleases; }

private:
    CountedProbe& mProbe;
};

class DerivedCountedObject : public CountedObject
{
public:
    using CountedObject::CountedObject;
};
