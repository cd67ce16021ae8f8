// Quoting of table and column names in the SQL that the program generates,
// so that a catalog name (mixed case, a reserved word, a blank or a quote
// inside) is always read as one name. Header-only, so that the connection
// layer, which sets the quote character, and the builders, which use it,
// need no link dependency on each other.
#pragma once

#include <atomic>

#include "common/base/defines/allocator.h"

namespace ZSQLTEST
{
// The quote character of the database's SQL: the double quote unless the
// connection layer sets the driver's own (SQL_IDENTIFIER_QUOTE_CHAR, the
// backquote for MySQL) when it creates the pool. Written on the main thread
// before any writer thread starts, read by the writer threads; atomic so
// that a late change is no data race.
inline std::atomic<char16_t> gIdentifierQuote{u'"'};

// A blank (or NUL) is the driver's answer for "no quoting": names then go
// into the SQL text as they are.
inline void SetIdentifierQuote(char16_t iQuote)
{
    gIdentifierQuote.store(iQuote, std::memory_order_relaxed);
}
inline char16_t GetIdentifierQuote()
{
    return gIdentifierQuote.load(std::memory_order_relaxed);
}

// Appends irName between quote characters; a quote character inside the
// name is doubled.
inline void AppendQuotedIdentifier(ZBase::SQLWString& orSQL, const ZBase::SQLWString& irName)
{
    const char16_t lQuote = GetIdentifierQuote();
    if (lQuote == u' ' || lQuote == u'\0')
    {
        orSQL += irName;
        return;
    }
    orSQL += lQuote;
    for (char16_t lChar : irName)
    {
        if (lChar == lQuote) orSQL += lQuote;
        orSQL += lChar;
    }
    orSQL += lQuote;
}

inline ZBase::SQLWString QuoteIdentifier(const ZBase::SQLWString& irName)
{
    ZBase::SQLWString lQuoted;
    lQuoted.reserve(irName.size() + 2);
    AppendQuotedIdentifier(lQuoted, irName);
    return lQuoted;
}
}  // namespace ZSQLTEST
