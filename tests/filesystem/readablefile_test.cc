/*
 * Checks files read through ZFileSystem::ReadableFile against real files that the tests write into
 * the fixture's directory. Most tests open with CreateReadableFile and hold the result in a
 * StrongPtr, while the two lock tests build ReadableFileImpl directly to query its lock state. A
 * file object carries one current position: each read goes on where the previous one stopped, so
 * the order of calls within a test decides the bytes expected. Binary buffers report through their
 * size how much was read, whereas the raw-pointer and integer reads must be filled completely or
 * throw. Failures are compared by their whole message text, path included.
 */
#include "filesystem/readablefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "filesystem/PrivateSource/readablefileimpl.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;

namespace
{
// Adds nothing to its base; it only gives these tests a suite name of their own.
class ReadableFileTest : public PrivateDirectoryTest
{
};
}  // namespace

TEST_F(ReadableFileTest, ConfigurationReaderReadsTheWholeFileWithAZeroByteAfterIt)
{
    const std::string lText = "{\"TestConfig\": {\"ServerThreadsCount\": 2}}\n";
    TestSupport::WriteWholeFile(PathOf("config.json"), lText);

    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(
        ZFileSystem::CreateReadableFile(WidePathOf("config.json").c_str()));
    const std::uint64_t lSize = lFilePtr->GetSize();
    ASSERT_EQ(lSize, lText.size());
    // The buffer gets exactly the file's size, so the zero byte checked below lies just past the
    // requested data.
    ZBase::StrongPtr<ZDataType::Binary> lBinaryPtr(ZDataType::CreateBinary(static_cast<unsigned>(lSize), nullptr));
    lFilePtr->Read(*lBinaryPtr, 0);

    ASSERT_EQ(lBinaryPtr->GetSize(), lText.size());
    // This comparison stops at the first zero byte, so it depends on the terminator that the next
    // line checks by itself.
    EXPECT_EQ(reinterpret_cast<const char*>(lBinaryPtr->GetData()), lText);  // read as a C string
    EXPECT_EQ(lBinaryPtr->GetData()[lText.size()], 0);
}

TEST_F(ReadableFileTest, OpenFailuresNameTheFunctionTheCallAndThePath)
{
    TestSupport::WriteWholeFile(PathOf("plain"), "x");
    // Each of these fails for root as well.
    const struct
    {
        std::string mName;
        unsigned mCode;
    } lCases[] = {
        {"missing.json", ENOENT},
        {"plain/below", ENOTDIR},  // a path component that is a regular file
        {"", EISDIR},              // the directory itself is no readable file
        {std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const auto& lCase : lCases)
    {
        // The empty name stands for the test directory itself, and the other names are looked up
        // inside it.
        const std::wstring lPath = lCase.mName.empty() ? Wide(mDirectory) : WidePathOf(lCase.mName);
        ExpectSystemCallFailure(
            [&] { ZFileSystem::CreateReadableFile(lPath.c_str()); },
            L"ZFileSystem::ReadableFileImpl::ReadableFileImpl: ::CreateFileW failed for '" + lPath + L"'.",
            lCase.mCode);
    }
}

TEST_F(ReadableFileTest, AFileOpenForWritingElsewhereCanBeReadAndKeepsItsNameAsGiven)
{
    // The relative name below resolves against the working directory of the process, so that has
    // to be the test directory first.
    ASSERT_EQ(::chdir(mDirectory.c_str()), 0);
    const int lWriter = ::open("shared.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(lWriter, 0);
    ASSERT_EQ(::write(lWriter, "0123456789", 10), 10);

    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(L"shared.txt"));
    // The name comes back as it was passed in, not turned into an absolute path.
    EXPECT_STREQ(lFilePtr->GetFileName(), L"shared.txt");

    ZDataType::Binary& lBuffer = Buffer(16);
    // The buffer holds 16 bytes and the file 10: a short read into a Binary is no failure, and the
    // buffer's size becomes 10.
    lFilePtr->Read(lBuffer, 0);
    EXPECT_EQ(Bytes(lBuffer), "0123456789");
    // At the end of the file the read still does not throw; an empty buffer is the sign that
    // nothing is left.
    lFilePtr->Read(lBuffer, 0);
    EXPECT_EQ(lBuffer.GetSize(), 0u);
    ::close(lWriter);
}

TEST_F(ReadableFileTest, ReadHonoursTheMaximumAndExactReadsThrowWhenShort)
{
    TestSupport::WriteWholeFile(PathOf("f"), "abcdefgh");
    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(WidePathOf("f").c_str()));

    ZDataType::Binary& lBuffer = Buffer(16);
    // The maximum of 3 wins over the 16 bytes of room, and the position stops at 3, so the next
    // read starts at "d".
    lFilePtr->Read(lBuffer, 3);
    EXPECT_EQ(Bytes(lBuffer), "abc");

    char lBytes[3] = {};
    lFilePtr->Read(lBytes, 3);
    EXPECT_EQ(std::string(lBytes, 3), "def");

    // Two bytes remain: the failure counts the two missing ones.
    int lValue = 7;
    ExpectFormattedFailure([&] { lFilePtr->ReadInt32(lValue); },
                           L"Failed to read 2 bytes from file '" + WidePathOf("f") + L"'.", 0);
    // A failed read must leave the caller's variable as it was.
    EXPECT_EQ(lValue, 7);
}

