// The SQL run's application object in the test process, against the
// PostgreSQL test server: where a test puts its own thread creation or
// standard input in, and shortens the run's pauses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "codefromybimport/ybexception.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "sqltest/serverthread.h"
#include "sqltest/sqltestappimpl.h"
#include "tests/sqlrun/fedinput.h"
#include "tests/sqlrun/sqlrun_support.h"
#include "tests/support/connectionpool.h"
#include "tests/support/files.h"
#include "tests/support/finishwithin.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace
{
using SqlRunTest::FedInput;
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

using SqlRunTest::RunConfig_t;
using TestSupport::CountOccurrences;
using TestSupport::ReadResultLines;

class InProcessApp : public ZSQLTEST::SQLTestAppImpl
{
public:
    using SQLTestAppImpl::SQLTestAppImpl;

    void SetWaits(const ZSQLTEST::SQLItemQueue::WaitSettings_t& irWaits) { mSQLItemQueue.SetWaitSettings(irWaits); }
    // Items that no reader executes (a kind it leaves alone).
    void PushIdleItems(std::size_t iCount)
    {
        mSQLItemQueue.Append(
            std::vector<ZSQLTEST::SQLItem>(iCount, ZSQLTEST::SQLItem(ZBase::SQLWString(u"x"), nullptr, 3, {})));
    }

    // The writer whose creation fails, -1 for none.
    int mFailingWriter = -1;

protected:
    ZSQLTEST::ServerThread* CreateServerThread(int iThreadIndex, int iGenerateIDsCount, int iDurationSeconds) override
    {
        if (iThreadIndex == mFailingWriter)
            throw ZSQLTEST::YbExceptionImpl(L"no thread for writer " + std::to_wstring(iThreadIndex));
        return SQLTestAppImpl::CreateServerThread(iThreadIndex, iGenerateIDsCount, iDurationSeconds);
    }
};

// The configuration, the catalog and the pool are process-wide and loaded
// once: each test starts them afresh, in its own working directory.
void ForgetLoadedState()
{
    ZSQLTEST::gSQLTestConfigPtr.Clear();
    gMetadataDatabase = NULL;
    gTableMetadata.clear();
    gTestTableIndex.clear();
}

class InProcessRun : public SqlRunTest::SqlRunServerTest
{
protected:
    void SetUp() override
    {
        SqlRunServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mOldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(mDirectory.Path());
        ZLog::SetLogFilePath(mDirectory.FilePath("kestrum.log"));
        ForgetLoadedState();
    }

    void TearDown() override
    {
        // Destroying the application waits for its threads.
        mAppPtr.Clear();
        TestSupport::DiscardConnectionPool();
        ForgetLoadedState();
        if (!mOldDirectory.empty()) std::filesystem::current_path(mOldDirectory);
        SqlRunServerTest::TearDown();
    }

    void MakeApp(const RunConfig_t& irConfig)
    {
        TestSupport::WriteConfiguration(mDirectory.FilePath("config.json"), Configuration(irConfig));
        mAppPtr = new InProcessApp(ZBase::UTF8ToWideChar(mDirectory.FilePath("config.json")).str());
        mAppPtr->SetWaits({.mIdleReaderWaitMs = 10, .mRunWaitMs = 10});
    }

    // A "paraccel" run of one writer whose steps make one INSERT item, on a
    // fresh test table; two readers and two connections.
    RunConfig_t OneWriterInsertRun()
    {
        const std::string lTable = TablePrefix() + "_a";
        CreateRunTable(lTable);
        return RunConfig_t{.mDBType = "paraccel",
                           .mTestTableList = lTable,
                           .mSQLTypes = "1,0,0,0",
                           .mServerThreads = 1,
                           .mClientThreads = 2,
                           .mConnections = 2};
    }

    std::string Log()
    {
        ZLog::FlushLog();
        return mDirectory.ReadFile("kestrum.log");
    }

    TestSupport::TemporaryFolder mDirectory;
    std::filesystem::path mOldDirectory;
    ZBase::SmartPtrI<InProcessApp> mAppPtr;
};
}  // namespace

