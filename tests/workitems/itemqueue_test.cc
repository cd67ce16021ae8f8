// The item queue and the stop operations of the application object, on a
// MongoDB configuration (the branch that needs no database).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "tests/support/captures.h"
#include "tests/support/finishwithin.h"
#include "tests/support/testcatalog.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

using TestSupport::CellText;
using TestSupport::FinishWithin;
using TestSupport::kInjectedPauseMs;
using TestSupport::kWakeUpBound;
using TestSupport::Sql;
using TestSupport::TestCatalog;
using TestSupport::Utf8;
using ZSQLTEST::SQLItem;

class QueueApp : public ZSQLTEST::SQLTestAppImpl
{
public:
    using SQLTestAppImpl::mEachInsertSQLTableSize;
    using SQLTestAppImpl::mQueueSQLTypes;
    using SQLTestAppImpl::mRunningClientThreads;
    using SQLTestAppImpl::mRunningServerThreads;
    using SQLTestAppImpl::SQLTestAppImpl;

    std::size_t QueueSize() { return mSQLItemQueue.Size(); }
    void Push(const SQLItem& irItem, std::size_t iCount = 1)
    {
        mSQLItemQueue.Append(std::vector<SQLItem>(iCount, irItem));
    }
    void SetWaits(const ZSQLTEST::SQLItemQueue::WaitSettings_t& irWaits) { mSQLItemQueue.SetWaitSettings(irWaits); }

    // A reader's loop as the SQL run drives it, until the reader stops:
    // irOnItem for each item taken, irOnIdleStep for each idle step that did
    // not stop it.
    void RunReader(int iReader, const std::function<void(const SQLItem&)>& irOnItem,
                   const std::function<void()>& irOnIdleStep = nullptr)
    {
        for (;;)
        {
            std::vector<SQLItem> lItems;
            FetchSQLItem(lItems);
            for (const SQLItem& lItem : lItems) irOnItem(lItem);
            if (!lItems.empty()) continue;
            if (TryStopClientThread(iReader)) return;
            if (irOnIdleStep) irOnIdleStep();
        }
    }
};

std::wstring ConfigPath()
{
    return TestSupport::WriteAppConfiguration("t", "1,1,1,1");
}

// For the life of the object, every writer step of the application makes
// one INSERT item of one row, for the one test table "t".
class OneInsertItemPerStep
{
public:
    explicit OneInsertItemPerStep(QueueApp& irApp)
    {
        mCatalog.AddTable("t", {{"id", ZSQLTEST::TYPE_BIGINT}});
        irApp.mQueueSQLTypes = {1, 0, 0, 0};
        irApp.mEachInsertSQLTableSize = 1;
    }

private:
    TestCatalog mCatalog;
};

class ItemQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mAppPtr = new QueueApp(ConfigPath());
        mAppPtr->SetWaits({.mFullQueueWaitMs = 1, .mIdleReaderWaitMs = 1, .mRunWaitMs = 1});
        mConsole.emplace();
    }
    void TearDown() override { mConsole.reset(); }

    static SQLItem Select(const char* ipcText) { return SQLItem(Sql(ipcText), nullptr, ZSQLTEST::SQL_SELECT, {}); }

    ZBase::SmartPtrI<QueueApp> mAppPtr;
    // What the stop operations print; they print under the thread-count
    // lock, so threads never write here at the same time.
    std::optional<TestSupport::ConsoleCapture> mConsole;
};
}  // namespace

TEST_F(ItemQueue, IsFullAbove10000Items)
{
    mAppPtr->Push(Select("s"), 10000);
    EXPECT_FALSE(mAppPtr->IsSQLQueueFull());
    mAppPtr->Push(Select("s"));
    EXPECT_TRUE(mAppPtr->IsSQLQueueFull());
}

TEST_F(ItemQueue, HandsOutTheNewestItemFirst)
{
    for (const char* lpcText : {"A", "B", "C"}) mAppPtr->Push(Select(lpcText));
    std::vector<SQLItem> lTaken;
    for (int lFetch = 0; lFetch < 3; ++lFetch)
    {
        mAppPtr->FetchSQLItem(lTaken);
        ASSERT_EQ(lTaken.size(), static_cast<std::size_t>(lFetch + 1));
    }
    EXPECT_EQ(Utf8(lTaken[0].mSQL), "C");
    EXPECT_EQ(Utf8(lTaken[1].mSQL), "B");
    EXPECT_EQ(Utf8(lTaken[2].mSQL), "A");
    mAppPtr->FetchSQLItem(lTaken);
    EXPECT_EQ(lTaken.size(), 3u);
}

