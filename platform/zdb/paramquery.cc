// Parameter queries: one text for every row of a table. Rows go in blocks
// through the driver's parameter arrays (SQL_ATTR_PARAMSET_SIZE, bound
// column-wise); a driver without them gets blocks of one row.
#include <algorithm>
#include <vector>

#include "zbase/debugreport.h"
#include "zdb/answerwatch.h"
#include "zdb/connectionparts.h"
#include "zdb/statementrunner.h"

namespace ZDb
{
namespace
{
// Upper limit of rows per SQLExecute, which also bounds the buffers: each column takes rows times
// its longest text.
constexpr std::uint32_t kRowsPerBlock = 1000;

// The buffers of one column of a block: every text in a slot of the
// longest text's size, and the indicators.
struct ColumnBlock_t
{
    // Row r of the block starts at r * mSlotCharacters. With the texts "ab" and "abcd" a slot is 5
    // characters, and the second text starts at index 5.
    std::vector<SQLWCHAR> mTexts;
    std::vector<SQLLEN> mIndicators;
    std::size_t mSlotCharacters = 1;  // longest text + 1
};

// Prepares the text once and executes it block by block. mArrayRows remembers the array size the
// blocks run with, so that ExecuteBlock sets the attribute only when the size changes.
class ParamQueryImpl : public ParamQuery
{
public:
    explicit ParamQueryImpl(std::shared_ptr<ConnectionCore> iConnectionPtr) : mRunner(std::move(iConnectionPtr)) {}

    using ParamQuery::Execute;
    STATUS Execute(Error& orError, const ZBase::SQLWString& irSQL, Table* ipTable) override
    {
        return Execute(orError, irSQL, ipTable, 0, ipTable ? ipTable->GetRowCount() : 0);
    }

    STATUS Execute(Error& orError, const ZBase::SQLWString& irSQL, Table* ipTable, std::uint32_t iFirstRow,
                   std::uint32_t iRowCount) override
    {
        orError.Clear();
        Z_ASSERT_TEXT(ipTable != nullptr, "ipTable");
        if (ipTable == nullptr || iFirstRow >= ipTable->GetRowCount()) return STATUS_SUCCESS;
        // Clamped by subtraction, so a huge iRowCount cannot overflow the sum. In a table of 2500
        // rows, first row 2000 and count 1000 give lEnd 2500.
        const std::uint32_t lEnd = iFirstRow + std::min(iRowCount, ipTable->GetRowCount() - iFirstRow);
        if (lEnd == iFirstRow) return STATUS_SUCCESS;
        // An empty range has returned before this point, so its text is never prepared.
        STATUS lStatus = mRunner.Prepare(orError, irSQL);
        if (lStatus == STATUS_FAILURE) return lStatus;
        std::uint32_t lBlockRows = ArrayRows(std::min(kRowsPerBlock, lEnd - iFirstRow));
        for (std::uint32_t lFirst = iFirstRow; lFirst < lEnd; lFirst += lBlockRows)
        {
            lStatus = ExecuteBlock(orError, *ipTable, lFirst, std::min(lBlockRows, lEnd - lFirst));
            // Stops at the first failed block; blocks that ran earlier are not undone here.
            if (lStatus == STATUS_FAILURE) break;
        }
        // mArrayRows keeps its old value, which does no harm: the next Execute sets it anew
        // through ArrayRows before a block runs.
        SetArraySize(1);
        return lStatus;
    }

