/*
 * Turns a failed ODBC return code into an Error. OdbcSucceeded lets the success codes pass and
 * hands the rest to OdbcSetError, which reads the handle's diagnostic records, asks whether the
 * connection is dead and has Error::Set classify both together. The records must be read before
 * another ODBC call uses the same handle, since that call discards them.
 */
#include "zdb/odbccall.h"

#include <vector>

#include "zbase/textconversion.h"

namespace ZDb
{
namespace
{
constexpr SQLSMALLINT kMaxRecords = 8;

std::vector<DiagnosticRecord_t> ReadDiagnostics(const OdbcHandle_t& irHandle)
{
    std::vector<DiagnosticRecord_t> lRecords;
    if (irHandle.mHandle == SQL_NULL_HANDLE) return lRecords;
    std::vector<SQLWCHAR> lMessage(512);
    for (SQLSMALLINT lIndex = 1; lIndex <= kMaxRecords; ++lIndex)
    {
        SQLWCHAR lState[6] = {};
        SQLINTEGER lNative = 0;
        SQLSMALLINT lLength = 0;
        SQLRETURN lReturn = SQLGetDiagRecW(irHandle.mType, irHandle.mHandle, lIndex, lState, &lNative, lMessage.data(),
                                           static_cast<SQLSMALLINT>(lMessage.size()), &lLength);
        // The text did not fit. lLength leaves out the terminator, so a text of 512 characters
        // already overflows the 512-character buffer; it grows to 513 and the same record is read
        // again.
        if (lReturn == SQL_SUCCESS_WITH_INFO && lLength >= static_cast<SQLSMALLINT>(lMessage.size()))
        {
            lMessage.resize(static_cast<std::size_t>(lLength) + 1);
            lReturn = SQLGetDiagRecW(irHandle.mType, irHandle.mHandle, lIndex, lState, &lNative, lMessage.data(),
                                     static_cast<SQLSMALLINT>(lMessage.size()), &lLength);
        }
        if (!SQL_SUCCEEDED(lReturn)) break;
        std::size_t lTextLength = std::min<std::size_t>(static_cast<std::size_t>(lLength), lMessage.size() - 1);
        DiagnosticRecord_t lRecord;
        lRecord.mSqlState = ZBase::UTF16ToUTF8(lState, 5);
        lRecord.mNativeError = lNative;
        lRecord.mMessage = ZBase::UTF16ToWide(lMessage.data(), lTextLength);
        lRecords.push_back(std::move(lRecord));
    }
    return lRecords;
}

bool IsConnectionDead(SQLHDBC iConnection)
{
    if (iConnection == SQL_NULL_HDBC) return false;
    SQLUINTEGER lDead = SQL_CD_FALSE;
    SQLRETURN lReturn = SQLGetConnectAttrW(iConnection, SQL_ATTR_CONNECTION_DEAD, &lDead, 0, nullptr);
    return SQL_SUCCEEDED(lReturn) && lDead == SQL_CD_TRUE;
}
}  // namespace

bool OdbcSucceeded(SQLRETURN iReturn, const OdbcHandle_t& irHandle, const char* ipcCall, Error& orError)
{
    if (iReturn == SQL_SUCCESS || iReturn == SQL_SUCCESS_WITH_INFO || iReturn == SQL_NO_DATA) return true;
    OdbcSetError(iReturn, irHandle, ipcCall, orError);
    return false;
}

void OdbcSetError(SQLRETURN iReturn, const OdbcHandle_t& irHandle, const char* ipcCall, Error& orError)
{
    std::vector<DiagnosticRecord_t> lRecords = ReadDiagnostics(irHandle);
    // Error gets at least one record this way, so a failure without diagnostics still has a text,
    // such as "return code -1" for SQL_ERROR. Its empty state counts as a refused statement unless
    // the connection is dead.
    if (lRecords.empty())
        lRecords.push_back(DiagnosticRecord_t{
            "", 0, iReturn == SQL_INVALID_HANDLE ? L"invalid handle" : L"return code " + std::to_wstring(iReturn)});
    orError.Set(ipcCall, std::move(lRecords), IsConnectionDead(irHandle.mConnection));
}
}  // namespace ZDb
