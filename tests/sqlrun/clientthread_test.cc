// The reader thread's end and the items it leaves alone. The items that go
// to the connection layer are run against the real servers
// (sqlrun_tests).
#include "sqltest/clientthread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/sqlrun/unit_app.h"
#include "tests/support/finishwithin.h"

namespace
{
using SqlRunTest::UnitAppTest;
using ZSQLTEST::ClientThread;
using ZSQLTEST::SQLItem;

class FailingClientThread : public ClientThread
{
public:
    using ClientThread::ClientThread;

protected:
    void FetchItems(std::vector<SQLItem>&) override { throw std::runtime_error("lost"); }
};

class Reader : public UnitAppTest
{
protected:
    void SetUp() override
    {
        UnitAppTest::SetUp();
        mAppPtr->mRunningServerThreads = 0;
        mAppPtr->mRunningClientThreads = 1;
    }

    void ExpectNothingCounted()
    {
        EXPECT_EQ(mAppPtr->mInsertRowCount, 0);
        EXPECT_EQ(mAppPtr->mInsertCount, 0);
        EXPECT_EQ(mAppPtr->mSelectCount, 0);
        EXPECT_EQ(mAppPtr->mUpdateCount, 0);
        EXPECT_EQ(mAppPtr->mCopyCount, 0);
    }
};
}  // namespace

TEST_F(Reader, WithoutWritersStopsAtItsFirstEmptyFetch)
{
    ZBase::SmartPtrI<ClientThread> lReaderPtr(new ClientThread(3, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    lReaderPtr->Run();

    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    ExpectNothingCounted();
    EXPECT_EQ(Console(), L"--ClientThread: #3 start running\n--ClientThread: #3 stop running\n");
}

TEST_F(Reader, TakesItemsOfOtherKindsWithoutRunningOrCountingThem)
{
    for (int lKind : {3, 4, 6}) mAppPtr->Push(SQLItem(ZBase::SQLWString(u"x"), nullptr, lKind, {}));
    ZBase::SmartPtrI<ClientThread> lReaderPtr(new ClientThread(0, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    lReaderPtr->Run();

    EXPECT_EQ(mAppPtr->QueueSize(), 0u);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    ExpectNothingCounted();
}

TEST_F(Reader, AFailureEndsTheReaderWithOneStop)
{
    ZBase::SmartPtrI<ClientThread> lReaderPtr(
        new FailingClientThread(1, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    lReaderPtr->Run();

    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    EXPECT_EQ(Console(),
              L"--ClientThread: #1 start running\n"
              L"--ClientThread: #1 stop running\n"
              L"Unrecoverable error in client thread #1. Shut down the thread.\n");
}

// Idle readers wait for work without holding the thread-count lock, so the
// last writer can count itself off (and the run read the counts) while they
// wait; its stop wakes them, and they all stop, long before their pause
// would have ended.
TEST_F(Reader, IdleReadersLetTheLastWriterCountItselfOff)
{
    constexpr int kReaders = 4;
    mAppPtr->mRunningServerThreads = 1;
    mAppPtr->mRunningClientThreads = kReaders;
    mAppPtr->SetWaits({.mIdleReaderWaitMs = TestSupport::kInjectedPauseMs});
    std::vector<ZBase::SmartPtrI<ClientThread>> lReaderPtrs;
    for (int lIndex = 0; lIndex < kReaders; ++lIndex)
        lReaderPtrs.emplace_back(new ClientThread(lIndex, 0, ZDataType::DateTime::NowUTC(), mAppPtr.Get()));
    std::vector<std::thread> lReaders;
    for (auto& lReaderPtr : lReaderPtrs) lReaders.emplace_back([&lReaderPtr] { lReaderPtr->Run(); });
    // Gives every reader time to find the queue empty and start waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TestSupport::FinishWithin(TestSupport::kWakeUpBound, "the last writer's stop and the idle readers' end",
                              [&]
                              {
                                  mAppPtr->ServerThreadStopped(0);
                                  for (std::thread& lReader : lReaders) lReader.join();
                              });

    EXPECT_EQ(mAppPtr->mRunningServerThreads, 0);
    EXPECT_EQ(mAppPtr->mRunningClientThreads, 0);
    EXPECT_NE(Console().find(L"ServerThread: #0 stop running\n"), std::wstring::npos);
}