TEST_F(ReadableFileTest, ReadInt32TakesFourBytesInMachineOrder)
{
    const std::int32_t lStored = -123456789;
    // The file is made from the integer's own bytes in memory, so the test holds on machines of
    // either byte order.
    TestSupport::WriteWholeFile(PathOf("i"), std::string(reinterpret_cast<const char*>(&lStored), 4));
    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(WidePathOf("i").c_str()));
    int lValue = 0;
    lFilePtr->ReadInt32(lValue);
    EXPECT_EQ(lValue, lStored);
}

TEST_F(ReadableFileTest, PositionsAndTheEndOfAnEmptyFile)
{
    TestSupport::WriteWholeFile(PathOf("empty"), "");
    TestSupport::WriteWholeFile(PathOf("ten"), "0123456789");
    ZBase::StrongPtr<ZFileSystem::ReadableFile> lEmptyPtr(ZFileSystem::CreateReadableFile(WidePathOf("empty").c_str()));
    EXPECT_EQ(lEmptyPtr->SetPositionToEnd(), 0u);

    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(WidePathOf("ten").c_str()));
    EXPECT_EQ(lFilePtr->SetPositionToEnd(), 10u);
    // The move is relative to the end just reached: 10 - 4 = 6.
    EXPECT_EQ(lFilePtr->MovePosition(-4), 6u);
    lFilePtr->SetPosition(2);
    EXPECT_EQ(lFilePtr->GetPosition(), 2u);
    // From position 2 this would lead to -1, which is refused, and the position stays at 2.
    ExpectFormattedFailure([&] { lFilePtr->MovePosition(-3); },
                           L"Failed to set current position of file '" + WidePathOf("ten") + L"'.", EINVAL);
    EXPECT_EQ(lFilePtr->GetPosition(), 2u);
}

TEST_F(ReadableFileTest, ReadLockGivesWayToAnExclusiveLockAndAsksForPositionZero)
{
    TestSupport::WriteWholeFile(PathOf("locked"), "0123456789");
    // A flock lock belongs to the open file description, so this separate open conflicts with
    // lFile although both are in one process.
    const int lOther = ::open(PathOf("locked").c_str(), O_RDWR);
    ASSERT_GE(lOther, 0);
    ASSERT_EQ(::flock(lOther, LOCK_EX | LOCK_NB), 0);

    ZFileSystem::ReadableFileImpl lFile(WidePathOf("locked").c_str(), false);
    // With true the call comes back with false while the exclusive lock is held, instead of
    // waiting for it.
    EXPECT_FALSE(lFile.ReadLock(true));
    EXPECT_FALSE(lFile.IsLocked());
    // Even the failed attempt leaves the demand for position zero behind.
    EXPECT_TRUE(lFile.IsPositionRequiredToBeZero());
    {
        ZFileSystem::ReadableFileTryLockGuard lGuard(&lFile);
        EXPECT_FALSE(lGuard.mLocked);
    }

    // This thread alone can release the exclusive lock, so it must do so before the guard below
    // takes its lock.
    ASSERT_EQ(::flock(lOther, LOCK_UN), 0);
    {
        ZFileSystem::ReadableFileLockGuard lGuard(&lFile);
        EXPECT_TRUE(lFile.IsLocked());
        // A shared lock keeps writers out but lets other readers in.
        EXPECT_NE(::flock(lOther, LOCK_EX | LOCK_NB), 0);
        // errno has to be read before another call can overwrite it.
        EXPECT_EQ(errno, EWOULDBLOCK);
        ZFileSystem::ReadableFileImpl lSecondReader(WidePathOf("locked").c_str(), false);
        ZFileSystem::ReadableFileTryLockGuard lSecondGuard(&lSecondReader);
        EXPECT_TRUE(lSecondGuard.mLocked);
    }
    EXPECT_FALSE(lFile.IsLocked());
    // The exclusive lock succeeds only if both readers gave up their shared locks at the end of
    // the block.
    EXPECT_EQ(::flock(lOther, LOCK_EX | LOCK_NB), 0);
    ::close(lOther);
}