TEST_P(InProcessRun, AWriterWhoseCreationFailsIsLoggedAndNotCounted)
{
    const std::string lTable = TablePrefix() + "_a";
    CreateRunTable(lTable);
    RunConfig_t lConfig;
    lConfig.mDBType = "paraccel";
    lConfig.mSQLTypes = "1,1,1,1";
    lConfig.mServerThreads = 3;
    // More readers than connections: they wait for the pool in turn.
    lConfig.mClientThreads = 6;
    lConfig.mConnections = 2;
    lConfig.mGenerateIDsCount = 3;
    lConfig.mTestTableList = lTable;
    MakeApp(lConfig);
    mAppPtr->mFailingWriter = 1;

    mAppPtr->Run(false, "");

    // Two writers of three steps, each step one INSERT and one COPY item.
    const long long lRows = 2 * 3 * 2 * lConfig.mRowsPerItem;
    EXPECT_EQ(CountRows(lTable), lRows);
    const std::string lLog = Log();
    EXPECT_EQ(CountOccurrences(lLog, "Thread creation failed due to no thread for writer 1\n"), 1) << lLog;
    EXPECT_EQ(CountOccurrences(lLog, "ServerThread: #1 "), 0);
    for (const char* lpcWriter : {"0", "2"})
    {
        EXPECT_EQ(CountOccurrences(lLog, std::string("ServerThread: #") + lpcWriter + " start running"), 1);
        EXPECT_EQ(CountOccurrences(lLog, std::string("ServerThread: #") + lpcWriter + " stop running"), 1);
    }
    EXPECT_EQ(CountOccurrences(lLog, "  stop running"), 6);
    EXPECT_NE(lLog.find("mInsertRowCount = lTotalRowCount. All Insert and copy Statements succeeded"),
              std::string::npos);
    // The configured count stands in the line, also for the failed writer.
    auto lLines = ReadResultLines(mDirectory.FilePath("KestrumResult.xls"));
    ASSERT_EQ(lLines.size(), 1u);
    ASSERT_EQ(lLines[0].size(), 15u);
    EXPECT_EQ(lLines[0][2], "3");
    EXPECT_EQ(lLines[0][12], std::to_string(lRows));
    EXPECT_EQ(lLines[0][14], "match");
}

TEST_P(InProcessRun, TruncateTestTablesAsksAndProceedsOnlyOnYes)
{
    const std::string lPrefix = TablePrefix();
    const std::string lFirst = lPrefix + "_a", lSecond = lPrefix + "_b";
    for (const std::string& lTable : {lFirst, lSecond})
    {
        CreateRunTable(lTable);
        Execute("insert into " + Quoted(lTable) + " values (5, 1, 1, 1.5, 'keep')");
    }
    RunConfig_t lConfig;
    lConfig.mDBType = "paraccel";
    lConfig.mTestTableList = lFirst + " " + lSecond;
    MakeApp(lConfig);
    mAppPtr->SelectTestTables();

    {
        FedInput lInput("ja\n");
        EXPECT_FALSE(mAppPtr->TruncateTestTables(false));
    }
    EXPECT_EQ(CountRows(lFirst), 1);
    EXPECT_EQ(CountRows(lSecond), 1);
    {
        FedInput lInput("YES\n");
        EXPECT_TRUE(mAppPtr->TruncateTestTables(false));
    }
    EXPECT_EQ(CountRows(lFirst), 0);
    EXPECT_EQ(CountRows(lSecond), 0);
    EXPECT_NE(Log().find("Finish truncate table"), std::string::npos);
}

// The run's wait ends when its last reader stops, not at its next look.
TEST_P(InProcessRun, RunNoticesTheLastReadersStopAtOnce)
{
    RunConfig_t lConfig = OneWriterInsertRun();
    lConfig.mGenerateIDsCount = 2;
    MakeApp(lConfig);
    mAppPtr->SetWaits({.mIdleReaderWaitMs = 10, .mRunWaitMs = TestSupport::kInjectedPauseMs});

    TestSupport::FinishWithin(TestSupport::kWakeUpBound, "a run whose readers have all stopped",
                              [&] { mAppPtr->Run(false, ""); });
    EXPECT_EQ(CountRows(lConfig.mTestTableList), 2 * lConfig.mRowsPerItem);
}

// A first run without readers leaves its writer waiting on a full queue; a
// second run on the same object must let that writer end before it starts
// anew, instead of waiting for it for ever.
TEST_P(InProcessRun, ASecondRunAfterAFirstWithNoReadersReturns)
{
    // A writer without a count limit, no reader.
    RunConfig_t lConfig = OneWriterInsertRun();
    lConfig.mClientThreads = 0;
    lConfig.mGenerateIDsCount = 0;
    lConfig.mDurationSeconds = 3600;
    MakeApp(lConfig);
    mAppPtr->SetWaits({.mFullQueueWaitMs = TestSupport::kInjectedPauseMs});
    mAppPtr->PushIdleItems(10001);

    mAppPtr->Run(false, "");
    TestSupport::FinishWithin(TestSupport::kWakeUpBound, "a second run after a first with no readers",
                              [&] { mAppPtr->Run(false, ""); });
    EXPECT_EQ(CountRows(lConfig.mTestTableList), 0);
}

INSTANTIATE_TEST_SUITE_P(Postgres, InProcessRun, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });
