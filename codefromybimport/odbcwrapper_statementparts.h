// Pieces that the wrapper's statement, query and insert operations share.
// Internal to the wrapper.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/base/defines/strongptr.h"
#include "zdb/connection.h"
#include "zdb/error.h"
#include "zdb/statement.h"

namespace ZSQLTEST
{
using PreparedStatementPtr = ZBase::StrongPtr<ZDb::PreparedStatement, ZBase::DisposeC<ZDb::PreparedStatement>>;
using ParamQueryPtr = ZBase::StrongPtr<ZDb::ParamQuery, ZBase::DisposeC<ZDb::ParamQuery>>;
using ResultPtr = ZBase::StrongPtr<ZDb::Result, ZBase::DisposeC<ZDb::Result>>;

// "Data insertion failure: %1" on the ("YbImportDatabase", "Info") router,
// except for a failure that is not to be logged (interpreted error 11)
// unless iEvenIfNotLogged.
void LogDataFailure(const ZDb::Error& irError, bool iEvenIfNotLogged = false);

// The wrapper's texts arrive as wide text and go to the database as the
// wide SQL string.
ZBase::SQLWString ToSQLText(const wchar_t* ipcText);

// The parts one after the other.
inline ZBase::SQLWString JoinSQL(std::initializer_list<std::u16string_view> iParts)
{
    std::size_t lLength = 0;
    for (std::u16string_view lPart : iParts) lLength += lPart.size();
    ZBase::SQLWString lSQL;
    lSQL.reserve(lLength);
    for (std::u16string_view lPart : iParts) lSQL.append(lPart);
    return lSQL;
}

// "<process id>_<thread id>": names of procedures and tables that no other
// thread uses at the same time.
ZBase::SQLWString ProcessAndThreadSuffix();

// The rows of the result that the statement's last text gave first, each
// cell as its text (NULL as an empty text).
using TextRows = std::vector<std::vector<ZBase::SQLWString>>;
ZDb::STATUS ReadRows(ZDb::Statement& irStatement, ZDb::Error& orError, TextRows& orRows);
// A query on a new statement of the connection, and its rows.
ZDb::STATUS QueryRows(ZDb::Connection& irConnection, const ZBase::SQLWString& irSQL, ZDb::Error& orError,
                      TextRows& orRows);
// The number a whole cell holds, if it holds one.
std::optional<std::int64_t> ToInt64(std::u16string_view iText);
// The decimal text of a number, for SQL.
ZBase::SQLWString DecimalSQL(std::int64_t iValue);
}  // namespace ZSQLTEST
