/*
 * Opens files by a numbered open type and turns descriptors into stdio streams. The type picks a
 * row of OPEN_TYPES: OpenDescriptor uses its flags for the system open, and OpenStream passes the
 * resulting descriptor with the row's mode to AttachStream. Failures are thrown with the path in
 * the text. GetOSHandle stands apart and vets a descriptor that a caller already holds.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/PrivateSource/streamattach.h"
#include "filesystem/PrivateSource/systemopen.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
// The open type is the index of its row, so the order of the rows matters. The flags do the
// creating and emptying, since fdopen does not truncate even for "wb"; the mode must not ask for
// access the flags did not open.
struct OpenTypeEntry_t
{
    int mFlags;
    const char* mpcStreamMode;
};

// Type 6 creates or empties the file like type 1 but hands the stream the
// update mode, which needs a descriptor open for reading and writing.
const OpenTypeEntry_t OPEN_TYPES[] = {
    {O_RDONLY, "rb"},
    {O_WRONLY | O_CREAT | O_TRUNC, "wb"},
    {O_WRONLY | O_CREAT, "ab"},
    {O_RDWR, "r+b"},
    {O_RDWR | O_CREAT | O_TRUNC, "w+b"},
    {O_RDWR | O_CREAT, "a+b"},
    {O_RDWR | O_CREAT | O_TRUNC, "r+b"},
};
const OpenType OPEN_TYPE_COUNT = sizeof OPEN_TYPES / sizeof OPEN_TYPES[0];
const ShareKind SHARE_KIND_COUNT = 4;

[[noreturn]] void ThrowOpenFailure(const wchar_t* ipcPath, unsigned iError)
{
    ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::OpenDescriptor") + L": ::CreateFileW failed for '" +
                               (ipcPath ? ipcPath : L"") + L"'.",
                           iError);
}
}  // namespace

int File::OpenDescriptor(const wchar_t* ipcPath, OpenType iOpenType, ShareKind iShareKind)
{
    Z_ASSERT_TEXT(iOpenType < OPEN_TYPE_COUNT, "open type <= 6");
    Z_ASSERT_TEXT(iShareKind < SHARE_KIND_COUNT, "share kind <= 3");
    // Has to come before the table is indexed. OpenStream relies on it as well, as it indexes the
    // table only after this call has returned.
    if (iOpenType >= OPEN_TYPE_COUNT) ThrowOpenFailure(ipcPath, EINVAL);

    const int lDescriptor = OpenSystemFile(ToNativePath(ipcPath), OPEN_TYPES[iOpenType].mFlags);
    if (lDescriptor < 0) ThrowOpenFailure(ipcPath, ZBase::GetLastError());
    // The file is read front to back.
    (void)::posix_fadvise(lDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return lDescriptor;
}

FILE* File::OpenStream(const wchar_t* ipcPath, OpenType iOpenType, ShareKind iShareKind)
{
    const int lDescriptor = OpenDescriptor(ipcPath, iOpenType, iShareKind);
    return AttachStream(ipcPath, lDescriptor, OPEN_TYPES[iOpenType].mpcStreamMode);
}

// Takes over the descriptor: on success fclose on the stream closes it, on failure it is closed
// here before the throw.
FILE* AttachStream(const wchar_t* ipcPath, int iDescriptor, const char* ipcMode)
{
    FILE* lpStream = ::fdopen(iDescriptor, ipcMode);
    if (lpStream) return lpStream;

    // Saved before close, which can change errno.
    const unsigned lError = ZBase::GetLastError();
    (void)::close(iDescriptor);
    ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::OpenStream") + L": ::_fdopen failed for '" +
                               (ipcPath ? ipcPath : L"") + L"'.",
                           lError);
}

// F_GETFD changes nothing and fails for a number that is not open.
int File::GetOSHandle(int iDescriptor, const char* ipcFunctionName)
{
    if (::fcntl(iDescriptor, F_GETFD) == -1)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(
            FromNativePath(ipcFunctionName) + L": Invalid file handle #" + std::to_wstring(iDescriptor) + L".", lError);
    }
    return iDescriptor;
}
}  // namespace ZFileSystem
