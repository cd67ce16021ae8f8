// Insert statements: every row of a table of generated rows written with the
// SQL text of an INSERT or UPDATE item, the way each database type takes it.
#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "zbase/debugreport.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
constexpr std::uint32_t kRowsPerInsert = 100;
constexpr std::size_t npos = SQLView::npos;

// The progress of the retried write this thread runs, if any.
thread_local InsertProgress_t* tpInsertProgress = nullptr;

// The positions of a MySQL "ON DUPLICATE KEY UPDATE" tail: where "on "
// starts, or npos when the text has none.
std::size_t FindDuplicateKeyTail(SQLView iSearch)
{
    std::size_t lOn = iSearch.find(u"on ");
    if (lOn == 0 || lOn == npos) return npos;
    std::size_t lDuplicate = iSearch.find(u" duplicate ");
    std::size_t lKey = iSearch.find(u" key ");
    std::size_t lUpdate = iSearch.find(u" update ");
    if (lDuplicate == npos || lKey == npos || lUpdate == npos) return npos;
    if (lDuplicate > lOn && lKey > iSearch.find(u"duplicate ") && lUpdate > iSearch.find(u"key ")) return lOn;
    return npos;
}
}  // namespace

InsertProgressScope::InsertProgressScope(InsertProgress_t& irProgress) : mpPrevious(tpInsertProgress)
{
    tpInsertProgress = &irProgress;
}

InsertProgressScope::~InsertProgressScope()
{
    tpInsertProgress = mpPrevious;
}

InsertProgress_t* InsertProgressOf(const ZDb::Table& irTable)
{
    return tpInsertProgress && tpInsertProgress->mpTable == &irTable ? tpInsertProgress : nullptr;
}

ZDb::STATUS ExecuteWithReconnect(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                                 ODBCWrapper::StatementPtr& orStatementPtr, ZDb::Error& irError)
{
    orStatementPtr.Reset(irWrapper.GetConnection()->CreateStatement());
    ZDb::STATUS lStatus = orStatementPtr->ExecDirect(irError, irSQL);
    if (lStatus == ZDb::STATUS_FAILURE &&
        irError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST)
        lStatus = irWrapper.ReconnectAndExecute(irSQL, orStatementPtr, irError);
    return lStatus;
}

ZDb::STATUS ExecuteInsertText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    ODBCWrapper::StatementPtr lStatementPtr;
    ZDb::STATUS lStatus = ExecuteWithReconnect(irWrapper, irSQL, lStatementPtr, irError);
    irWrapper.CheckError(lStatus, irError);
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
    const SQLView lInsertSQL = lText.substr(0, lTailStart);
    const SQLView lUpdateSQL = lTailStart == npos ? SQLView() : lText.substr(lTailStart);

    std::size_t lValuesStart = irCall.mSearch.substr(0, lInsertSQL.size()).find_last_of(u'(');
    if (lValuesStart == npos) lValuesStart = lInsertSQL.size();  // no values list: nothing to fill
    const MarkedText lQuestionMarkString(lInsertSQL.substr(lValuesStart),
                                         irCall.mSearch.substr(lValuesStart, lInsertSQL.size() - lValuesStart),
                                         irCall.mTable.GetColumnCount());
    ZBase::SQLWString lHead;
    if (lMySQL)
    {
        lHead = u"INSERT IGNORE ";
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
    const std::uint32_t lRowCount = irCall.mTable.GetRowCount();
    InsertProgress_t* lpProgress = InsertProgressOf(irCall.mTable);
    const std::uint32_t lStartRow = lpProgress ? lpProgress->mRowsDone : 0;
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
        lStatus = lMySQL ? ExecuteInsertInTransaction(irCall.mWrapper, lBatchSQL, irCall.mError)
                         : ExecuteInsertText(irCall.mWrapper, lBatchSQL, irCall.mError);
        if (lpProgress) lpProgress->mRowsDone = lEndRow;
        // The last statement's failure is judged by the caller; an earlier
        // one must not pass for success.
        if (lStatus == ZDb::STATUS_FAILURE && lEndRow < lRowCount)
        {
            orResult = false;
            LogDataFailure(irCall.mError);
        }
    }
    return lStatus;
}

bool ODBCWrapper::Insert(const wchar_t* ipSQL, ZBase::SmartPtrI<ZDb::Table>& iTablePtr, bool iForce)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    bool lResult = true;
    if (iTablePtr.IsNull() || iTablePtr->GetRowCount() == 0) return true;

    const ZBase::SQLWString lOriginalSQL = ToSQLText(ipSQL);
    if (mDBType == ZDb::DBTypeParAccel || mDBType == ZDb::DBTypeMySQL)
    {
        Z_ASSERT_TEXT(mNumberFlags.size() == iTablePtr->GetColumnCount(),
                      "mNumberFlags.size() == iTablePtr->GetColumnCount()");
        const ZBase::SQLWString lLowerCaseName = MakeSearchText(lOriginalSQL, mDBType);
        InsertCall_t lCall{*this, lOriginalSQL, lLowerCaseName, iTablePtr, *iTablePtr, mNumberFlags, mDBType, lError};
        if (lLowerCaseName.starts_with(u"insert "))
            lStatus = InsertRowsAsText(lCall, lResult);
        else
            lStatus = UpdateRowsAsText(lCall, ipSQL, lResult);
    }
    else if (iTablePtr->GetRowCount() == 1 && !iForce)
    {
        PreparedStatementPtr lStatementPtr(mConnectionPtr->CreatePreparedStatement(lOriginalSQL));
        lStatementPtr->SetOption(5000);
        lStatus = lStatementPtr->Prepare(lError);
        CheckError(lStatus, lError);
        if (lStatus != ZDb::STATUS_FAILURE)
        {
            lStatementPtr->BindTable(iTablePtr.Get());
            lStatus = lStatementPtr->Execute(lError);
            CheckError(lStatus, lError);
        }
        if (lStatus == ZDb::STATUS_FAILURE)
        {
            lResult = false;
            lStatementPtr->Cleanup();
        }
    }
    else
    {
        ParamQueryPtr lParamQueryPtr(mConnectionPtr->CreateParamQuery());
        lStatus = lParamQueryPtr->Execute(lError, lOriginalSQL, iTablePtr.Get());
        CheckError(lStatus, lError);
    }

    if (lStatus == ZDb::STATUS_FAILURE)
    {
        lResult = false;
        LogDataFailure(lError);
    }
    mInsertCost += static_cast<std::int32_t>(ZBase::ProcessClockMs() - lStart);
    return lResult;
}
}  // namespace ZSQLTEST
