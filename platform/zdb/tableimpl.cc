#include "zdb/tableimpl.h"

#include "zbase/debugreport.h"

namespace ZDb
{
ZBase::ReturnPtrI<Table> TableImpl::CreateEmptyTable(ZBase::Buffer*, ZBase::MemoryContract*)
{
    return ZBase::ReturnPtrI<Table>(new TableImpl(0, 0, {}));
}

TableImpl::TableImpl(std::uint32_t iColumnCount, std::uint32_t iRowCount, std::vector<Cell>&& irCells)
    : mColumnCount(iColumnCount), mRowCount(iRowCount), mCells(std::move(irCells))
{
    Z_ASSERT_TEXT(mCells.size() == static_cast<std::size_t>(iColumnCount) * iRowCount,
                  "mCells.size() == iColumnCount * iRowCount");
}

const Cell& TableImpl::OutsideCell(std::uint32_t iColumn, std::uint32_t iRow) const
{
    Z_ASSERT_TEXT(iColumn < mColumnCount && iRow < mRowCount, "iColumn < mColumnCount && iRow < mRowCount");
    return NullCell();
}
}  // namespace ZDb
