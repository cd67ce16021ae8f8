#include <string>
#include <utility>
#include <vector>

#include "filesystem/PrivateSource/pathforsystem.h"
#include "filesystem/PrivateSource/pathtext.h"
#include "filesystem/filesystem.h"
#include "filesystem/path.h"

namespace ZFileSystem
{
namespace
{
ZBase::ReturnWString NormalizedOnItsOwn(const wchar_t* ipcPath, bool iAbsolute, PathStyle iStyle)
{
    std::vector<std::wstring> lParts = SplitPath(ipcPath, iStyle);
    NormalizePathParts(lParts, iAbsolute, iStyle);
    return ConcatenatePath(lParts, iStyle);
}
}  // namespace

ZBase::ReturnWString AppendPath(const wchar_t* ipcBase, const wchar_t* ipcName)
{
    return AppendPath(ipcBase, ipcName, PATH_STYLE_WINDOWS);
}

ZBase::ReturnWString AppendPath(const wchar_t* ipcBase, const wchar_t* ipcName, PathStyle iStyle)
{
    std::vector<std::wstring> lParts = SplitPath(ipcBase, iStyle);
    const std::vector<std::wstring> lOtherParts = SplitPath(ipcName, iStyle);
    lParts.insert(lParts.end(), lOtherParts.begin(), lOtherParts.end());
    NormalizePathParts(lParts, IsAbsolutePath(ipcBase, iStyle), iStyle);
    return ConcatenatePath(lParts, iStyle);
}

ZBase::ReturnWString JoinPath(const wchar_t* ipcBase, const wchar_t* ipcName)
{
    return JoinPath(ipcBase, ipcName, PATH_STYLE_WINDOWS);
}

ZBase::ReturnWString JoinPath(const wchar_t* ipcBase, const wchar_t* ipcName, PathStyle iStyle)
{
    const wchar_t* lpcBase = CheckedText(ipcBase);
    const wchar_t* lpcName = CheckedText(ipcName);

    if (IsAbsolutePath(lpcName, iStyle)) return NormalizedOnItsOwn(lpcName, true, iStyle);
    if (iStyle != PATH_STYLE_WINDOWS || !StartsWithSeparator(lpcName)) return AppendPath(lpcBase, lpcName, iStyle);

    // A Windows name rooted at the current drive keeps only the base's root.
    if (IsAbsolutePath(lpcBase, PATH_STYLE_WINDOWS))
        return AppendPath(GetPathRoot(lpcBase).c_str(), lpcName, PATH_STYLE_WINDOWS);
    return NormalizedOnItsOwn(lpcName, false, PATH_STYLE_WINDOWS);
}

ZBase::ReturnWString JoinForTheSystem(const wchar_t* ipcBase, const wchar_t* ipcName)
{
    std::vector<std::wstring> lParts;
    for (const wchar_t* lpcPath : {ipcBase, ipcName})
        for (std::wstring& lrPart : SplitPath(lpcPath, PATH_STYLE_POSIX))
        {
            // The empty first component of an absolute base is its root.
            const bool lIsRoot = lParts.empty() && lpcPath == ipcBase && lrPart.empty();
            if (lIsRoot || (!lrPart.empty() && lrPart != L".")) lParts.push_back(std::move(lrPart));
        }
    if (lParts.empty()) return ZBase::ReturnWString(L".");
    return ConcatenatePath(lParts, PATH_STYLE_POSIX);
}

ZBase::ReturnWString GetFullPath(const wchar_t* ipcPath)
{
    const wchar_t* lpcPath = CheckedText(ipcPath);
    if (IsAbsolutePath(lpcPath, PATH_STYLE_POSIX)) return ZBase::ReturnWString(lpcPath);
    const ZBase::ReturnWString lDirectory = GetCurrentWorkingDirectory();
    return JoinForTheSystem(lDirectory.c_str(), lpcPath);
}
}  // namespace ZFileSystem
