// Changes to a connection string that a database type needs. Internal.
#pragma once

#include <optional>

#include "common/base/defines/allocator.h"

namespace ZDb
{
// The MySQL/MariaDB drivers run several statements in one text only with
// their multi-statement flag (bit 67108864 of OPTION). The flag is added to
// an OPTION or OPTIONS attribute that holds a number, else appended as
// ";OPTION=67108864". Attribute values in braces are left as they are.
ZBase::SQLWString WithMultiStatementOption(const ZBase::SQLWString& irConnectionString);

// The value of the first attribute named irKey (any letter case), blanks
// around it taken off; nullopt when there is none.
std::optional<ZBase::SQLWString> AttributeValue(const ZBase::SQLWString& irConnectionString, const char* ipcKey);

// The PostgreSQL driver (psqlODBC) wraps every statement of an open
// transaction in a savepoint of its own unless the suffix of its Protocol
// attribute says to roll the whole transaction back on an error; a text
// that ends the transaction itself (COMMIT; BEGIN) would leave it releasing
// a savepoint that is gone. ";Protocol=7.4-1" is appended when the string
// names no Protocol; a string that names one is left as it is.
ZBase::SQLWString WithRollbackOfTheTransactionOnError(const ZBase::SQLWString& irConnectionString);
}  // namespace ZDb
