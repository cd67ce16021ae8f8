#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/base/defines/strongptr.h"
#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/PrivateSource/pathforsystem.h"
#include "filesystem/PrivateSource/pathtext.h"
#include "filesystem/PrivateSource/scopeguard.h"
#include "filesystem/path.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
bool GetAttributes(const wchar_t* ipcPath, struct stat& orStatus)
{
    return ipcPath && ::stat(ToNativePath(ipcPath).c_str(), &orStatus) == 0;
}

[[noreturn]] void ThrowFindFailure(unsigned iError)
{
    ThrowSystemCallFailure(std::wstring(L"Unable to find file"), iError);
}
}  // namespace

bool Exists(const wchar_t* ipcPath)
{
    struct stat lStatus;
    return GetAttributes(ipcPath, lStatus);
}

bool IsDirectory(const wchar_t* ipcPath)
{
    struct stat lStatus;
    return GetAttributes(ipcPath, lStatus) && S_ISDIR(lStatus.st_mode);
}

bool IsFile(const wchar_t* ipcPath)
{
    struct stat lStatus;
    return GetAttributes(ipcPath, lStatus) && !S_ISDIR(lStatus.st_mode);
}

bool IsWritable(const wchar_t* ipcPath)
{
    struct stat lStatus;
    return GetAttributes(ipcPath, lStatus) && (lStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

ZDataType::StringCollection* FindFiles(const wchar_t* ipcPattern)
{
    const wchar_t* lpcPattern = CheckedText(ipcPattern);
    ZBase::StrongPtr<ZDataType::StringCollection> lResultPtr(ZDataType::CreateStringCollection());

    // The directory of the pattern; a pattern right below the root has the
    // root as its directory.
    std::wstring lDirectory = GetDirectoryPart(lpcPattern).str();
    if (lDirectory.empty() && lpcPattern[0] == L'/') lDirectory = L"/";
    const std::string lNamePattern = ToNativePath(GetNamePart(lpcPattern).c_str());

    DIR* lpSearch = ::opendir(ToNativePath(lDirectory.c_str()).c_str());
    if (!lpSearch) ThrowFindFailure(ZBase::GetLastError());
    ScopeGuard<DIR*, int> lSearchGuard(::closedir, lpSearch);

    for (;;)
    {
        errno = 0;
        const struct dirent* lpEntry = ::readdir(lpSearch);
        if (!lpEntry)
        {
            if (errno != 0) ThrowFindFailure(ZBase::GetLastError());
            break;
        }
        if (std::strcmp(lpEntry->d_name, ".") == 0 || std::strcmp(lpEntry->d_name, "..") == 0) continue;
        if (::fnmatch(lNamePattern.c_str(), lpEntry->d_name, 0) != 0) continue;
        const std::wstring lName = FromNativePath(lpEntry->d_name);
        lResultPtr->Add(JoinForTheSystem(lDirectory.c_str(), lName.c_str()).str());
    }
    return lResultPtr.GiveUp();
}
}  // namespace ZFileSystem
