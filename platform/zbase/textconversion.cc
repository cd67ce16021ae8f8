/*
 * Turns UTF-8 into wide text and back one code point at a time, through a decoder that moves the
 * caller's position and an encoder that appends to the caller's string. Both swap a value that is
 * no valid code point for U+FFFD, so the two whole-text loops need no error path.
 */
#include "zbase/textconversion.h"

namespace ZBase
{
char32_t DecodeUTF8(std::string_view iText, std::size_t& ioPos)
{
    const auto lByte = [&](std::size_t i) { return static_cast<unsigned char>(iText[i]); };
    // The lead byte is consumed even when it turns out bad, so each call moves ioPos forward and
    // the callers' loops end. ioPos must be below iText.size() on entry.
    unsigned char lLead = lByte(ioPos++);
    if (lLead < 0x80) return lLead;

    int lMore;
    char32_t lCode;
    char32_t lMin;
    if ((lLead & 0xE0) == 0xC0)
    {
        lMore = 1;
        lCode = lLead & 0x1F;
        // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is
        // rejected as over-long.
        lMin = 0x80;
    }
    else if ((lLead & 0xF0) == 0xE0)
    {
        lMore = 2;
        lCode = lLead & 0x0F;
        lMin = 0x800;
    }
    else if ((lLead & 0xF8) == 0xF0)
    {
        lMore = 3;
        lCode = lLead & 0x07;
        lMin = 0x10000;
    }
    else
        return 0xFFFD;

    for (int i = 0; i < lMore; ++i)
    {
        // A byte that does not continue the sequence is left unread, so E2 41 gives U+FFFD and
        // then "A".
        if (ioPos >= iText.size() || (lByte(ioPos) & 0xC0) != 0x80) return 0xFFFD;
        lCode = (lCode << 6) | (lByte(ioPos++) & 0x3F);
    }
    // Over-long forms, surrogates and values past U+10FFFF are malformed.
    if (lCode < lMin || lCode > 0x10FFFF || (lCode >= 0xD800 && lCode <= 0xDFFF)) return 0xFFFD;
    return lCode;
}

void AppendUTF8(std::string& orOut, char32_t iCode)
{
    if (iCode > 0x10FFFF || (iCode >= 0xD800 && iCode <= 0xDFFF)) iCode = 0xFFFD;
    if (iCode < 0x80)
        orOut.push_back(static_cast<char>(iCode));
    else if (iCode < 0x800)
    {
        orOut.push_back(static_cast<char>(0xC0 | (iCode >> 6)));
        orOut.push_back(static_cast<char>(0x80 | (iCode & 0x3F)));
    }
    else if (iCode < 0x10000)
    {
        orOut.push_back(static_cast<char>(0xE0 | (iCode >> 12)));
        orOut.push_back(static_cast<char>(0x80 | ((iCode >> 6) & 0x3F)));
        orOut.push_back(static_cast<char>(0x80 | (iCode & 0x3F)));
    }
    else
    {
        orOut.push_back(static_cast<char>(0xF0 | (iCode >> 18)));
        orOut.push_back(static_cast<char>(0x80 | ((iCode >> 12) & 0x3F)));
        orOut.push_back(static_cast<char>(0x80 | ((iCode >> 6) & 0x3F)));
        orOut.push_back(static_cast<char>(0x80 | (iCode & 0x3F)));
    }
}

ReturnWString UTF8ToWideChar(std::string_view iText, bool)
{
    std::wstring lOut;
    lOut.reserve(iText.size());
    for (std::size_t lPos = 0; lPos < iText.size();) lOut.push_back(static_cast<wchar_t>(DecodeUTF8(iText, lPos)));
    return ReturnWString(std::move(lOut));
}

ReturnString WideCharToUTF8(std::wstring_view iText, bool)
{
    std::string lOut;
    lOut.reserve(iText.size());
    for (wchar_t lChar : iText) AppendUTF8(lOut, static_cast<char32_t>(lChar));
    return ReturnString(std::move(lOut));
}
}  // namespace ZBase
