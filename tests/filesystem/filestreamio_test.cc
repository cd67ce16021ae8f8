/*
 * Checks the stream calls of File on real files: writing, reading by block and by line,
 * truncating, positioning and moving a block within one file. The fixture fills each file through
 * the test library, then opens it through File and keeps the stream until TearDown. Written
 * results are compared with the bytes on disk, so a test that writes calls File::Flush before it
 * reads the file back.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
class FileStreamTest : public PrivateDirectoryTest
{
protected:
    void TearDown() override
    {
        // A loop may have refilled the same file since an earlier stream was opened. The writing
        // tests flush their streams, so closing them here has nothing left to write over the newer
        // content.
        for (FILE* lpStream : mStreams) std::fclose(lpStream);
        PrivateDirectoryTest::TearDown();
    }
    FILE* Stream(const std::string& irName, const std::string& irBytes, ZFileSystem::OpenType iType = 3)
    {
        TestSupport::WriteWholeFile(PathOf(irName), irBytes);
        FILE* lpStream = File::OpenStream(WidePathOf(irName).c_str(), iType, 0);
        mStreams.push_back(lpStream);
        return lpStream;
    }

    std::vector<FILE*> mStreams;
};
}  // namespace

TEST_F(FileStreamTest, WriteTakesTheTextLengthOrTheGivenOne)
{
    FILE* lpStream = Stream("w", "", 6);
    File::Write(lpStream, "", 0);
    File::Write(lpStream, "1|abc|", 0);
    // The given length wins over the text's own: 3 of the 4 characters go out, without the line
    // feed.
    File::Write(lpStream, "xyz\n", 3);
    // The cast selects the overload for raw bytes, where length 0 writes nothing instead of
    // measuring a text.
    File::Write(lpStream, static_cast<const void*>("ignored"), 0);
    File::Write(lpStream, static_cast<const void*>("\0\n"), 2);
    File::Flush(lpStream);
    // 6 + 3 + 2 = 11 bytes; without the explicit length the expected string would end at the zero
    // byte.
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("w")), std::string("1|abc|xyz\0\n", 11));
}

TEST_F(FileStreamTest, ReadGivesWhatThereIsAndAnEmptyBufferAtTheEnd)
{
    FILE* lpStream = Stream("r", "0123456789");
    ZDataType::Binary& lBuffer = Buffer(4);
    File::Read(lpStream, lBuffer, 3);
    EXPECT_EQ(Bytes(lBuffer), "012");
    // Length 0 asks for as much as the buffer can hold: 4 bytes, although the read before left its
    // size at 3.
    File::Read(lpStream, lBuffer, 0);
    EXPECT_EQ(Bytes(lBuffer), "3456");
    File::Read(lpStream, lBuffer, 0);
    EXPECT_EQ(Bytes(lBuffer), "789");
    File::Read(lpStream, lBuffer, 0);
    EXPECT_EQ(lBuffer.GetSize(), 0u);
}

TEST_F(FileStreamTest, ReadLineKeepsLineFeedsAndZeroBytesAndAlwaysMovesOn)
{
    const LineCase_t lCases[] = {
        {"two lines", "ab\ncd", 16, {"ab\n", "cd"}},
        {"a line longer than the buffer", "abcdef\n", 4, {"abcd", "ef\n"}},
        {"a zero byte inside a line", std::string("a\0b\nc", 5), 16, {std::string("a\0b\n", 4), "c"}},
        {"a zero byte first", std::string("\0x\n", 3), 16, {std::string("\0x\n", 3)}},
        {"a one-byte buffer", "ab\n", 1, {"a", "b", "\n"}},
        {"an empty file", "", 16, {}},
    };
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mName);
        FILE* lpStream = Stream("lines", lCase.mContent);
        auto lReadLine = [&](ZDataType::Binary& irBuffer) { File::ReadLine(lpStream, irBuffer); };
        // The last argument also demands a zero byte right behind each line, even behind "abcd",
        // which fills its 4-byte buffer.
        EXPECT_EQ(ReadAllLines(lReadLine, Buffer(lCase.mBufferSize), true), lCase.mLines);
    }
}

TEST_F(FileStreamTest, TruncatingAStreamWritesItsBufferOutFirst)
{
    FILE* lpStream = Stream("t", "", 4);
    File::Write(lpStream, "0123456789", 0);  // still in the stream's buffer
    // If the buffer were not written out first, the cut would meet an empty file and the digits
    // would follow later, giving "0123456789AB".
    File::Truncate(lpStream, 4);
    File::Write(lpStream, "AB", 0);  // lands at position 10, after a hole
    File::Flush(lpStream);
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("t")), std::string("0123\0\0\0\0\0\0AB", 12));
}

TEST_F(FileStreamTest, PositionsOfDescriptorsAndStreams)
{
    FILE* lpStream = Stream("p", "0123456789");
    const int lDescriptor = ::fileno(lpStream);
    EXPECT_EQ(File::SetPosition(lpStream, 4), 0);
    EXPECT_EQ(File::GetPosition(lpStream), 4);
    EXPECT_EQ(File::MovePosition(lpStream, 3), 0);
    EXPECT_EQ(File::GetPosition(lpStream), 7);
    // The stream overloads return 0 for success, as fseek does; the descriptor overloads return
    // the new position, as lseek does.
    EXPECT_EQ(File::SetPosition(lDescriptor, 2), 2);
    EXPECT_EQ(File::MovePosition(lDescriptor, 5), 7);
    EXPECT_EQ(File::GetPosition(lDescriptor), 7);
}

TEST_F(FileStreamTest, MoveBlockCopiesOverlappingRangesInBothDirections)
{
    const std::string lBytes = "0123456789ABCDEFGHIJ";
    const struct
    {
        const char* mName;
        std::int64_t mSource;
        std::int64_t mDestination;
        // 0 means everything up to the end of the file: from position 12 that is 8 of the 20
        // bytes.
        std::uint64_t mLength;
        // 4 bytes force several rounds. Moving 0..9 to 4 front to back would overwrite 4..7 before
        // they are read, so the order of the rounds matters.
        std::size_t mBufferSize;
        std::string mExpected;
    } lCases[] = {
        {"towards the end", 0, 4, 10, 4, "01230123456789EFGHIJ"},
        {"towards the start", 4, 0, 10, 4, "456789ABCDABCDEFGHIJ"},
        {"the rest of the file from the middle", 12, 2, 0, 4, "01CDEFGHIJABCDEFGHIJ"},
        {"in one piece", 0, 10, 5, 64, "012345678901234FGHIJ"},
        {"to its own place", 3, 3, 5, 4, lBytes},
        {"beyond the end: only what exists", 16, 0, 10, 4, "GHIJ456789ABCDEFGHIJ"},
        {"past the end of the file towards the end", 15, 18, 0, 4, "0123456789ABCDEFGHFGHIJ"},
    };
    TestSupport::CountedDebugReports lReports;  // the short reads of the case beyond the end
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mName);
        FILE* lpStream = Stream("block", lBytes);
        // MoveBlock takes its source from the stream's current position; only the destination is
        // an argument.
        File::SetPosition(lpStream, lCase.mSource);
        File::MoveBlock(lpStream, Buffer(lCase.mBufferSize), lCase.mDestination, lCase.mLength);
        File::Flush(lpStream);
        EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("block")), lCase.mExpected);
    }
}

TEST_F(FileStreamTest, MoveBlockWithAnEmptyBufferStillMoves)
{
    FILE* lpStream = Stream("block", "0123456789");
    File::SetPosition(lpStream, 5);
    TestSupport::CountedDebugReports lReports;
    // A buffer without room costs one debug report, yet all 5 bytes still arrive.
    File::MoveBlock(lpStream, Buffer(0), 0, 5);
    EXPECT_EQ(lReports.Count(), 1u);
    File::Flush(lpStream);
    EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("block")), "5678956789");
}
