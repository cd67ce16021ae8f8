// Files as objects: GenericFile (name, size, position) and ReadableFile
// (reading and shared locking), handed out by CreateReadableFile. The
// object owns its open file and closes it when deleted. One thread uses an
// object at a time; it has no lock of its own.
//
// After the lock is taken or given up, reading is expected to start again
// from position 0 (a debug build reports a read elsewhere).
#pragma once

#include <cstdint>

#include "common/base/defines/strongptr.h"
#include "zbase/message.h"
#include "zbase/process.h"
#include "zdatatype/binary.h"

namespace ZFileSystem
{
class GenericFile
{
public:
    virtual ~GenericFile() = default;
    // The path exactly as given when the file was opened.
    virtual const wchar_t* GetFileName() const = 0;
    // Whether the open file is still the file found at its path.
    virtual bool IsSameFile(ZBase::Message* ipCollector) = 0;
    virtual std::uint64_t GetSize() = 0;
    virtual std::uint64_t GetPosition() = 0;
    // Returns the new position.
    virtual std::uint64_t MovePosition(std::int64_t iDistance) = 0;
    virtual void SetPosition(std::uint64_t iPosition) = 0;
    // Returns the new position, the file's size.
    virtual std::uint64_t SetPositionToEnd() = 0;
};

class ReadableFile : public virtual GenericFile
{
public:
    // Reads at most the buffer's size (or iMaximum when it is not 0 and
    // smaller); the buffer's size becomes the count read, 0 at the end.
    virtual void Read(ZDataType::Binary& irBuffer, unsigned iMaximum) = 0;
    // Reads exactly iCount bytes; fewer throws.
    virtual void Read(void* ipData, unsigned iCount) = 0;
    // Exactly 4 bytes in the machine's byte order.
    virtual void ReadInt32(int& orValue) = 0;
    // One line with its line feed into the buffer; an empty buffer at the end.
    virtual void ReadLine(ZDataType::Binary& irBuffer) = 0;
    virtual ZBase::TotalTimer& GetTotalTimer1() = 0;
    virtual ZBase::TotalTimer& GetTotalTimer2() = 0;
    // A shared lock on the whole file. With iTryOnly a conflicting exclusive
    // lock gives false at once; without it the call waits.
    virtual bool ReadLock(bool iTryOnly) = 0;
    virtual void Unlock() = 0;
};

// Opens an existing file for reading; other processes may read, write,
// delete or rename it meanwhile. A file that cannot be opened throws.
ZBase::ReturnPtr<ReadableFile> CreateReadableFile(const wchar_t* ipcPath);

// Holds the shared lock of a file for its scope; waits for it.
class ReadableFileLockGuard
{
public:
    explicit ReadableFileLockGuard(ReadableFile* ipFile);
    ReadableFileLockGuard(const ReadableFileLockGuard&) = delete;
    ReadableFileLockGuard& operator=(const ReadableFileLockGuard&) = delete;
    ~ReadableFileLockGuard();
    void Unlock();

private:
    ReadableFile* mpFile;
    bool mLocked;
};

// Tries once for the shared lock of a file; mLocked tells whether it holds it.
class ReadableFileTryLockGuard
{
public:
    explicit ReadableFileTryLockGuard(ReadableFile* ipFile);
    ReadableFileTryLockGuard(const ReadableFileTryLockGuard&) = delete;
    ReadableFileTryLockGuard& operator=(const ReadableFileTryLockGuard&) = delete;
    ~ReadableFileTryLockGuard();

    ReadableFile* mpFile;
    bool mLocked;
};
}  // namespace ZFileSystem
