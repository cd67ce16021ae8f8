// SmartPtrI: the shared owning pointer over a counted object. A non-NULL
// mpData always carries exactly one reference taken for this holder. A holder
// is not thread-safe itself; distinct holders of one object may live on
// different threads.
#pragma once

#include <cstddef>

#include "common/base/defines/returnptri.h"
#include "zbase/debugreport.h"

namespace ZBase
{
template <class T>
class SmartPtrI
{
public:
    SmartPtrI(T* ipData = NULL) : mpData(ipData)
    {
        if (mpData) mpData->AddRef();
    }
    SmartPtrI(const SmartPtrI& irOther) : mpData(irOther.mpData)
    {
        if (mpData) mpData->AddRef();
    }
    template <class U>
    SmartPtrI(const SmartPtrI<U>& irOther) : mpData(irOther.Get())
    {
        if (mpData) mpData->AddRef();
    }
    // The reference in transit becomes this holder's.
    SmartPtrI(ReturnPtrI<T>& irCarrier) : mpData(irCarrier.GiveUp()) {}
    SmartPtrI(ReturnPtrI<T>&& irCarrier) : mpData(irCarrier.GiveUp()) {}

    ~SmartPtrI() { Clear(); }

    // The holder is already empty while the pointee's destructor runs.
    void Clear()
    {
        if (mpData)
        {
            T* lpData = mpData;
            mpData = NULL;
            lpData->Release();
        }
    }

    // Takes the new reference before the old one is given back, so resetting
    // to an object that only the old one keeps alive cannot free it.
    void Reset(T* ipData)
    {
        if (ipData == mpData) return;
        if (ipData) ipData->AddRef();
        T* lpOld = mpData;
        mpData = ipData;
        if (lpOld) lpOld->Release();
    }

    SmartPtrI& operator=(T* ipData)
    {
        Reset(ipData);
        return *this;
    }
    SmartPtrI& operator=(const SmartPtrI& irOther)
    {
        Reset(irOther.mpData);
        return *this;
    }
    template <class U>
    SmartPtrI& operator=(const SmartPtrI<U>& irOther)
    {
        Reset(irOther.Get());
        return *this;
    }
    SmartPtrI& operator=(ReturnPtrI<T>&& irCarrier)
    {
        T* lpNew = irCarrier.GiveUp();
        T* lpOld = mpData;
        mpData = lpNew;
        if (lpOld) lpOld->Release();
        return *this;
    }

    T* operator->() const
    {
        Z_ASSERT_TEXT(mpData != NULL, "mpData!=NULL");
        return mpData;
    }
    T& operator*() const
    {
        Z_ASSERT_TEXT(mpData != NULL, "mpData!=NULL");
        return *mpData;
    }
    T* Get() const { return mpData; }
    bool IsNull() const { return mpData == NULL; }

    ReturnPtrI<T> ToReturnPtrI() const { return ReturnPtrI<T>(mpData); }

private:
    T* mpData;
};
}  // namespace ZBase
