// Static operations on files named by a path, on descriptors and on FILE*
// streams: opening, deleting, moving, copying, attributes and sizes, and
// the byte transfers, positions and whole-file locks of descriptors and
// streams. Failures are thrown as ZBase::Message (system-call or formatted
// style); the operations that take a collector report through it instead.
#pragma once

#include <cstdint>
#include <cstdio>

#include "zbase/message.h"
#include "zdatatype/binary.h"
#include "zdatatype/datetime.h"

namespace ZFileSystem
{
// How a file is opened:
//   0 read an existing file            ("rb")
//   1 write, created or emptied        ("wb")
//   2 write, created if missing        ("ab", the stream appends)
//   3 read and write an existing file  ("r+b")
//   4 read and write, created or emptied ("w+b")
//   5 read and write, created if missing ("a+b")
//   6 read and write, created or emptied, the stream in update mode ("r+b")
typedef unsigned OpenType;
// How the file may be shared with other openers (0 to 3); this platform
// refuses no other opener, so the kind is only checked.
typedef unsigned ShareKind;

class File
{
public:
    // A new descriptor, not inherited by child processes; new files get
    // the mode 0644 (less the umask).
    static int OpenDescriptor(const wchar_t* ipcPath, OpenType iOpenType, ShareKind iShareKind);
    // A stream that owns its descriptor; close it with fclose.
    static FILE* OpenStream(const wchar_t* ipcPath, OpenType iOpenType, ShareKind iShareKind);

    // Renames the file into the temporary directory and deletes it there, so
    // that the path is free at once; deletes it in place when the rename
    // fails. Never throws: the result and the collector tell the outcome.
    static bool Delete(const wchar_t* ipcPath, ZBase::Message* ipCollector);
    // Replaces the destination; across file systems the bytes are copied.
    static void Move(const wchar_t* ipcSource, const wchar_t* ipcDestination);

    // Copies from the current position to the end, through the buffer, and
    // commits the destination to disk. A copy onto the file it reads leaves
    // that file as it is.
    static void Copy(int iSourceDescriptor, int iDestinationDescriptor, ZDataType::Binary& irBuffer);
    static void Copy(FILE* ipSourceStream, FILE* ipDestinationStream, ZDataType::Binary& irBuffer);
    static void Copy(const wchar_t* ipcSourcePath, const wchar_t* ipcDestinationPath, ZDataType::Binary& irBuffer);
    static void Copy(const wchar_t* ipcSourcePath, const wchar_t* ipcDestinationPath);
    static void Copy(int iSourceDescriptor, const wchar_t* ipcDestinationPath);
    static void Copy(FILE* ipSourceStream, const wchar_t* ipcDestinationPath);

    // The permission bits of the source onto the destination. Throws when
    // the source cannot be read; false (and collected) when the destination
    // cannot be changed.
    static bool CopyAttributes(const wchar_t* ipcSource, const wchar_t* ipcDestination, ZBase::Message* ipCollector);

    static std::uint64_t GetSize(int iDescriptor);
    static std::uint64_t GetSize(const wchar_t* ipcPath);
    static std::uint64_t GetSize(FILE* ipStream);
    // The last write time in UTC, with milliseconds.
    static void GetLastModifiedTime(const wchar_t* ipcPath, ZDataType::DateTime& orTime);

    // A length of 0 means the text's own length; an empty text writes nothing.
    static void Write(FILE* ipStream, const char* ipcText, unsigned iLength);
    // A length of 0 writes nothing.
    static void Write(FILE* ipStream, const void* ipData, unsigned iLength);
    // At most the buffer's size (or iMaximum when it is not 0 and smaller);
    // the buffer's size becomes the count read, 0 at the end of the file.
    static void Read(FILE* ipStream, ZDataType::Binary& irBuffer, unsigned iMaximum);
    // One line with its line feed, zero bytes included, at most the
    // buffer's size; a zero byte follows it in the buffer. An empty buffer
    // at the end of the file.
    static void ReadLine(FILE* ipStream, ZDataType::Binary& irBuffer);

    // Both commit the file's data to disk; the stream form writes its
    // buffer out first.
    static void Flush(int iDescriptor);
    static void Flush(FILE* ipStream);
    // The stream's buffer is written out before the file is cut.
    static void Truncate(int iDescriptor, std::int64_t iSize);
    static void Truncate(FILE* ipStream, std::int64_t iSize);

    static std::int64_t GetPosition(int iDescriptor);
    static std::int64_t GetPosition(FILE* ipStream);
    // The descriptor forms return the new position, the stream forms 0.
    static std::int64_t MovePosition(int iDescriptor, std::int64_t iDistance);
    static std::int64_t MovePosition(FILE* ipStream, std::int64_t iDistance);
    static std::int64_t SetPosition(int iDescriptor, std::int64_t iPosition);
    static std::int64_t SetPosition(FILE* ipStream, std::int64_t iPosition);

    // Copies iLength bytes from the stream's position to iDestination in the
    // same file, also when the ranges overlap; a length of 0 takes the rest
    // of the file. Bytes beyond the end of the file are not invented. The
    // stream must be open for reading and writing.
    static void MoveBlock(FILE* ipStream, ZDataType::Binary& irBuffer, std::int64_t iDestination,
                          std::uint64_t iLength);

    // Whole-file locks between descriptors and processes: exclusive or
    // shared. Without iWait a conflicting lock throws at once.
    static void WriteLock(int iDescriptor, bool iWait);
    static void ReadLock(int iDescriptor, bool iWait);
    // A failed unlock is not reported to the caller.
    static void Unlock(int iDescriptor);

private:
    // The descriptor itself when it is open; throws naming the caller otherwise.
    static int GetOSHandle(int iDescriptor, const char* ipcFunctionName);
};
}  // namespace ZFileSystem
