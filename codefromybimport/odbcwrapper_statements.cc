// Statements and queries on a wrapper's connection. ParAccel and MySQL get
// the text with the values written in; the other types get a prepared
// statement with the values bound.
#include <charconv>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_lostconnection.h"
#include "codefromybimport/odbcwrapper_sqltext.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "sqltest/modulemain.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
// False does not rule the text road out: Query takes it for the other types too when its iAsText
// is set.
bool IsTextPathType(ZDb::DATABASE_TYPE iType)
{
    return iType == ZDb::DBTypeParAccel || iType == ZDb::DBTypeMySQL;
}

// The text with the parameters in place of its last marks.
ZBase::SQLWString FillParameters(const ZBase::SQLWString& irSQL, const std::vector<ZDataType::Variant>& irParameters,
                                 const std::vector<bool>& irNumberFlags, ZDb::DATABASE_TYPE iType)
{
    // One flag per parameter is the rule; the flag lookup below still checks its index and takes a
    // missing flag as "not a number".
    Z_ASSERT_TEXT(irNumberFlags.size() == irParameters.size(), "mNumberFlags.size() == irParameters.size()");
    if (irParameters.empty()) return irSQL;
    // AppendFilled gets views into these strings, so the vector must stay alive and unchanged
    // until the filling is done.
    std::vector<ZBase::SQLWString> lTexts;
    lTexts.reserve(irParameters.size());
    std::size_t lValueLength = 0;
    for (const ZDataType::Variant& lValue : irParameters)
    {
        lTexts.push_back(ZBase::UTF8ToUTF16<ZBase::SQLWString>(lValue.ToString().str()));
        // The 2 is room for a pair of quotes. The values 7 and abc add 3 + 5 = 8 characters; this
        // only sizes the reserve, and a longer result still grows as needed.
        lValueLength += lTexts.back().size() + 2;
    }
    ZBase::SQLWString lSearch = MakeSearchText(irSQL, iType);
    MarkedText lMarked(irSQL, lSearch, irParameters.size());
    ZBase::SQLWString lFilled;
    lFilled.reserve(irSQL.size() + lValueLength);
    lMarked.AppendFilled(
        lFilled, [&](std::size_t i) { return SQLView(lTexts[i]); },
        [&](std::size_t i) { return i < irNumberFlags.size() && irNumberFlags[i]; }, iType);
    return lFilled;
}

// The text road: the parameters filled in and the text run on a new
// statement in the holder, under the rule for lost connections (error check
// first; a query or a statement that may simply run again). Execute ends
// the transaction a "paraccel" write left open first (iEndsOpenTransaction),
// so that its statement commits by itself.
ZDb::STATUS RunFilledText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                          std::vector<ZDataType::Variant>& irParameters, const std::vector<bool>& irNumberFlags,
                          int iColumnHintCount, bool iEndsOpenTransaction, ODBCWrapper::StatementPtr& orStatementPtr,
                          ZDb::Error& irError)
{
    // Filled once, outside mRun, so that a repeated run sends exactly the same text.
    const ZBase::SQLWString lFilledSQL = FillParameters(irSQL, irParameters, irNumberFlags, irWrapper.GetDBType());
    GuardedStatement_t lStatement;
    lStatement.mCheckFirst = true;
    lStatement.mHarmlessToRepeat = true;
    lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion&)
    {
        // The connection is asked for inside the run because a repeat may find a new one in the
        // wrapper. Reset leaves the statement of the latest run in the caller's holder, where
        // Query reads its result.
        orStatementPtr.Reset(irWrapper.GetConnection()->CreateStatement());
        for (int j = 0; j < iColumnHintCount; ++j) orStatementPtr->SetColumnHint(j);
        // Both conditions are needed: Query passes false and so leaves an open transaction alone,
        // and without an open transaction there is nothing to roll back.
        if (!iEndsOpenTransaction || !irWrapper.GetOpenTransaction())
            return orStatementPtr->ExecDirect(orError, lFilledSQL);
        // Forgotten before the text is sent, so the wrapper does not go on recording the
        // transaction if the run fails. ROLLBACK and the statement then travel in one text.
        irWrapper.ForgetOpenTransaction();
        return orStatementPtr->ExecDirect(orError, JoinSQL({u"ROLLBACK; ", lFilledSQL}));
    };
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    RunGuarded(irWrapper, lStatement, nullptr, 0, lStatus, irError);
    return lStatus;
}

