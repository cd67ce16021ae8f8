// The buffers at and around their thresholds and under concurrent readers,
// writing to PostgreSQL: every row handed in arrives exactly once.
#include <thread>

#include "tests/buffers/buffers_server.h"

using namespace buffers_support;

namespace
{
// The two buffers behind one interface: the insertion buffer with the
// table's INSERT text, the copy buffer with its name.
struct BufferKind_t
{
    const char* mName;
    bool mIsCopy;
};
const BufferKind_t kInsertionBuffer{"insertion", false};
const BufferKind_t kCopyBuffer{"copy", true};

class BufferWritesTest : public BufferServerTest
{
protected:
    std::wstring KeyFor(const BufferKind_t& irKind, const std::string& irTable) const
    {
        if (irKind.mIsCopy) return WideQuoted(irTable);
        return L"INSERT INTO " + WideQuoted(irTable) + L" (a,b) Values(?,?)";
    }

    void HandIn(const BufferKind_t& irKind, const std::string& irTable, int iFirst, int iRowCount,
                std::vector<bool> iFlags = {true, false})
    {
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(iFirst, iRowCount);
        const std::wstring lKey = KeyFor(irKind, irTable);
        if (irKind.mIsCopy)
            ODBCWrapper::CopyWithBuffer(lKey.c_str(), iFlags, lTablePtr);
        else
            ODBCWrapper::InsertWithBuffer(lKey.c_str(), iFlags, lTablePtr, false);
    }

    static void SetThreshold(const BufferKind_t& irKind, int iThreshold)
    {
        if (irKind.mIsCopy)
            ODBCWrapper::SetCopyBatchSize(iThreshold);
        else
            ODBCWrapper::SetInsertBatchSize(iThreshold);
    }

    // The buffered rows of the key, -1 without an entry.
    long long BufferedRows(const BufferKind_t& irKind, const std::string& irTable) const
    {
        const std::wstring lKey = KeyFor(irKind, irTable);
        if (irKind.mIsCopy)
        {
            auto lEntry = ZSQLTEST::gCopyBuffer.find(lKey);
            if (lEntry == ZSQLTEST::gCopyBuffer.end()) return -1;
            long long lRows = 0;
            for (const auto& lTablePtr : lEntry->second) lRows += lTablePtr->GetRowCount();
            return lRows;
        }
        auto lEntry = ZSQLTEST::gInsertionBuffer.find(lKey);
        if (lEntry == ZSQLTEST::gInsertionBuffer.end()) return -1;
        return lEntry->second->GetRowCount();
    }

    const std::vector<bool>* BufferedFlags(const BufferKind_t& irKind, const std::string& irTable) const
    {
        const std::wstring lKey = KeyFor(irKind, irTable);
        const auto& lFlags = irKind.mIsCopy ? ZSQLTEST::gCopyFlags : ZSQLTEST::gInsertionFlags;
        auto lEntry = lFlags.find(lKey);
        return lEntry == lFlags.end() ? nullptr : &lEntry->second;
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, BufferWritesTest, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });
}  // namespace

