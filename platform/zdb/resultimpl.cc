#include "zdb/resultimpl.h"

#include "zbase/debugreport.h"
#include "zdb/tableimpl.h"

namespace ZDb
{
namespace
{
// Reads the result's rows one at a time; it borrows the result's reader.
class CursorImpl : public Cursor
{
public:
    explicit CursorImpl(RowReader& irReader) : mReader(irReader) {}

    STATUS First(Error& orError) override
    {
        orError.Clear();
        if (mState != State::BeforeFirst) return STATUS_CURSOR_FAILURE;
        return Advance(orError);
    }

    STATUS Next(Error& orError) override
    {
        orError.Clear();
        if (mState == State::BeforeFirst) return STATUS_CURSOR_FAILURE;
        if (mState == State::Ended) return STATUS_END_OF_ROWS;
        if (mState == State::Failed) return STATUS_CURSOR_FAILURE;
        return Advance(orError);
    }

    ZDataType::Variant GetValue(int iColumn) const override
    {
        if (mState != State::OnRow || iColumn < 0 || static_cast<std::size_t>(iColumn) >= mRow.size())
        {
            Z_ASSERT_TEXT(false, "a column of the current row");
            return ZDataType::Variant();
        }
        return mRow[static_cast<std::size_t>(iColumn)].ToVariant();
    }

    int GetColumnCount() const override { return static_cast<int>(mRow.size()); }

    void Delete() override { delete this; }

private:
    enum class State
    {
        BeforeFirst,
        OnRow,
        Ended,
        Failed
    };

    STATUS Advance(Error& orError)
    {
        mRow.clear();
        STATUS lStatus = mReader.ReadRow(orError, mRow);
        mState = lStatus == STATUS_SUCCESS       ? State::OnRow
                 : lStatus == STATUS_END_OF_ROWS ? State::Ended
                                                 : State::Failed;
        return lStatus;
    }

    RowReader& mReader;
    State mState = State::BeforeFirst;
    std::vector<Cell> mRow;
};
}  // namespace

ResultImpl::ResultImpl(std::shared_ptr<StatementHandle> iHandlePtr) : mReader(std::move(iHandlePtr)) {}

Cursor* ResultImpl::GetCursor()
{
    return new CursorImpl(mReader);
}

STATUS ResultImpl::Fetch(Error& orError, int iMaxRows)
{
    orError.Clear();
    if (mReader.CountColumns(orError, mColumnCount) == STATUS_FAILURE) return STATUS_FAILURE;
    for (int lRead = 0; iMaxRows <= 0 || lRead < iMaxRows; ++lRead)
    {
        STATUS lStatus = mReader.ReadRow(orError, mFetchedCells);
        if (lStatus == STATUS_END_OF_ROWS) break;
        if (lStatus == STATUS_FAILURE) return STATUS_FAILURE;
        ++mFetchedRows;
    }
    return STATUS_SUCCESS;
}

ZBase::ReturnPtrI<Table> ResultImpl::GetTable()
{
    std::uint32_t lRows = mFetchedRows;
    mFetchedRows = 0;
    std::vector<Cell> lCells;
    lCells.swap(mFetchedCells);
    return ZBase::ReturnPtrI<Table>(new TableImpl(mColumnCount, lRows, std::move(lCells)));
}
}  // namespace ZDb
