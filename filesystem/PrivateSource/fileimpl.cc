#include "filesystem/PrivateSource/fileimpl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/fileimplfailure.h"
#include "filesystem/path.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
const char WRITE_FAILED[] = "Failed to write %1 bytes to file '%2'.";
const char READ_FAILED[] = "Failed to read %1 bytes from file '%2'.";
const char SET_POSITION_FAILED[] = "Failed to set current position of file '%1'.";

void CheckArguments(const wchar_t* ipcPath, HANDLE iHandle)
{
    Z_ASSERT_TEXT(ipcPath != nullptr, "path != NULL");
    Z_ASSERT_TEXT(iHandle != INVALID_HANDLE_VALUE, "handle != INVALID_HANDLE_VALUE");
}

ssize_t WriteOnce(HANDLE iHandle, const unsigned char* ipData, std::size_t iCount)
{
    ssize_t lWritten;
    do lWritten = ::write(iHandle, ipData, iCount);
    while (lWritten < 0 && errno == EINTR);
    return lWritten;
}

ssize_t ReadOnce(HANDLE iHandle, unsigned char* ipData, std::size_t iCount)
{
    ssize_t lRead;
    do lRead = ::read(iHandle, ipData, iCount);
    while (lRead < 0 && errno == EINTR);
    return lRead;
}

off_t Seek(const wchar_t* ipcPath, HANDLE iHandle, off_t iOffset, int iWhence, const char* ipcFormat)
{
    CheckArguments(ipcPath, iHandle);
    const off_t lPosition = ::lseek(iHandle, iOffset, iWhence);
    if (lPosition < 0) ThrowFileFailure(ZBase::GetLastError(), ipcFormat, ipcPath);
    return lPosition;
}
}  // namespace

ZBase::Message FileFailure(unsigned iError, const char* ipcFormat, const wchar_t* ipcPath)
{
    ZBase::Message lFailure = FormattedFailure(iError, ipcFormat);
    lFailure << GetFullPath(ipcPath).str();
    return lFailure;
}

void ThrowFileFailure(unsigned iError, const char* ipcFormat, const wchar_t* ipcPath)
{
    throw FileFailure(iError, ipcFormat, ipcPath);
}

void ThrowTransferFailure(unsigned iError, const char* ipcFormat, unsigned long iCount, const wchar_t* ipcPath)
{
    ZBase::Message lFailure = FormattedFailure(iError, ipcFormat);
    lFailure << iCount << GetFullPath(ipcPath).str();
    throw lFailure;
}

void ThrowShortTransfer(const char* ipcFormat, unsigned long iMissing, const wchar_t* ipcPath)
{
    ZBase::Message lFailure = ShortTransferFailure(ipcFormat);
    lFailure << iMissing << GetFullPath(ipcPath).str();
    throw lFailure;
}