TEST_F(ReadableFileTest, AReadAwayFromPositionZeroAfterALockChangeIsReportedAndProceeds)
{
    TestSupport::WriteWholeFile(PathOf("f"), "0123456789");
    ZFileSystem::ReadableFileImpl lFile(WidePathOf("f").c_str(), false);
    ZDataType::Binary& lBuffer = Buffer(4);
    // Moves the position to 4, so that the read after the lock change does not start at zero.
    lFile.Read(lBuffer, 0);
    ASSERT_TRUE(lFile.ReadLock(false));
    lFile.Unlock();
    EXPECT_TRUE(lFile.IsPositionRequiredToBeZero());

    TestSupport::CountedDebugReports lReports;
    // The read is reported but still delivers bytes 4 to 7, and it clears the demand for position
    // zero.
    lFile.Read(lBuffer, 0);
    EXPECT_EQ(lReports.Count(), 1u);
    EXPECT_EQ(Bytes(lBuffer), "4567");
    EXPECT_FALSE(lFile.IsPositionRequiredToBeZero());

    // A relative move right after a lock change is reported as well; an
    // absolute one is the expected way back to the start.
    ASSERT_TRUE(lFile.ReadLock(false));
    // The position is 8 here, so the move does end at 0; it is reported all the same because it is
    // relative.
    lFile.MovePosition(-8);
    EXPECT_EQ(lReports.Count(), 2u);
    lFile.Unlock();
    lFile.SetPosition(0);
    lFile.Read(lBuffer, 0);
    EXPECT_EQ(lReports.Count(), 2u);
    EXPECT_EQ(Bytes(lBuffer), "0123");
}

TEST_F(ReadableFileTest, ReadLineGivesLinesWithTheirLineFeeds)
{
    TestSupport::WriteWholeFile(PathOf("lines"), "x\ny");
    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(WidePathOf("lines").c_str()));
    ZDataType::Binary& lBuffer = Buffer(16);
    lFilePtr->ReadLine(lBuffer);
    EXPECT_EQ(Bytes(lBuffer), "x\n");
    EXPECT_EQ(lFilePtr->GetPosition(), 2u);
    // The last line has no line feed and comes back without one; the read after it gives an empty
    // buffer.
    lFilePtr->ReadLine(lBuffer);
    EXPECT_EQ(Bytes(lBuffer), "y");
    lFilePtr->ReadLine(lBuffer);
    EXPECT_EQ(lBuffer.GetSize(), 0u);
}

TEST_F(ReadableFileTest, IsSameFileFollowsThePath)
{
    TestSupport::WriteWholeFile(PathOf("a"), "first");
    ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(WidePathOf("a").c_str()));
    ZBase::Message lCollector;
    EXPECT_TRUE(lFilePtr->IsSameFile(&lCollector));

    ASSERT_EQ(std::rename(PathOf("a").c_str(), PathOf("moved").c_str()), 0);
    TestSupport::WriteWholeFile(PathOf("a"), "second");
    // The open file now lives under "moved", while its old path leads to a different file.
    EXPECT_FALSE(lFilePtr->IsSameFile(&lCollector));

    ASSERT_EQ(::unlink(PathOf("a").c_str()), 0);
    // A path that no longer exists gives false, not an exception.
    EXPECT_FALSE(lFilePtr->IsSameFile(&lCollector));
    // None of the three calls put anything into the collector, not even the one with the missing
    // path.
    EXPECT_TRUE(lCollector.GetPrepended().empty());
}

TEST_F(ReadableFileTest, OneHandlerForAMessageCatchesBothFailureStyles)
{
    TestSupport::WriteWholeFile(PathOf("short"), "ab");
    std::vector<std::wstring> lCaught;
    // The order matters, since lCaught is checked by index: the first name fails on opening, the
    // second on reading.
    for (const std::string& lName : {std::string("missing"), std::string("short")})
    {
        try
        {
            ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(
                ZFileSystem::CreateReadableFile(WidePathOf(lName).c_str()));
            int lValue;
            lFilePtr->ReadInt32(lValue);
        }
        catch (const ZBase::Message& irFailure)
        {
            lCaught.push_back(irFailure.GetMessage());
        }
    }
    ASSERT_EQ(lCaught.size(), 2u);
    EXPECT_EQ(lCaught[0], L"ZFileSystem::ReadableFileImpl::ReadableFileImpl: ::CreateFileW failed for '" +
                              WidePathOf("missing") + L"'.\n" + Description(ENOENT));
    // The file has 2 of the 4 bytes needed. Unlike the failed system call above, a short read adds
    // no line with an error description.
    EXPECT_EQ(lCaught[1], L"Failed to read 2 bytes from file '" + WidePathOf("short") + L"'.");
}
