#include "zdb/table.h"

#include "zbase/debugreport.h"
#include "zbase/textconversion.h"

namespace ZDb
{
ZDataType::Variant Cell::ToVariant() const
{
    if (mIsNull) return ZDataType::Variant();
    return ZDataType::Variant(ZBase::UTF16ToUTF8(mText.data(), mText.size()));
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
    static const Cell sNullCell;
    return sNullCell;
}
}  // namespace ZDb
