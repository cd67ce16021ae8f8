// Changes to a connection string that a database type needs. Internal.
#pragma once

#include "common/base/defines/allocator.h"

namespace ZDb
{
// The MySQL/MariaDB drivers run several statements in one text only with
// their multi-statement flag (bit 67108864 of OPTION). The flag is added to
// an OPTION or OPTIONS attribute that holds a number, else appended as
// ";OPTION=67108864". Attribute values in braces are left as they are.
ZBase::SQLWString WithMultiStatementOption(const ZBase::SQLWString& irConnectionString);
}  // namespace ZDb
