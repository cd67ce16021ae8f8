#include "zdb/tablefactory.h"

#include <string>
#include <vector>

#include "zbase/debugreport.h"
#include "zdb/tableimpl.h"

namespace ZDb
{
namespace
{
class TableFactoryImpl : public TableFactory
{
public:
    void AddColumn(ZDataType::Variant::DATA_TYPE iType, int, int, const wchar_t* ipcName, int) override
    {
        Z_ASSERT_TEXT(mCells.empty(), "columns before Allocate");
        if (!mCells.empty()) return;
        mColumnTypes.push_back(iType);
        mColumnNames.emplace_back(ipcName ? ipcName : L"");
    }

    void Allocate(std::uint32_t iRowCount, int, int) override
    {
        mRowCount = iRowCount;
        mCells.clear();
        mCells.resize(static_cast<std::size_t>(iRowCount) * ColumnCount());
    }

    void SetNull(std::uint32_t iColumn, std::uint32_t iRow) override
    {
        if (Cell* lpCell = At(iColumn, iRow)) lpCell->SetNull();
    }

    void SetText(std::uint32_t iColumn, std::uint32_t iRow, std::u16string_view iText) override
    {
        if (Cell* lpCell = At(iColumn, iRow)) lpCell->SetText(iText);
    }

    void SetRowCount(std::uint32_t iRowCount) override
    {
        Z_ASSERT_TEXT(iRowCount <= mRowCount, "iRowCount <= allocated rows");
        if (iRowCount > mRowCount) return;
        mRowCount = iRowCount;
        mCells.resize(static_cast<std::size_t>(iRowCount) * ColumnCount());
    }

    ZBase::ReturnPtrI<Table> CreateTable() override
    {
        std::uint32_t lRowCount = mRowCount;
        mRowCount = 0;
        return ZBase::ReturnPtrI<Table>(new TableImpl(ColumnCount(), lRowCount, std::move(mCells)));
    }

    void Delete() override { delete this; }

private:
    std::uint32_t ColumnCount() const { return static_cast<std::uint32_t>(mColumnTypes.size()); }

    Cell* At(std::uint32_t iColumn, std::uint32_t iRow)
    {
        if (iColumn >= ColumnCount() || iRow >= mRowCount)
        {
            Z_ASSERT_TEXT(false, "iColumn < column count && iRow < allocated rows");
            return nullptr;
        }
        return &mCells[static_cast<std::size_t>(iRow) * ColumnCount() + iColumn];
    }

    std::vector<ZDataType::Variant::DATA_TYPE> mColumnTypes;
    std::vector<std::wstring> mColumnNames;
    std::uint32_t mRowCount = 0;
    std::vector<Cell> mCells;  // mRowCount rows of ColumnCount() cells
};
}  // namespace

TableFactory* CreateTableFactory()
{
    return new TableFactoryImpl();
}

void FillCellData(TableFactory* ipFactory, std::uint32_t iColumn, std::uint32_t iRow, std::u16string_view iText,
                  ZDataType::Variant::DATA_TYPE)
{
    Z_ASSERT_TEXT(ipFactory != nullptr, "ipFactory");
    if (ipFactory) ipFactory->SetText(iColumn, iRow, iText);
}
}  // namespace ZDb
