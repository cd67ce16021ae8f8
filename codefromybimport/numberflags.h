// The number flags, in one place: which columns of a work item get a true
// flag, and which values a true flag writes into SQL text as they are. A
// true flag writes a plain number unquoted and an empty value as NULL;
// everything else goes between single quotes (odbcwrapper_sqltext.h).
#pragma once

#include <string_view>

#include "sqltest/datatype.h"

namespace ZSQLTEST
{
// INSERT and copy items: the number types (tinyint, bigint, numeric,
// decimal, integer, smallint, float, real, double).
bool IsNumberType(DataType iType);

// UPDATE items: every type but the wide texts, the date and the timestamp.
bool IsUpdateNumberFlag(DataType iType);

// A value that a true flag writes unquoted: an optional sign, digits with
// an optional fraction, an optional exponent. A date, a time or a word
// under a true flag would be a syntax error or a different statement.
bool IsPlainNumber(std::u16string_view iText);
}  // namespace ZSQLTEST
