/*
 * Reads and edits connection strings in place of splitting them into a table. ForEachAttribute
 * hands each attribute to a visitor as positions in the text, so an edit can replace one value and
 * keep the text around it. The visitor ends the walk by accepting an attribute; when none is
 * accepted, the two editing functions append one through Appended. The input is not modified, and
 * results are new strings.
 */
#include "zdb/connectionstring.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZDb
{
namespace
{
constexpr std::uint64_t kMultiStatementFlag = 67108864;  // 1 << 26

bool IsBlank(char16_t iChar)
{
    return iChar == u' ' || iChar == u'\t';
}

// Text of blanks alone gives an empty string: the second loop stops at lBegin, so the length
// cannot go negative.
ZBase::SQLWString Trimmed(const ZBase::SQLWString& irText)
{
    std::size_t lBegin = 0, lEnd = irText.size();
    while (lBegin < lEnd && IsBlank(irText[lBegin])) ++lBegin;
    while (lEnd > lBegin && IsBlank(irText[lEnd - 1])) --lEnd;
    return irText.substr(lBegin, lEnd - lBegin);
}

// Changes ASCII letters only, independent of the locale.
char16_t Upper(char16_t iChar)
{
    return iChar >= u'a' && iChar <= u'z' ? static_cast<char16_t>(iChar - u'a' + u'A') : iChar;
}

bool EqualsIgnoringCase(const ZBase::SQLWString& irText, const char* ipcWord)
{
    std::size_t i = 0;
    for (; ipcWord[i] != 0; ++i)
    {
        // Rejects a text shorter than the word; the comparison after the loop rejects a longer
        // one, so "OPTIONS" does not match "OPTION".
        if (i >= irText.size()) return false;
        if (Upper(irText[i]) != Upper(static_cast<char16_t>(ipcWord[i]))) return false;
    }
    return i == irText.size();
}

// The decimal number of the whole text, or false.
bool ParseDecimal(const ZBase::SQLWString& irText, std::uint64_t& orValue)
{
    // Nineteen digits are the most that cannot overflow: 9999999999999999999 is still below 2^64,
    // while some numbers of twenty digits are not.
    if (irText.empty() || irText.size() > 19) return false;
    orValue = 0;
    for (char16_t lChar : irText)
    {
        if (lChar < u'0' || lChar > u'9') return false;
        orValue = orValue * 10 + static_cast<std::uint64_t>(lChar - u'0');
    }
    return true;
}

ZBase::SQLWString Decimal(std::uint64_t iValue)
{
    std::string lDigits = std::to_string(iValue);
    return ZBase::SQLWString(lDigits.begin(), lDigits.end());
}
// Walks the attributes "key=value;" where a value may be "{...}" with "}}"
// standing for a brace inside; irVisit(key, value begin, value end, braced)
// returns true to stop the walk.
template <class Visit>
void ForEachAttribute(const ZBase::SQLWString& irConnectionString, Visit&& irVisit)
{
    std::size_t lPosition = 0;
    while (lPosition < irConnectionString.size())
    {
        std::size_t lEquals = irConnectionString.find(u'=', lPosition);
        std::size_t lSemicolon = irConnectionString.find(u';', lPosition);
        // A piece without '=' is skipped. In "A;B=1" the semicolon at 1 comes before the equals
        // sign at 3, and the walk resumes at 2 with "B".
        if (lEquals == ZBase::SQLWString::npos || (lSemicolon != ZBase::SQLWString::npos && lSemicolon < lEquals))
        {
            if (lSemicolon == ZBase::SQLWString::npos) break;
            lPosition = lSemicolon + 1;
            continue;
        }
        ZBase::SQLWString lKey = Trimmed(irConnectionString.substr(lPosition, lEquals - lPosition));
        std::size_t lValueBegin = lEquals + 1;
        while (lValueBegin < irConnectionString.size() && IsBlank(irConnectionString[lValueBegin])) ++lValueBegin;
        std::size_t lValueEnd;
        bool lBraced = lValueBegin < irConnectionString.size() && irConnectionString[lValueBegin] == u'{';
        if (lBraced)
        {
            // Semicolons inside braces belong to the value: "{a;b}}c}" is one value, as the
            // doubled brace is stepped over and the single one ends it. The range includes both
            // outer braces; without a closing one it runs to the end of the string.
            lValueEnd = lValueBegin + 1;
            while (lValueEnd < irConnectionString.size())
            {
                if (irConnectionString[lValueEnd] == u'}')
                {
                    if (lValueEnd + 1 < irConnectionString.size() && irConnectionString[lValueEnd + 1] == u'}')
                    {
                        lValueEnd += 2;
                        continue;
                    }
                    ++lValueEnd;
                    break;
                }
                ++lValueEnd;
            }
        }
        else
        {
            lValueEnd = irConnectionString.find(u';', lValueBegin);
            if (lValueEnd == ZBase::SQLWString::npos) lValueEnd = irConnectionString.size();
        }
        if (irVisit(lKey, lValueBegin, lValueEnd, lBraced)) return;
        // Searching from the value's end, not its beginning, keeps a semicolon inside braces from
        // being taken for the separator.
        std::size_t lNext = irConnectionString.find(u';', lValueEnd);
        if (lNext == ZBase::SQLWString::npos) break;
        lPosition = lNext + 1;
    }
}

ZBase::SQLWString Appended(const ZBase::SQLWString& irConnectionString, const char16_t* ipcAttribute)
{
    ZBase::SQLWString lResult = irConnectionString;
    // An empty string gets no leading semicolon, and one that already ends in a semicolon gets no
    // second.
    if (!lResult.empty() && lResult.back() != u';') lResult += u';';
    lResult += ipcAttribute;
    return lResult;
}
}  // namespace

ZBase::SQLWString WithMultiStatementOption(const ZBase::SQLWString& irConnectionString)
{
    std::optional<ZBase::SQLWString> lResult;
    ForEachAttribute(
        irConnectionString,
        [&](const ZBase::SQLWString& irKey, std::size_t iValueBegin, std::size_t iValueEnd, bool iBraced)
        {
            std::uint64_t lFlags = 0;
            ZBase::SQLWString lValue = Trimmed(irConnectionString.substr(iValueBegin, iValueEnd - iValueBegin));
            // Returning false lets the walk go on, so a later OPTION with a number can still be
            // used.
            if (iBraced || !(EqualsIgnoringCase(irKey, "OPTION") || EqualsIgnoringCase(irKey, "OPTIONS")) ||
                !ParseDecimal(lValue, lFlags))
                return false;
            // Only the value is exchanged: "OPTION=3;A=1" becomes "OPTION=67108867;A=1". A bitwise
            // OR keeps the flags already set and changes nothing if this one is among them.
            lResult = irConnectionString.substr(0, iValueBegin);
            *lResult += Decimal(lFlags | kMultiStatementFlag);
            *lResult += irConnectionString.substr(iValueEnd);
            return true;
        });
    if (lResult) return *lResult;
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // throughout the call.
    return Appended(irConnectionString, (u"OPTION=" + Decimal(kMultiStatementFlag)).c_str());
}

std::optional<ZBase::SQLWString> AttributeValue(const ZBase::SQLWString& irConnectionString, const char* ipcKey)
{
    std::optional<ZBase::SQLWString> lValue;
    ForEachAttribute(irConnectionString,
                     [&](const ZBase::SQLWString& irKey, std::size_t iValueBegin, std::size_t iValueEnd, bool)
                     {
                         if (!EqualsIgnoringCase(irKey, ipcKey)) return false;
                         // A value in braces is returned with them, and an attribute without a
                         // value gives an empty string, not nullopt.
                         lValue = Trimmed(irConnectionString.substr(iValueBegin, iValueEnd - iValueBegin));
                         return true;
                     });
    return lValue;
}

ZBase::SQLWString WithRollbackOfTheTransactionOnError(const ZBase::SQLWString& irConnectionString)
{
    // Tests for presence, not content, so "Protocol=" with nothing after it also counts as named.
    if (AttributeValue(irConnectionString, "Protocol")) return irConnectionString;
    return Appended(irConnectionString, u"Protocol=7.4-1");
}
}  // namespace ZDb
