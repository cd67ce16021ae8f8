/*
 * Gets and sets the process's working directory, finds the directory for temporary files and
 * creates such files there. Paths are wide strings for the callers and bytes for the system, with
 * ToNativePath and FromNativePath converting at the border. System call failures are thrown, but a
 * temporary directory that is too long gives an empty string instead.
 */
#include "filesystem/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
// Temporary files are read by the database server, which runs as another user.
const mode_t TEMPORARY_FILE_MODE = 0644;
const char TEMPORARY_FILE_EXTENSION[] = ".tmp";

// The directory as UTF-8 with its closing slash, or "" when it does not fit
// the system's path limit.
std::string NativeTemporaryDirectory()
{
    const char* lpcDirectory = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. "/var/tmp" becomes "/var/tmp/", so a file name can be
    // appended directly.
    std::string lDirectory = (lpcDirectory && *lpcDirectory) ? lpcDirectory : "/tmp";
    if (lDirectory.back() != '/') lDirectory += '/';
    if (lDirectory.size() >= PATH_MAX)
    {
        Z_DEBUG_REPORT();
        return std::string();
    }
    return lDirectory;
}
}  // namespace

ZBase::ReturnWString GetCurrentWorkingDirectory()
{
    char lsBuffer[PATH_MAX];
    if (::getcwd(lsBuffer, sizeof lsBuffer) == nullptr)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(
            std::wstring(L"ZFileSystem::GetCurrentWorkingDirectory") + L": ::GetCurrentDirectoryW failed.", lError);
    }
    return ZBase::ReturnWString(FromNativePath(lsBuffer));
}

// The working directory belongs to the whole process, so this changes how relative paths resolve
// in every thread.
void SetCurrentWorkingDirectory(const wchar_t* ipPath)
{
    Z_ASSERT_TEXT(ipPath != nullptr, "ipPath != NULL");
    if (::chdir(ToNativePath(ipPath).c_str()) != 0)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::SetCurrentWorkingDirectory") +
                                   L": ::SetCurrentDirectoryW failed for '" + (ipPath ? ipPath : L"") + L"'.",
                               lError);
    }
}

ZBase::ReturnWString GetTemporaryDirectory()
{
    return ZBase::ReturnWString(FromNativePath(NativeTemporaryDirectory().c_str()));
}

// The new file is left on disk, empty and closed; the caller gets its path and has to remove it.
ZBase::ReturnWString CreateTemporaryFile(const wchar_t* prefix)
{
    Z_ASSERT_TEXT(prefix != nullptr, "prefix != NULL");
    const std::string lTempPathBuffer = NativeTemporaryDirectory();
    if (lTempPathBuffer.empty()) return ZBase::ReturnWString(std::wstring());

    // The whole prefix is kept: the copy files' prefixes carry the process
    // and thread ids, which keep the names of several threads apart.
    std::string lTempFilePathBuffer = lTempPathBuffer + ToNativePath(prefix) + "XXXXXX" + TEMPORARY_FILE_EXTENSION;
    // The six X are replaced in place, hence the writable data(). The suffix length is 5 - 1 = 4,
    // since sizeof counts the closing zero of ".tmp".
    const int lDescriptor = ::mkstemps(lTempFilePathBuffer.data(), sizeof TEMPORARY_FILE_EXTENSION - 1);
    // mkstemps creates the file for its owner alone; fchmod widens that and, unlike open, ignores
    // the umask.
    if (lDescriptor < 0 || ::fchmod(lDescriptor, TEMPORARY_FILE_MODE) != 0)
    {
        const unsigned lError = ZBase::GetLastError();
        // Here the file exists and only fchmod failed, so it is removed again. The error was saved
        // first because close and unlink can change errno.
        if (lDescriptor >= 0)
        {
            ::close(lDescriptor);
            ::unlink(lTempFilePathBuffer.c_str());
        }
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::CreateTemporaryFile") +
                                   L": ::GetTempFileNameW failed for '" + (prefix ? prefix : L"") + L"'.",
                               lError);
    }
    ::close(lDescriptor);
    return ZBase::ReturnWString(FromNativePath(lTempFilePathBuffer.c_str()));
}
}  // namespace ZFileSystem
