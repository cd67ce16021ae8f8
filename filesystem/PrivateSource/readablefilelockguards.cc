#include "filesystem/readablefile.h"
#include "zbase/debugreport.h"

namespace ZFileSystem
{
ReadableFileLockGuard::ReadableFileLockGuard(ReadableFile* ipFile) : mpFile(ipFile), mLocked(false)
{
    Z_ASSERT_TEXT(mpFile != nullptr, "file != NULL");
    if (!mpFile) return;
    mLocked = mpFile->ReadLock(false);
    Z_ASSERT_TEXT(mLocked, "locked");
}

ReadableFileLockGuard::~ReadableFileLockGuard()
{
    if (mLocked) mpFile->Unlock();
}

void ReadableFileLockGuard::Unlock()
{
    if (!mLocked)
    {
        Z_DEBUG_REPORT();
        return;
    }
    mpFile->Unlock();
    mLocked = false;
}

ReadableFileTryLockGuard::ReadableFileTryLockGuard(ReadableFile* ipFile) : mpFile(nullptr), mLocked(false)
{
    mpFile = ipFile;
    if (mpFile) mLocked = mpFile->ReadLock(true);
}

ReadableFileTryLockGuard::~ReadableFileTryLockGuard()
{
    if (mLocked) mpFile->Unlock();
}
}  // namespace ZFileSystem
