/*
 * Exercises size, position and write-time queries on real files made inside a private directory.
 * The tests set a known state through the library or plain system calls, read it back through
 * File, and compare failures by message text and errno. Calls by path name the path in their
 * message, while calls by descriptor name the function and the number. The last test works in
 * /dev/shm instead and skips itself when that file system can't hold the time it needs.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
class FileAttributesTest : public PrivateDirectoryTest
{
};

const int NOT_OPEN = 1000000;
}  // namespace

TEST_F(FileAttributesTest, SizesKeepAllSixtyFourBits)
{
    // A sparse file past 4 GiB takes no room on disk.
    const std::uint64_t lSize = (5ull << 30) + 3;
    {
        ZFileSystem::DescriptorHolder lDescriptor(File::OpenDescriptor(WidePathOf("big").c_str(), 4, 0));
        // The size is 5368709123, which needs 33 bits. Cut to 32 bits it would come back as
        // 1073741827, so a narrowing anywhere on the way shows up in the checks below.
        File::Truncate(lDescriptor.Get(), static_cast<std::int64_t>(lSize));
        EXPECT_EQ(File::GetSize(lDescriptor.Get()), lSize);
    }
    EXPECT_EQ(File::GetSize(WidePathOf("big").c_str()), lSize);
    ZFileSystem::StreamHolder lStream(File::OpenStream(WidePathOf("big").c_str(), 0, 0));
    EXPECT_EQ(File::GetSize(lStream.Get()), lSize);
    // Positions beyond 4 GiB work as well.
    EXPECT_EQ(File::SetPosition(::fileno(lStream.Get()), static_cast<std::int64_t>(lSize - 1)),
              static_cast<std::int64_t>(lSize - 1));
}

TEST_F(FileAttributesTest, SizeFailures)
{
    ExpectFormattedFailure([&] { File::GetSize(WidePathOf("missing").c_str()); },
                           L"Failed to get size of file '" + WidePathOf("missing") + L"'.", ENOENT);
    ExpectSystemCallFailure([&] { File::GetSize(NOT_OPEN); },
                            L"ZFileSystem::File::GetSize: Invalid file handle #" + std::to_wstring(NOT_OPEN) + L".",
                            EBADF);
}

TEST_F(FileAttributesTest, LastModifiedTimeIsTheUtcWriteTimeWithMilliseconds)
{
    TestSupport::WriteWholeFile(PathOf("f"), "x");
    // 2021-03-04 05:06:07.089 UTC
    const struct timespec lTimes[2] = {{1614834367, 89000000}, {1614834367, 89000000}};
    // Both the access and the write time are set, to the same value. The 89000000 nanoseconds are
    // the 89 milliseconds expected below.
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("f").c_str(), lTimes, 0), 0);
    ZDataType::DateTime lTime;
    File::GetLastModifiedTime(WidePathOf("f").c_str(), lTime);
    EXPECT_EQ(lTime.GetMillisecondsSinceEpoch(),
              ZDataType::DateTime(2021, 3, 4, 5, 6, 7, 89).GetMillisecondsSinceEpoch());

    ExpectFormattedFailure([&] { File::GetLastModifiedTime(WidePathOf("missing").c_str(), lTime); },
                           L"Failed to get attributes of file '" + WidePathOf("missing") + L"'.", ENOENT);
}

TEST_F(FileAttributesTest, ATimeBeyondTheLastRepresentableYearCannotBeInterpreted)
{
    // ext4 clamps such times; tmpfs keeps them.
    std::optional<TestSupport::TemporaryFolder> lShm;
    try
    {
        // The optional lets the folder be built inside the try block, where its constructor may
        // throw, and still live until the end of the test.
        lShm.emplace("/dev/shm");
    }
    catch (const std::runtime_error&)
    {
        GTEST_SKIP() << "needs a writable /dev/shm";
    }
    const std::string lPath = lShm->FilePath("far");
    TestSupport::WriteWholeFile(lPath, "x");
    const struct timespec lTimes[2] = {{1000000000000, 0}, {1000000000000, 0}};  // the year 33658
    struct stat lStatus;
    // A successful utimensat doesn't prove that the time was stored unchanged, so stat reads it
    // back. The && order matters: lStatus is looked at only after stat has filled it.
    const bool lKept = ::utimensat(AT_FDCWD, lPath.c_str(), lTimes, 0) == 0 && ::stat(lPath.c_str(), &lStatus) == 0 &&
                       lStatus.st_mtim.tv_sec == 1000000000000;
    if (lKept)
    {
        ZDataType::DateTime lTime;
        ExpectFormattedFailure([&] { File::GetLastModifiedTime(Wide(lPath).c_str(), lTime); },
                               L"Failed to interpret last-modified time of file '" + Wide(lPath) + L"'.", EOVERFLOW);
    }
    if (!lKept) GTEST_SKIP() << "the file system of /dev/shm does not keep a write time in the year 33658";
}
