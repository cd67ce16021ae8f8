/*
 * Drives the handle-level functions of FileImpl directly, with regular files, a directory and
 * pipes as handles. The name passed with a handle serves the messages, which must show it as a
 * full path, so the fixture works with relative names from inside its private directory. Handles
 * opened through the fixture are collected and closed in TearDown; a handle that a function under
 * test closes itself is kept out of that list. The tests cover transfers and their chunks, reading
 * by block and by line, truncation, locks between two descriptors, and finally a table of
 * failures.
 */
#include "filesystem/PrivateSource/fileimpl.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::HANDLE;

namespace
{
// A descriptor number far above any the tests open.
const HANDLE NOT_OPEN = 1000000;

class FileImplTest : public PrivateDirectoryTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because mDirectory is used right after it. In TearDown the
        // order is reversed: handles are closed before the base class cleans up.
        PrivateDirectoryTest::SetUp();
        // Relative names: the messages must give the full path.
        ASSERT_EQ(::chdir(mDirectory.c_str()), 0);
    }
    void TearDown() override
    {
        for (HANDLE lHandle : mOpened) ::close(lHandle);
        PrivateDirectoryTest::TearDown();
    }

    // The flags decide whether a missing file is created; the mode 0644 matters only with O_CREAT.
    // The check on the result is not fatal, because a fatal one can't stand in a function that
    // returns a value, so after a failed open the caller gets -1.
    HANDLE Open(const std::string& irName, int iFlags)
    {
        const HANDLE lHandle = ::open(irName.c_str(), iFlags, 0644);
        EXPECT_GE(lHandle, 0) << irName;
        mOpened.push_back(lHandle);
        return lHandle;
    }
    HANDLE OpenWith(const std::string& irName, const std::string& irBytes, int iFlags = O_RDWR)
    {
        // The file is written before it is opened, so the flags need no O_CREAT and the handle
        // starts at offset 0 of the given content.
        TestSupport::WriteWholeFile(PathOf(irName), irBytes);
        return Open(irName, iFlags);
    }
    // Both ends of a pipe; the read end first.
    std::pair<HANDLE, HANDLE> Pipe(int iFlags = 0)
    {
        int lEnds[2];
        EXPECT_EQ(::pipe2(lEnds, iFlags | O_CLOEXEC), 0);
        mOpened.push_back(lEnds[0]);
        mOpened.push_back(lEnds[1]);
        return {lEnds[0], lEnds[1]};
    }
    std::wstring Full(const std::string& irName) const { return WidePathOf(irName); }

    std::vector<HANDLE> mOpened;
};
}  // namespace

TEST_F(FileImplTest, WriteMovesEveryByteAndReadGivesThemBack)
{
    // This makes 3145733 bytes: three full chunks of 1 MiB and a last one of 5 bytes, so both full
    // and short chunks are moved.
    const std::string lBytes = PatternBytes(3 * 0x100000 + 5);
    const HANDLE lHandle = Open("big", O_RDWR | O_CREAT | O_TRUNC);
    ZFileSystem::FileImpl::Write(L"big", lHandle, lBytes.data(), static_cast<unsigned>(lBytes.size()));
    EXPECT_EQ(ZFileSystem::FileImpl::GetSize(L"big", lHandle), lBytes.size());
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("big")), lBytes);

    // Reading and writing share one position, and the write left it at the end. Without this step
    // the read would find nothing.
    ZFileSystem::FileImpl::SetPosition(L"big", lHandle, 0);
    std::string lBack(lBytes.size(), '\0');
    ZFileSystem::FileImpl::Read(L"big", lHandle, lBack.data(), static_cast<unsigned>(lBack.size()));
    EXPECT_EQ(lBack, lBytes);
    EXPECT_EQ(ZFileSystem::FileImpl::SetPositionToEnd(L"big", lHandle), lBytes.size());
}

