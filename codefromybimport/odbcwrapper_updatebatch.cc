// The UPDATE road of ODBCWrapper::Insert for ParAccel and MySQL: one filled
// statement per row, joined with "; " and sent at once; MySQL runs the batch
// inside a stored procedure, and may first insert the rows' key values or
// take the special update.
#include <algorithm>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_knowntransaction.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"
#include "codefromybimport/odbcwrapper_statementparts.h"

namespace ZSQLTEST
{
namespace
{
constexpr std::size_t npos = SQLView::npos;
// MariaDB/MySQL: "PROCEDURE ... already exists".
constexpr long kProcedureExists = 1304;

// The name that ends just before the "=" at iEquals: it starts after the
// later of the last blank and the last "," before it.
SQLView NameBefore(const InsertCall_t& irCall, std::size_t iEquals)
{
    std::size_t lBlank = iEquals == 0 ? npos : irCall.mSearch.find_last_of(u' ', iEquals - 1);
    std::size_t lComma = iEquals == 0 ? npos : irCall.mSearch.find_last_of(u',', iEquals - 1);
    std::size_t lStart = 0;
    if (lBlank != npos) lStart = lBlank + 1;
    if (lComma != npos && lComma + 1 > lStart) lStart = lComma + 1;
    return SQLView(irCall.mSQL).substr(lStart, iEquals - lStart);
}

// INSERT IGNORE INTO t (k2, k1) VALUES  ( <last cell>,<cell before> ), ...:
// the key values of every row (its last iKeyColumns cells, the names
// before the text's last "=" signs), so that the update finds its rows.
ZBase::SQLWString MakeKeyRowsSQL(const InsertCall_t& irCall, int iKeyColumns)
{
    const SQLView lText(irCall.mSQL);
    std::size_t lSet = irCall.mSearch.find(u" set ");
    std::size_t lTableEnd = lSet == npos ? lText.size() : lSet + 1;
    ZBase::SQLWString lSQL = u"INSERT IGNORE INTO ";
    lSQL.append(lText.substr(7, lTableEnd > 7 ? lTableEnd - 7 : 0));
    lSQL.push_back(u'(');
    std::size_t lEquals = irCall.mSearch.find_last_of(u'=');
    for (int lKey = 0; lKey < iKeyColumns && lEquals != npos; ++lKey)
    {
        if (lKey > 0) lSQL.append(u", ");
        lSQL.append(NameBefore(irCall, lEquals));
        lEquals = lEquals == 0 ? npos : irCall.mSearch.find_last_of(u'=', lEquals - 1);
    }
    lSQL.append(u") VALUES ");
    const std::uint32_t lColumns = irCall.mTable.GetColumnCount();
    const std::uint32_t lKeys = std::min<std::uint32_t>(static_cast<std::uint32_t>(iKeyColumns), lColumns);
    for (std::uint32_t lRow = 0; lRow < irCall.mTable.GetRowCount(); ++lRow)
    {
        if (lRow > 0) lSQL.push_back(u',');
        lSQL.append(u" ( ");
        for (std::uint32_t lKey = 0; lKey < lKeys; ++lKey)
        {
            if (lKey > 0) lSQL.push_back(u',');
            std::uint32_t lColumn = lColumns - 1 - lKey;
            AppendSQLValue(lSQL, irCall.Cell(lColumn, lRow), irCall.NumberFlag(lColumn), irCall.mType);
        }
        lSQL.push_back(u')');
    }
    return lSQL;
}

// The statements of the batch, each followed by "; ".
ZBase::SQLWString MakeBatchSQL(const InsertCall_t& irCall)
{
    const MarkedText lMarked(irCall.mSQL, irCall.mSearch, irCall.mTable.GetColumnCount());
    const auto lNumberFlag = [&irCall](std::size_t iColumn) { return irCall.NumberFlag(iColumn); };
    ZBase::SQLWString lBatchSQL;
    for (std::uint32_t lRow = 0; lRow < irCall.mTable.GetRowCount(); ++lRow)
    {
        lMarked.AppendFilled(
            lBatchSQL, [&irCall, lRow](std::size_t iColumn) { return irCall.Cell(iColumn, lRow); }, lNumberFlag,
            irCall.mType);
        lBatchSQL.append(u"; ");
        if (lRow == 0) lBatchSQL.reserve(lBatchSQL.size() * irCall.mTable.GetRowCount() * 5 / 4);
    }
    return lBatchSQL;
}

// A procedure created for a batch is dropped whatever happens to its call,
// also when the call's failure is thrown: a procedure left behind would make
// every later batch of this thread fail.
class ProcedureDrop
{
public:
    ProcedureDrop(ODBCWrapper& irWrapper, const ZBase::SQLWString& irDropSQL) : mWrapper(irWrapper), mDropSQL(irDropSQL)
    {
    }
    ProcedureDrop(const ProcedureDrop&) = delete;
    ProcedureDrop& operator=(const ProcedureDrop&) = delete;
    ~ProcedureDrop()
    {
        if (!mPending || mWrapper.GetConnection() == nullptr) return;
        ODBCWrapper::StatementPtr lStatementPtr(mWrapper.GetConnection()->CreateStatement());
        ZDb::Error lDummyError;
        lStatementPtr->ExecDirect(lDummyError, mDropSQL);
    }

