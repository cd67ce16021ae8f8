// Conversions between UTF-8, the wide text of this platform (wchar_t holds
// a whole code point, 32 bits) and 16-bit UTF-16 text (the wide SQL string).
// Malformed input never fails: each bad sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "zbase/returnstrings.h"

namespace ZBase
{
// iFlag is accepted for the callers' sake; conversion is always lenient.
ReturnWString UTF8ToWideChar(std::string_view iText, bool iFlag = false);
ReturnString WideCharToUTF8(std::wstring_view iText, bool iFlag = false);

// Decodes one code point of UTF-8 at ioPos; malformed bytes give U+FFFD.
char32_t DecodeUTF8(std::string_view iText, std::size_t& ioPos);
void AppendUTF8(std::string& orOut, char32_t iCodePoint);

// Appends a code point as UTF-16 to any string of 16-bit characters.
template <class String16>
void AppendUTF16(String16& orOut, char32_t iCodePoint)
{
    using C = typename String16::value_type;
    if (iCodePoint > 0x10FFFF || (iCodePoint >= 0xD800 && iCodePoint <= 0xDFFF)) iCodePoint = 0xFFFD;
    if (iCodePoint < 0x10000)
    {
        orOut.push_back(static_cast<C>(iCodePoint));
        return;
    }
    iCodePoint -= 0x10000;
    orOut.push_back(static_cast<C>(0xD800 + (iCodePoint >> 10)));
    orOut.push_back(static_cast<C>(0xDC00 + (iCodePoint & 0x3FF)));
}

// Decodes one code point of UTF-16 at ioPos; a lone surrogate gives U+FFFD.
template <class Char16>
char32_t DecodeUTF16(const Char16* ipData, std::size_t iSize, std::size_t& ioPos)
{
    char32_t lUnit = static_cast<char16_t>(ipData[ioPos++]);
    if (lUnit >= 0xD800 && lUnit <= 0xDBFF)
    {
        if (ioPos < iSize)
        {
            char32_t lLow = static_cast<char16_t>(ipData[ioPos]);
            if (lLow >= 0xDC00 && lLow <= 0xDFFF)
            {
                ++ioPos;
                return 0x10000 + ((lUnit - 0xD800) << 10) + (lLow - 0xDC00);
            }
        }
        return 0xFFFD;
    }
    if (lUnit >= 0xDC00 && lUnit <= 0xDFFF) return 0xFFFD;
    return lUnit;
}

// wchar_t text <-> any 16-bit string type.
template <class String16>
String16 WideToUTF16(std::wstring_view iText)
{
    String16 lOut;
    lOut.reserve(iText.size());
    for (wchar_t lChar : iText) AppendUTF16(lOut, static_cast<char32_t>(lChar));
    return lOut;
}

template <class Char16>
std::wstring UTF16ToWide(const Char16* ipData, std::size_t iSize)
{
    std::wstring lOut;
    lOut.reserve(iSize);
    for (std::size_t lPos = 0; lPos < iSize;) lOut.push_back(static_cast<wchar_t>(DecodeUTF16(ipData, iSize, lPos)));
    return lOut;
}

template <class String16>
String16 UTF8ToUTF16(std::string_view iText)
{
    String16 lOut;
    lOut.reserve(iText.size());
    for (std::size_t lPos = 0; lPos < iText.size();) AppendUTF16(lOut, DecodeUTF8(iText, lPos));
    return lOut;
}

template <class Char16>
std::string UTF16ToUTF8(const Char16* ipData, std::size_t iSize)
{
    std::string lOut;
    lOut.reserve(iSize);
    for (std::size_t lPos = 0; lPos < iSize;) AppendUTF8(lOut, DecodeUTF16(ipData, iSize, lPos));
    return lOut;
}
}  // namespace ZBase