TEST_F(FileImplTest, WriteTextTakesTheTextLengthAndAnEmptyTextWritesNothing)
{
    const HANDLE lHandle = Open("text", O_RDWR | O_CREAT | O_TRUNC);
    ZFileSystem::FileImpl::WriteText(L"text", lHandle, "", 0);
    ZFileSystem::FileImpl::WriteText(L"text", lHandle, "hello, world", 0);
    // The last argument is a length, and 0 stands for the whole text. Here 1 takes just the
    // exclamation mark, while the empty text above adds nothing to the file.
    ZFileSystem::FileImpl::WriteText(L"text", lHandle, "!?", 1);
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("text")), "hello, world!");
}

TEST_F(FileImplTest, ATransferIsCutIntoChunksOfOneMebibyte)
{
    // A pipe that takes less than a chunk shows the size of the first chunk:
    // the failure counts the bytes of that chunk that were not written.
    auto [lReadEnd, lWriteEnd] = Pipe(O_NONBLOCK);
    // The system may give the pipe more room than was asked for, so the result of the call is used
    // and not the 65536.
    const int lCapacity = ::fcntl(lWriteEnd, F_SETPIPE_SZ, 65536);
    ASSERT_GT(lCapacity, 0);
    const std::string lBytes = PatternBytes(3 * 0x100000 + 5);
    // With a capacity of 65536 the message must count 1048576 - 65536 = 983040 bytes. A single
    // uncut transfer would report 3080197 instead. The pipe doesn't block, so the write comes back
    // short although nobody reads, and the code is 0 because a short write is no system error.
    ExpectFormattedFailure(
        [&] { ZFileSystem::FileImpl::Write(L"pipe", lWriteEnd, lBytes.data(), static_cast<unsigned>(lBytes.size())); },
        L"Failed to write " + std::to_wstring(0x100000 - lCapacity) + L" bytes to file '" + Full("pipe") + L"'.", 0);
    (void)lReadEnd;
}

TEST_F(FileImplTest, ExactReadBeyondTheEndCountsTheMissingBytes)
{
    const HANDLE lHandle = OpenWith("four", "abcd");
    char lBytes[10];
    // The file gives 4 of the 10 bytes and then ends, so 6 are missing. Reaching the end sets no
    // system error, hence the code 0.
    ExpectFormattedFailure([&] { ZFileSystem::FileImpl::Read(L"four", lHandle, lBytes, 10); },
                           L"Failed to read 6 bytes from file '" + Full("four") + L"'.", 0);
}

TEST_F(FileImplTest, ReadBlockShrinksTheBufferToTheCountRead)
{
    const HANDLE lHandle = OpenWith("ten", "0123456789");
    ZDataType::Binary& lBuffer = Buffer(16);
    ZFileSystem::FileImpl::ReadBlock(L"ten", lHandle, lBuffer, 4);
    EXPECT_EQ(Bytes(lBuffer), "0123");
    // A count of 0 asks for as much as the buffer has room for. The read before shrank the buffer
    // to 4 bytes, yet this one returns 6, so the limit is the room of 16 and not the current size.
    ZFileSystem::FileImpl::ReadBlock(L"ten", lHandle, lBuffer, 0);
    EXPECT_EQ(Bytes(lBuffer), "456789");
    ZFileSystem::FileImpl::ReadBlock(L"ten", lHandle, lBuffer, 0);
    // At the end of the file a block read gives an empty buffer and doesn't fail, unlike the exact
    // read in the test above.
    EXPECT_EQ(lBuffer.GetSize(), 0u);
}

TEST_F(FileImplTest, ReadLineSplitsAtLineFeedsAndZeroBytesWithoutLosingAByte)
{
    // A piece ends after a line feed, when the buffer is full, or at a zero byte that no line feed
    // precedes in the file. Such a zero byte forms a piece of its own: "ab\0cd" gives "ab", "\0"
    // and "cd". In "a\0b\nc" the zero byte has neighbours up to the line feed and stays inside its
    // line. Strings with zero bytes carry an explicit length, as a plain literal would stop at the
    // first one.
    const LineCase_t lCases[] = {
        {"line feed", std::string("x\ny"), 16, {"x\n", "y"}},
        {"pieces of a long line", std::string("abcdef\ng"), 4, {"abcd", "ef\n", "g"}},
        {"zero byte before any line feed", std::string("ab\0cd", 5), 16, {"ab", std::string("\0", 1), "cd"}},
        {"zero byte first", std::string("\0\0z", 3), 16, {std::string("\0", 1), std::string("\0", 1), "z"}},
        {"zero byte inside a line", std::string("a\0b\nc", 5), 16, {std::string("a\0b\n", 4), "c"}},
        {"empty file", std::string(), 16, {}},
    };
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mName);
        // Each case rewrites the same file and opens it anew, so reading starts at offset 0
        // whatever the handle of the case before has read.
        const HANDLE lHandle = OpenWith("lines", lCase.mContent);
        auto lReadLine = [&](ZDataType::Binary& irBuffer)
        { ZFileSystem::FileImpl::ReadLine(L"lines", lHandle, irBuffer); };
        EXPECT_EQ(ReadAllLines(lReadLine, Buffer(lCase.mBufferSize), false), lCase.mLines);
    }
}

