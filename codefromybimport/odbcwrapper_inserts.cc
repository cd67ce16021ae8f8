// Insert statements: every row of a table of generated rows written with the
// SQL text of an INSERT or UPDATE item, the way each database type takes it.
#include <algorithm>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_knowntransaction.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "zbase/debugreport.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
constexpr std::uint32_t kRowsPerInsert = 100;
constexpr std::size_t npos = SQLView::npos;
// The other types write at most this many rows per transaction.
constexpr std::uint32_t kRowsPerBoundBlock = 1000;

// The positions of a MySQL "ON DUPLICATE KEY UPDATE" tail: where "on "
// starts, or npos when the text has none.
std::size_t FindDuplicateKeyTail(SQLView iSearch)
{
    // Offsets found in the search copy are used to cut the original text in InsertRowsAsText, so
    // the two must match position for position. An "on " at 0 counts as none, since no INSERT
    // would stand before it.
    std::size_t lOn = iSearch.find(u"on ");
    if (lOn == 0 || lOn == npos) return npos;
    std::size_t lDuplicate = iSearch.find(u" duplicate ");
    std::size_t lKey = iSearch.find(u" key ");
    std::size_t lUpdate = iSearch.find(u" update ");
    if (lDuplicate == npos || lKey == npos || lUpdate == npos) return npos;
    // The searches share their single blanks, which fixes the order of the words. With "on
    // duplicate key update" at p, " duplicate " is found at p+2, " key " at p+12 (after "duplicate
    // " at p+3) and " update " at p+16 (after "key " at p+13).
    if (lDuplicate > lOn && lKey > iSearch.find(u"duplicate ") && lUpdate > iSearch.find(u"key ")) return lOn;
    return npos;
}
}  // namespace

void InsertCall_t::ReportRowsRefused()
{
    const std::uint32_t lRowCount = mTable.GetRowCount();
    // The test also keeps the unsigned difference from wrapping. A second call finds nothing left
    // and reports nothing.
    if (mProgress.mRowsDone < lRowCount)
        ReportRowsNotWritten(RowLoss::Refused, lRowCount - mProgress.mRowsDone, mpcText ? mpcText : L"", false);
    mProgress.mRowsDone = lRowCount;
}

ZDb::STATUS InsertCall_t::RunStatement(const GuardedStatement_t& irStatement, std::uint32_t iRowsEnd, bool& orResult)
{
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    // If this throws, the lines below do not run: the rows are neither reported nor counted as
    // settled here, and a later attempt with the same progress can still take them.
    const GuardedEnd lEnd = RunGuarded(mWrapper, irStatement, &mProgress, iRowsEnd, lStatus, mError);
    // Counted after the run, because RunGuarded receives the progress and can move it. Rows
    // already settled are then not reported again, and the difference cannot go below zero.
    const std::uint32_t lRows = iRowsEnd > mProgress.mRowsDone ? iRowsEnd - mProgress.mRowsDone : 0;
    mProgress.mRowsDone = std::max(mProgress.mRowsDone, iRowsEnd);
    if (lStatus != ZDb::STATUS_FAILURE) return lStatus;
    ReportRowsNotWritten(lEnd == GuardedEnd::OutcomeUnknown ? RowLoss::OutcomeUnknown : RowLoss::Refused, lRows,
                         mpcText ? mpcText : L"", false);
    // The last statement's failure is judged by the caller; an earlier one
    // must not pass for success.
    if (iRowsEnd < mTable.GetRowCount())
    {
        // With 250 rows, a refused statement for rows 100 to 199 ends at 200 and is recorded here,
        // because the next statement overwrites the status. One that ends at 250 is left to
        // Insert, which sees its status.
        orResult = false;
        LogDataFailure(mError);
    }
    return lStatus;
}

