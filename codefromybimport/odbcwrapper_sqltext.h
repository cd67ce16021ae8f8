// How the connection wrapper puts values into SQL text: the "?" marks of a
// text are found once, then every row or parameter list is written into the
// pieces between them. A true number flag writes a number as it is (an empty
// value as NULL); every other value goes between single quotes, escaped, so
// no value can change what a statement does. Internal to the wrapper.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/base/defines/allocator.h"
#include "zdb/databasetype.h"

namespace ZSQLTEST
{
using SQLView = std::u16string_view;

// A copy of irSQL for searching: lower case, and every character inside a
// quoted name or a string literal ('...', "...", `...`) replaced by a
// character that no search looks for. Same length as irSQL, so positions
// found in it apply to irSQL. For MySQL a backslash inside a literal escapes
// the next character.
ZBase::SQLWString MakeSearchText(SQLView iSQL, ZDb::DATABASE_TYPE iType);

// Appends one value as the number flag says (numberflags.h): a true flag
// writes a plain number as it is and an empty text as NULL; anything else
// goes between single quotes with quotes doubled (and for MySQL
// backslashes doubled).
void AppendSQLValue(ZBase::SQLWString& orSQL, SQLView iText, bool iNumberFlag, ZDb::DATABASE_TYPE iType);

// A text cut at its "?" marks. The marks are taken from the last one
// backwards, one per value; marks to the left of them stay in the text as
// they are. A mark inside quotes is no mark.
class MarkedText
{
public:
    // iSearch is MakeSearchText of iText (or the same part of it).
    MarkedText(SQLView iText, SQLView iSearch, std::size_t iValueCount);

    std::size_t GetValueCount() const { return mValueCount; }
    std::size_t GetTextLength() const { return mTextLength; }

    // Appends the text with value i in place of its mark; irValueText(i)
    // gives value i's text and iNumberFlag(i) its flag. Values without a
    // mark (a text with fewer marks than values) are left out.
    template <class ValueText, class NumberFlag>
    void AppendFilled(ZBase::SQLWString& orSQL, ValueText&& irValueText, NumberFlag&& irNumberFlag,
                      ZDb::DATABASE_TYPE iType) const
    {
        orSQL.append(mPieces[0]);
        for (std::size_t lMark = 0; lMark + 1 < mPieces.size(); ++lMark)
        {
            std::size_t lValue = mFirstValue + lMark;
            AppendSQLValue(orSQL, irValueText(lValue), irNumberFlag(lValue), iType);
            orSQL.append(mPieces[lMark + 1]);
        }
    }

private:
    std::vector<SQLView> mPieces;  // views into the caller's text: one more than the marks
    std::size_t mFirstValue = 0;   // the value of the first mark
    std::size_t mValueCount = 0;
    std::size_t mTextLength = 0;
};
}  // namespace ZSQLTEST
