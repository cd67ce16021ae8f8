#include "filesystem/path.h"

#include <string>

#include "filesystem/PrivateSource/pathtext.h"

namespace ZFileSystem
{
namespace
{
bool IsStyleSeparator(wchar_t iChar, PathStyle iStyle)
{
    if (iStyle == PATH_STYLE_WINDOWS) return IsAnySeparator(iChar);
    if (iStyle == PATH_STYLE_POSIX) return iChar == L'/';
    return false;
}

bool HasDriveRoot(const std::wstring& irPath)
{
    return irPath.size() >= 3 && IsAsciiLetter(irPath[0]) && irPath[1] == L':' && IsAnySeparator(irPath[2]);
}

bool HasNetworkPrefix(const std::wstring& irPath)
{
    return irPath.size() >= 2 && irPath[0] == L'\\' && irPath[1] == L'\\';
}
}  // namespace

bool IsAbsolutePath(const wchar_t* ipcPath)
{
    return IsAbsolutePath(ipcPath, PATH_STYLE_WINDOWS);
}

bool IsAbsolutePath(const wchar_t* ipcPath, PathStyle iStyle)
{
    const std::wstring lPath(CheckedText(ipcPath));
    if (iStyle == PATH_STYLE_WINDOWS) return HasDriveRoot(lPath) || HasNetworkPrefix(lPath);
    if (iStyle == PATH_STYLE_POSIX) return !lPath.empty() && lPath[0] == L'/';
    return false;
}

bool StartsWithSeparator(const wchar_t* ipcPath)
{
    const wchar_t* lpcPath = CheckedText(ipcPath);
    return lpcPath[0] != L'\0' && IsAnySeparator(lpcPath[0]);
}

std::wstring GetPathRoot(const wchar_t* ipcPath)
{
    const std::wstring lPath(CheckedText(ipcPath));
    if (HasDriveRoot(lPath)) return lPath.substr(0, 3);
    if (HasNetworkPrefix(lPath))
    {
        // Two backslashes, the server, a backslash and the share.
        const std::size_t lServerEnd = lPath.find(L'\\', 2);
        if (lServerEnd != std::wstring::npos)
        {
            const std::size_t lShareEnd = lPath.find(L'\\', lServerEnd + 1);
            if (lShareEnd != std::wstring::npos) return lPath.substr(0, lShareEnd);
        }
        return lPath;
    }
    // Only absolute paths have a root.
    Z_DEBUG_REPORT();
    return std::wstring();
}

std::vector<std::wstring> SplitPath(const wchar_t* ipcPath)
{
    return SplitPath(ipcPath, PATH_STYLE_WINDOWS);
}

std::vector<std::wstring> SplitPath(const wchar_t* ipcPath, PathStyle iStyle)
{
    const std::wstring lPath(CheckedText(ipcPath));
    std::vector<std::wstring> lParts;
    std::size_t lStart = 0;
    for (std::size_t i = 0; i < lPath.size(); ++i)
    {
        if (!IsStyleSeparator(lPath[i], iStyle)) continue;
        lParts.push_back(lPath.substr(lStart, i - lStart));
        lStart = i + 1;
    }
    if (lStart < lPath.size()) lParts.push_back(lPath.substr(lStart));
    return lParts;
}

void NormalizePathParts(std::vector<std::wstring>& irParts, bool iAbsolute)
{
    NormalizePathParts(irParts, iAbsolute, PATH_STYLE_WINDOWS);
}

void NormalizePathParts(std::vector<std::wstring>& irParts, bool iAbsolute, PathStyle iStyle)
{
    const bool lWindows = iStyle == PATH_STYLE_WINDOWS;
    const bool lPosix = iStyle == PATH_STYLE_POSIX;
    const bool lNetworkRoot = lWindows && irParts.size() >= 2 && irParts[0].empty() && irParts[1].empty();
    Z_ASSERT_TEXT(!lNetworkRoot || iAbsolute, "network root in a relative path");

    // The index of the first empty component that may go, and the index of
    // a ".." that would climb above the root.
    const std::size_t lFirstRemovableEmpty = lNetworkRoot ? 2 : 1;
    const std::size_t lRootClimb = lNetworkRoot ? 4 : 1;

    bool lChanged = false;
    // Every removal steps back so that the component that moved into place
    // is examined next.
    for (std::size_t i = 0; i < irParts.size();)
    {
        const std::wstring& lPart = irParts[i];
        if (lPart.empty())
        {
            if ((lWindows && i >= lFirstRemovableEmpty) || (lPosix && i > 0))
            {
                irParts.erase(irParts.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        else if (lPart == L".")
        {
            irParts.erase(irParts.begin() + static_cast<std::ptrdiff_t>(i));
            lChanged = true;
            continue;
        }
        else if (lPart == L"..")
        {
            if (iAbsolute && (lWindows || lPosix) && i == lRootClimb)
            {
                irParts.erase(irParts.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (i > 0 && irParts[i - 1] != L".." && (lPosix || (lWindows && !irParts[i - 1].empty())))
            {
                irParts.erase(irParts.begin() + static_cast<std::ptrdiff_t>(i - 1),
                              irParts.begin() + static_cast<std::ptrdiff_t>(i + 1));
                --i;
                lChanged = true;
                continue;
            }
        }
        ++i;
    }
    if (lChanged && irParts.empty()) irParts.push_back(L".");
}

ZBase::ReturnWString ConcatenatePath(const std::vector<std::wstring>& irParts)
{
    return ConcatenatePath(irParts, PATH_STYLE_WINDOWS);
}

ZBase::ReturnWString ConcatenatePath(const std::vector<std::wstring>& irParts, PathStyle iStyle)
{
    if (irParts.empty()) return ZBase::ReturnWString(std::wstring());

    const wchar_t* lpcSeparator = iStyle == PATH_STYLE_WINDOWS ? L"\\" : iStyle == PATH_STYLE_POSIX ? L"/" : L"";
    std::wstring lPath = irParts[0];
    for (std::size_t i = 1; i < irParts.size(); ++i)
    {
        lPath += lpcSeparator;
        lPath += irParts[i];
    }

    if (iStyle == PATH_STYLE_WINDOWS)
    {
        if (lPath.size() == 2 && IsAsciiLetter(lPath[0]) && lPath[1] == L':')
            lPath += L'\\';  // a drive letter alone is the drive root
        else if (irParts.size() == 2 && irParts[0].empty() && irParts[1].empty())
            lPath += L'\\';  // the network root alone
    }
    else if (iStyle == PATH_STYLE_POSIX && irParts.size() == 1 && irParts[0].empty())
    {
        lPath = L"/";
    }
    return ZBase::ReturnWString(std::move(lPath));
}
}  // namespace ZFileSystem
