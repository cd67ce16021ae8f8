#include "filesystem/PrivateSource/nativepath.h"

#include <string_view>

#include "zbase/textconversion.h"

namespace ZFileSystem
{
namespace
{
// The code points that stand for the bytes 0x80 to 0xFF of a name that is
// not UTF-8: lone low surrogates, which no UTF-8 text decodes to.
const wchar_t BYTE_ESCAPE_BASE = 0xDC00;
const wchar_t FIRST_BYTE_ESCAPE = 0xDC80;
const wchar_t LAST_BYTE_ESCAPE = 0xDCFF;

bool IsReplacementCharacter(std::string_view iBytes)
{
    return iBytes == "\xEF\xBF\xBD";
}
}  // namespace

std::string ToNativePath(const wchar_t* ipcPath)
{
    if (!ipcPath) return std::string();
    std::string lBytes;
    for (const wchar_t* lpcChar = ipcPath; *lpcChar; ++lpcChar)
    {
        if (*lpcChar >= FIRST_BYTE_ESCAPE && *lpcChar <= LAST_BYTE_ESCAPE)
            lBytes.push_back(static_cast<char>(*lpcChar - BYTE_ESCAPE_BASE));
        else
            ZBase::AppendUTF8(lBytes, static_cast<char32_t>(*lpcChar));
    }
    return lBytes;
}

std::wstring FromNativePath(const char* ipcPath)
{
    if (!ipcPath) return std::wstring();
    const std::string_view lBytes(ipcPath);
    std::wstring lPath;
    lPath.reserve(lBytes.size());
    for (std::size_t lPos = 0; lPos < lBytes.size();)
    {
        const std::size_t lStart = lPos;
        const char32_t lCode = ZBase::DecodeUTF8(lBytes, lPos);
        if (lCode != 0xFFFD || IsReplacementCharacter(lBytes.substr(lStart, lPos - lStart)))
        {
            lPath.push_back(static_cast<wchar_t>(lCode));
            continue;
        }
        // Not UTF-8 from here: its first byte travels alone, and the next
        // byte starts afresh.
        lPath.push_back(static_cast<wchar_t>(BYTE_ESCAPE_BASE + static_cast<unsigned char>(lBytes[lStart])));
        lPos = lStart + 1;
    }
    return lPath;
}
}  // namespace ZFileSystem
