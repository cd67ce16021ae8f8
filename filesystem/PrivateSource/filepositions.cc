/*
 * Reads and moves file positions for raw descriptors through lseek and for stdio streams through
 * fseeko and ftello. SeekDescriptor and SeekStream do the work and throw on failure, naming the
 * public function that was called. The two families differ in their result: a descriptor move
 * returns the new absolute position, a stream move returns 0.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
std::int64_t SeekDescriptor(int iDescriptor, std::int64_t iOffset, int iWhence, const char* ipcFunction)
{
    const off_t lPosition = ::lseek(iDescriptor, static_cast<off_t>(iOffset), iWhence);
    if (lPosition == -1)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::string(ipcFunction) + ": ::lseek failed.", lError);
    }
    return lPosition;
}

void SeekStream(FILE* ipStream, std::int64_t iOffset, int iWhence, const char* ipcFunction)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    if (::fseeko(ipStream, static_cast<off_t>(iOffset), iWhence) == -1)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::string(ipcFunction) + ": ::fseeko failed.", lError);
    }
}
}  // namespace

// A move by 0 from the current position changes nothing and returns where the descriptor stands.
std::int64_t File::GetPosition(int iDescriptor)
{
    return SeekDescriptor(iDescriptor, 0, SEEK_CUR, "ZFileSystem::File::GetPosition");
}

std::int64_t File::GetPosition(FILE* ipStream)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    // ftello allows for bytes the stream has buffered, so this can differ from the position of the
    // underlying descriptor.
    const off_t lPosition = ::ftello(ipStream);
    if (lPosition == -1)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::string("ZFileSystem::File::GetPosition") + ": ::ftello failed.", lError);
    }
    return lPosition;
}

// From position 100 a distance of -30 returns 70; a move to before the start of the file fails and
// throws.
std::int64_t File::MovePosition(int iDescriptor, std::int64_t iDistance)
{
    return SeekDescriptor(iDescriptor, iDistance, SEEK_CUR, "ZFileSystem::File::MovePosition");
}

std::int64_t File::MovePosition(FILE* ipStream, std::int64_t iDistance)
{
    SeekStream(ipStream, iDistance, SEEK_CUR, "ZFileSystem::File::MovePosition");
    // Not the new position: callers that need it must ask GetPosition.
    return 0;
}

std::int64_t File::SetPosition(int iDescriptor, std::int64_t iPosition)
{
    return SeekDescriptor(iDescriptor, iPosition, SEEK_SET, "ZFileSystem::File::SetPosition");
}

std::int64_t File::SetPosition(FILE* ipStream, std::int64_t iPosition)
{
    SeekStream(ipStream, iPosition, SEEK_SET, "ZFileSystem::File::SetPosition");
    return 0;
}
}  // namespace ZFileSystem
