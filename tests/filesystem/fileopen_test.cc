/*
 * Pins down what each open type does to missing and existing files, and what the resulting stream
 * may do. A table gives the expected effects of types 0 to 6, and small helpers try a write and a
 * read on the real stream. Further tests cover the mode and inheritance of new descriptors, the
 * errno behind each refused open, and who closes a descriptor when no stream can be made from it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/PrivateSource/streamattach.h"
#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
class FileOpenTest : public PrivateDirectoryTest
{
};

// Whether the stream takes a write, and whether it then reads back what the
// file holds from its start.
bool StreamWrites(FILE* ipStream)
{
    // The flush is part of the test: a buffered byte isn't in the file yet, and the caller
    // compares the file's content right afterwards.
    return std::fwrite("X", 1, 1, ipStream) == 1 && std::fflush(ipStream) == 0;
}
bool StreamReads(FILE* ipStream, std::string& orContent)
{
    // On a read-only stream the write tried before leaves the error flag set, which would make
    // ferror below report a failed read. The seek is needed too, as an update stream may not go
    // from writing to reading without one.
    std::clearerr(ipStream);
    if (std::fseek(ipStream, 0, SEEK_SET) != 0) return false;
    char lBytes[64];
    const std::size_t lRead = std::fread(lBytes, 1, sizeof lBytes, ipStream);
    orContent.assign(lBytes, lRead);
    return !std::ferror(ipStream);
}
}  // namespace

TEST_F(FileOpenTest, EachOpenTypeGivesItsAccessDispositionAndStreamMode)
{
    // The last column follows from writing one "X" after the open. Type 3 overwrites the first
    // byte and gives "Xld", types 2 and 5 append and give "oldX", and the types that empty the
    // file leave "X".
    const struct
    {
        ZFileSystem::OpenType mType;
        bool mCreatesMissing;
        bool mEmpties;
        bool mWrites;
        bool mReads;
        const char* mContentAfterWrite;  // the file began as "old"
    } lCases[] = {
        {0, false, false, false, true, "old"},
        {1, true, true, true, false, "X"},
        {2, true, false, true, false, "oldX"},  // the stream appends
        {3, false, false, true, true, "Xld"},
        {4, true, true, true, true, "X"},
        {5, true, false, true, true, "oldX"},
        {6, true, true, true, true, "X"},  // created anew, and the update-mode stream can read
    };
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE("open type " + std::to_string(lCase.mType));
        // The name carries the type, so a file created by one case can't be taken for the missing
        // file of another.
        const std::wstring lMissing = WidePathOf("missing" + std::to_string(lCase.mType));
        if (lCase.mCreatesMissing)
        {
            ZFileSystem::StreamHolder lStream(File::OpenStream(lMissing.c_str(), lCase.mType, 0));
            EXPECT_TRUE(std::filesystem::exists(Narrow(lMissing)));
        }
        else
        {
            ExpectSystemCallFailure([&] { File::OpenStream(lMissing.c_str(), lCase.mType, 0); },
                                    L"ZFileSystem::File::OpenDescriptor: ::CreateFileW failed for '" + lMissing + L"'.",
                                    ENOENT);
        }

        const std::string lPath = PathOf("existing");
        TestSupport::WriteWholeFile(lPath, "old");
        ZFileSystem::StreamHolder lStream(File::OpenStream(Wide(lPath).c_str(), lCase.mType, 0));
        ASSERT_NE(lStream.Get(), nullptr);
        // This is checked before the write, so the emptying is seen to come from the open itself.
        EXPECT_EQ(TestSupport::ReadWholeFile(lPath), lCase.mEmpties ? "" : "old");
        EXPECT_EQ(StreamWrites(lStream.Get()), lCase.mWrites);
        EXPECT_EQ(TestSupport::ReadWholeFile(lPath), lCase.mContentAfterWrite);
        std::string lContent;
        EXPECT_EQ(StreamReads(lStream.Get(), lContent), lCase.mReads);
        if (lCase.mReads)
        {
            EXPECT_EQ(lContent, lCase.mContentAfterWrite);
        }
    }
}

TEST_F(FileOpenTest, NewFilesAreReadableByOthersAndDescriptorsAreNotInherited)
{
    // The mask is fixed for the check of 0644; an inherited mask such as 077 would take the read
    // bits of group and others away. It applies to the whole process, so the old one is put back
    // right after the open.
    const mode_t lOldMask = ::umask(022);
    ZFileSystem::DescriptorHolder lDescriptor(File::OpenDescriptor(WidePathOf("new").c_str(), 1, 0));
    ::umask(lOldMask);
    struct stat lStatus;
    ASSERT_EQ(::stat(PathOf("new").c_str(), &lStatus), 0);
    EXPECT_EQ(lStatus.st_mode & 0777, 0644u);
    EXPECT_NE(::fcntl(lDescriptor.Get(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(FileOpenTest, OpenFailuresNameThePathAsGiven)
{
    TestSupport::WriteWholeFile(PathOf("plain"), "x");
    // The counter has to exist before the loop to see the reports raised in it. Of the seven
    // refused opens one alone may raise a report.
    TestSupport::CountedDebugReports lReports;
    const struct
    {
        std::string mPath;
        ZFileSystem::OpenType mType;
        unsigned mCode;
    } lCases[] = {
        {PathOf("missing"), 0, ENOENT},
        {PathOf("no/such/dir/f"), 1, ENOENT},  // a missing parent directory
        {PathOf("plain/f"), 4, ENOTDIR},       // a component that is a regular file
        {mDirectory, 0, EISDIR},               // a directory is no file, for reading
        {mDirectory, 1, EISDIR},               // nor for writing
        {PathOf(std::string(300, 'n')), 1, ENAMETOOLONG},
        {PathOf("plain"), 7, EINVAL},  // no such open type
    };
    for (const auto& lCase : lCases)
    {
        const std::wstring lPath = Wide(lCase.mPath);
        ExpectSystemCallFailure([&] { File::OpenDescriptor(lPath.c_str(), lCase.mType, 0); },
                                L"ZFileSystem::File::OpenDescriptor: ::CreateFileW failed for '" + lPath + L"'.",
                                lCase.mCode);
    }
    EXPECT_EQ(lReports.Count(), 1u);  // the open type above 6
}

TEST_F(FileOpenTest, AStreamThatCannotBeMadeClosesItsDescriptor)
{
    TestSupport::WriteWholeFile(PathOf("ro"), "x");
    // No holder owns this descriptor, because AttachStream has to close it on failure. A second
    // close here could hit a number already given to something else.
    const int lDescriptor = ::open(PathOf("ro").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lDescriptor, 0);
    // A write stream over a read-only descriptor.
    ExpectSystemCallFailure([&] { ZFileSystem::AttachStream(L"ro", lDescriptor, "wb"); },
                            L"ZFileSystem::File::OpenStream: ::_fdopen failed for 'ro'.", EINVAL);
    // Clearing errno first makes sure that the EBADF below comes from this fcntl call, which fails
    // because the number is no longer open.
    errno = 0;
    EXPECT_EQ(::fcntl(lDescriptor, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}