TEST_F(FileImplTest, TruncateCutsAtThePositionAndTruncateAndCloseEmpties)
{
    const HANDLE lHandle = OpenWith("cut", "0123456789");
    // The cut is made at the current position: offsets 0 to 3 stay and the rest goes.
    ZFileSystem::FileImpl::SetPosition(L"cut", lHandle, 4);
    ZFileSystem::FileImpl::Truncate(L"cut", lHandle);
    ZFileSystem::FileImpl::Flush(L"cut", lHandle);
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("cut")), "0123");

    // This handle is opened directly and not through Open, because TruncateAndClose closes it and
    // TearDown would otherwise close the same number again.
    HANDLE lOwned = ::open("cut", O_RDWR);
    ASSERT_GE(lOwned, 0);
    ZFileSystem::FileImpl::TruncateAndClose(lOwned);
    EXPECT_EQ(lOwned, ZFileSystem::INVALID_HANDLE_VALUE);
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("cut")), "");
}

TEST_F(FileImplTest, LocksConflictBetweenTwoDescriptorsOfOneFile)
{
    TestSupport::WriteWholeFile(PathOf("locked"), "data");
    // Two separate opens of one file are needed: the locks conflict between them even inside a
    // single process. The last argument of the lock calls below chooses between returning false at
    // once on a conflict (true) and waiting (false).
    const HANDLE lFirst = Open("locked", O_RDWR);
    const HANDLE lSecond = Open("locked", O_RDONLY);

    EXPECT_TRUE(ZFileSystem::FileImpl::WriteLock(L"locked", lFirst, true));
    EXPECT_FALSE(ZFileSystem::FileImpl::ReadLock(L"locked", lSecond, true));
    EXPECT_FALSE(ZFileSystem::FileImpl::WriteLock(L"locked", lSecond, true));

    // A waiting request is granted once the holder lets go.
    std::atomic<bool> lGranted{false};
    std::thread lWaiter(
        [&]
        {
            // An exception that left the thread function would end the whole process, so it is
            // turned into a test failure here.
            try
            {
                lGranted = ZFileSystem::FileImpl::ReadLock(L"locked", lSecond, false);
            }
            catch (const ZBase::Message& irFailure)
            {
                ADD_FAILURE() << "the waiting request failed: " << Narrow(irFailure.GetMessage());
            }
        });
    // The holder lets go only once the request is seen waiting.
    EXPECT_TRUE(WaitUntilALockRequestWaits(PathOf("locked"))) << "no request waited for the lock";
    // The checks between the start of the thread and its join are not fatal. Leaving the test
    // early would destroy a thread that can still be joined, which ends the process.
    EXPECT_FALSE(lGranted);
    // The unlock has to come before the join, or the waiter would never return.
    ZFileSystem::FileImpl::Unlock(lFirst);
    lWaiter.join();
    EXPECT_TRUE(lGranted);

    // Shared locks live together; an exclusive one must wait for them.
    EXPECT_TRUE(ZFileSystem::FileImpl::ReadLock(L"locked", lFirst, true));
    // The waiter's shared lock on lSecond is still held here. Both have to go before the exclusive
    // request, which doesn't wait, can succeed.
    ZFileSystem::FileImpl::Unlock(lFirst);
    ZFileSystem::FileImpl::Unlock(lSecond);
    EXPECT_TRUE(ZFileSystem::FileImpl::WriteLock(L"locked", lFirst, true));
}

