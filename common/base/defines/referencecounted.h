// The interface of every intrusively counted object.
#pragma once

namespace ZBase
{
class ReferenceCounted
{
public:
    virtual ~ReferenceCounted() = default;
    virtual void AddRef() = 0;
    // The object deletes itself when the last reference goes.
    virtual void Release() = 0;
};
}  // namespace ZBase
