// Statements and queries on a wrapper's connection. ParAccel and MySQL get
// the text with the values written in; the other types get a prepared
// statement with the values bound.
#include "codefromybimport/odbcwrapper.h"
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
bool IsTextPathType(ZDb::DATABASE_TYPE iType)
{
    return iType == ZDb::DBTypeParAccel || iType == ZDb::DBTypeMySQL;
}

// The text with the parameters in place of its last marks.
ZBase::SQLWString FillParameters(const ZBase::SQLWString& irSQL, const std::vector<ZDataType::Variant>& irParameters,
                                 const std::vector<bool>& irNumberFlags, ZDb::DATABASE_TYPE iType)
{
    Z_ASSERT_TEXT(irNumberFlags.size() == irParameters.size(), "mNumberFlags.size() == irParameters.size()");
    if (irParameters.empty()) return irSQL;
    std::vector<ZBase::SQLWString> lTexts;
    lTexts.reserve(irParameters.size());
    std::size_t lValueLength = 0;
    for (const ZDataType::Variant& lValue : irParameters)
    {
        lTexts.push_back(ZBase::UTF8ToUTF16<ZBase::SQLWString>(lValue.ToString().str()));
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

// The text road: the parameters filled in, the text run on a new statement
// in the holder, the error check, then one reconnection and one more run
// for a lost connection and the error check again.
ZDb::STATUS RunFilledText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                          std::vector<ZDataType::Variant>& irParameters, const std::vector<bool>& irNumberFlags,
                          int iColumnHintCount, ODBCWrapper::StatementPtr& orStatementPtr, ZDb::Error& irError)
{
    const ZBase::SQLWString lSingleSQL = FillParameters(irSQL, irParameters, irNumberFlags, irWrapper.GetDBType());
    orStatementPtr.Reset(irWrapper.GetConnection()->CreateStatement());
    for (int j = 0; j < iColumnHintCount; ++j) orStatementPtr->SetColumnHint(j);
    ZDb::STATUS lStatus = orStatementPtr->ExecDirect(irError, lSingleSQL);
    irWrapper.CheckError(lStatus, irError);
    if (lStatus == ZDb::STATUS_FAILURE &&
        irError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST)
        lStatus = irWrapper.ReconnectAndExecute(lSingleSQL, orStatementPtr, irError);
    irWrapper.CheckError(lStatus, irError);
    return lStatus;
}

std::int32_t ElapsedSince(std::int64_t iStart)
{
    return static_cast<std::int32_t>(ZBase::ProcessClockMs() - iStart);
}
// The prepared road: a prepared statement in the holder, prepared, the
// parameters bound and executed, each step followed by the error check.
ZDb::STATUS RunPrepared(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                        std::vector<ZDataType::Variant>& irParameters, int iColumnHintCount,
                        PreparedStatementPtr& orStatementPtr, ZDb::Error& irError)
{
    orStatementPtr.Reset(irWrapper.GetConnection()->CreatePreparedStatement(irSQL));
    orStatementPtr->SetOption(5000);
    for (int j = 0; j < iColumnHintCount; ++j) orStatementPtr->SetColumnHint(j);
    ZDb::STATUS lStatus = orStatementPtr->Prepare(irError);
    irWrapper.CheckError(lStatus, irError);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    orStatementPtr->BindParameters(irParameters);
    lStatus = orStatementPtr->Execute(irError);
    irWrapper.CheckError(lStatus, irError);
    return lStatus;
}
}  // namespace

void LogDataFailure(const ZDb::Error& irError, bool iEvenIfNotLogged)
{
    if (!iEvenIfNotLogged && irError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_NOT_LOGGED) return;
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Data insertion failure: %1",
                   irError.GetCompleteDisplayableError().str());
}

ZBase::SQLWString ToSQLText(const wchar_t* ipcText)
{
    return ipcText ? ZBase::WideToUTF16<ZBase::SQLWString>(ipcText) : ZBase::SQLWString();
}

ZBase::SQLWString ProcessAndThreadSuffix()
{
    std::wstring lSuffix = ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentProcessID())).str();
    lSuffix += L'_';
    lSuffix += ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentThreadID())).str();
    return ZBase::WideToUTF16<ZBase::SQLWString>(lSuffix);
}

void ODBCWrapper::EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType, ZBase::SQLWString& orSQL)
{
    // AppendSQLValue quotes; the escaped text alone is what lies between the quotes.
    ZBase::SQLWString lQuoted;
    lQuoted.reserve(irText.size() + 2);
    AppendSQLValue(lQuoted, irText, false, iType);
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
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    const ZBase::SQLWString lSQL = ToSQLText(ipcSQL);
    if (IsTextPathType(mDBType))
    {
        StatementPtr lStatementPtr;
        lStatus = RunFilledText(*this, lSQL, irParameters, mNumberFlags, 0, lStatementPtr, lError);
    }
    else
    {
        PreparedStatementPtr lStatementPtr;
        lStatus = RunPrepared(*this, lSQL, irParameters, 0, lStatementPtr, lError);
        if (lStatus == ZDb::STATUS_FAILURE) lStatementPtr->Cleanup();
    }
    mOtherCost += ElapsedSince(lStart);
    if (lStatus != ZDb::STATUS_FAILURE) return true;
    LogDataFailure(lError);
    return false;
}

bool ODBCWrapper::Query(const wchar_t* ipcSQL, std::vector<ZDataType::Variant>& irParameters,
                        ZBase::SmartPtrI<ZDb::Table>& irResultPtr, int iColumnHintCount, bool iAsText)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    ZDb::Error lError;
    const ZBase::SQLWString lSQL = ToSQLText(ipcSQL);
    StatementPtr lStatementPtr;
    PreparedStatementPtr lPreparedPtr;
    ZDb::Statement* lpStatement = nullptr;  // the one of the two that runs
    if (iAsText || IsTextPathType(mDBType))
    {
        lStatus = RunFilledText(*this, lSQL, irParameters, mNumberFlags, iColumnHintCount, lStatementPtr, lError);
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
    if (!lPreparedPtr.IsNull()) lPreparedPtr->Cleanup();
    LogDataFailure(lError);
    mSelectCost += ElapsedSince(lStart);
    return false;
}
}  // namespace ZSQLTEST