    // The drop of the normal road; its status is the batch's last one.
    ZDb::STATUS Run(ZDb::Error& irError)
    {
        mPending = false;
        ODBCWrapper::StatementPtr lStatementPtr(mWrapper.GetConnection()->CreateStatement());
        ZDb::STATUS lStatus = lStatementPtr->ExecDirect(irError, mDropSQL);
        lStatementPtr->Close();
        mWrapper.CheckError(lStatus, irError);
        return lStatus;
    }

private:
    ODBCWrapper& mWrapper;
    const ZBase::SQLWString& mDropSQL;
    bool mPending = true;
};

// Runs a text of the procedure on its own statement, with one more run
// after a lost connection (creating, calling and dropping it again does no
// harm: the call writes the same values), then the error check; Close
// follows each run.
ZDb::STATUS ExecuteProcedureText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    ODBCWrapper::StatementPtr lStatementPtr;
    GuardedStatement_t lStatement;
    lStatement.mHarmlessToRepeat = true;
    lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion&)
    {
        ZDb::STATUS lStatus = RunText(irWrapper, irSQL, lStatementPtr, orError);
        lStatementPtr->Close();
        return lStatus;
    };
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    RunGuarded(irWrapper, lStatement, nullptr, 0, lStatus, irError);
    return lStatus;
}

ZDb::STATUS RunBatchInProcedure(InsertCall_t& irCall, const ZBase::SQLWString& irBatchSQL, bool& orResult)
{
    const ZBase::SQLWString lFilePrefix = ProcessAndThreadSuffix();
    ZBase::SQLWString lCreateSP = JoinSQL({u"create PROCEDURE P", lFilePrefix, u"()  BEGIN "});
    lCreateSP.reserve(lCreateSP.size() + irBatchSQL.size() + 5);
    lCreateSP.append(irBatchSQL);
    lCreateSP.append(u"  END");
    const ZBase::SQLWString lCallSP = JoinSQL({u"call P", lFilePrefix, u"()"});
    const ZBase::SQLWString lDeleteSP = JoinSQL({u"DROP PROCEDURE P", lFilePrefix});

    ZDb::STATUS lStatus = ExecuteProcedureText(irCall.mWrapper, lCreateSP, irCall.mError);
    // The name is this thread's own, so one that exists is a leftover of
    // this thread: a session that was lost after its CREATE had run, and
    // the CREATE run once more on the new connection. Dropped, the
    // procedure is created again; otherwise every later batch of the
    // thread would fail the same way.
    if (lStatus == ZDb::STATUS_FAILURE && irCall.mError.GetNativeError() == kProcedureExists)
    {
        ZDb::Error lDropError;
        ExecuteProcedureText(irCall.mWrapper, lDeleteSP, lDropError);
        irCall.mError = ZDb::Error();
        lStatus = ExecuteProcedureText(irCall.mWrapper, lCreateSP, irCall.mError);
    }
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        LogDataFailure(irCall.mError, true);
        orResult = false;
        irCall.ReportRowsRefused();
        return lStatus;
    }
    ProcedureDrop lDrop(irCall.mWrapper, lDeleteSP);
    lStatus = ExecuteProcedureText(irCall.mWrapper, lCallSP, irCall.mError);
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        LogDataFailure(irCall.mError, true);
        orResult = false;
        irCall.ReportRowsRefused();
    }
    // The drop reports on its own record, so the call's failure stays
    // judged above and the drop's status is the last one.
    return lDrop.Run(irCall.mError);
}
}  // namespace

ZDb::STATUS UpdateRowsAsText(InsertCall_t& irCall, const wchar_t* ipSQL, bool& orResult)
{
    const bool lMySQL = irCall.mType == ZDb::DBTypeMySQL;
    bool lSpecialUpdate = false;
    int lKeyColumnCount = 0;
    if (lMySQL)
    {
        const std::wstring lKey = ipSQL ? ipSQL : L"";
        ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
        lSpecialUpdate = gCreateTableSQL.count(lKey) != 0;
        auto lCount = gKeyColumnCount.find(lKey);
        if (lCount != gKeyColumnCount.end()) lKeyColumnCount = lCount->second;
    }

    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    if (lSpecialUpdate)
    {
        lStatus = irCall.mWrapper.SpecialUpdate(ipSQL, irCall.mError, irCall.mTablePtr);
        irCall.mWrapper.CheckError(lStatus, irCall.mError);
        if (lStatus == ZDb::STATUS_FAILURE) irCall.ReportRowsRefused();
        irCall.mProgress.mRowsDone = irCall.mTable.GetRowCount();
        return lStatus;
    }

    if (lMySQL && lKeyColumnCount > 0)
    {
        lStatus = RunRepeatableText(irCall.mWrapper, MakeKeyRowsSQL(irCall, lKeyColumnCount), irCall.mError);
        // The update batch runs all the same; the failure is not lost.
        if (lStatus == ZDb::STATUS_FAILURE)
        {
            orResult = false;
            LogDataFailure(irCall.mError);
        }
    }

    ZBase::SQLWString lBatchSQL = MakeBatchSQL(irCall);
    const std::uint32_t lRowCount = irCall.mTable.GetRowCount();
    if (lMySQL)
    {
        lStatus = RunBatchInProcedure(irCall, lBatchSQL, orResult);
        irCall.mProgress.mRowsDone = lRowCount;
    }
    else
    {
        // The batch writes the same values again when it runs once more.
        GuardedStatement_t lStatement;
        lStatement.mHarmlessToRepeat = true;
        lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion& orQuestion)
        { return RunWriteText(irCall.mWrapper, lBatchSQL, orError, orQuestion); };
        lStatus = irCall.RunStatement(lStatement, lRowCount, orResult);
    }
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        orResult = false;
        LogDataFailure(irCall.mError);
    }
    lBatchSQL.clear();
    return lStatus;
}
}  // namespace ZSQLTEST