TEST_F(FileImplTest, EveryFailureNamesTheFileByItsFullPath)
{
    ASSERT_EQ(::mkdir("dir", 0755), 0);
    const HANDLE lDirectory = Open("dir", O_RDONLY);
    const HANDLE lReadOnly = OpenWith("ro", "abc", O_RDONLY);
    // A pipe has no position and can't be flushed to disk, so its ends give ESPIPE for position
    // calls and EINVAL for Flush.
    auto [lReadEnd, lWriteEnd] = Pipe();
    char lBytes[4];
    ZDataType::Binary& lBuffer = Buffer(8);
    // Close takes the handle by reference and resets it even when closing fails, which is checked
    // after the loop.
    HANDLE lClosable = NOT_OPEN;
    using namespace ZFileSystem;

    const struct
    {
        const char* mFormat;
        // The call is stored and run later, so that its failure arises inside the expectation. The
        // lambdas refer to the locals above, which outlive the table.
        std::function<void()> mAction;
        unsigned mCode;
    } lCases[] = {
        {"Failed to get size of file '%1'.", [&] { FileImpl::GetSize(L"f", NOT_OPEN); }, EBADF},
        {"Failed to write 3 bytes to file '%1'.", [&] { FileImpl::Write(L"f", lReadOnly, "abc", 3); }, EBADF},
        {"Failed to read 4 bytes from file '%1'.", [&] { FileImpl::Read(L"f", lDirectory, lBytes, 4); }, EISDIR},
        {"Failed to read 8 bytes from file '%1'.", [&] { FileImpl::ReadBlock(L"f", lDirectory, lBuffer, 0); }, EISDIR},
        {"Failed to read 8 bytes from file '%1'.", [&] { FileImpl::ReadLine(L"f", lDirectory, lBuffer); }, EISDIR},
        {"Failed to flush file '%1'.", [&] { FileImpl::Flush(L"f", lWriteEnd); }, EINVAL},
        {"Failed to truncate file '%1'.", [&] { FileImpl::Truncate(L"f", lReadOnly); }, EINVAL},
        {"Failed to get current position of file '%1'.", [&] { FileImpl::GetPosition(L"f", lReadEnd); }, ESPIPE},
        {"Failed to set current position of file '%1'.", [&] { FileImpl::MovePosition(L"f", lReadOnly, -1); }, EINVAL},
        {"Failed to set current position of file '%1'.", [&] { FileImpl::SetPosition(L"f", lReadOnly, ~0ull); },
         EINVAL},
        {"Failed to set current position of file '%1'.", [&] { FileImpl::SetPositionToEnd(L"f", lReadEnd); }, ESPIPE},
        {"Failed to close handle of file '%1'.", [&] { FileImpl::Close(L"f", lClosable); }, EBADF},
        {"Failed to lock file '%1'.", [&] { FileImpl::ReadLock(L"f", NOT_OPEN, true); }, EBADF},
        {"Failed to lock file '%1'.", [&] { FileImpl::WriteLock(L"f", NOT_OPEN, false); }, EBADF},
    };
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mFormat);
        // No file named "f" is made. The work goes through the handle, and the name only has to
        // turn up in the message as a full path.
        const std::wstring lText = ZBase::FillPlaceholders(Wide(lCase.mFormat), {Full("f")});
        ExpectFormattedFailure(lCase.mAction, lText, lCase.mCode);
    }
    EXPECT_EQ(lClosable, ZFileSystem::INVALID_HANDLE_VALUE);

    ZBase::Message lCollector;
    // IsSameFile reports a failed lookup as false and doesn't raise it. The message goes to the
    // collector, and with a null collector the result is still false.
    EXPECT_FALSE(FileImpl::IsSameFile(L"f", NOT_OPEN, &lCollector));
    ASSERT_EQ(lCollector.GetPrepended().size(), 1u);
    ExpectFormattedMessage(lCollector.GetPrepended()[0], L"Failed to get attributes of file '" + Full("f") + L"'.",
                           EBADF);
    EXPECT_FALSE(FileImpl::IsSameFile(L"f", NOT_OPEN, nullptr));
}
