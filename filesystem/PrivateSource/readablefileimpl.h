// ReadableFile on an open descriptor; every operation hands the system work
// to the FileImpl functions and keeps the object's lock state and the rule
// that reading starts at position 0 after a lock change.
#pragma once

#include <string>

#include "filesystem/PrivateSource/fileimpl.h"
#include "filesystem/readablefile.h"

namespace ZFileSystem
{
class ReadableFileImpl : public virtual ReadableFile
{
public:
    // Opens an existing file for reading; throws when it cannot. The option
    // selects nothing.
    ReadableFileImpl(const wchar_t* ipcPath, bool iOption);
    ReadableFileImpl(const ReadableFileImpl&) = delete;
    ReadableFileImpl& operator=(const ReadableFileImpl&) = delete;
    ~ReadableFileImpl() override;

    const wchar_t* GetFileName() const override;
    bool IsSameFile(ZBase::Message* ipCollector) override;
    std::uint64_t GetSize() override;
    std::uint64_t GetPosition() override;
    std::uint64_t MovePosition(std::int64_t iDistance) override;
    void SetPosition(std::uint64_t iPosition) override;
    std::uint64_t SetPositionToEnd() override;

    void Read(ZDataType::Binary& irBuffer, unsigned iMaximum) override;
    void Read(void* ipData, unsigned iCount) override;
    void ReadInt32(int& orValue) override;
    void ReadLine(ZDataType::Binary& irBuffer) override;
    ZBase::TotalTimer& GetTotalTimer1() override;
    ZBase::TotalTimer& GetTotalTimer2() override;
    bool ReadLock(bool iTryOnly) override;
    void Unlock() override;

    // For tests of the object's bookkeeping.
    bool IsPositionRequiredToBeZero() const { return mPositionMustBeZero; }
    bool IsLocked() const { return mLocked; }

private:
    // Reports a read that does not start at 0 after a lock change.
    void CheckPositionRule();

    std::wstring mPath;
    HANDLE mHandle;
    bool mPositionMustBeZero;
    bool mLocked;
    ZBase::TotalTimer mTotalTimer1;
    ZBase::TotalTimer mTotalTimer2;
};
}  // namespace ZFileSystem
