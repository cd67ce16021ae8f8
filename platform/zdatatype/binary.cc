/*
 * Implements the byte block and the string list behind their interfaces; the two factories return
 * objects made with new, which the caller must delete.
 */
#include "zdatatype/binary.h"

#include <memory>

namespace ZDataType
{
namespace
{
class BinaryImpl final : public Binary
{
public:
    // The extra byte holds the closing zero and gives GetData() a real byte to point at even for
    // size 0.
    explicit BinaryImpl(std::size_t iSize) : mBytes(iSize + 1, 0), mFullSize(iSize), mSize(iSize) {}

    std::size_t GetSize() const override { return mSize; }
    unsigned char* GetData() override { return mBytes.data(); }
    const unsigned char* GetData() const override { return mBytes.data(); }
    // Changes only the reported size; the bytes stay, so RestoreFullSize() brings them back.
    // Shrinking 10 by 12 gives 0 instead of wrapping round.
    void ShrinkBy(std::size_t iCount) override { mSize = iCount > mSize ? 0 : mSize - iCount; }
    void RestoreFullSize() override { mSize = mFullSize; }

private:
    std::vector<unsigned char> mBytes;  // mFullSize bytes and the closing zero
    std::size_t mFullSize;
    std::size_t mSize;
};

class StringCollectionImpl final : public StringCollection
{
public:
    void Add(const std::wstring& irText) override { mTexts.push_back(irText); }
    std::size_t GetCount() const override { return mTexts.size(); }
    const std::wstring& Get(std::size_t iIndex) const override { return mTexts.at(iIndex); }

private:
    std::vector<std::wstring> mTexts;
};
}  // namespace

Binary* CreateBinary(std::size_t iSize, void*)
{
    return new BinaryImpl(iSize);
}
StringCollection* CreateStringCollection()
{
    return new StringCollectionImpl();
}
}  // namespace ZDataType