// INSERT INTO t (a,b) Values(?,?) becomes INSERT INTO t (a,b) Values(1,'x'),(2,'y'),...
// with at most 100 rows per statement; MySQL writes INSERT IGNORE and keeps
// an ON DUPLICATE KEY UPDATE tail after the rows of every statement.
ZDb::STATUS InsertRowsAsText(InsertCall_t& irCall, bool& orResult)
{
    const SQLView lText(irCall.mSQL);
    const bool lMySQL = irCall.mType == ZDb::DBTypeMySQL;
    std::size_t lTailStart = lMySQL ? FindDuplicateKeyTail(irCall.mSearch) : npos;
    // Without a tail lTailStart is npos, and substr then takes the whole text.
    const SQLView lInsertSQL = lText.substr(0, lTailStart);
    const SQLView lUpdateSQL = lTailStart == npos ? SQLView() : lText.substr(lTailStart);

    // The last parenthesis is the one of the values list, not of the column list: in "INSERT INTO
    // t (a,b) Values(?,?)" it is at 26, not 14. The search stops before the tail, whose own
    // parentheses must not be found.
    std::size_t lValuesStart = irCall.mSearch.substr(0, lInsertSQL.size()).find_last_of(u'(');
    if (lValuesStart == npos) lValuesStart = lInsertSQL.size();  // no values list: nothing to fill
    const MarkedText lQuestionMarkString(lInsertSQL.substr(lValuesStart),
                                         irCall.mSearch.substr(lValuesStart, lInsertSQL.size() - lValuesStart),
                                         irCall.mTable.GetColumnCount());
    ZBase::SQLWString lHead;
    if (lMySQL)
    {
        lHead = u"INSERT IGNORE ";
        // 7 is the length of "INSERT ", which Insert has checked before it calls this function. In
        // the example above, the 19 characters from 7 to 25 follow, "INTO t (a,b) Values". The
        // test keeps the length from wrapping.
        lHead.append(lText.substr(7, lValuesStart > 7 ? lValuesStart - 7 : 0));
    }
    else
    {
        lHead.append(lText.substr(0, lValuesStart));
    }

    const auto lValueText = [&](std::uint32_t iRow)
    { return [&irCall, iRow](std::size_t iColumn) { return irCall.Cell(iColumn, iRow); }; };
    const auto lNumberFlag = [&irCall](std::size_t iColumn) { return irCall.NumberFlag(iColumn); };

    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZBase::SQLWString lBatchSQL;
    GuardedStatement_t lStatement;
    // One statement object serves all batches: it refers to lBatchSQL, so each run sends the text
    // the loop has just built. A repeated run needs that text unchanged, so the functions called
    // here must give it back as it came.
    lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion& orQuestion)
    {
        return lMySQL ? RunXATransaction(irCall.mWrapper, lBatchSQL, orError, orQuestion)
                      : RunWriteText(irCall.mWrapper, lBatchSQL, orError, orQuestion);
    };
    const std::uint32_t lRowCount = irCall.mTable.GetRowCount();
    // A repeated attempt goes on after the rows already settled: with 250 rows and 100 done, the
    // statements cover 100 to 199 and 200 to 249.
    const std::uint32_t lStartRow = irCall.mProgress.mRowsDone;
    for (std::uint32_t lFirstRow = lStartRow; lFirstRow < lRowCount; lFirstRow += kRowsPerInsert)
    {
        const std::uint32_t lEndRow = lRowCount - lFirstRow > kRowsPerInsert ? lFirstRow + kRowsPerInsert : lRowCount;
        lBatchSQL.assign(lHead);
        for (std::uint32_t lRow = lFirstRow; lRow < lEndRow; ++lRow)
        {
            if (lRow != lFirstRow) lBatchSQL.push_back(u',');
            lQuestionMarkString.AppendFilled(lBatchSQL, lValueText(lRow), lNumberFlag, irCall.mType);
            // The first row tells how long a statement of this table grows.
            if (lRow == lStartRow)
                lBatchSQL.reserve(lHead.size() + lUpdateSQL.size() +
                                  (lBatchSQL.size() - lHead.size() + 1) * kRowsPerInsert * 5 / 4);
        }
        lBatchSQL.append(lUpdateSQL);
        lStatus = irCall.RunStatement(lStatement, lEndRow, orResult);
    }
    // Still STATUS_NOT_RUN when no row was left to write.
    return lStatus;
}

