#include "zdb/table.h"

#include <algorithm>

#include "zbase/debugreport.h"
#include "zbase/textconversion.h"

namespace ZDb
{
Cell& Cell::operator=(const Cell& irOther)
{
    if (this == &irOther) return *this;
    if (irOther.mIsNull)
        SetNull();
    else
        SetText(irOther.GetText());
    return *this;
}

Cell& Cell::operator=(Cell&& irOther) noexcept
{
    if (this == &irOther) return *this;
    mpLong = std::move(irOther.mpLong);
    mLength = irOther.mLength;
    mIsNull = irOther.mIsNull;
    if (mLength <= kInlineLength) std::copy(irOther.mInline, irOther.mInline + mLength, mInline);
    irOther.mLength = 0;
    irOther.mIsNull = true;
    return *this;
}

void Cell::SetText(std::u16string_view iText)
{
    const auto lLength = static_cast<std::uint32_t>(iText.size());
    if (lLength <= kInlineLength)
    {
        // iText may lie in this cell's own heap text: copied before it goes.
        std::copy(iText.begin(), iText.end(), mInline);
        mpLong.reset();
    }
    else
    {
        std::unique_ptr<char16_t[]> lpLong(new char16_t[lLength]);
        std::copy(iText.begin(), iText.end(), lpLong.get());
        mpLong = std::move(lpLong);
    }
    mLength = lLength;
    mIsNull = false;
}

void Cell::SetNull()
{
    mpLong.reset();
    mLength = 0;
    mIsNull = true;
}

ZDataType::Variant Cell::ToVariant() const
{
    if (mIsNull) return ZDataType::Variant();
    const std::u16string_view lText = GetText();
    return ZDataType::Variant(ZBase::UTF16ToUTF8(lText.data(), lText.size()));
}

bool Table::GetValue(ZDataType::Variant& orValue, std::uint32_t iColumn, std::uint32_t iRow) const
{
    if (iColumn >= GetColumnCount() || iRow >= GetRowCount())
    {
        Z_ASSERT_TEXT(false, "iColumn < GetColumnCount() && iRow < GetRowCount()");
        orValue = ZDataType::Variant();
        return false;
    }
    orValue = GetCell(iColumn, iRow).ToVariant();
    return true;
}

const Cell& Table::NullCell()
{
    static const Cell sNullCell{};
    return sNullCell;
}
}  // namespace ZDb
