/*
 * Serves the rows of several tables as one by turning a row number of the whole into a part and a
 * row inside that part. AddTable records with each part the row at which it begins, and GetCell
 * searches those starts. Cells stay in the added tables, while the counts are taken once, when a
 * table is added.
 */
#include "zdb/compositetable.h"

#include <algorithm>
#include <vector>

#include "common/synch/defines/referencecountedimpl.h"
#include "zbase/debugreport.h"

namespace ZDb
{
namespace
{
class CompositeTableImpl : public CompositeTable, public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    bool AddTable(Table* ipTable) override
    {
        Z_ASSERT_TEXT(ipTable != nullptr && ipTable != this, "ipTable && ipTable != this");
        if (ipTable == nullptr || ipTable == this) return false;
        std::uint32_t lRows = ipTable->GetRowCount();
        if (lRows > 0)
        {
            // A total of zero means that no table with rows has come yet, so the column count is
            // still open.
            if (mRowCount == 0)
                mColumnCount = ipTable->GetColumnCount();
            else if (ipTable->GetColumnCount() != mColumnCount)
                return false;
        }
        // Tables of 3, 0 and 2 rows start at 0, 3 and 3, and the total becomes 5.
        mParts.push_back(Part{mRowCount, ZBase::SmartPtrI<Table>(ipTable)});
        mRowCount += lRows;
        return true;
    }

    std::uint32_t GetTableCount() const override { return static_cast<std::uint32_t>(mParts.size()); }
    std::uint32_t GetRowCount() const override { return mRowCount; }
    std::uint32_t GetColumnCount() const override { return mColumnCount; }

    const Cell& GetCell(std::uint32_t iColumn, std::uint32_t iRow) const override
    {
        if (iRow >= mRowCount || iColumn >= mColumnCount)
        {
            Z_ASSERT_TEXT(false, "iColumn < GetColumnCount() && iRow < GetRowCount()");
            return NullCell();
        }
        // The last part that starts at or before the row; parts without rows
        // share their start with the next one and are passed over.
        auto lPart =
            std::upper_bound(mParts.begin(), mParts.end(), iRow,
                             [](std::uint32_t iValue, const Part& irPart) { return iValue < irPart.mFirstRow; });
        // Cannot step before the first part, which starts at 0. With starts 0, 3 and 3, row 3
        // finds the end and steps back to the third part, whose row 0 is read.
        --lPart;
        return lPart->mTablePtr->GetCell(iColumn, iRow - lPart->mFirstRow);
    }

private:
    struct Part
    {
        std::uint32_t mFirstRow;
        ZBase::SmartPtrI<Table> mTablePtr;
    };

    std::vector<Part> mParts;  // in the order added; mFirstRow ascending
    std::uint32_t mRowCount = 0;
    std::uint32_t mColumnCount = 0;
};
}  // namespace

ZBase::ReturnPtrI<CompositeTable> CreateCompositeTable(ZBase::Buffer*)
{
    return ZBase::ReturnPtrI<CompositeTable>(new CompositeTableImpl());
}
}  // namespace ZDb
