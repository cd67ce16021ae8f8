/*
 * Writes, reads, flushes and truncates files, mostly through stdio streams. Both stream Write
 * overloads end in WriteBytes, which writes everything or throws. Read and ReadLine first restore
 * the buffer to its full size and then shrink it to the bytes that came, so its size is the result
 * and 0 means the end of the file. Flush and Truncate push out the stream's own buffer before they
 * touch the descriptor.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
const char WRITE_FAILED[] = "ZFileSystem::File::Write: Failed.";

void WriteBytes(FILE* ipStream, const void* ipData, unsigned iLength)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    if (!ipStream) ThrowSystemCallFailure(std::string(WRITE_FAILED), EBADF);
    // The whole block counts as one item, so the result is 1 or 0 and a partial write shows up as
    // 0. A length of 0 would also give 0, which is why the callers return early for it.
    const std::size_t lWritten = std::fwrite(ipData, iLength, 1, ipStream);
    Z_ASSERT_TEXT(lWritten <= 1, "fwrite result <= 1");
    if (lWritten != 1)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::Write") + L": Failed.", lError);
    }
}

[[noreturn]] void ThrowTruncateFailure(unsigned iError)
{
    ThrowSystemCallFailure(std::string("ZFileSystem::File::Truncate") + ": " + "::_chsize" + " failed.", iError);
}

// A descriptor that cannot be committed (a pipe or a terminal) holds no
// file data to commit.
bool CommitToDisk(int iDescriptor)
{
    return ::fsync(iDescriptor) == 0 || errno == EINVAL;
}
}  // namespace

void File::Write(FILE* ipStream, const char* ipcText, unsigned iLength)
{
    Z_ASSERT_TEXT(ipcText != nullptr, "text != NULL");
    if (!ipcText) return;
    // A length of 0 stands for the text's own length; an empty text then writes nothing.
    if (iLength == 0) iLength = static_cast<unsigned>(std::strlen(ipcText));
    if (iLength == 0) return;
    WriteBytes(ipStream, ipcText, iLength);
}

void File::Write(FILE* ipStream, const void* ipData, unsigned iLength)
{
    if (iLength == 0) return;
    WriteBytes(ipStream, ipData, iLength);
}

void File::Read(FILE* ipStream, ZDataType::Binary& irBuffer, unsigned iMaximum)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    irBuffer.RestoreFullSize();
    Z_ASSERT_TEXT(irBuffer.GetSize() != 0, "buffer size != 0");
    // With a full size of 4096 and iMaximum 100 the buffer shrinks by 3996. If only 60 bytes are
    // left in the file, it shrinks by another 40 below and ends at size 60.
    if (iMaximum != 0 && iMaximum < irBuffer.GetSize()) irBuffer.ShrinkBy(irBuffer.GetSize() - iMaximum);

    const std::size_t lSize = irBuffer.GetSize();
    const std::size_t lRead = std::fread(irBuffer.GetData(), 1, lSize, ipStream);
    const unsigned lError = ZBase::GetLastError();
    Z_ASSERT_TEXT(lRead <= lSize, "fread result <= size");
    // A short count alone may just be the end of the file; only ferror tells a failure from it.
    if (std::ferror(ipStream))
    {
        Z_ASSERT_TEXT(lRead == 0, "fread result == 0");
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::Read") + L": ::fread failed.", lError);
    }
    if (lRead < lSize) irBuffer.ShrinkBy(lSize - lRead);
}

// A line longer than the buffer comes in pieces: with a 4-byte buffer "abcdef" and its line feed
// arrive as "abcd", then as "ef" with the line feed. Only a piece that ends in a line feed
// completes the line.
void File::ReadLine(FILE* ipStream, ZDataType::Binary& irBuffer)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    irBuffer.RestoreFullSize();
    Z_ASSERT_TEXT(irBuffer.GetSize() != 0, "buffer size != 0");

    // Byte by byte rather than fgets: a zero byte inside the line is kept,
    // and the length is the count read, not the length of a C string. The
    // block's own zero byte after its full size leaves room for the closing
    // zero, so even a one-byte block makes progress.
    const std::size_t lRoom = irBuffer.GetSize();
    unsigned char* lpData = irBuffer.GetData();
    std::size_t lLength = 0;
    ::flockfile(ipStream);
    while (lLength < lRoom)
    {
        const int lByte = ::getc_unlocked(ipStream);
        if (lByte == EOF) break;
        lpData[lLength++] = static_cast<unsigned char>(lByte);
        if (lByte == '\n') break;
    }
    const bool lFailed = ::ferror_unlocked(ipStream) != 0;
    // Taken before funlockfile and the throw, so that no later call can replace the error.
    const unsigned lError = ZBase::GetLastError();
    ::funlockfile(ipStream);
    if (lFailed) ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::ReadLine") + L": ::fgets failed.", lError);

    lpData[lLength] = 0;
    irBuffer.ShrinkBy(lRoom - lLength);
}

// Stricter than the stream overload: a descriptor that cannot be committed throws here.
void File::Flush(int iDescriptor)
{
    if (::fsync(iDescriptor) != 0)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::string("ZFileSystem::File::Flush") + ": ::_commit failed.", lError);
    }
}

void File::Flush(FILE* ipStream)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    // fflush hands the buffered bytes to the system, and only then can fsync commit them.
    if (std::fflush(ipStream) != 0 || !CommitToDisk(::fileno(ipStream)))
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::string("ZFileSystem::File::Flush") + ": ::fflush failed.", lError);
    }
}

// A size beyond the end extends the file with zero bytes; the descriptor's position stays where it
// was.
void File::Truncate(int iDescriptor, std::int64_t iSize)
{
    if (::ftruncate(iDescriptor, static_cast<off_t>(iSize)) != 0) ThrowTruncateFailure(ZBase::GetLastError());
}

void File::Truncate(FILE* ipStream, std::int64_t iSize)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    // Bytes still in the stream's buffer would land after the cut.
    if (std::fflush(ipStream) != 0) ThrowTruncateFailure(ZBase::GetLastError());
    Truncate(::fileno(ipStream), iSize);
}
}  // namespace ZFileSystem
