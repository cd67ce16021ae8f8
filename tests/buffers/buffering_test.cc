// The insertion and copy buffers below their thresholds, where no write and
// no connection is involved. No server.
#include <gtest/gtest.h>

#include <thread>

#include "codefromybimport/odbcwrapper_specialupdatestate.h"
#include "tests/buffers/buffers_support.h"

using namespace buffers_support;

namespace
{
class Buffering : public testing::Test
{
protected:
    static void Insert(const wchar_t* ipSQL, int iRowCount, std::vector<bool> iFlags = {true, false})
    {
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, iRowCount);
        ODBCWrapper::InsertWithBuffer(ipSQL, iFlags, lTablePtr, false);
    }
    static void Copy(const wchar_t* ipTableName, int iRowCount, std::vector<bool> iFlags = {true, false})
    {
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, iRowCount);
        ODBCWrapper::CopyWithBuffer(ipTableName, iFlags, lTablePtr);
    }
    static std::uint32_t BufferedRows(const wchar_t* ipSQL)
    {
        auto lEntry = ZSQLTEST::gInsertionBuffer.find(ipSQL);
        return lEntry == ZSQLTEST::gInsertionBuffer.end() ? 0 : lEntry->second->GetRowCount();
    }
    static std::uint32_t BufferedCopyRows(const wchar_t* ipTableName)
    {
        std::uint32_t lRows = 0;
        for (const auto& lTablePtr : ZSQLTEST::gCopyBuffer[ipTableName]) lRows += lTablePtr->GetRowCount();
        return lRows;
    }

    RetryPauses mPauses;
};
}  // namespace

TEST_F(Buffering, RowsBelowTheThresholdWaitInOneEntryPerTextCharacterForCharacter)
{
    ODBCWrapper::SetInsertBatchSize(10);
    Insert(L"INSERT INTO t (a,b) Values(?,?)", 3, {true, false});
    Insert(L"INSERT INTO t (a,b) Values(?,?)", 4, {false, false});
    Insert(L"insert into t (a,b) Values(?,?)", 2);
    Insert(L"INSERT INTO t  (a,b) Values(?,?)", 2);

    ASSERT_EQ(ZSQLTEST::gInsertionBuffer.size(), 3u);
    EXPECT_EQ(BufferedRows(L"INSERT INTO t (a,b) Values(?,?)"), 7u);
    EXPECT_EQ(ZSQLTEST::gInsertionBuffer[L"INSERT INTO t (a,b) Values(?,?)"]->GetTableCount(), 2u);
    EXPECT_EQ(ZSQLTEST::gInsertionFlags[L"INSERT INTO t (a,b) Values(?,?)"], (std::vector<bool>{true, false}))
        << "the flags of the item that made the entry";
    EXPECT_EQ(ZSQLTEST::gInsertionFlags.size(), 3u);
    EXPECT_EQ(mPauses.Count(), 0);
}

TEST_F(Buffering, CopyItemsWaitPerTableName)
{
    ODBCWrapper::SetCopyBatchSize(10);
    Copy(L"\"t\"", 3, {true, true});
    Copy(L"\"t\"", 6, {false, false});
    Copy(L"\"T\"", 9);

    ASSERT_EQ(ZSQLTEST::gCopyBuffer.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gCopyBuffer[L"\"t\""].size(), 2u);
    EXPECT_EQ(BufferedCopyRows(L"\"t\""), 9u);
    EXPECT_EQ(ZSQLTEST::gCopyFlags[L"\"t\""], (std::vector<bool>{true, true}));
    EXPECT_EQ(BufferedCopyRows(L"\"T\""), 9u);
}

TEST_F(Buffering, TablesWithoutRowsAreBufferedWhileTheThresholdIsAboveZero)
{
    Insert(L"INSERT x", 0);
    Copy(L"x", 0);
    EXPECT_EQ(ZSQLTEST::gInsertionBuffer.count(L"INSERT x"), 1u);
    EXPECT_EQ(ZSQLTEST::gCopyBuffer[L"x"].size(), 1u);
}