TEST_F(ItemQueue, AddSQLItemsAppendsOneGeneratedBatchInOrder)
{
    TestCatalog lCatalog;
    lCatalog.AddTable("t", {{"id", ZSQLTEST::TYPE_BIGINT}});
    mAppPtr->mQueueSQLTypes = {1, 1, 1, 1};
    mAppPtr->mEachInsertSQLTableSize = 2;
    mAppPtr->Push(Select("older"));
    mAppPtr->AddSQLItems(4, 7);
    ASSERT_EQ(mAppPtr->QueueSize(), 5u);

    std::vector<SQLItem> lTaken;
    for (int lFetch = 0; lFetch < 5; ++lFetch) mAppPtr->FetchSQLItem(lTaken);
    ASSERT_EQ(lTaken.size(), 5u);
    EXPECT_EQ(lTaken[0].mSQLType, ZSQLTEST::SQL_COPY);
    EXPECT_EQ(lTaken[1].mSQLType, ZSQLTEST::SQL_UPDATE);
    EXPECT_EQ(lTaken[2].mSQLType, ZSQLTEST::SQL_SELECT);
    EXPECT_EQ(lTaken[3].mSQLType, ZSQLTEST::SQL_INSERT);
    EXPECT_EQ(Utf8(lTaken[4].mSQL), "older");
    // Thread 4, sequence 7: id 84.
    ASSERT_EQ(lTaken[3].mTablePtr->GetRowCount(), 2u);
    EXPECT_EQ(CellText(*lTaken[3].mTablePtr, 0, 1), "-84010");
}

// A writer waits while the queue is full, and is woken by the fetches that
// bring the queue down to the writers' wake level, not by the end of its
// wait step.
TEST_F(ItemQueue, AWriterWaitsWhileTheQueueIsFullAndGoesOnOnceAReaderTakesAnItem)
{
    const OneInsertItemPerStep lGenerator(*mAppPtr);
    mAppPtr->SetWaits({.mFullQueueWaitMs = kInjectedPauseMs, .mIdleReaderWaitMs = 1});
    mAppPtr->Push(Select("s"), 10001);

    std::atomic<bool> lAdded{false};
    std::thread lWriter(
        [&]
        {
            mAppPtr->AddSQLItems(0, 0);
            lAdded = true;
        });
    // Gives the writer time to find the queue full and start its wait step;
    // it appends nothing meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(lAdded);
    EXPECT_EQ(mAppPtr->QueueSize(), 10001u);

    std::vector<SQLItem> lTaken;
    constexpr std::size_t kWakeLevel = ZSQLTEST::SQLItemQueue::kWriterWakeLevel;
    FinishWithin(kWakeUpBound, "a writer on a queue brought down to the wake level",
                 [&]
                 {
                     for (std::size_t lFetch = kWakeLevel; lFetch < 10001; ++lFetch) mAppPtr->FetchSQLItem(lTaken);
                     lWriter.join();
                 });
    EXPECT_TRUE(lAdded);
    ASSERT_EQ(mAppPtr->QueueSize(), kWakeLevel + 1);
    mAppPtr->FetchSQLItem(lTaken);
    EXPECT_EQ(lTaken.back().mSQLType, ZSQLTEST::SQL_INSERT);
}

// An idle reader waits for work while a writer runs, and is woken by the
// writer's next batch, not by the end of its pause.
TEST_F(ItemQueue, AnIdleReaderWakesForANewItem)
{
    const OneInsertItemPerStep lGenerator(*mAppPtr);
    mAppPtr->SetWaits({.mFullQueueWaitMs = 1, .mIdleReaderWaitMs = kInjectedPauseMs});
    mAppPtr->mRunningServerThreads = 1;
    mAppPtr->mRunningClientThreads = 1;

    std::atomic<int> lTaken{0};
    std::thread lReader([&] { mAppPtr->RunReader(0, [&](const SQLItem&) { ++lTaken; }); });
    // Gives the reader time to find the queue empty and start its pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FinishWithin(kWakeUpBound, "an idle reader given a new item",
                 [&]
                 {
                     mAppPtr->AddSQLItems(0, 0);
                     while (lTaken == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 });
    // The writer's stop wakes the reader again, and it stops.
    FinishWithin(kWakeUpBound, "an idle reader after the last writer's stop",
                 [&]
                 {
                     mAppPtr->ServerThreadStopped(0);
                     lReader.join();
                 });
    EXPECT_EQ(lTaken, 1);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
}

// A new item wakes one idle reader, not all of them: the others, with
// nothing left to take, would only wait again.
TEST_F(ItemQueue, ANewItemWakesOneIdleReader)
{
    constexpr int kReaders = 3;
    mAppPtr->SetWaits({.mFullQueueWaitMs = 1, .mIdleReaderWaitMs = kInjectedPauseMs});
    mAppPtr->mRunningServerThreads = 1;
    mAppPtr->mRunningClientThreads = kReaders;

    std::atomic<int> lTaken{0};
    // The idle steps that ended without the reader stopping.
    std::atomic<int> lWakes{0};
    std::vector<std::thread> lReaders;
    for (int lReader = 0; lReader < kReaders; ++lReader)
        lReaders.emplace_back(
            [&, lReader]
            {
                mAppPtr->RunReader(
                    lReader, [&](const SQLItem&) { ++lTaken; }, [&] { ++lWakes; });
            });
    // Gives the readers time to find the queue empty and start their pauses.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FinishWithin(kWakeUpBound, "an idle reader given a new item",
                 [&]
                 {
                     mAppPtr->Push(Select("s"));
                     while (lTaken == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 });
    // Gives any other reader woken by the item time to count its wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lWakes, 1);

    FinishWithin(kWakeUpBound, "idle readers after the last writer's stop",
                 [&]
                 {
                     mAppPtr->ServerThreadStopped(0);
                     for (std::thread& lReader : lReaders) lReader.join();
                 });
    EXPECT_EQ(lTaken, 1);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
}

