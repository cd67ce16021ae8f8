// Small character tests shared by the path functions.
#pragma once

#include "zbase/debugreport.h"

namespace ZFileSystem
{
inline bool IsAsciiLetter(wchar_t iChar)
{
    return (iChar >= L'A' && iChar <= L'Z') || (iChar >= L'a' && iChar <= L'z');
}

inline bool IsAnySeparator(wchar_t iChar)
{
    return iChar == L'\\' || iChar == L'/';
}

// A null text is a caller's mistake: report it and carry on with "".
inline const wchar_t* CheckedText(const wchar_t* ipcText)
{
    Z_ASSERT_TEXT(ipcText != nullptr, "text != NULL");
    return ipcText ? ipcText : L"";
}
}  // namespace ZFileSystem
