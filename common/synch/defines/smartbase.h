// SmartBase: an owning pointer whose count lives in its own heap object, so
// the pointee needs no counting of its own. Used on the main thread only.
// Holders are not copied.
#pragma once

#include <cstddef>

#include "zbase/debugreport.h"
#include "zsynch/atomiclong.h"

template <class T>
class SmartBase
{
public:
    explicit SmartBase(T* ipObject = NULL) : mpObject(ipObject), mpnRefCount(NULL)
    {
        try
        {
            mpnRefCount = new ZSynch::AtomicLong(1);
        }
        catch (...)
        {
            T* lpObject = mpObject;
            mpObject = NULL;
            delete lpObject;
            throw;
        }
    }
    SmartBase(const SmartBase&) = delete;
    SmartBase& operator=(const SmartBase&) = delete;
    ~SmartBase() { Release(); }

    SmartBase& operator=(T* ipObject)
    {
        if (mpnRefCount)
        {
            Z_ASSERT_TEXT(*mpnRefCount < 10000, "*mpnRefCount<10000");
            Z_ASSERT_TEXT(*mpnRefCount > 0, "*mpnRefCount>0");
        }
        if (ipObject == mpObject) return *this;
        ZSynch::AtomicLong* lpnNewCount = NULL;
        try
        {
            lpnNewCount = new ZSynch::AtomicLong(1);
        }
        catch (...)
        {
            delete ipObject;
            throw;
        }
        Release();
        mpnRefCount = lpnNewCount;
        mpObject = ipObject;
        return *this;
    }

    void Release()
    {
        if (mpnRefCount == NULL) return;
        Z_ASSERT_TEXT(*mpnRefCount < 10000, "*mpnRefCount<10000");
        Z_ASSERT_TEXT(*mpnRefCount >= 0, "*mpnRefCount>=0");
        if (--*mpnRefCount != 0) return;
        ZSynch::AtomicLong* lpnCount = mpnRefCount;
        mpnRefCount = NULL;
        delete lpnCount;
        if (mpObject != NULL)
        {
            T* lpObject = mpObject;
            mpObject = NULL;
            delete lpObject;
        }
    }

    bool IsNull() const { return mpObject == NULL; }
    T* Get() const { return mpObject; }
    T* operator->() const { return mpObject; }
    ZSynch::AtomicLong* GetCount() const { return mpnRefCount; }

private:
    T* mpObject;
    ZSynch::AtomicLong* mpnRefCount;
};
