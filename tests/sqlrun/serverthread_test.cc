// The writer thread: its limits, its sequence numbers and its end.
#include "sqltest/serverthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/sqlrun/unit_app.h"
#include "tests/support/testcatalog.h"
#include "zsynch/thread.h"

namespace
{
using SqlRunTest::UnitAppTest;
using TestSupport::CellText;
using TestSupport::TestCatalog;
using ZSQLTEST::ServerThread;
using ZSQLTEST::SQLItem;

ZDataType::DateTime SecondsAgo(double iSeconds)
{
    return ZDataType::DateTime(ZDataType::DateTime::NowUTC().GetMillisecondsSinceEpoch() / 86400000.0 -
                               iSeconds / 86400.0);
}

// A writer whose step iFailingSequence throws.
class FailingServerThread : public ServerThread
{
public:
    FailingServerThread(int iThreadIndex, std::int64_t iFailingSequence, ZSQLTEST::SQLTestAppImpl* ipApp)
        : ServerThread(iThreadIndex, 0, 0, ZDataType::DateTime::NowUTC(), ipApp), mFailingSequence(iFailingSequence)
    {
    }

protected:
    bool AddItems(std::int64_t iSequence) override
    {
        if (iSequence == mFailingSequence) throw std::bad_alloc();
        return ServerThread::AddItems(iSequence);
    }

private:
    std::int64_t mFailingSequence;
};

// A writer of one second of working time whose steps queue nothing: it
// counts its steps and those that end once that second has passed since
// its creation.
class TimedServerThread : public ServerThread
{
public:
    TimedServerThread(ZDataType::DateTime iCreation, ZSQLTEST::SQLTestAppImpl* ipApp)
        : ServerThread(1, 0, 1, iCreation, ipApp), mCreation(iCreation)
    {
    }
    int mSteps = 0;
    int mStepsEndingAfterTheSecond = 0;

protected:
    bool AddItems(std::int64_t) override
    {
        ++mSteps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if ((ZDataType::DateTime::NowUTC() - mCreation).GetTotalMilliseconds() >= 1000) ++mStepsEndingAfterTheSecond;
        return true;
    }

private:
    ZDataType::DateTime mCreation;
};

// A writer whose steps take a while, and which says when its body is done.
class SlowServerThread : public ServerThread
{
public:
    SlowServerThread(std::atomic<bool>* ipEnded, ZSQLTEST::SQLTestAppImpl* ipApp)
        : ServerThread(0, 5, 0, ZDataType::DateTime::NowUTC(), ipApp), mpEnded(ipEnded)
    {
    }
    void Run() override
    {
        ServerThread::Run();
        *mpEnded = true;
    }

protected:
    bool AddItems(std::int64_t) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

private:
    std::atomic<bool>* mpEnded;
};

class Writer : public UnitAppTest
{
protected:
    void SetUp() override
    {
        UnitAppTest::SetUp();
        mCatalog.AddTable("t", {{"id", ZSQLTEST::TYPE_BIGINT}});
        mAppPtr->mQueueSQLTypes = {1, 0, 0, 0};
        mAppPtr->mEachInsertSQLTableSize = 1;
        mAppPtr->mRunningServerThreads = 1;
    }

    // The first cell of every queued INSERT item, newest first.
    std::vector<std::string> TakeInsertKeys()
    {
        std::vector<std::string> lKeys;
        for (;;)
        {
            std::vector<SQLItem> lItems;
            mAppPtr->FetchSQLItem(lItems);
            if (lItems.empty()) return lKeys;
            lKeys.push_back(CellText(*lItems[0].mTablePtr, 0, 0));
        }
    }

    TestCatalog mCatalog;
};
}  // namespace

