// TableImpl: a table whose cells lie in one block, row after row.
#pragma once

#include <vector>

#include "common/synch/defines/referencecountedimpl.h"
#include "zdb/table.h"

namespace ZDb
{
class TableImpl : public Table, public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    // A table without columns or rows. Both arguments are always null.
    static ZBase::ReturnPtrI<Table> CreateEmptyTable(ZBase::Buffer* ipBuffer, ZBase::MemoryContract* ipContract);

    // irCells holds iRowCount rows of iColumnCount cells each.
    TableImpl(std::uint32_t iColumnCount, std::uint32_t iRowCount, std::vector<Cell>&& irCells);

    std::uint32_t GetRowCount() const override { return mRowCount; }
    std::uint32_t GetColumnCount() const override { return mColumnCount; }
    const Cell& GetCell(std::uint32_t iColumn, std::uint32_t iRow) const override
    {
        if (iColumn >= mColumnCount || iRow >= mRowCount) return OutsideCell(iColumn, iRow);
        return mCells[static_cast<std::size_t>(iRow) * mColumnCount + iColumn];
    }

private:
    const Cell& OutsideCell(std::uint32_t iColumn, std::uint32_t iRow) const;

    const std::uint32_t mColumnCount;
    const std::uint32_t mRowCount;
    const std::vector<Cell> mCells;
};
}  // namespace ZDb
