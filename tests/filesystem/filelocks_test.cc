/*
 * Shows file locks at the level of File and of the guards, with two independent opens of one file
 * standing in for two users. Requests that don't wait must fail with EWOULDBLOCK, and a waiting
 * guard on a second thread must get its lock as soon as the holder lets go. Invalid descriptors
 * have to be reported under the name of the public function that was called.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem/filelockguards.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
const int NOT_OPEN = 1000000;

class FileLockTest : public PrivateDirectoryTest
{
protected:
    void SetUp() override
    {
        PrivateDirectoryTest::SetUp();
        TestSupport::WriteWholeFile(PathOf("locked"), "data");
        mPath = WidePathOf("locked");
    }
    std::wstring mPath;
};

std::wstring LockFailure(const char* ipcFunction, int iDescriptor)
{
    return Wide(ipcFunction) + L": Failed to lock file #" + std::to_wstring(iDescriptor) + L".";
}
}  // namespace

TEST_F(FileLockTest, ALockConflictShowsBetweenTwoDescriptors)
{
    // The flag of the lock calls means "wait" here, so false fails at once on a conflict.
    // FileImpl's lock functions use the opposite sense.
    ZFileSystem::DescriptorHolder lFirst(File::OpenDescriptor(mPath.c_str(), 3, 0));
    ZFileSystem::DescriptorHolder lSecond(File::OpenDescriptor(mPath.c_str(), 0, 0));

    File::ReadLock(lFirst.Get(), false);
    File::ReadLock(lSecond.Get(), false);  // shared locks live together
    // The second descriptor holds a shared lock itself. What stands in the way of the exclusive
    // one is the shared lock of the first.
    ExpectSystemCallFailure([&] { File::WriteLock(lSecond.Get(), false); },
                            LockFailure("ZFileSystem::File::WriteLock", lSecond.Get()), EWOULDBLOCK);
    File::Unlock(lSecond.Get());
    File::Unlock(lFirst.Get());

    File::WriteLock(lFirst.Get(), false);
    ExpectSystemCallFailure([&] { File::ReadLock(lSecond.Get(), false); },
                            LockFailure("ZFileSystem::File::ReadLock", lSecond.Get()), EWOULDBLOCK);
    // Closing some other descriptor of the file keeps the lock.
    ::close(File::OpenDescriptor(mPath.c_str(), 0, 0));
    // Classic POSIX record locks would be dropped when the process closes any descriptor of the
    // file. The conflict here proves that the lock belongs to its own open of the file.
    ExpectSystemCallFailure([&] { File::ReadLock(lSecond.Get(), false); },
                            LockFailure("ZFileSystem::File::ReadLock", lSecond.Get()), EWOULDBLOCK);
    File::Unlock(lFirst.Get());
    File::ReadLock(lSecond.Get(), false);
}

TEST_F(FileLockTest, AWaitingGuardGetsTheLockWhenTheHolderLetsGo)
{
    ZFileSystem::StreamHolder lHolderStream(File::OpenStream(mPath.c_str(), 0, 0));
    ZFileSystem::DescriptorHolder lWaiterDescriptor(File::OpenDescriptor(mPath.c_str(), 3, 0));

    ZFileSystem::ReadLockGuard lHeld(lHolderStream.Get());
    std::atomic<bool> lGranted{false};
    std::thread lWaiter(
        [&]
        {
            try
            {
                ZFileSystem::WriteLockGuard lGuard(lWaiterDescriptor.Get());
                // The flag is set while the guard holds the lock. The guard ends with the try
                // block, so the lock is free again before the join returns.
                lGranted = true;
            }
            catch (const ZBase::Message& irFailure)
            {
                ADD_FAILURE() << "the waiting guard failed: " << Narrow(irFailure.GetMessage());
            }
        });
    // The holder lets go only once the waiter is seen waiting.
    EXPECT_TRUE(WaitUntilALockRequestWaits(Narrow(mPath))) << "no request waited for the lock";
    // As long as the shared lock is held, the exclusive guard can't have been built. The flag is
    // atomic because two threads use it.
    EXPECT_FALSE(lGranted);
    // The guard is released by hand, since it would otherwise hold the lock until the end of the
    // test and the join would wait forever.
    lHeld.Unlock();
    lWaiter.join();
    EXPECT_TRUE(lGranted);

    // Released with the waiter's guard: the exclusive lock is free again.
    File::WriteLock(::fileno(lHolderStream.Get()), false);
}

TEST_F(FileLockTest, InvalidDescriptorsNameTheCallingFunction)
{
    for (const char* lpcFunction :
         {"ZFileSystem::File::WriteLock", "ZFileSystem::File::ReadLock", "ZFileSystem::File::Unlock"})
    {
        const std::wstring lFunction = Wide(lpcFunction);
        ExpectSystemCallFailure(
            [&]
            {
                // The name picks the call and also starts the expected message, so a function that
                // reported under another name would fail its round.
                if (lFunction == L"ZFileSystem::File::WriteLock")
                    File::WriteLock(NOT_OPEN, true);
                else if (lFunction == L"ZFileSystem::File::ReadLock")
                    File::ReadLock(NOT_OPEN, true);
                else
                    File::Unlock(NOT_OPEN);
            },
            lFunction + L": Invalid file handle #" + std::to_wstring(NOT_OPEN) + L".", EBADF);
    }
}