// The reader's empty fetch comes just before the last writer appends its
// batch and counts itself off: the reader must not stop with that batch
// queued, or it is neither executed nor counted.
TEST_F(ItemQueue, AReaderDoesNotStopWhileTheLastWriterLeftItems)
{
    const OneInsertItemPerStep lGenerator(*mAppPtr);
    mAppPtr->mRunningServerThreads = 1;
    mAppPtr->mRunningClientThreads = 1;

    std::vector<SQLItem> lTaken;
    mAppPtr->FetchSQLItem(lTaken);
    ASSERT_TRUE(lTaken.empty());
    mAppPtr->AddSQLItems(0, 0);
    mAppPtr->ServerThreadStopped(0);

    EXPECT_FALSE(mAppPtr->TryStopClientThread(0));
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 1);
    mAppPtr->FetchSQLItem(lTaken);
    ASSERT_EQ(lTaken.size(), 1u);
    EXPECT_EQ(lTaken[0].mSQLType, ZSQLTEST::SQL_INSERT);
    EXPECT_TRUE(mAppPtr->TryStopClientThread(0));
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
}

TEST_F(ItemQueue, TheStopOperationsCountTheThreadsOffAndSaySo)
{
    mAppPtr->mRunningServerThreads = 1;
    mAppPtr->mRunningClientThreads = 2;

    // A writer still runs: the reader pauses and is not counted off.
    EXPECT_FALSE(mAppPtr->TryStopClientThread(4));
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 2);
    EXPECT_EQ(mConsole->Wide(), L"");

    mAppPtr->ServerThreadStopped(0);
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_TRUE(mAppPtr->TryStopClientThread(4));
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 1);
    mAppPtr->ClientThreadStopped(2);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    EXPECT_EQ(mConsole->Wide(),
              L"ServerThread: #0 stop running\n"
              L"--ClientThread: #4 stop running\n"
              L"--ClientThread: #2 stop running\n");
}

// Writers and readers as the SQL run drives them: every item is taken
// exactly once, and all readers stop once the writers have.
TEST_F(ItemQueue, ManyWritersAndReadersShareTheQueue)
{
    constexpr int kWriters = 4;
    constexpr int kReaders = 3;
    constexpr int kRequests = 40;
    TestCatalog lCatalog;
    for (const char* lpcTable : {"a", "b", "c"})
        lCatalog.AddTable(lpcTable, {{"id", ZSQLTEST::TYPE_BIGINT}, {"n", ZSQLTEST::TYPE_INTEGER}});
    mAppPtr->mQueueSQLTypes = {1, 1, 1, 1};
    mAppPtr->mEachInsertSQLTableSize = 2;
    // A full queue first, so that the writers start by waiting.
    mAppPtr->Push(Select("s"), 10001);
    mAppPtr->mRunningServerThreads = kWriters;
    mAppPtr->mRunningClientThreads = kReaders;

    std::vector<std::vector<std::string>> lInsertTexts(kReaders);
    std::vector<int> lTakenCounts(kReaders, 0);
    std::vector<std::thread> lThreads;
    for (int lWriter = 0; lWriter < kWriters; ++lWriter)
        lThreads.emplace_back(
            [&, lWriter]
            {
                for (int lSequence = 0; lSequence < kRequests; ++lSequence) mAppPtr->AddSQLItems(lWriter, lSequence);
                mAppPtr->ServerThreadStopped(lWriter);
            });
    for (int lReader = 0; lReader < kReaders; ++lReader)
        lThreads.emplace_back(
            [&, lReader]
            {
                mAppPtr->RunReader(lReader,
                                   [&](const SQLItem& irItem)
                                   {
                                       ++lTakenCounts[lReader];
                                       if (irItem.mSQLType == ZSQLTEST::SQL_INSERT)
                                           lInsertTexts[lReader].push_back(CellText(*irItem.mTablePtr, 0, 0));
                                   });
            });
    for (std::thread& lThread : lThreads) lThread.join();

    int lTaken = 0;
    std::multiset<std::string> lTexts;
    for (int lReader = 0; lReader < kReaders; ++lReader)
    {
        lTaken += lTakenCounts[lReader];
        lTexts.insert(lInsertTexts[lReader].begin(), lInsertTexts[lReader].end());
    }
    EXPECT_EQ(lTaken, 10001 + kWriters * kRequests * 3 * 4);
    EXPECT_EQ(mAppPtr->QueueSize(), 0u);
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    // One INSERT item per writer, request and table, each with its own rows.
    EXPECT_EQ(lTexts.size(), static_cast<std::size_t>(kWriters * kRequests * 3));
    EXPECT_EQ(std::set<std::string>(lTexts.begin(), lTexts.end()).size(), lTexts.size());
}
