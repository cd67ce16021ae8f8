/*
 * Follows File::Delete and File::Move through success and failure. Delete first moves the file to
 * a GUID name in the temporary directory, which frees its path at once, and then deletes it there;
 * if the move fails it deletes in place, and if the delete fails the file ends up back under its
 * old name. Each step that fails puts its message in front of the earlier ones in the collector,
 * so the newest comes first. Move replaces an existing destination and also works between file
 * systems.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
class FileDeleteTest : public PrivateDirectoryTest
{
};

// The temporary name a delete used: the temporary directory and a GUID.
void ExpectTemporaryName(const std::wstring& irName)
{
    // The directory text has to end with its separator, since exactly 36 characters may follow it:
    // the 32 hexadecimal digits and 4 hyphens of a GUID.
    const std::wstring lDirectory = ZFileSystem::GetTemporaryDirectory().str();
    ASSERT_EQ(irName.compare(0, lDirectory.size(), lDirectory), 0) << Narrow(irName);
    EXPECT_EQ(irName.size() - lDirectory.size(), 36u) << Narrow(irName);
}
}  // namespace

TEST_F(FileDeleteTest, AMissingPathCollectsTheDeleteFailureInFrontOfTheMoveFailure)
{
    const std::wstring lPath = WidePathOf("missing");
    ZBase::Message lCollector;
    EXPECT_FALSE(File::Delete(lPath.c_str(), &lCollector));
    ASSERT_EQ(lCollector.GetPrepended().size(), 2u);

    // The move was tried first and the delete second, so the delete failure stands at index 0. It
    // names the original path because nothing was moved.
    const ZBase::Message& lDelete = lCollector.GetPrepended()[0];
    const ZBase::Message& lMove = lCollector.GetPrepended()[1];
    ExpectFormattedMessage(lDelete, L"Failed to delete file '" + lPath + L"'.", ENOENT);
    const std::wstring lMoveText = lMove.GetOwnText();
    const std::wstring lPrefix = L"Failed to move file '" + lPath + L"' to '";
    ASSERT_EQ(lMoveText.compare(0, lPrefix.size(), lPrefix), 0) << Narrow(lMoveText);
    ASSERT_EQ(lMoveText.substr(lMoveText.size() - 2), L"'.");
    // The GUID can't be known beforehand, so the name is cut out of the message: the prefix goes
    // from the front and the two characters '. from the end.
    ExpectTemporaryName(lMoveText.substr(lPrefix.size(), lMoveText.size() - lPrefix.size() - 2));
    // The message's own text is passed as the expected text, as its parts were checked above. What
    // this adds is the check of the ENOENT cause.
    ExpectFormattedMessage(lMove, lMoveText, ENOENT);

    // Without a collector the result is all there is.
    EXPECT_FALSE(File::Delete(lPath.c_str(), nullptr));
}

TEST_F(FileDeleteTest, AFileOpenElsewhereIsDeletedAndItsPathIsFreeAtOnce)
{
    TestSupport::WriteWholeFile(PathOf("open"), "still readable");
    // An open descriptor keeps the file's data alive after its last name is gone, so the old bytes
    // can still be read below.
    const int lOther = ::open(PathOf("open").c_str(), O_RDONLY);
    ASSERT_GE(lOther, 0);

    ZBase::Message lCollector;
    EXPECT_TRUE(File::Delete(WidePathOf("open").c_str(), &lCollector));
    EXPECT_TRUE(lCollector.GetPrepended().empty());
    EXPECT_FALSE(std::filesystem::exists(PathOf("open")));
    TestSupport::WriteWholeFile(PathOf("open"), "a new file under the old name");

    char lBytes[32] = {};
    // The old text has 14 bytes. The array is zeroed and larger than that, so the string
    // comparison finds a terminator.
    EXPECT_EQ(::read(lOther, lBytes, sizeof lBytes), 14);
    EXPECT_STREQ(lBytes, "still readable");
    ::close(lOther);
}

TEST_F(FileDeleteTest, AFailedRenameStillDeletesInPlaceAndIsCollected)
{
    TestSupport::WriteWholeFile(PathOf("f"), "x");
    // A rename into a directory that doesn't exist fails, which forces the delete in place. The
    // override has to stay alive during the call to Delete.
    TemporaryDirectoryOverride lOverride(PathOf("no-such-temporary-directory"));
    ZBase::Message lCollector;
    EXPECT_TRUE(File::Delete(WidePathOf("f").c_str(), &lCollector));
    EXPECT_FALSE(std::filesystem::exists(PathOf("f")));
    ASSERT_EQ(lCollector.GetPrepended().size(), 1u);
    const std::wstring lText = lCollector.GetPrepended()[0].GetOwnText();
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix.
    EXPECT_EQ(
        lText.rfind(L"Failed to move file '" + WidePathOf("f") + L"' to '" + WidePathOf("no-such-temporary-directory/"),
                    0),
        0u)
        << Narrow(lText);
    EXPECT_EQ(lCollector.GetPrepended()[0].GetCause()->GetID(), unsigned(ENOENT));
}

TEST_F(FileDeleteTest, WhatCannotBeDeletedStaysWhereItWas)
{
    ASSERT_EQ(::mkdir(PathOf("dir").c_str(), 0755), 0);
    TestSupport::WriteWholeFile(PathOf("dir/inside"), "kept");
    ZBase::Message lCollector;
    EXPECT_FALSE(File::Delete(WidePathOf("dir").c_str(), &lCollector));
    // The single message collected below names a temporary path, so the directory had been moved
    // away. Finding the inner file here shows that it was moved back.
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("dir/inside")), "kept");
    ASSERT_EQ(lCollector.GetPrepended().size(), 1u);
    const ZBase::Message& lFailure = lCollector.GetPrepended()[0];
    const std::wstring lPrefix = L"Failed to delete file '";
    const std::wstring lText = lFailure.GetOwnText();
    ASSERT_EQ(lText.compare(0, lPrefix.size(), lPrefix), 0);
    ExpectTemporaryName(lText.substr(lPrefix.size(), lText.size() - lPrefix.size() - 2));
    EXPECT_EQ(lFailure.GetCause()->GetID(), unsigned(EISDIR));
}

TEST_F(FileDeleteTest, MoveReplacesTheDestinationAndNamesBothPathsWhenItFails)
{
    TestSupport::WriteWholeFile(PathOf("a"), "moved");
    TestSupport::WriteWholeFile(PathOf("b"), "replaced");
    File::Move(WidePathOf("a").c_str(), WidePathOf("b").c_str());
    EXPECT_FALSE(std::filesystem::exists(PathOf("a")));
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("b")), "moved");

    // The first move took "a" away, so it now serves as the missing source.
    ExpectFormattedFailure([&] { File::Move(WidePathOf("a").c_str(), WidePathOf("c").c_str()); },
                           L"Failed to move file '" + WidePathOf("a") + L"' to '" + WidePathOf("c") + L"'.", ENOENT);
}

TEST_F(FileDeleteTest, MoveAcrossFileSystemsCopiesTheBytesAndTheMode)
{
    struct stat lShm, lHere;
    // On a single file system a plain rename would do and the copying path would not be reached,
    // so equal device numbers skip the test.
    if (::stat("/dev/shm", &lShm) != 0 || ::stat(mDirectory.c_str(), &lHere) != 0 || lShm.st_dev == lHere.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than " << mDirectory;

    const TestSupport::TemporaryFolder lOtherFileSystem("/dev/shm");
    const std::string lDestination = lOtherFileSystem.FilePath("moved");
    const std::string lBytes = PatternBytes(40000);
    TestSupport::WriteWholeFile(PathOf("source"), lBytes);
    // A mode of 0640 differs from the usual 0644 of a new file, so copying the bytes alone would
    // not pass the last check.
    ASSERT_EQ(::chmod(PathOf("source").c_str(), 0640), 0);

    File::Move(WidePathOf("source").c_str(), Wide(lDestination).c_str());
    EXPECT_FALSE(std::filesystem::exists(PathOf("source")));
    EXPECT_EQ(TestSupport::ReadWholeFile(lDestination), lBytes);
    struct stat lStatus;
    ASSERT_EQ(::stat(lDestination.c_str(), &lStatus), 0);
    EXPECT_EQ(lStatus.st_mode & 0777, 0640u);
}