// Milliseconds since iStart: a start of 1000 read at 1250 gives 250. The subtraction is done in 64
// bits and only the difference is narrowed, which fits for spans up to about 24 days.
std::int32_t ElapsedSince(std::int64_t iStart)
{
    return static_cast<std::int32_t>(ZBase::ProcessClockMs() - iStart);
}
// The prepared road: a prepared statement in the holder, prepared, the
// parameters bound and executed, under the same rule (a lost connection is
// made anew and the statement prepared on it once more).
ZDb::STATUS RunPrepared(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                        std::vector<ZDataType::Variant>& irParameters, int iColumnHintCount,
                        PreparedStatementPtr& orStatementPtr, ZDb::Error& irError)
{
    GuardedStatement_t lStatement;
    lStatement.mCheckFirst = true;
    lStatement.mHarmlessToRepeat = true;
    lStatement.mRun = [&](ZDb::Error& orError, OutcomeQuestion&)
    {
        // A prepared statement belongs to the connection that created it, so each run creates its
        // own instead of reusing the one in the holder.
        orStatementPtr.Reset(irWrapper.GetConnection()->CreatePreparedStatement(irSQL));
        orStatementPtr->SetOption(5000);
        for (int j = 0; j < iColumnHintCount; ++j) orStatementPtr->SetColumnHint(j);
        ZDb::STATUS lStatus = orStatementPtr->Prepare(orError);
        // A failed Prepare ends the run before anything is bound or executed, and orError keeps
        // the reason from Prepare.
        if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
        orStatementPtr->BindParameters(irParameters);
        return orStatementPtr->Execute(orError);
    };
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    RunGuarded(irWrapper, lStatement, nullptr, 0, lStatus, irError);
    return lStatus;
}
}  // namespace

void LogDataFailure(const ZDb::Error& irError, bool iEvenIfNotLogged)
{
    // RunBatchInProcedure passes true, so its failures are logged even with this interpreted
    // error; Execute and Query use the default and stay silent for it.
    if (!iEvenIfNotLogged && irError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_NOT_LOGGED) return;
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Data insertion failure: %1",
                   irError.GetCompleteDisplayableError().str());
}

// A null pointer becomes an empty text and never reaches the conversion.
ZBase::SQLWString ToSQLText(const wchar_t* ipcText)
{
    return ipcText ? ZBase::WideToUTF16<ZBase::SQLWString>(ipcText) : ZBase::SQLWString();
}

// Process 4120 and thread 88 give "4120_88", from which RunBatchInProcedure makes the name
// P4120_88. Calls on the same thread give the same name again, so whatever was created under it
// has to be dropped before the next creation.
ZBase::SQLWString ProcessAndThreadSuffix()
{
    std::wstring lSuffix = ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentProcessID())).str();
    lSuffix += L'_';
    lSuffix += ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentThreadID())).str();
    return ZBase::WideToUTF16<ZBase::SQLWString>(lSuffix);
}

// The statement must have run its text already. Rows are added only after GetResult and Fetch have
// both passed, so on failure orRows is empty and holds nothing from an earlier call.
ZDb::STATUS ReadRows(ZDb::Statement& irStatement, ZDb::Error& orError, TextRows& orRows)
{
    orRows.clear();
    ResultPtr lResultPtr;
    ZDb::STATUS lStatus = irStatement.GetResult(orError, &lResultPtr);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    lStatus = lResultPtr->Fetch(orError, 0);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lResultPtr->GetTable());
    for (std::uint32_t lRow = 0; lRow < lTablePtr->GetRowCount(); ++lRow)
    {
        orRows.emplace_back();
        // GetCell takes the column first, while orRows is indexed by row first: orRows[1][2] comes
        // from GetCell(2, 1).
        for (std::uint32_t lColumn = 0; lColumn < lTablePtr->GetColumnCount(); ++lColumn)
            orRows.back().emplace_back(lTablePtr->GetCell(lColumn, lRow).GetText());
    }
    return lStatus;
}

// Runs directly, without RunGuarded: no repeat after a lost connection and no logging, so the
// caller has to judge the status and orError itself.
ZDb::STATUS QueryRows(ZDb::Connection& irConnection, const ZBase::SQLWString& irSQL, ZDb::Error& orError,
                      TextRows& orRows)
{
    // Cleared here as well, because a failed ExecDirect returns before ReadRows could do it.
    orRows.clear();
    // The statement ends with this function; the rows outlive it because they are strings of their
    // own.
    ODBCWrapper::StatementPtr lStatementPtr(irConnection.CreateStatement());
    ZDb::STATUS lStatus = lStatementPtr->ExecDirect(orError, irSQL);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    return ReadRows(*lStatementPtr, orError, orRows);
}

std::optional<std::int64_t> ToInt64(std::u16string_view iText)
{
    const std::string lDigits(iText.begin(), iText.end());
    std::int64_t lValue = 0;
    const auto lResult = std::from_chars(lDigits.data(), lDigits.data() + lDigits.size(), lValue);
    // The number must fill the whole text: "-12" gives -12, while "", "+5", "12 " and "1.5" give
    // nothing. A value beyond 64 bits, such as 9223372036854775808, is refused through ec.
    if (lDigits.empty() || lResult.ec != std::errc() || lResult.ptr != lDigits.data() + lDigits.size())
        return std::nullopt;
    return lValue;
}

