#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
const char GET_ATTRIBUTES_FAILED[] = "Failed to get attributes of file '%1'.";

// The years a ZDataType::DateTime holds.
const int FIRST_REPRESENTABLE_YEAR = -32767;
const int LAST_REPRESENTABLE_YEAR = 32767;

[[noreturn]] void ThrowPathFailure(unsigned iError, const char* ipcFormat, const wchar_t* ipcPath)
{
    ZBase::Message lFailure = FormattedFailure(iError, ipcFormat);
    lFailure << ipcPath;
    throw lFailure;
}

void StatOrThrow(const wchar_t* ipcPath, struct stat& orStatus, const char* ipcFormat)
{
    if (::stat(ToNativePath(ipcPath).c_str(), &orStatus) != 0)
        ThrowPathFailure(ZBase::GetLastError(), ipcFormat, ipcPath);
}
}  // namespace

bool File::CopyAttributes(const wchar_t* ipcSource, const wchar_t* ipcDestination, ZBase::Message* ipCollector)
{
    struct stat lAttributesFrom;
    StatOrThrow(ipcSource, lAttributesFrom, GET_ATTRIBUTES_FAILED);
    // Only the permission bits; neither times nor sizes.
    if (::chmod(ToNativePath(ipcDestination).c_str(), lAttributesFrom.st_mode & 07777) == 0) return true;

    ZBase::Message lFailure = FormattedFailure(ZBase::GetLastError(), "Failed to set attributes of file '%1'.");
    lFailure << ipcDestination;
    CollectFailure(ipCollector, lFailure);
    return false;
}

std::uint64_t File::GetSize(int iDescriptor)
{
    const int lHandle = GetOSHandle(iDescriptor, "ZFileSystem::File::GetSize");
    struct stat lStatus;
    if (::fstat(lHandle, &lStatus) != 0)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::GetSize") + L": ::GetFileSize failed for #" +
                                   std::to_wstring(iDescriptor) + L".",
                               lError);
    }
    return static_cast<std::uint64_t>(lStatus.st_size);
}

std::uint64_t File::GetSize(const wchar_t* ipcPath)
{
    struct stat lStatus;
    StatOrThrow(ipcPath, lStatus, "Failed to get size of file '%1'.");
    return static_cast<std::uint64_t>(lStatus.st_size);
}

std::uint64_t File::GetSize(FILE* ipStream)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    return GetSize(ipStream ? ::fileno(ipStream) : -1);
}

void File::GetLastModifiedTime(const wchar_t* ipcPath, ZDataType::DateTime& orTime)
{
    struct stat lStatus;
    StatOrThrow(ipcPath, lStatus, GET_ATTRIBUTES_FAILED);
    Z_ASSERT_TEXT(lStatus.st_mtim.tv_sec != 0 || lStatus.st_mtim.tv_nsec != 0, "last-write time != 0");

    struct tm lSystemTime = {};
    errno = 0;
    const bool lConverted = ::gmtime_r(&lStatus.st_mtim.tv_sec, &lSystemTime) != nullptr &&
                            lSystemTime.tm_year + 1900 >= FIRST_REPRESENTABLE_YEAR &&
                            lSystemTime.tm_year + 1900 <= LAST_REPRESENTABLE_YEAR;
    if (!lConverted)
    {
        const unsigned lError = errno != 0 ? ZBase::GetLastError() : EOVERFLOW;
        ThrowPathFailure(lError, "Failed to interpret last-modified time of file '%1'.", ipcPath);
    }
    orTime = ZDataType::DateTime(lSystemTime.tm_year + 1900, lSystemTime.tm_mon + 1, lSystemTime.tm_mday,
                                 lSystemTime.tm_hour, lSystemTime.tm_min, lSystemTime.tm_sec,
                                 static_cast<int>(lStatus.st_mtim.tv_nsec / 1000000));
}
}  // namespace ZFileSystem
