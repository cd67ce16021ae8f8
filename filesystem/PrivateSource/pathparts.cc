#include <string>

#include "filesystem/PrivateSource/pathtext.h"
#include "filesystem/path.h"

namespace ZFileSystem
{
namespace
{
// The last slash, or the last backslash when the text has no slash.
std::size_t FindLastSeparator(const std::wstring& irPath)
{
    const std::size_t lSlash = irPath.rfind(L'/');
    return lSlash != std::wstring::npos ? lSlash : irPath.rfind(L'\\');
}

bool IsWhitespace(wchar_t iChar)
{
    return iChar == L'\t' || iChar == L'\n' || iChar == L'\v' || iChar == L'\f' || iChar == L'\r' || iChar == L' ' ||
           iChar == L'\x85';
}
}  // namespace

ZBase::ReturnWString GetDirectoryPart(const wchar_t* ipcPath)
{
    const std::wstring lPath(CheckedText(ipcPath));
    const std::size_t lSeparator = FindLastSeparator(lPath);
    if (lSeparator == std::wstring::npos) return ZBase::ReturnWString(L".");
    return ZBase::ReturnWString(lPath.substr(0, lSeparator));
}

ZBase::ReturnWString GetNamePart(const wchar_t* ipcPath)
{
    const std::wstring lPath(CheckedText(ipcPath));
    const std::size_t lSeparator = FindLastSeparator(lPath);
    if (lSeparator == std::wstring::npos) return ZBase::ReturnWString(lPath);
    return ZBase::ReturnWString(lPath.substr(lSeparator + 1));
}

ZBase::ReturnWString GetExtension(const wchar_t* ipcPath)
{
    const std::wstring lPath(CheckedText(ipcPath));
    const std::size_t lDot = lPath.rfind(L'.');
    if (lDot == std::wstring::npos) return ZBase::ReturnWString(std::wstring());
    std::wstring lExtension = lPath.substr(lDot + 1);
    for (std::size_t i = 0; i < lExtension.size(); ++i)
    {
        if (IsWhitespace(lExtension[i]))
        {
            lExtension.resize(i);
            break;
        }
    }
    return ZBase::ReturnWString(std::move(lExtension));
}

ZBase::ReturnWString GetNameWithoutExtension(const wchar_t* ipcPath)
{
    std::wstring lName = GetNamePart(ipcPath).str();
    const std::size_t lDot = lName.rfind(L'.');
    if (lDot != std::wstring::npos) lName.resize(lDot);
    return ZBase::ReturnWString(std::move(lName));
}

ZBase::ReturnWString GetParentDirectory(const wchar_t* ipcPath)
{
    const std::wstring lPath(ipcPath ? ipcPath : L"");
    if (lPath.size() <= 3) return ZBase::ReturnWString(std::wstring());
    // From the second-to-last character back to the third: a trailing
    // separator belongs to the last component, and the root stays.
    for (std::size_t i = lPath.size() - 2; i >= 2; --i)
    {
        if (IsAnySeparator(lPath[i])) return ZBase::ReturnWString(lPath.substr(0, i + 1));
    }
    return ZBase::ReturnWString(std::wstring());
}

ZBase::ReturnWString ToUncPath(const wchar_t* ipcPath)
{
    std::wstring lPath(CheckedText(ipcPath));
    if (lPath.empty() || lPath[0] != L'/') return ZBase::ReturnWString(std::move(lPath));
    for (wchar_t& lChar : lPath)
    {
        if (lChar == L'/') lChar = L'\\';
    }
    return ZBase::ReturnWString(L"\\" + lPath);
}
}  // namespace ZFileSystem
