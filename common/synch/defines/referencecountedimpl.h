// ReferenceCountedImpl<C>: the counting behind ReferenceCounted. C is
// ZSynch::AtomicLong for objects shared between threads, int for objects
// used by one thread. A fresh object has count 0 until its first holder.
#pragma once

#include "common/base/defines/referencecounted.h"
#include "zbase/debugreport.h"
#include "zsynch/atomiclong.h"

namespace ZSynch
{
template <class C>
class ReferenceCountedImpl : public virtual ZBase::ReferenceCounted
{
public:
    ReferenceCountedImpl() : mnReferenceCounter(0) {}
    ~ReferenceCountedImpl() override = default;

    void AddRef() override
    {
        int lCount = ++mnReferenceCounter;
        Z_ASSERT_TEXT(lCount > 0 && lCount < 100000, "mnReferenceCounter > 0 && mnReferenceCounter < 100000");
    }

    void Release() override
    {
        int lCount = mnReferenceCounter;
        Z_ASSERT_TEXT(lCount > 0 && lCount < 100000, "mnReferenceCounter > 0 && mnReferenceCounter < 100000");
        if (lCount == 1) OnFinalRelease();
        // The decision uses the decrement's own result, never a second read.
        if (--mnReferenceCounter == 0) delete this;
    }

protected:
    virtual void OnFinalRelease() {}

    C mnReferenceCounter;
};
}  // namespace ZSynch
