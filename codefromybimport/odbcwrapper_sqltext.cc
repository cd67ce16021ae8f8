/*
 * Turns values into SQL literals and finds the places in a text where they go. MakeSearchText
 * masks what is quoted while keeping the length, MarkedText looks for "?" in that masked copy but
 * cuts the real text at the same positions, and AppendSQLValue writes each value between the
 * pieces.
 */
#include "codefromybimport/odbcwrapper_sqltext.h"

#include <cwctype>

#include "codefromybimport/numberflags.h"
#include "zbase/debugreport.h"

namespace ZSQLTEST
{
namespace
{
// Stands for a quoted character in a search text: no search looks for it.
constexpr char16_t kQuotedCharacter = u'\x01';

// Maps one unit to exactly one unit, which keeps the search text as long as the SQL. A lower case
// form that does not fit 16 bits is therefore not used.
char16_t Lower(char16_t iChar)
{
    if (iChar < 0x80) return (iChar >= u'A' && iChar <= u'Z') ? static_cast<char16_t>(iChar + 32) : iChar;
    if (iChar >= 0xD800 && iChar <= 0xDFFF) return iChar;  // half of a pair: no case of its own
    std::wint_t lLower = std::towlower(static_cast<std::wint_t>(iChar));
    return lLower <= 0xFFFF ? static_cast<char16_t>(lLower) : iChar;
}
}  // namespace

ZBase::SQLWString MakeSearchText(SQLView iSQL, ZDb::DATABASE_TYPE iType)
{
    ZBase::SQLWString lSearch;
    lSearch.resize(iSQL.size());
    char16_t lOpenQuote = 0;  // the quote whose section we are in, 0 outside
    for (std::size_t i = 0; i < iSQL.size(); ++i)
    {
        char16_t lChar = iSQL[i];
        if (lOpenQuote == 0)
        {
            if (lChar == u'\'' || lChar == u'"' || lChar == u'`') lOpenQuote = lChar;
            lSearch[i] = Lower(lChar);
            continue;
        }
        // The quotes themselves stay visible and only what is between them is masked: in a='X?'
        // the X and the mark disappear from searches.
        if (lChar == lOpenQuote)
        {
            // A doubled quote stays inside; the pair closes and reopens.
            lOpenQuote = 0;
            lSearch[i] = lChar;
            continue;
        }
        lSearch[i] = kQuotedCharacter;
        // The escaped character is masked together with its backslash, so \' does not end the
        // literal. The bounds check covers a backslash at the very end of the text.
        if (lChar == u'\\' && lOpenQuote == u'\'' && iType == ZDb::DBTypeMySQL && i + 1 < iSQL.size())
            lSearch[++i] = kQuotedCharacter;
    }
    return lSearch;
}

void AppendSQLValue(ZBase::SQLWString& orSQL, SQLView iText, bool iNumberFlag, ZDb::DATABASE_TYPE iType)
{
    if (iNumberFlag)
    {
        if (iText.empty())
        {
            orSQL.append(u"NULL");
            return;
        }
        // A flagged value that is not a plain number falls through to the quoted form.
        if (IsPlainNumber(iText))
        {
            orSQL.append(iText);
            return;
        }
    }
    const SQLView lSpecial = iType == ZDb::DBTypeMySQL ? SQLView(u"'\\") : SQLView(u"'");
    orSQL.push_back(u'\'');
    for (std::size_t lStart = 0;;)
    {
        std::size_t lFound = iText.find_first_of(lSpecial, lStart);
        if (lFound == SQLView::npos)
        {
            orSQL.append(iText.substr(lStart));
            break;
        }
        // Copies up to and including the special character, then adds it again: O'Brien gives O'
        // and ', then Brien, so 'O''Brien'.
        orSQL.append(iText.substr(lStart, lFound + 1 - lStart));
        orSQL.push_back(iText[lFound]);  // doubled
        lStart = lFound + 1;
    }
    orSQL.push_back(u'\'');
}

MarkedText::MarkedText(SQLView iText, SQLView iSearch, std::size_t iValueCount)
    : mValueCount(iValueCount), mTextLength(iText.size())
{
    Z_ASSERT_TEXT(iText.size() == iSearch.size(), "a search text of the same length");
    // The marks from the last one backwards, one per value.
    std::vector<std::size_t> lMarks;
    lMarks.reserve(iValueCount);
    std::size_t lBefore = iSearch.size();  // search the characters before this position
    while (lMarks.size() < iValueCount && lBefore > 0)
    {
        // find_last_of includes its start position, hence the minus one; a mark at position 0 sets
        // lBefore to 0 and ends the loop before that could wrap.
        std::size_t lMark = iSearch.find_last_of(u'?', lBefore - 1);
        if (lMark == SQLView::npos) break;
        lMarks.push_back(lMark);
        lBefore = lMark;
    }
    Z_ASSERT_TEXT(lMarks.size() == iValueCount, "a mark for every value");
    // With three values and two marks this is 1: value 0 has no place and the marks take values 1
    // and 2.
    mFirstValue = iValueCount - lMarks.size();

    mPieces.reserve(lMarks.size() + 1);
    std::size_t lStart = 0;
    // The marks were gathered from the back, so the reverse walk gives text order. For "a ? b ? c"
    // and one value the pieces are "a ? b " and " c".
    for (auto lMark = lMarks.rbegin(); lMark != lMarks.rend(); ++lMark)
    {
        mPieces.push_back(iText.substr(lStart, *lMark - lStart));
        lStart = *lMark + 1;
    }
    // Added even without a mark, so there is always a first piece for AppendFilled to start with.
    mPieces.push_back(iText.substr(lStart));
}
}  // namespace ZSQLTEST