TEST_P(BufferWritesTest, ThresholdsDecideBetweenBufferingAndWriting)
{
    struct Case_t
    {
        const char* mName;
        int mThreshold;
        int mBuffered;  // rows of an entry made first, -1 for none
        int mRowCount;  // rows of the item that follows
        long long mWritten;
        long long mLeftInBuffer;  // -1 for no entry
    };
    const Case_t kCases[] = {
        {"exactly the threshold, no entry", 5, -1, 5, 5, -1},
        {"one row below it, no entry", 5, -1, 4, 0, 4},
        {"entry and item reach it", 5, 2, 3, 5, -1},
        {"entry and item one row below it", 5, 2, 2, 0, 4},
        {"an item far above it", 5, 1, 40, 41, -1},
        {"threshold 0 writes a table without rows", 0, -1, 0, 0, -1},
        {"a table without rows waits below a threshold", 5, -1, 0, 0, 0},
        {"a negative threshold is never reached", -1, 3, 3000, 0, 3003},
    };
    InitPool(1);
    for (const BufferKind_t& lKind : {kInsertionBuffer, kCopyBuffer})
        for (const Case_t& lCase : kCases)
        {
            SCOPED_TRACE(std::string(lKind.mName) + " buffer, " + lCase.mName);
            const std::string lTable = UniqueName("threshold");
            CreateTable(lTable, "(a integer, b text)");
            SetThreshold(lKind, lCase.mThreshold);
            if (lCase.mBuffered >= 0) HandIn(lKind, lTable, 1000, lCase.mBuffered);
            HandIn(lKind, lTable, 1, lCase.mRowCount);
            EXPECT_EQ(CountRows(lTable), lCase.mWritten);
            EXPECT_EQ(BufferedRows(lKind, lTable), lCase.mLeftInBuffer);
            EXPECT_EQ(BufferedFlags(lKind, lTable) != nullptr, lCase.mLeftInBuffer >= 0);
        }
    ResetBuffers();
    EXPECT_EQ(mPauses.Count(), 0);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(BufferWritesTest, AfterAWriteTheNextItemStartsANewEntryWithItsOwnFlags)
{
    InitPool(1);
    for (const BufferKind_t& lKind : {kInsertionBuffer, kCopyBuffer})
    {
        SCOPED_TRACE(lKind.mName);
        const std::string lTable = UniqueName("entry");
        CreateTable(lTable, "(a integer, b text)");
        SetThreshold(lKind, 4);
        HandIn(lKind, lTable, 1, 2, {true, false});
        HandIn(lKind, lTable, 3, 2, {true, true});
        EXPECT_EQ(CountRows(lTable), 4);
        HandIn(lKind, lTable, 5, 1, {false, false});
        ASSERT_NE(BufferedFlags(lKind, lTable), nullptr);
        EXPECT_EQ(*BufferedFlags(lKind, lTable), (std::vector<bool>{false, false}));
    }
}

TEST_P(BufferWritesTest, ReaderThreadsHandInEveryRowExactlyOnce)
{
    const int kThreads = 6;
    const int kItems = 80;
    const std::string lInsertTable = UniqueName("once_insert");
    const std::string lCopyTable = UniqueName("once_copy");
    CreateTable(lInsertTable, "(a integer, b text)");
    CreateTable(lCopyTable, "(a integer, b text)");
    // Fewer connections than readers, so readers wait for the pool too.
    InitPool(3);
    ODBCWrapper::SetInsertBatchSize(25);
    ODBCWrapper::SetCopyBatchSize(60);

    std::atomic<long long> lHandedIn[2] = {0, 0};
    std::vector<std::thread> lReaders;
    for (int lThread = 0; lThread < kThreads; ++lThread)
        lReaders.emplace_back(
            [&, lThread]
            {
                for (int lItem = 0; lItem < kItems; ++lItem)
                {
                    const int lRows = 1 + (lThread * 7 + lItem) % 9;
                    const int lFirst = (lThread * kItems + lItem) * 10;
                    const bool lIsCopy = lItem % 2;
                    HandIn(lIsCopy ? kCopyBuffer : kInsertionBuffer, lIsCopy ? lCopyTable : lInsertTable, lFirst,
                           lRows);
                    lHandedIn[lIsCopy] += lRows;
                }
            });
    for (std::thread& lReader : lReaders) lReader.join();
    {
        ConsoleCapture lConsole;
        ODBCWrapper::FinalFlush();
    }

    for (int lIsCopy = 0; lIsCopy < 2; ++lIsCopy)
    {
        const std::string& lTable = lIsCopy ? lCopyTable : lInsertTable;
        SCOPED_TRACE(lTable);
        EXPECT_EQ(CountRows(lTable), lHandedIn[lIsCopy].load());
        EXPECT_EQ(Text(Query("select count(distinct a) from " + Quoted(lTable)), 0, 0),
                  std::to_string(lHandedIn[lIsCopy].load()));
    }
    EXPECT_TRUE(ZSQLTEST::gInsertionBuffer.empty() && ZSQLTEST::gInsertionFlags.empty());
    EXPECT_TRUE(ZSQLTEST::gCopyBuffer.empty() && ZSQLTEST::gCopyFlags.empty());
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 3u);
    EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 3);
    EXPECT_EQ(mPauses.Count(), 0);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(BufferWritesTest, EmptyBuffersFlushWithOneCheckOutEachAndLeaveThePoolAsItWas)
{
    InitPool(2);
    ODBCWrapper::FinalFlush();
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 2);
    EXPECT_TRUE(ZSQLTEST::gCheckedOutConnectionPool.empty());
}