    void Delete() override { delete this; }

private:
    bool SetArraySize(std::uint32_t iRows)
    {
        // SQLFreeStmt does not reset statement attributes, so a handle whose array size was
        // touched must not become the connection's spare.
        mRunner.Handle().KeepFromReuse();
        SQLHSTMT lHandle = mRunner.Handle().Get();
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(lHandle, SQL_ATTR_PARAMSET_SIZE,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(iRows)), 0)))
            return false;
        // A driver may report success and still put another size in place, so the value is read
        // back and compared.
        SQLULEN lSize = 0;
        return SQL_SUCCEEDED(SQLGetStmtAttr(lHandle, SQL_ATTR_PARAMSET_SIZE, &lSize, 0, nullptr)) && lSize == iRows;
    }

    // The rows per execution the driver takes: iWanted, or 1 when it has no
    // parameter arrays (it refuses the size or changes it, 01S02).
    std::uint32_t ArrayRows(std::uint32_t iWanted)
    {
        mArrayRows = iWanted > 1 && SetArraySize(iWanted) ? iWanted : 1;
        if (mArrayRows == 1) SetArraySize(1);
        return mArrayRows;
    }

    STATUS ExecuteBlock(Error& orError, const Table& irTable, std::uint32_t iFirstRow, std::uint32_t iRows)
    {
        if (!mRunner.Ready(orError)) return STATUS_FAILURE;
        // Its parameter attributes point into this call's buffers.
        mRunner.Handle().KeepFromReuse();
        SQLHSTMT lHandle = mRunner.Handle().Get();
        OdbcHandle_t lDiagnostics = mRunner.Handle().Diagnostics();
        SQLFreeStmt(lHandle, SQL_RESET_PARAMS);
        // Usually true only for a shorter last block: 2500 rows run as 1000, 1000 and 500, and the
        // size changes once, before the 500.
        if (mArrayRows != iRows)
        {
            if (!SetArraySize(iRows))
            {
                orError.SetOwn("SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE)", L"the driver refused the parameter array size",
                               Error::ERROR_TYPE_DRIVER, Error::INTERPRETED_ERROR_NONE);
                return STATUS_FAILURE;
            }
            mArrayRows = iRows;
        }
        std::vector<SQLUSMALLINT> lRowStatus(iRows, SQL_PARAM_UNUSED);
        SQLULEN lProcessed = 0;
        SQLSetStmtAttr(lHandle, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
        SQLSetStmtAttr(lHandle, SQL_ATTR_PARAM_STATUS_PTR, lRowStatus.data(), 0);
        SQLSetStmtAttr(lHandle, SQL_ATTR_PARAMS_PROCESSED_PTR, &lProcessed, 0);

        // Sized once and kept outside the loop, because SQLBindParameter only stores the
        // addresses; the driver reads the buffers at SQLExecute, so they must not move or go
        // before then.
        std::vector<ColumnBlock_t> lColumns(irTable.GetColumnCount());
        for (std::uint32_t lColumn = 0; lColumn < lColumns.size(); ++lColumn)
        {
            ColumnBlock_t& lBlock = lColumns[lColumn];
            Fill(lBlock, irTable, lColumn, iFirstRow, iRows);
            // The column size is at least 1, since a column of only NULLs or empty texts has
            // one-character slots and would give 0. The buffer length is the driver's step from
            // row to row: a longest text of 4 characters gives size 4 and a step of 10 bytes.
            if (!OdbcSucceeded(
                    SQLBindParameter(
                        lHandle, static_cast<SQLUSMALLINT>(lColumn + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                        std::max<SQLULEN>(lBlock.mSlotCharacters - 1, 1), 0, lBlock.mTexts.data(),
                        static_cast<SQLLEN>(lBlock.mSlotCharacters * sizeof(SQLWCHAR)), lBlock.mIndicators.data()),
                    lDiagnostics, "SQLBindParameter", orError))
                return Unbind(STATUS_FAILURE);
        }
        // Lives until the function returns, so it spans both SQLExecute and Finish.
        AwaitingAnswer lAwaiting(mRunner.Handle().Connection());
        SQLRETURN lReturn = SQLExecute(lHandle);
        // When only some rows of an array fail, the return code can still be a success with info,
        // so the row statuses are searched. One failed row fails the whole block.
        if (lReturn == SQL_SUCCESS_WITH_INFO &&
            std::find(lRowStatus.begin(), lRowStatus.end(), SQL_PARAM_ERROR) != lRowStatus.end())
        {
            OdbcSetError(lReturn, lDiagnostics, "SQLExecute", orError);
            return Unbind(STATUS_FAILURE);
        }
        // Finish runs first, as the argument; Unbind's own calls on the handle would discard the
        // diagnostics of SQLExecute.
        return Unbind(mRunner.Finish(orError, lReturn, "SQLExecute"));
    }

    // Goes over the rows twice: the slot size must be known from the longest text before the
    // buffer can be laid out and filled.
    static void Fill(ColumnBlock_t& orBlock, const Table& irTable, std::uint32_t iColumn, std::uint32_t iFirstRow,
                     std::uint32_t iRows)
    {
        for (std::uint32_t lRow = 0; lRow < iRows; ++lRow)
            orBlock.mSlotCharacters =
                std::max(orBlock.mSlotCharacters, irTable.GetCell(iColumn, iFirstRow + lRow).GetText().size() + 1);
        orBlock.mTexts.assign(orBlock.mSlotCharacters * iRows, 0);
        // Every row starts as NULL and only cells with a value are overwritten. An empty text gets
        // the indicator 0 and so stays distinct from NULL.
        orBlock.mIndicators.assign(iRows, SQL_NULL_DATA);
        for (std::uint32_t lRow = 0; lRow < iRows; ++lRow)
        {
            const Cell& lCell = irTable.GetCell(iColumn, iFirstRow + lRow);
            if (lCell.IsNull()) continue;
            const std::u16string_view lText = lCell.GetText();
            std::copy(lText.begin(), lText.end(), orBlock.mTexts.begin() + lRow * orBlock.mSlotCharacters);
            // Indicators count bytes, not characters: "abc" gives 6.
            orBlock.mIndicators[lRow] = static_cast<SQLLEN>(lText.size() * sizeof(SQLWCHAR));
        }
    }

    // The block's buffers go when ExecuteBlock returns; nothing may point at them.
    STATUS Unbind(STATUS iStatus)
    {
        SQLHSTMT lHandle = mRunner.Handle().Get();
        if (lHandle == SQL_NULL_HSTMT) return iStatus;
        SQLFreeStmt(lHandle, SQL_RESET_PARAMS);
        // SQL_RESET_PARAMS drops only the bindings. These two pointers are statement attributes
        // and would go on pointing at ExecuteBlock's locals.
        SQLSetStmtAttr(lHandle, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(lHandle, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        return iStatus;
    }

    StatementRunner mRunner;
    std::uint32_t mArrayRows = 1;
};
}  // namespace

// The caller owns the new object and ends it with Delete.
ParamQuery* NewParamQuery(std::shared_ptr<ConnectionCore> iConnectionPtr)
{
    return new ParamQueryImpl(std::move(iConnectionPtr));
}
}  // namespace ZDb