namespace FileImpl
{
std::uint64_t GetSize(const wchar_t* ipcPath, HANDLE iHandle)
{
    CheckArguments(ipcPath, iHandle);
    struct stat lStatus;
    if (::fstat(iHandle, &lStatus) != 0)
        ThrowFileFailure(ZBase::GetLastError(), "Failed to get size of file '%1'.", ipcPath);
    return static_cast<std::uint64_t>(lStatus.st_size);
}

void WriteText(const wchar_t* ipcPath, HANDLE iHandle, const char* ipcText, unsigned iLength)
{
    Z_ASSERT_TEXT(ipcText != nullptr, "text != NULL");
    if (!ipcText) return;
    if (iLength == 0) iLength = static_cast<unsigned>(std::strlen(ipcText));
    if (iLength == 0) return;
    Write(ipcPath, iHandle, ipcText, iLength);
}

void Write(const wchar_t* ipcPath, HANDLE iHandle, const void* ipData, unsigned iCount)
{
    CheckArguments(ipcPath, iHandle);
    Z_ASSERT_TEXT(ipData != nullptr, "data != NULL");
    const unsigned char* lpData = static_cast<const unsigned char*>(ipData);
    while (iCount > 0)
    {
        const unsigned lChunk = std::min(iCount, MAXIMUM_TRANSFER_CHUNK);
        const ssize_t lBytesWritten = WriteOnce(iHandle, lpData, lChunk);
        if (lBytesWritten < 0) ThrowTransferFailure(ZBase::GetLastError(), WRITE_FAILED, lChunk, ipcPath);
        if (static_cast<unsigned>(lBytesWritten) < lChunk)
            ThrowShortTransfer(WRITE_FAILED, lChunk - static_cast<unsigned>(lBytesWritten), ipcPath);
        lpData += lChunk;
        iCount -= lChunk;
    }
}

void Read(const wchar_t* ipcPath, HANDLE iHandle, void* ipData, unsigned iCount)
{
    CheckArguments(ipcPath, iHandle);
    Z_ASSERT_TEXT(iCount > 0, "count > 0");
    unsigned char* lpData = static_cast<unsigned char*>(ipData);
    while (iCount > 0)
    {
        const unsigned lChunk = std::min(iCount, MAXIMUM_TRANSFER_CHUNK);
        // A descriptor may hand out less than asked before the end of the
        // file; only a read of 0 bytes is the end.
        unsigned lBytesRead = 0;
        while (lBytesRead < lChunk)
        {
            const ssize_t lRead = ReadOnce(iHandle, lpData + lBytesRead, lChunk - lBytesRead);
            if (lRead < 0) ThrowTransferFailure(ZBase::GetLastError(), READ_FAILED, lChunk, ipcPath);
            if (lRead == 0) ThrowShortTransfer(READ_FAILED, lChunk - lBytesRead, ipcPath);
            lBytesRead += static_cast<unsigned>(lRead);
        }
        lpData += lChunk;
        iCount -= lChunk;
    }
}

void ReadBlock(const wchar_t* ipcPath, HANDLE iHandle, ZDataType::Binary& irBuffer, unsigned iMaximum)
{
    CheckArguments(ipcPath, iHandle);
    irBuffer.RestoreFullSize();
    Z_ASSERT_TEXT(irBuffer.GetSize() != 0, "buffer size != 0");
    if (iMaximum != 0 && iMaximum < irBuffer.GetSize()) irBuffer.ShrinkBy(irBuffer.GetSize() - iMaximum);

    const std::size_t lAsked = irBuffer.GetSize();
    const ssize_t lRead = ReadOnce(iHandle, irBuffer.GetData(), lAsked);
    if (lRead < 0) ThrowTransferFailure(ZBase::GetLastError(), READ_FAILED, lAsked, ipcPath);
    irBuffer.ShrinkBy(lAsked - static_cast<std::size_t>(lRead));
}

void Flush(const wchar_t* ipcPath, HANDLE iHandle)
{
    CheckArguments(ipcPath, iHandle);
    if (::fsync(iHandle) != 0) ThrowFileFailure(ZBase::GetLastError(), "Failed to flush file '%1'.", ipcPath);
}

void Truncate(const wchar_t* ipcPath, HANDLE iHandle)
{
    const char* lpcFormat = "Failed to truncate file '%1'.";
    const off_t lPosition = Seek(ipcPath, iHandle, 0, SEEK_CUR, lpcFormat);
    if (::ftruncate(iHandle, lPosition) != 0) ThrowFileFailure(ZBase::GetLastError(), lpcFormat, ipcPath);
}

std::uint64_t GetPosition(const wchar_t* ipcPath, HANDLE iHandle)
{
    return static_cast<std::uint64_t>(
        Seek(ipcPath, iHandle, 0, SEEK_CUR, "Failed to get current position of file '%1'."));
}

std::uint64_t MovePosition(const wchar_t* ipcPath, HANDLE iHandle, std::int64_t iDistance)
{
    return static_cast<std::uint64_t>(Seek(ipcPath, iHandle, iDistance, SEEK_CUR, SET_POSITION_FAILED));
}

void SetPosition(const wchar_t* ipcPath, HANDLE iHandle, std::uint64_t iPosition)
{
    // A position beyond the signed range fails in the system call.
    Seek(ipcPath, iHandle, static_cast<off_t>(iPosition), SEEK_SET, SET_POSITION_FAILED);
}

std::uint64_t SetPositionToEnd(const wchar_t* ipcPath, HANDLE iHandle)
{
    return static_cast<std::uint64_t>(Seek(ipcPath, iHandle, 0, SEEK_END, SET_POSITION_FAILED));
}

void Close(const wchar_t* ipcPath, HANDLE& irHandle)
{
    CheckArguments(ipcPath, irHandle);
    const HANDLE lHandle = irHandle;
    irHandle = INVALID_HANDLE_VALUE;
    // The descriptor is released even when close reports an error; it is never closed twice.
    if (::close(lHandle) != 0) ThrowFileFailure(ZBase::GetLastError(), "Failed to close handle of file '%1'.", ipcPath);
}

void CloseQuietly(HANDLE& irHandle)
{
    Z_ASSERT_TEXT(irHandle != INVALID_HANDLE_VALUE, "handle != INVALID_HANDLE_VALUE");
    const HANDLE lHandle = irHandle;
    irHandle = INVALID_HANDLE_VALUE;
    if (lHandle != INVALID_HANDLE_VALUE) (void)::close(lHandle);
}

void TruncateAndClose(HANDLE& irHandle)
{
    Z_ASSERT_TEXT(irHandle != INVALID_HANDLE_VALUE, "handle != INVALID_HANDLE_VALUE");
    HANDLE lHandle = irHandle;
    irHandle = INVALID_HANDLE_VALUE;
    try
    {
        SetPosition(L"", lHandle, 0);
        Truncate(L"", lHandle);
    }
    catch (const ZBase::Message&)
    {
        // The file is closed all the same.
    }
    if (lHandle != INVALID_HANDLE_VALUE) CloseQuietly(lHandle);
}
}  // namespace FileImpl
}  // namespace ZFileSystem
