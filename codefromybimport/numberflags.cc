/*
 * Sorts column types and value texts for SQL. One type test lists what is a number and the other
 * what is not, so a type in neither list gets false from the first and true from the second. The
 * text test looks at characters only.
 */
#include "codefromybimport/numberflags.h"

namespace ZSQLTEST
{
namespace
{
bool IsDigit(char16_t iChar)
{
    return iChar >= u'0' && iChar <= u'9';
}
}  // namespace

bool IsNumberType(DataType iType)
{
    switch (iType)
    {
        case TYPE_TINYINT:
        case TYPE_BIGINT:
        case TYPE_NUMERIC:
        case TYPE_DECIMAL:
        case TYPE_INTEGER:
        case TYPE_SMALLINT:
        case TYPE_FLOAT:
        case TYPE_REAL:
        case TYPE_DOUBLE:
            return true;
        default:
            return false;
    }
}

bool IsUpdateNumberFlag(DataType iType)
{
    switch (iType)
    {
        case TYPE_WCHAR:
        case TYPE_WLONGVARCHAR:
        case TYPE_WVARCHAR:
        case TYPE_TYPE_DATE:
        case TYPE_TYPE_TIMESTAMP:
            return false;
        default:
            return true;
    }
}

bool IsPlainNumber(std::u16string_view iText)
{
    std::size_t i = 0;
    if (i < iText.size() && (iText[i] == u'-' || iText[i] == u'+')) ++i;
    std::size_t lDigits = 0;
    for (; i < iText.size() && IsDigit(iText[i]); ++i) ++lDigits;
    if (i < iText.size() && iText[i] == u'.')
        for (++i; i < iText.size() && IsDigit(iText[i]); ++i) ++lDigits;
    // Digits on either side of the point will do: "1." and ".5" pass, while "", "-" and "." stop
    // here.
    if (lDigits == 0) return false;
    if (i < iText.size() && (iText[i] == u'e' || iText[i] == u'E'))
    {
        ++i;
        if (i < iText.size() && (iText[i] == u'-' || iText[i] == u'+')) ++i;
        std::size_t lExponentDigits = 0;
        for (; i < iText.size() && IsDigit(iText[i]); ++i) ++lExponentDigits;
        if (lExponentDigits == 0) return false;
    }
    // Anything left over refuses the text, such as the second '-' in "2024-01-05" or a trailing
    // space.
    return i == iText.size();
}

}  // namespace ZSQLTEST
