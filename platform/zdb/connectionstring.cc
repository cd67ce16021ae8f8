#include "zdb/connectionstring.h"

#include <cstdint>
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

ZBase::SQLWString Trimmed(const ZBase::SQLWString& irText)
{
    std::size_t lBegin = 0, lEnd = irText.size();
    while (lBegin < lEnd && IsBlank(irText[lBegin])) ++lBegin;
    while (lEnd > lBegin && IsBlank(irText[lEnd - 1])) --lEnd;
    return irText.substr(lBegin, lEnd - lBegin);
}

bool EqualsIgnoringCase(const ZBase::SQLWString& irText, const char* ipcWord)
{
    std::size_t i = 0;
    for (; ipcWord[i] != 0; ++i)
    {
        if (i >= irText.size()) return false;
        char16_t lChar = irText[i];
        if (lChar >= u'a' && lChar <= u'z') lChar = static_cast<char16_t>(lChar - u'a' + u'A');
        if (lChar != static_cast<char16_t>(ipcWord[i])) return false;
    }
    return i == irText.size();
}

// The decimal number of the whole text, or false.
bool ParseDecimal(const ZBase::SQLWString& irText, std::uint64_t& orValue)
{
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
}  // namespace

ZBase::SQLWString WithMultiStatementOption(const ZBase::SQLWString& irConnectionString)
{
    // Walk the attributes "key=value;" where a value may be "{...}" with
    // "}}" standing for a brace inside.
    std::size_t lPosition = 0;
    while (lPosition < irConnectionString.size())
    {
        std::size_t lEquals = irConnectionString.find(u'=', lPosition);
        std::size_t lSemicolon = irConnectionString.find(u';', lPosition);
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
        std::uint64_t lFlags = 0;
        ZBase::SQLWString lValue = Trimmed(irConnectionString.substr(lValueBegin, lValueEnd - lValueBegin));
        if (!lBraced && (EqualsIgnoringCase(lKey, "OPTION") || EqualsIgnoringCase(lKey, "OPTIONS")) &&
            ParseDecimal(lValue, lFlags))
        {
            ZBase::SQLWString lResult = irConnectionString.substr(0, lValueBegin);
            lResult += Decimal(lFlags | kMultiStatementFlag);
            lResult += irConnectionString.substr(lValueEnd);
            return lResult;
        }
        std::size_t lNext = irConnectionString.find(u';', lValueEnd);
        if (lNext == ZBase::SQLWString::npos) break;
        lPosition = lNext + 1;
    }
    ZBase::SQLWString lResult = irConnectionString;
    if (!lResult.empty() && lResult.back() != u';') lResult += u';';
    lResult += u"OPTION=";
    lResult += Decimal(kMultiStatementFlag);
    return lResult;
}
}  // namespace ZDb
