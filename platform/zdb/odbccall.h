// The one road of every ODBC call: a failed return code becomes a
// ZDb::Error with the handle's diagnostic records, classified in one place.
// Internal to the library.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "common/base/defines/allocator.h"
#include "zdb/error.h"

namespace ZDb
{
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the library speaks the 16-bit ODBC API");

// The handle whose diagnostics explain a failure, and the connection it
// belongs to (asked whether it is dead; SQL_NULL_HDBC when there is none).
struct OdbcHandle_t
{
    SQLSMALLINT mType;
    SQLHANDLE mHandle;
    SQLHDBC mConnection;
};

// True unless iReturn is a failure (SQL_ERROR, SQL_INVALID_HANDLE or a code
// the library never asks for). SQL_NO_DATA is no failure; callers that
// fetch tell it apart themselves. On failure orError describes ipcCall.
bool OdbcSucceeded(SQLRETURN iReturn, const OdbcHandle_t& irHandle, const char* ipcCall, Error& orError);
// Fills orError from the handle's diagnostic records, for a failure that
// the return code alone does not show (a row of a parameter array).
void OdbcSetError(SQLRETURN iReturn, const OdbcHandle_t& irHandle, const char* ipcCall, Error& orError);

inline SQLWCHAR* OdbcText(const ZBase::SQLWString& irText)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(irText.c_str()));
}
inline SQLINTEGER OdbcLength(const ZBase::SQLWString& irText)
{
    return static_cast<SQLINTEGER>(irText.size());
}
}  // namespace ZDb