ZBase::SQLWString DecimalSQL(std::int64_t iValue)
{
    const std::string lDigits = std::to_string(iValue);
    return ZBase::SQLWString(lDigits.begin(), lDigits.end());
}

// Appends to orSQL and keeps what is already there; the overload below starts from an empty
// string.
void ODBCWrapper::EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType, ZBase::SQLWString& orSQL)
{
    // AppendSQLValue quotes; the escaped text alone is what lies between the quotes.
    ZBase::SQLWString lQuoted;
    lQuoted.reserve(irText.size() + 2);
    AppendSQLValue(lQuoted, irText, false, iType);
    // Relies on exactly one quote character at each end. For abc the quoted text has 5 characters,
    // and 3 are taken from position 1; an empty text has only its 2 quotes and adds nothing.
    orSQL.append(lQuoted, 1, lQuoted.size() - 2);
}

ZBase::SQLWString ODBCWrapper::EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType)
{
    ZBase::SQLWString lSQL;
    EscapeSQLValue(irText, iType, lSQL);
    return lSQL;
}

bool ODBCWrapper::Execute(const wchar_t* ipcSQL, std::vector<ZDataType::Variant>& irParameters)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    // A connection must have been made before the call; one lost later is dealt with inside the
    // guarded run.
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    const ZBase::SQLWString lSQL = ToSQLText(ipcSQL);
    if (IsTextPathType(mDBType))
    {
        // The holder ends with this block, so a result the statement may give is not read; that is
        // why no column hints are asked for.
        StatementPtr lStatementPtr;
        lStatus = RunFilledText(*this, lSQL, irParameters, mNumberFlags, 0, true, lStatementPtr, lError);
    }
    else
    {
        PreparedStatementPtr lStatementPtr;
        lStatus = RunPrepared(*this, lSQL, irParameters, 0, lStatementPtr, lError);
        if (lStatus == ZDb::STATUS_FAILURE) lStatementPtr->Cleanup();
    }
    // Added before the outcome is judged, so failed statements count too, along with the time
    // spent on repeats. Query books its time on mSelectCost instead.
    mOtherCost += ElapsedSince(lStart);
    // Any status other than STATUS_FAILURE counts as success.
    if (lStatus != ZDb::STATUS_FAILURE) return true;
    LogDataFailure(lError);
    return false;
}

// irResultPtr is assigned only when the rows have been fetched; after a false return it still
// holds what the caller passed in.
bool ODBCWrapper::Query(const wchar_t* ipcSQL, std::vector<ZDataType::Variant>& irParameters,
                        ZBase::SmartPtrI<ZDb::Table>& irResultPtr, int iColumnHintCount, bool iAsText)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    const ZBase::SQLWString lSQL = ToSQLText(ipcSQL);
    // Both holders are declared at function level because lpStatement points into one of them and
    // is used after the branch that filled it.
    StatementPtr lStatementPtr;
    PreparedStatementPtr lPreparedPtr;
    ZDb::Statement* lpStatement = nullptr;  // the one of the two that runs
    if (iAsText || IsTextPathType(mDBType))
    {
        lStatus =
            RunFilledText(*this, lSQL, irParameters, mNumberFlags, iColumnHintCount, false, lStatementPtr, lError);
        lpStatement = lStatementPtr.Get();
    }
    else
    {
        lStatus = RunPrepared(*this, lSQL, irParameters, iColumnHintCount, lPreparedPtr, lError);
        lpStatement = lPreparedPtr.Get();
    }

    if (lStatus != ZDb::STATUS_FAILURE)
    {
        ResultPtr lResultPtr;
        lStatus = lpStatement->GetResult(lError, &lResultPtr);
        // GetResult and Fetch lie outside the guarded run, so their errors are checked here one by
        // one, and neither step is repeated.
        CheckError(lStatus, lError);
        if (lStatus != ZDb::STATUS_FAILURE)
        {
            lStatus = lResultPtr->Fetch(lError, 0);
            CheckError(lStatus, lError);
        }
        if (lStatus != ZDb::STATUS_FAILURE)
        {
            ZBase::SmartPtrI<ZDb::Table> lTablePtr(lResultPtr->GetTable());
            irResultPtr = lTablePtr;
            mSelectCost += ElapsedSince(lStart);
            return true;
        }
    }
    // Failures of the run, of GetResult and of Fetch all arrive here. The prepared holder is null
    // when the text road was taken, hence the test.
    if (!lPreparedPtr.IsNull()) lPreparedPtr->Cleanup();
    LogDataFailure(lError);
    mSelectCost += ElapsedSince(lStart);
    return false;
}
}  // namespace ZSQLTEST
