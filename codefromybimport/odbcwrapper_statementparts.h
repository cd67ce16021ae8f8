// Pieces that the wrapper's statement, query and insert operations share.
// Internal to the wrapper.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/base/defines/allocator.h"
#include "common/base/defines/strongptr.h"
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
    ZBase::SQLWString lSQL;
    for (std::u16string_view lPart : iParts) lSQL.append(lPart);
    return lSQL;
}

// "<process id>_<thread id>": names of procedures and tables that no other
// thread uses at the same time.
ZBase::SQLWString ProcessAndThreadSuffix();
}  // namespace ZSQLTEST
