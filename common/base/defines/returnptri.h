// ReturnPtrI carries one reference out of a function. A SmartPtrI built from
// it takes the reference over without another AddRef; a carrier nobody takes
// over gives its reference back once, when it is destroyed.
#pragma once

#include <cstddef>

#include "zbase/debugreport.h"

namespace ZBase
{
template <class T>
class ReturnPtrI
{
public:
    explicit ReturnPtrI(T* ipObject) : mpObject(ipObject)
    {
        if (mpObject) mpObject->AddRef();
    }
    // A carrier moves, it is never copied: the source ends empty, so the
    // reference in transit is given back exactly once.
    ReturnPtrI(ReturnPtrI&& irOther) noexcept : mpObject(irOther.GiveUp()) {}
    ReturnPtrI(const ReturnPtrI&) = delete;
    ReturnPtrI& operator=(const ReturnPtrI&) = delete;
    ReturnPtrI& operator=(ReturnPtrI&&) = delete;

    ~ReturnPtrI()
    {
        if (mpObject) mpObject->Release();
    }

    T* GiveUp()
    {
        T* lpObject = mpObject;
        mpObject = NULL;
        return lpObject;
    }
    T* Get() const { return mpObject; }
    T* operator->() const
    {
        Z_ASSERT_TEXT(mpObject != NULL, "mpObject != NULL");
        return mpObject;
    }

private:
    T* mpObject;
};
}  // namespace ZBase
