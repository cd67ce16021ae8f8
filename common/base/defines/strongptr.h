// Single-owner pointers. StrongPtr owns one object and destroys it with a
// deleter chosen for the pointee: DeleteC deletes, DisposeC calls the
// interface's own disposal operation Delete(). ReturnPtr carries single
// ownership out of a function. None of them is thread-safe.
#pragma once

#include <cstddef>
#include <memory>

#include "zbase/debugreport.h"

namespace ZBase
{
template <class T>
struct DeleteC
{
    void operator()(T* ipObject) const
    {
        if (ipObject) delete ipObject;
    }
};

// For the interfaces that the closed libraries hand out.
template <class T>
struct DisposeC
{
    void operator()(T* ipObject) const
    {
        if (ipObject) ipObject->Delete();
    }
};

template <class T, class D = DeleteC<T>>
class ReturnPtr
{
public:
    explicit ReturnPtr(T* ipObject = NULL) : mpObject(ipObject) {}
    // Moves only: a copy would destroy the object twice.
    ReturnPtr(ReturnPtr&& irOther) noexcept : mpObject(irOther.GiveUp()) {}
    ReturnPtr(const ReturnPtr&) = delete;
    ReturnPtr& operator=(const ReturnPtr&) = delete;
    ReturnPtr& operator=(ReturnPtr&&) = delete;
    ~ReturnPtr()
    {
        if (mpObject)
        {
            D()(mpObject);
            mpObject = NULL;
        }
    }

    T* GiveUp()
    {
        T* lpObject = mpObject;
        mpObject = NULL;
        return lpObject;
    }
    T* Get() const { return mpObject; }

private:
    T* mpObject;
};

template <class T, class D = DeleteC<T>>
class StrongPtr
{
public:
    explicit StrongPtr(T* ipData = NULL) : mData(ipData) {}
    StrongPtr(ReturnPtr<T, D>& irCarrier) : mData(NULL) { mData = irCarrier.GiveUp(); }
    StrongPtr(ReturnPtr<T, D>&& irCarrier) : mData(NULL) { mData = irCarrier.GiveUp(); }
    StrongPtr(const StrongPtr&) = delete;
    StrongPtr& operator=(const StrongPtr&) = delete;
    ~StrongPtr() { Clear(); }

    void Clear()
    {
        D()(mData);
        mData = NULL;
    }

    // Stores the new object first, then destroys the old one.
    void Reset(T* ipData)
    {
        if (ipData == mData) return;
        T* lpOld = mData;
        mData = ipData;
        D()(lpOld);
    }

    T* GiveUp()
    {
        T* lpData = mData;
        mData = NULL;
        return lpData;
    }

    // Takes over the caller's raw pointer and clears the caller's variable.
    void Acquire(T*& irpData)
    {
        Reset(irpData);
        irpData = NULL;
    }

    void operator=(ReturnPtr<T, D>& irCarrier) { Reset(irCarrier.GiveUp()); }
    void operator=(ReturnPtr<T, D>&& irCarrier) { Reset(irCarrier.GiveUp()); }
    void operator=(StrongPtr& irOther)
    {
        if (std::addressof(irOther) == this) return;
        Reset(irOther.GiveUp());
    }

    T* operator->() const
    {
        Z_ASSERT_TEXT(this->mData != NULL, "this->mData!=NULL");
        return mData;
    }
    T& operator*() const
    {
        Z_ASSERT_TEXT(this->mData != NULL, "this->mData!=NULL");
        return *mData;
    }
    // Lets a library's out-parameter store a new object into an empty holder.
    T** operator&()
    {
        Z_ASSERT_TEXT((this->mData) == NULL, "(this->mData)==NULL");
        return &mData;
    }
    T* Get() const { return mData; }
    bool IsNull() const { return mData == NULL; }

private:
    T* mData;
};

template <class T>
class StrongArrayPtr
{
public:
    explicit StrongArrayPtr(T* ipData = NULL) : mData(ipData) {}
    StrongArrayPtr(const StrongArrayPtr&) = delete;
    StrongArrayPtr& operator=(const StrongArrayPtr&) = delete;
    ~StrongArrayPtr()
    {
        delete[] mData;
        mData = NULL;
    }

    void Reset(T* ipData)
    {
        if (ipData == mData) return;
        T* lpOld = mData;
        mData = ipData;
        delete[] lpOld;
    }

    T& operator[](int iIndex) const
    {
        Z_ASSERT_TEXT((this->mData) != NULL, "(this->mData)!=NULL");
        return mData[iIndex];
    }
    T* Get() const { return mData; }

private:
    T* mData;
};
}  // namespace ZBase