ZDb::STATUS InsertRowsBound(InsertCall_t& irCall, bool iForce, bool& orResult)
{
    ODBCWrapper& lWrapper = irCall.mWrapper;
    const std::uint32_t lRowCount = irCall.mTable.GetRowCount();
    // One row, and force not set: a prepared statement; else parameter queries.
    const bool lPrepared = lRowCount == 1 && !iForce;
    // Declared outside the loop because lWork reads them by reference; the loop moves them to the
    // next block before each run.
    std::uint32_t lFirstRow = 0, lEndRow = 0;
    const auto lWork = [&](ZDb::Error& orError)
    {
        if (!lPrepared)
        {
            // The connection is asked for at each run and not kept, so a run after a reconnect
            // uses the one the wrapper holds then.
            ParamQueryPtr lParamQueryPtr(lWrapper.GetConnection()->CreateParamQuery());
            return lParamQueryPtr->Execute(orError, irCall.mSQL, irCall.mTablePtr.Get(), lFirstRow,
                                           lEndRow - lFirstRow);
        }
        PreparedStatementPtr lStatementPtr(lWrapper.GetConnection()->CreatePreparedStatement(irCall.mSQL));
        lStatementPtr->SetOption(5000);
        ZDb::STATUS lStatus = lStatementPtr->Prepare(orError);
        if (lStatus != ZDb::STATUS_FAILURE)
        {
            // The whole table can be bound without a row range, as this branch runs only for a
            // single row.
            lStatementPtr->BindTable(irCall.mTablePtr.Get());
            lStatus = lStatementPtr->Execute(orError);
        }
        if (lStatus == ZDb::STATUS_FAILURE) lStatementPtr->Cleanup();
        return lStatus;
    };
    GuardedStatement_t lStatement;
    lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion& orQuestion)
    { return RunInOwnTransaction(lWrapper, orError, orQuestion, lWork); };

    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    for (lFirstRow = irCall.mProgress.mRowsDone; lFirstRow < lRowCount; lFirstRow = lEndRow)
    {
        // 2500 rows give blocks ending at 1000, 2000 and 2500. A refused block is rolled back by
        // itself, and the loop goes on with the next.
        lEndRow = lFirstRow + std::min(kRowsPerBoundBlock, lRowCount - lFirstRow);
        lStatus = irCall.RunStatement(lStatement, lEndRow, orResult);
    }
    return lStatus;
}

bool ODBCWrapper::Insert(const wchar_t* ipSQL, ZBase::SmartPtrI<ZDb::Table>& iTablePtr, bool iForce)
{
    // This progress ends with the call. A caller that repeats a write must use the other overload
    // and keep its progress, or settled rows would be written again.
    WriteProgress_t lProgress;
    return Insert(ipSQL, iTablePtr, iForce, lProgress);
}

bool ODBCWrapper::Insert(const wchar_t* ipSQL, ZBase::SmartPtrI<ZDb::Table>& iTablePtr, bool iForce,
                         WriteProgress_t& ioProgress)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    bool lResult = true;
    if (iTablePtr.IsNull() || iTablePtr->GetRowCount() == 0) return true;

    std::uint32_t lRowsSettled = 0;
    // An earlier attempt may have lost the answer to its last statement. That has to be settled
    // before the first row is chosen, or rows already committed could be written twice.
    if (SettleOpenQuestion(*this, ioProgress, lRowsSettled) == Outcome::Unknown)
    {
        ReportRowsNotWritten(RowLoss::OutcomeUnknown, lRowsSettled, ipSQL ? ipSQL : L"", false);
        lResult = false;
    }
    if (ioProgress.mRowsDone >= iTablePtr->GetRowCount()) return lResult;

    const ZBase::SQLWString lOriginalSQL = ToSQLText(ipSQL);
    const bool lTextPath = mDBType == ZDb::DBTypeParAccel || mDBType == ZDb::DBTypeMySQL;
    // Only the text paths read the search copy. Both strings must outlive lCall, which refers to
    // them.
    const ZBase::SQLWString lLowerCaseName = lTextPath ? MakeSearchText(lOriginalSQL, mDBType) : ZBase::SQLWString();
    InsertCall_t lCall{*this,      ipSQL,        lOriginalSQL, lLowerCaseName, iTablePtr,
                       *iTablePtr, mNumberFlags, mDBType,      lError,         ioProgress};
    if (lTextPath)
    {
        Z_ASSERT_TEXT(mNumberFlags.size() == iTablePtr->GetColumnCount(),
                      "mNumberFlags.size() == iTablePtr->GetColumnCount()");
        // UPDATE and whatever else does not start with "insert " takes the other road.
        if (lLowerCaseName.starts_with(u"insert "))
            lStatus = InsertRowsAsText(lCall, lResult);
        else
            lStatus = UpdateRowsAsText(lCall, ipSQL, lResult);
    }
    else
    {
        lStatus = InsertRowsBound(lCall, iForce, lResult);
    }

    // Only the last statement's failure arrives here; RunStatement has already logged the earlier
    // ones and cleared lResult.
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        lResult = false;
        LogDataFailure(lError);
    }
    // Includes the time spent settling an open question. The early returns above add nothing.
    mInsertCost += static_cast<std::int32_t>(ZBase::ProcessClockMs() - lStart);
    return lResult;
}
}  // namespace ZSQLTEST