TEST_F(Buffering, ANegativeThresholdIsNeverReached)
{
    ODBCWrapper::SetInsertBatchSize(-1);
    ODBCWrapper::SetCopyBatchSize(-1);
    for (int i = 0; i < 3; ++i)
    {
        Insert(L"INSERT x", 5000);
        Copy(L"x", 5000);
    }
    EXPECT_EQ(BufferedRows(L"INSERT x"), 15000u);
    EXPECT_EQ(BufferedCopyRows(L"x"), 15000u);
}

TEST_F(Buffering, ATextRegisteredForTheSpecialUpdateRaisesTheInsertThresholdOfEveryText)
{
    const std::wstring lSpecial = L"UPDATE s Set a=? where k=?";
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gSpecialTableLock);
        ZSQLTEST::gCreateTableSQL[lSpecial] = L"create temporary table ? (a int)";
    }
    Insert(lSpecial.c_str(), 1);
    Insert(L"INSERT x", 999);
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gSpecialTableLock);
        ZSQLTEST::gCreateTableSQL.erase(lSpecial);
    }
    EXPECT_EQ(ZSQLTEST::gInsertBatchSize, 1000);
    EXPECT_EQ(BufferedRows(L"INSERT x"), 999u) << "999 rows stay below the raised threshold";
}

TEST_F(Buffering, ReaderThreadsBufferingAtOnceKeepEveryRow)
{
    ODBCWrapper::SetInsertBatchSize(1000000);
    ODBCWrapper::SetCopyBatchSize(1000000);
    const wchar_t* const kTexts[] = {L"INSERT a", L"INSERT b", L"UPDATE c"};
    const int kThreads = 8;
    const int kItems = 200;
    std::vector<std::thread> lThreads;
    for (int lThread = 0; lThread < kThreads; ++lThread)
        lThreads.emplace_back(
            [&, lThread]
            {
                for (int lItem = 0; lItem < kItems; ++lItem)
                {
                    const int lRows = 1 + (lThread + lItem) % 5;
                    Insert(kTexts[lItem % 3], lRows);
                    Copy(kTexts[lItem % 3], lRows);
                }
            });
    for (std::thread& lThread : lThreads) lThread.join();

    std::uint32_t lExpected[3] = {0, 0, 0};
    for (int lThread = 0; lThread < kThreads; ++lThread)
        for (int lItem = 0; lItem < kItems; ++lItem) lExpected[lItem % 3] += 1 + (lThread + lItem) % 5;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(BufferedRows(kTexts[i]), lExpected[i]);
        EXPECT_EQ(BufferedCopyRows(kTexts[i]), lExpected[i]);
    }
}

// A table of another width cannot join the rows of its text or table name:
// its rows are counted as refused, and the entry keeps its own.
TEST_F(Buffering, ATableOfAnotherWidthIsRefusedAndCountedAndTheEntryKeepsItsRows)
{
    LogCapture lLog;
    const std::uint64_t lRefusedBefore = ODBCWrapper::GetRowsNotWritten().mRefused;
    const wchar_t kSQL[] = L"INSERT INTO t (a,b) Values(?,?)";
    Insert(kSQL, 3);
    Copy(L"t", 3);
    ZBase::SmartPtrI<ZDb::Table> lWidePtr = MakeTable(3, {{"1", "2", "3"}, {"4", "5", "6"}});
    ODBCWrapper::InsertWithBuffer(kSQL, {true, true, true}, lWidePtr, false);
    ODBCWrapper::CopyWithBuffer(L"t", {true, true, true}, lWidePtr);

    EXPECT_EQ(BufferedRows(kSQL), 3u);
    EXPECT_EQ(ZSQLTEST::gInsertionBuffer[kSQL]->GetColumnCount(), 2u);
    EXPECT_EQ(BufferedCopyRows(L"t"), 3u);
    EXPECT_EQ(ZSQLTEST::gCopyBuffer[L"t"].size(), 1u);
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mRefused - lRefusedBefore, 4u);
    EXPECT_EQ(lLog.LinesWith("2 rows of the statement INSERT INTO t (a,b) Values(?,?) were not written"), 1)
        << lLog.Text();
    EXPECT_EQ(lLog.LinesWith("2 rows for the table t were not written"), 1) << lLog.Text();
}
