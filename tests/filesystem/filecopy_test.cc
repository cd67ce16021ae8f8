/*
 * Copies files by path, descriptor and stream and compares the results byte for byte. The same
 * pattern source is run through the overloads with default and tiny buffers, then onto itself
 * under several names. The failure tests open descriptors that can't be read or written, so that
 * the message shows which end of the copy broke. Permission bits are covered apart from the bytes,
 * through CopyAttributes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
class FileCopyTest : public PrivateDirectoryTest
{
};

// Empty, exactly one block, one byte past it, and several blocks and a bit.
const std::size_t COPY_SIZES[] = {0, 1, 16383, 16384, 16385, 3 * 16384 + 7, 1000003};
}  // namespace

TEST_F(FileCopyTest, CopiesAreByteExactAtEverySize)
{
    for (std::size_t lSize : COPY_SIZES)
    {
        SCOPED_TRACE("size " + std::to_string(lSize));
        const std::string lBytes = PatternBytes(lSize);
        TestSupport::WriteWholeFile(PathOf("source"), lBytes);
        // The old content has 44 bytes, so the sources of 0 and 1 bytes are shorter. A copy that
        // didn't cut the destination would leave a tail of old text behind them.
        TestSupport::WriteWholeFile(PathOf("by-path"), "old content that is longer than some sources");

        File::Copy(WidePathOf("source").c_str(), WidePathOf("by-path").c_str());
        EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("by-path")), lBytes);

        ZFileSystem::DescriptorHolder lDescriptor(File::OpenDescriptor(WidePathOf("source").c_str(), 0, 0));
        // This destination doesn't exist in the first round, so the copy must create it; in later
        // rounds it must replace the shorter copy left by the round before.
        File::Copy(lDescriptor.Get(), WidePathOf("by-descriptor").c_str());
        EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("by-descriptor")), lBytes);

        // A newly opened stream starts at offset 0, so this copy doesn't depend on where the
        // descriptor copy left its own position.
        ZFileSystem::StreamHolder lStream(File::OpenStream(WidePathOf("source").c_str(), 0, 0));
        File::Copy(lStream.Get(), WidePathOf("by-stream").c_str());
        EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("by-stream")), lBytes);

        EXPECT_EQ(File::GetSize(WidePathOf("by-path").c_str()), lSize);
    }
}

TEST_F(FileCopyTest, SmallBuffersCopyInManyRoundsFromTheCurrentPosition)
{
    const std::string lBytes = PatternBytes(1000);
    TestSupport::WriteWholeFile(PathOf("source"), lBytes);
    {
        ZFileSystem::DescriptorHolder lFrom(File::OpenDescriptor(WidePathOf("source").c_str(), 0, 0));
        ZFileSystem::DescriptorHolder lTo(File::OpenDescriptor(WidePathOf("d").c_str(), 1, 0));
        // The copy must begin here and not rewind. The remaining 900 bytes take 128 rounds of 7
        // and a last one of 4.
        File::SetPosition(lFrom.Get(), 100);
        File::Copy(lFrom.Get(), lTo.Get(), Buffer(7));
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("d")), lBytes.substr(100));
    {
        ZFileSystem::StreamHolder lFrom(File::OpenStream(WidePathOf("source").c_str(), 0, 0));
        ZFileSystem::StreamHolder lTo(File::OpenStream(WidePathOf("s").c_str(), 1, 0));
        // The end of the source falls exactly between two rounds, after 100 full ones, so no short
        // round announces it.
        File::Copy(lFrom.Get(), lTo.Get(), Buffer(10));  // 1000 is a whole number of rounds
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("s")), lBytes);
    // With 3 bytes a round, 333 full rounds leave a single byte for the last one.
    File::Copy(WidePathOf("source").c_str(), WidePathOf("p").c_str(), Buffer(3));
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("p")), lBytes);
}

TEST_F(FileCopyTest, ACopyOntoItselfKeepsTheSource)
{
    // 20000 bytes are one block of 16384 and 3616 more. If opening the destination emptied the
    // file first, the source would be lost before it was read.
    const std::string lBytes = PatternBytes(20000);
    TestSupport::WriteWholeFile(PathOf("a"), lBytes);
    // The hard link is a second name for the same file, so comparing path texts, even full ones,
    // would not reveal that source and destination are the same.
    ASSERT_EQ(::link(PathOf("a").c_str(), PathOf("hard-link").c_str()), 0);
    // The relative names below, "a" and "./a", resolve against this directory.
    ASSERT_EQ(::chdir(mDirectory.c_str()), 0);

    File::Copy(WidePathOf("a").c_str(), WidePathOf("a").c_str());
    File::Copy(L"a", WidePathOf("hard-link").c_str());
    File::Copy(WidePathOf("a").c_str(), L"./a");
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("a")), lBytes);

    // The source is now known only by an open descriptor or stream, so there is no source path to
    // compare with the destination.
    ZFileSystem::DescriptorHolder lDescriptor(File::OpenDescriptor(L"a", 0, 0));
    File::Copy(lDescriptor.Get(), L"a");
    ZFileSystem::StreamHolder lStream(File::OpenStream(L"a", 0, 0));
    File::Copy(lStream.Get(), L"a");
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("a")), lBytes);
}

TEST_F(FileCopyTest, CopyFailuresNameTheCallAndTheDescriptor)
{
    ASSERT_EQ(::mkdir(PathOf("dir").c_str(), 0755), 0);
    TestSupport::WriteWholeFile(PathOf("source"), "bytes");
    // A directory can be opened for reading, but read on it fails with EISDIR. That gives a valid
    // descriptor whose first read breaks the copy.
    const int lDirectory = ::open(PathOf("dir").c_str(), O_RDONLY | O_CLOEXEC);
    const int lSource = ::open(PathOf("source").c_str(), O_RDONLY | O_CLOEXEC);
    // This second descriptor of the source serves as a destination that refuses writes. Its number
    // differs from lSource, so the message proves which end is named.
    const int lReadOnly = ::open(PathOf("source").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lDirectory, 0);
    ASSERT_GE(lSource, 0);
    ASSERT_GE(lReadOnly, 0);
    ZFileSystem::DescriptorHolder lTo(File::OpenDescriptor(WidePathOf("to").c_str(), 1, 0));

    ExpectSystemCallFailure([&] { File::Copy(lDirectory, lTo.Get(), Buffer(16)); },
                            L"ZFileSystem::File::Copy: ::read failed for file #" + std::to_wstring(lDirectory) + L".",
                            EISDIR);
    ExpectSystemCallFailure([&] { File::Copy(lSource, lReadOnly, Buffer(16)); },
                            L"ZFileSystem::File::Copy: ::write failed for file #" + std::to_wstring(lReadOnly) + L".",
                            EBADF);
    // A missing source fails before the destination is made.
    ExpectSystemCallFailure(
        [&] { File::Copy(WidePathOf("missing").c_str(), WidePathOf("never").c_str()); },
        L"ZFileSystem::File::OpenDescriptor: ::CreateFileW failed for '" + WidePathOf("missing") + L"'.", ENOENT);
    EXPECT_FALSE(std::filesystem::exists(PathOf("never")));
    ::close(lDirectory);
    ::close(lSource);
    ::close(lReadOnly);
}

TEST_F(FileCopyTest, CopyAttributesCarriesThePermissionBits)
{
    TestSupport::WriteWholeFile(PathOf("from"), "x");
    TestSupport::WriteWholeFile(PathOf("to"), "y");
    ASSERT_EQ(::chmod(PathOf("from").c_str(), 0640), 0);
    EXPECT_TRUE(File::CopyAttributes(WidePathOf("from").c_str(), WidePathOf("to").c_str(), nullptr));
    struct stat lStatus;
    ASSERT_EQ(::stat(PathOf("to").c_str(), &lStatus), 0);
    // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits besides the nine
    // permission bits, so none of them may appear by accident.
    EXPECT_EQ(lStatus.st_mode & 07777, 0640u);

    ZBase::Message lCollector;
    // A destination that can't be changed is a soft failure: the result is false, and the message
    // goes to the collector if there is one.
    EXPECT_FALSE(File::CopyAttributes(WidePathOf("from").c_str(), WidePathOf("missing").c_str(), &lCollector));
    EXPECT_FALSE(File::CopyAttributes(WidePathOf("from").c_str(), WidePathOf("missing").c_str(), nullptr));
    ASSERT_EQ(lCollector.GetPrepended().size(), 1u);
    ExpectFormattedMessage(lCollector.GetPrepended()[0],
                           L"Failed to set attributes of file '" + WidePathOf("missing") + L"'.", ENOENT);

    // A source whose attributes can't be read is a hard failure. It is raised even though no
    // collector was passed, unlike the case above.
    ExpectFormattedFailure([&]
                           { File::CopyAttributes(WidePathOf("missing").c_str(), WidePathOf("to").c_str(), nullptr); },
                           L"Failed to get attributes of file '" + WidePathOf("missing") + L"'.", ENOENT);
}
