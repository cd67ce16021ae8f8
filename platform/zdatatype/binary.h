// Byte blocks and string lists of the data-type library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ZDataType
{
// A block of bytes with a current size that can shrink below the allocated
// one. A zero byte always follows the allocated bytes, so a block filled
// with text can be read as a C string.
class Binary
{
public:
    virtual ~Binary() = default;
    virtual std::size_t GetSize() const = 0;
    virtual unsigned char* GetData() = 0;
    virtual const unsigned char* GetData() const = 0;
    // Current size minus iCount (not below 0).
    virtual void ShrinkBy(std::size_t iCount) = 0;
    virtual void RestoreFullSize() = 0;
};

// ipArena is the optional memory arena; always null here.
Binary* CreateBinary(std::size_t iSize, void* ipArena = nullptr);

class StringCollection
{
public:
    virtual ~StringCollection() = default;
    virtual void Add(const std::wstring& irText) = 0;
    virtual std::size_t GetCount() const = 0;
    virtual const std::wstring& Get(std::size_t iIndex) const = 0;
};

StringCollection* CreateStringCollection();
}  // namespace ZDataType