TEST_F(Writer, MakesExactlyTheCountedStepsThenStops)
{
    ZBase::SmartPtrI<ServerThread> lWriterPtr(new ServerThread(4, 3, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    lWriterPtr->Run();

    // Writer 4, sequences 2, 1, 0: the ids 34, 24 and 14, row 00, table 0.
    EXPECT_EQ(TakeInsertKeys(), (std::vector<std::string>{"-34000", "-24000", "-14000"}));
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_EQ(Console(), L"ServerThread: #4 start running\nServerThread: #4 stop running\n");
}

// Without a limit of its own, a writer facing a full queue after every
// reader has ended would wait for ever, and the application's end with it.
TEST_F(Writer, EndsWhenTheQueueIsFullAndNoReaderIsLeft)
{
    ZBase::SmartPtrI<ZDb::Table> lTablePtr;
    for (int i = 0; i < 10001; ++i) mAppPtr->Push(SQLItem(ZBase::SQLWString(u"select 1"), lTablePtr, 0, {}));
    ZBase::SmartPtrI<ServerThread> lWriterPtr(new ServerThread(0, 0, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    std::thread lWriter([&lWriterPtr] { lWriterPtr->Run(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mAppPtr->mSQLItemQueue.SetNoReaderLeft(true);
    lWriter.join();

    EXPECT_EQ(mAppPtr->QueueSize(), 10001u);
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_EQ(Console(), L"ServerThread: #0 start running\nServerThread: #0 stop running\n");
}

TEST_F(Writer, CountsTimeFromItsCreation)
{
    // Created longer ago than its working time: no step at all.
    ZBase::SmartPtrI<ServerThread> lLatePtr(new ServerThread(0, 0, 5, SecondsAgo(6), mAppPtr.Get()));
    lLatePtr->Run();
    EXPECT_EQ(mAppPtr->QueueSize(), 0u);
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);

    // No count limit, one second of working time, created 0.8 s ago: it
    // steps until that second has passed since its creation, and no longer.
    mAppPtr->mRunningServerThreads = 1;
    const ZDataType::DateTime lCreation = SecondsAgo(0.8);
    ZBase::SmartPtrI<TimedServerThread> lTimedPtr(new TimedServerThread(lCreation, mAppPtr.Get()));
    lTimedPtr->Run();
    const std::int64_t lEndMs = (ZDataType::DateTime::NowUTC() - lCreation).GetTotalMilliseconds();

    EXPECT_GT(lTimedPtr->mSteps, 0);
    // The time is tested before each step and measured right after it: only
    // the last step may end once the second has passed.
    EXPECT_LE(lTimedPtr->mStepsEndingAfterTheSecond, 1) << "it went on past its second";
    EXPECT_GE(lEndMs, 1000) << "it stopped before its second had passed";
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
}

TEST_F(Writer, AFailedStepEndsTheWriterWithOneStop)
{
    ZBase::SmartPtrI<ServerThread> lWriterPtr(new FailingServerThread(2, 1, mAppPtr.Get()));
    lWriterPtr->Run();

    // The step before the failure was queued; the failing one added nothing.
    EXPECT_EQ(TakeInsertKeys(), (std::vector<std::string>{"-12000"}));
    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_EQ(Console(),
              L"ServerThread: #2 start running\n"
              L"ServerThread: #2 stop running\n"
              L"Unrecoverable error in server thread #2. Shut down the thread. Pysical Memory + virtual memory "
              L"excceded\n");
}

TEST_F(Writer, TheApplicationWaitsForItsThreadsBeforeItGoes)
{
    std::atomic<bool> lEnded{false};
    ZBase::SmartPtrI<ServerThread> lWriterPtr(new SlowServerThread(&lEnded, mAppPtr.Get()));
    mAppPtr->mThreadPtrs = new SqlRunTest::UnitApp::ThreadPtr[1];
    SqlRunTest::UnitApp::ThreadPtr lThreadPtr(ZSynch::SpawnThread(lWriterPtr.Get()));
    mAppPtr->mThreadPtrs[0] = lThreadPtr;

    // The writer still works and reaches the application at its end.
    mAppPtr.Clear();
    EXPECT_TRUE(lEnded);
}
