/*
 * Builds a table of wide-string cells through a table factory: the columns are added first, then
 * the rows allocated, then the cells filled, and the table is created from the factory last.
 */
#include "tests/support/tables.h"

#include "common/base/defines/strongptr.h"
#include "zbase/textconversion.h"
#include "zdb/tablefactory.h"

namespace TestSupport
{
ZBase::SmartPtrI<ZDb::Table> MakeTable(std::uint32_t iColumnCount, const std::vector<std::vector<CellText>>& irRows)
{
    ZBase::StrongPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>> lFactoryPtr(ZDb::CreateTableFactory());
    for (std::uint32_t lColumn = 0; lColumn < iColumnCount; ++lColumn)
        lFactoryPtr->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, (L"c" + std::to_wstring(lColumn)).c_str(), 1);
    lFactoryPtr->Allocate(static_cast<std::uint32_t>(irRows.size()), 0, 0);
    // Rows may be ragged: with two columns, {"a"} fills only c0, and the third text of {"a", "b",
    // "c"} is ignored. Missing cells are left unfilled, just as nullopt ones are.
    for (std::uint32_t lRow = 0; lRow < irRows.size(); ++lRow)
        for (std::uint32_t lColumn = 0; lColumn < iColumnCount && lColumn < irRows[lRow].size(); ++lColumn)
            if (irRows[lRow][lColumn])
                ZDb::FillCellData(lFactoryPtr.Get(), lColumn, lRow,
                                  ZBase::UTF8ToUTF16<ZBase::SQLWString>(*irRows[lRow][lColumn]),
                                  ZDataType::Variant::DT_WSTRING);
    return ZBase::SmartPtrI<ZDb::Table>(lFactoryPtr->CreateTable());
}
}  // namespace TestSupport
