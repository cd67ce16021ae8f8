#include "filesystem/PrivateSource/readablefileimpl.h"

#include <fcntl.h>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/PrivateSource/systemopen.h"
#include "zbase/debugreport.h"

namespace ZFileSystem
{
ZBase::ReturnPtr<ReadableFile> CreateReadableFile(const wchar_t* ipcPath)
{
    return ZBase::ReturnPtr<ReadableFile>(new ReadableFileImpl(ipcPath, false));
}

ReadableFileImpl::ReadableFileImpl(const wchar_t* ipcPath, bool)
    : mPath(ipcPath ? ipcPath : L""), mHandle(INVALID_HANDLE_VALUE), mPositionMustBeZero(false), mLocked(false)
{
    mHandle = OpenSystemFile(ToNativePath(mPath.c_str()), O_RDONLY);
    if (mHandle == INVALID_HANDLE_VALUE)
    {
        const unsigned lError = ZBase::GetLastError();
        ThrowSystemCallFailure(std::wstring(L"ZFileSystem::ReadableFileImpl::ReadableFileImpl") +
                                   L": ::CreateFileW failed for '" + mPath + L"'.",
                               lError);
    }
}

ReadableFileImpl::~ReadableFileImpl()
{
    if (mHandle != INVALID_HANDLE_VALUE) FileImpl::CloseQuietly(mHandle);
}

const wchar_t* ReadableFileImpl::GetFileName() const
{
    return mPath.c_str();
}

bool ReadableFileImpl::IsSameFile(ZBase::Message* ipCollector)
{
    Z_ASSERT_TEXT(mHandle != INVALID_HANDLE_VALUE, "mHandle != INVALID_HANDLE_VALUE");
    return FileImpl::IsSameFile(mPath.c_str(), mHandle, ipCollector);
}

std::uint64_t ReadableFileImpl::GetSize()
{
    return FileImpl::GetSize(mPath.c_str(), mHandle);
}

std::uint64_t ReadableFileImpl::GetPosition()
{
    return FileImpl::GetPosition(mPath.c_str(), mHandle);
}

std::uint64_t ReadableFileImpl::MovePosition(std::int64_t iDistance)
{
    // A relative move cannot reach position 0 reliably after a lock change.
    Z_ASSERT_TEXT(!mPositionMustBeZero, "!mPositionMustBeZero");
    const std::uint64_t lPosition = FileImpl::MovePosition(mPath.c_str(), mHandle, iDistance);
    mPositionMustBeZero = false;
    return lPosition;
}

void ReadableFileImpl::SetPosition(std::uint64_t iPosition)
{
    FileImpl::SetPosition(mPath.c_str(), mHandle, iPosition);
    mPositionMustBeZero = false;
}

std::uint64_t ReadableFileImpl::SetPositionToEnd()
{
    const std::uint64_t lPosition = FileImpl::SetPositionToEnd(mPath.c_str(), mHandle);
    mPositionMustBeZero = false;
    return lPosition;
}

void ReadableFileImpl::CheckPositionRule()
{
    if (!mPositionMustBeZero) return;
    GenericFile& lFile = *this;
    Z_ASSERT_TEXT(lFile.GetPosition() == 0, "GetPosition() == 0");
}

void ReadableFileImpl::Read(ZDataType::Binary& irBuffer, unsigned iMaximum)
{
    CheckPositionRule();
    FileImpl::ReadBlock(mPath.c_str(), mHandle, irBuffer, iMaximum);
    mPositionMustBeZero = false;
}

void ReadableFileImpl::Read(void* ipData, unsigned iCount)
{
    CheckPositionRule();
    FileImpl::Read(mPath.c_str(), mHandle, ipData, iCount);
    mPositionMustBeZero = false;
}

void ReadableFileImpl::ReadInt32(int& orValue)
{
    CheckPositionRule();
    std::int32_t lValue = 0;
    FileImpl::Read(mPath.c_str(), mHandle, &lValue, sizeof lValue);
    orValue = lValue;
    mPositionMustBeZero = false;
}

void ReadableFileImpl::ReadLine(ZDataType::Binary& irBuffer)
{
    CheckPositionRule();
    FileImpl::ReadLine(mPath.c_str(), mHandle, irBuffer);
    mPositionMustBeZero = false;
}

ZBase::TotalTimer& ReadableFileImpl::GetTotalTimer1()
{
    return mTotalTimer1;
}
ZBase::TotalTimer& ReadableFileImpl::GetTotalTimer2()
{
    return mTotalTimer2;
}

bool ReadableFileImpl::ReadLock(bool iTryOnly)
{
    Z_ASSERT_TEXT(!mLocked, "!mLocked");
    // A failure throws and leaves both flags as they were.
    mLocked = FileImpl::ReadLock(mPath.c_str(), mHandle, iTryOnly);
    if (!iTryOnly) Z_ASSERT_TEXT(mLocked, "mLocked");
    // Granted or not, the next read is expected at position 0.
    mPositionMustBeZero = true;
    return mLocked;
}

void ReadableFileImpl::Unlock()
{
    if (mHandle != INVALID_HANDLE_VALUE)
    {
        Z_ASSERT_TEXT(mLocked, "mLocked");
        FileImpl::Unlock(mHandle);
        mPositionMustBeZero = true;
    }
    mLocked = false;
}
}  // namespace ZFileSystem
