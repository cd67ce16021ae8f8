#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/fileimpl.h"
#include "filesystem/PrivateSource/fileimplfailure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/PrivateSource/scopeguard.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace FileImpl
{
namespace
{
// flock locks belong to the open file description: they conflict between
// descriptors opened apart, also within one process, and closing another
// descriptor of the same file does not drop them.
bool LockWholeFile(const wchar_t* ipcPath, HANDLE iHandle, int iOperation, bool iTryOnly)
{
    Z_ASSERT_TEXT(ipcPath != nullptr, "path != NULL");
    Z_ASSERT_TEXT(iHandle != INVALID_HANDLE_VALUE, "handle != INVALID_HANDLE_VALUE");
    const int lOperation = iOperation | (iTryOnly ? LOCK_NB : 0);
    int lResult;
    do lResult = ::flock(iHandle, lOperation);
    while (lResult != 0 && errno == EINTR);
    if (lResult == 0) return true;

    const unsigned lError = ZBase::GetLastError();
    if (iTryOnly && lError == EWOULDBLOCK) return false;
    ThrowFileFailure(lError, "Failed to lock file '%1'.", ipcPath);
}

const char GET_ATTRIBUTES_FAILED[] = "Failed to get attributes of file '%1'.";
}  // namespace

bool WriteLock(const wchar_t* ipcPath, HANDLE iHandle, bool iTryOnly)
{
    return LockWholeFile(ipcPath, iHandle, LOCK_EX, iTryOnly);
}

bool ReadLock(const wchar_t* ipcPath, HANDLE iHandle, bool iTryOnly)
{
    return LockWholeFile(ipcPath, iHandle, LOCK_SH, iTryOnly);
}

void Unlock(HANDLE iHandle)
{
    if (iHandle == INVALID_HANDLE_VALUE) return;
    if (::flock(iHandle, LOCK_UN) != 0) Z_DEBUG_REPORT();
}

bool IsSameFile(const wchar_t* ipcPath, HANDLE iHandle, ZBase::Message* ipCollector)
{
    Z_ASSERT_TEXT(ipcPath != nullptr, "path != NULL");
    Z_ASSERT_TEXT(iHandle != INVALID_HANDLE_VALUE, "handle != INVALID_HANDLE_VALUE");
    struct stat lFileHandleInfo;
    if (::fstat(iHandle, &lFileHandleInfo) != 0)
    {
        CollectFailure(ipCollector, FileFailure(ZBase::GetLastError(), GET_ATTRIBUTES_FAILED, ipcPath));
        return false;
    }

    // Opened without access: only to learn which file the path names now.
    const int lPathFileHandle = ::open(ToNativePath(ipcPath).c_str(), O_PATH | O_CLOEXEC);
    if (lPathFileHandle < 0) return false;  // the path no longer names a file
    ScopeGuard<int, int> lCloseGuard(::close, lPathFileHandle);

    struct stat lPathFileInfo;
    if (::fstat(lPathFileHandle, &lPathFileInfo) != 0)
    {
        CollectFailure(ipCollector, FileFailure(ZBase::GetLastError(), GET_ATTRIBUTES_FAILED, ipcPath));
        return false;
    }
    return lFileHandleInfo.st_ino == lPathFileInfo.st_ino && lFileHandleInfo.st_dev == lPathFileInfo.st_dev;
}
}  // namespace FileImpl
}  // namespace ZFileSystem
