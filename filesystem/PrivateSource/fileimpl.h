// The functions the library's file objects are built on: each takes the
// file's path, used only to name the file by its full path in failure
// messages, and its open system handle, and does one system operation.
// Failures are thrown as formatted ZBase::Message values.
#pragma once

#include <cstdint>

#include "zbase/message.h"
#include "zdatatype/binary.h"

namespace ZFileSystem
{
// The system file handle: a POSIX descriptor.
typedef int HANDLE;
const HANDLE INVALID_HANDLE_VALUE = -1;

namespace FileImpl
{
// Exact transfers move at most this many bytes per system call.
const unsigned MAXIMUM_TRANSFER_CHUNK = 0x100000;

std::uint64_t GetSize(const wchar_t* ipcPath, HANDLE iHandle);

// A length of 0 means the text's own length.
void WriteText(const wchar_t* ipcPath, HANDLE iHandle, const char* ipcText, unsigned iLength);
// Writes all of the bytes, in chunks.
void Write(const wchar_t* ipcPath, HANDLE iHandle, const void* ipData, unsigned iCount);
// Reads exactly iCount bytes; the end of the file within them is a failure.
void Read(const wchar_t* ipcPath, HANDLE iHandle, void* ipData, unsigned iCount);
// One read of the buffer's size (or iMaximum when it is smaller and not 0);
// the buffer's size becomes the count read, 0 at the end of the file.
void ReadBlock(const wchar_t* ipcPath, HANDLE iHandle, ZDataType::Binary& irBuffer, unsigned iMaximum);
// One line with its line feed, or the bytes before a zero byte; the
// position moves to the first byte not returned.
void ReadLine(const wchar_t* ipcPath, HANDLE iHandle, ZDataType::Binary& irBuffer);

// Commits the file's data to disk.
void Flush(const wchar_t* ipcPath, HANDLE iHandle);
// Cuts the file at the current position.
void Truncate(const wchar_t* ipcPath, HANDLE iHandle);

std::uint64_t GetPosition(const wchar_t* ipcPath, HANDLE iHandle);
std::uint64_t MovePosition(const wchar_t* ipcPath, HANDLE iHandle, std::int64_t iDistance);
void SetPosition(const wchar_t* ipcPath, HANDLE iHandle, std::uint64_t iPosition);
std::uint64_t SetPositionToEnd(const wchar_t* ipcPath, HANDLE iHandle);

// Each closing function sets the caller's variable to INVALID_HANDLE_VALUE
// before it closes.
void Close(const wchar_t* ipcPath, HANDLE& irHandle);
void CloseQuietly(HANDLE& irHandle);
// Leaves the file empty and closed; never throws for the truncation.
void TruncateAndClose(HANDLE& irHandle);

// Whole-file locks between descriptors and processes. With iTryOnly a
// conflicting lock gives false at once; without it the call waits.
bool WriteLock(const wchar_t* ipcPath, HANDLE iHandle, bool iTryOnly);
bool ReadLock(const wchar_t* ipcPath, HANDLE iHandle, bool iTryOnly);
void Unlock(HANDLE iHandle);

// Whether the open handle and the file now found at the path are one file.
bool IsSameFile(const wchar_t* ipcPath, HANDLE iHandle, ZBase::Message* ipCollector);
}  // namespace FileImpl
}  // namespace ZFileSystem
