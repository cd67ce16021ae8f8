#include "zdb/statementrunner.h"

#include <algorithm>

#include "zbase/debugreport.h"
#include "zdb/answerwatch.h"
#include "zdb/resultimpl.h"

namespace ZDb
{
StatementRunner::StatementRunner(std::shared_ptr<ConnectionCore> iConnectionPtr)
    : mHandlePtr(std::make_shared<StatementHandle>(std::move(iConnectionPtr)))
{
}

bool StatementRunner::Ready(Error& orError)
{
    if (!mHandlePtr->IsAllocated()) mPrepared = false;  // reset with its connection
    if (!mHandlePtr->Ensure(orError)) return false;
    if (mHasRun)
    {
        SQLFreeStmt(mHandlePtr->Get(), SQL_CLOSE);
        mHasRun = false;
    }
    return true;
}

STATUS StatementRunner::Finish(Error& orError, SQLRETURN iReturn, const char* ipcCall)
{
    if (!OdbcSucceeded(iReturn, mHandlePtr->Diagnostics(), ipcCall, orError)) return STATUS_FAILURE;
    mHasRun = true;
    for (;;)
    {
        SQLSMALLINT lColumns = 0;
        if (!OdbcSucceeded(SQLNumResultCols(mHandlePtr->Get(), &lColumns), mHandlePtr->Diagnostics(),
                           "SQLNumResultCols", orError))
            return STATUS_FAILURE;
        if (lColumns > 0) return STATUS_SUCCESS;
        SQLRETURN lReturn = SQLMoreResults(mHandlePtr->Get());
        if (!OdbcSucceeded(lReturn, mHandlePtr->Diagnostics(), "SQLMoreResults", orError)) return STATUS_FAILURE;
        if (lReturn == SQL_NO_DATA) return STATUS_SUCCESS;
    }
}

STATUS StatementRunner::ExecDirect(Error& orError, const ZBase::SQLWString& irSQL)
{
    orError.Clear();
    if (!Ready(orError)) return STATUS_FAILURE;
    mPrepared = false;
    AwaitingAnswer lAwaiting(mHandlePtr->Connection());
    SQLRETURN lReturn = SQLExecDirectW(mHandlePtr->Get(), OdbcText(irSQL), OdbcLength(irSQL));
    return Finish(orError, lReturn, "SQLExecDirect");
}

STATUS StatementRunner::Prepare(Error& orError, const ZBase::SQLWString& irSQL)
{
    orError.Clear();
    if (!Ready(orError)) return STATUS_FAILURE;
    mPrepared = false;
    if (!OdbcSucceeded(SQLPrepareW(mHandlePtr->Get(), OdbcText(irSQL), OdbcLength(irSQL)), mHandlePtr->Diagnostics(),
                       "SQLPrepare", orError))
        return STATUS_FAILURE;
    mPrepared = true;
    return STATUS_SUCCESS;
}

STATUS StatementRunner::ExecutePrepared(Error& orError, const std::vector<ParameterText>& irValues)
{
    orError.Clear();
    if (!Ready(orError)) return STATUS_FAILURE;
    if (!mPrepared)
    {
        orError.SetOwn("SQLExecute", L"the statement is not prepared", Error::ERROR_TYPE_STATEMENT,
                       Error::INTERPRETED_ERROR_NONE);
        return STATUS_FAILURE;
    }
    SQLHSTMT lHandle = mHandlePtr->Get();
    SQLFreeStmt(lHandle, SQL_RESET_PARAMS);
    // The bound buffers are the values themselves; they stay put until
    // SQLExecute returns.
    std::vector<SQLLEN> lIndicators(irValues.size());
    static const char16_t sEmpty[1] = {0};
    for (std::size_t i = 0; i < irValues.size(); ++i)
    {
        const ParameterText& lValue = irValues[i];
        SQLPOINTER lpData = const_cast<char16_t*>(lValue ? lValue->c_str() : sEmpty);
        SQLLEN lBytes = lValue ? static_cast<SQLLEN>(lValue->size() * sizeof(char16_t)) : 0;
        lIndicators[i] = lValue ? lBytes : SQL_NULL_DATA;
        SQLULEN lColumnSize = std::max<SQLULEN>(lValue ? lValue->size() : 0, 1);
        if (!OdbcSucceeded(SQLBindParameter(lHandle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                            SQL_WVARCHAR, lColumnSize, 0, lpData, lBytes, &lIndicators[i]),
                           mHandlePtr->Diagnostics(), "SQLBindParameter", orError))
            return STATUS_FAILURE;
    }
    AwaitingAnswer lAwaiting(mHandlePtr->Connection());
    STATUS lStatus = Finish(orError, SQLExecute(lHandle), "SQLExecute");
    // The buffers go with this call; nothing may point at them afterwards.
    SQLFreeStmt(lHandle, SQL_RESET_PARAMS);
    return lStatus;
}

STATUS StatementRunner::GetResult(Error& orError, Result** oppResult)
{
    orError.Clear();
    Z_ASSERT_TEXT(oppResult != nullptr && *oppResult == nullptr, "an empty result holder");
    if (oppResult == nullptr) return STATUS_FAILURE;
    if (!mHasRun)
    {
        orError.SetOwn("GetResult", L"no statement has run", Error::ERROR_TYPE_STATEMENT,
                       Error::INTERPRETED_ERROR_NONE);
        return STATUS_FAILURE;
    }
    *oppResult = new ResultImpl(mHandlePtr);
    return STATUS_SUCCESS;
}

void StatementRunner::Close()
{
    if (!mHandlePtr->IsAllocated()) return;
    SQLFreeStmt(mHandlePtr->Get(), SQL_CLOSE);
    SQLFreeStmt(mHandlePtr->Get(), SQL_RESET_PARAMS);
    mHasRun = false;
}
}  // namespace ZDb
