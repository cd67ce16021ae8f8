// SQL runs of the real executable under real faults: every session of the
// run killed every 5 s (PostgreSQL and MariaDB), PostgreSQL restarted in the
// middle of a run, PostgreSQL down for longer than the retries last, and
// answers swallowed by a proxy that cuts their connections.
// The PostgreSQL cases that disturb the server start a private one of their
// own; the others use the test servers of scripts/servers.sh and skip when
// those do not run. The sanitizer builds run a clean run and the killed
// sessions (reconnections and retries on several threads at once).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "sqltest/modulemain.h"
#include "tests/sqlfaults/sqlfaults_support.h"
#include "tests/support/connectionpool.h"
#include "tests/support/faultchecks.h"
#include "tests/support/files.h"
#include "tests/support/retrypauses.h"
#include "tests/support/sqlservers.h"
#include "tests/support/tables.h"
#include "zbase/textconversion.h"
#include "zdb/answerwatch.h"

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;
using SqlFaults::SqlFaultTest;

class BackendsKilled : public SqlFaultTest
{
protected:
    void KillPostgresBackends()
    {
        if (!StartOnPrivatePostgres(12)) GTEST_SKIP() << mSkipReason;
        WriteConfig("paraccel", mConnection, 30, "2,1,1,1");
        SqlFaults::SessionKiller lKiller(Admin(), true, "kestrum", std::chrono::seconds(5));
        RunKestrum(150);
        lKiller.Stop();
        const long long lMatched = ExpectMatchingRun();
        ExpectDistinctKeys();
        ExpectUpdateValues();
        ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
        EXPECT_GE(lKiller.RoundsThatKilled(), 3) << "rounds that found sessions to terminate";
        Report("pg_terminate_backend on all " + std::to_string(lKiller.SessionsKilled()) + " sessions of the run in " +
                   std::to_string(lKiller.RoundsThatKilled()) +
                   " rounds, every 5 s of a 30 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)",
               "exit 0, \"match\", " + std::to_string(lMatched) +
                   " rows handed over = table growth, keys distinct, UPDATE values in place, none lost, no password "
                   "shown");
    }

    void TearDown() override
    {
        if (!mKilledUser.empty())
            Admin().TryRun("DROP USER IF EXISTS '" + mKilledUser + "'@'%', '" + mKilledUser + "'@'localhost'");
        SqlFaultTest::TearDown();
    }

    std::string mKilledUser;
};

TEST_F(BackendsKilled, Postgres)
{
    KillPostgresBackends();
}

TEST_F(BackendsKilled, MariaDB)
{
    if (!StartOnTestServer(false)) GTEST_SKIP() << mSkipReason;
    // A login of this test's own, so that only its sessions are killed.
    mKilledUser = "sqlf_" + std::to_string(::getpid());
    const std::string lPassword = "sqlfaults-Secret-" + std::to_string(::getpid());
    Admin().Run("CREATE USER '" + mKilledUser + "'@'%' IDENTIFIED BY '" + lPassword + "'; CREATE USER '" + mKilledUser +
                "'@'localhost' IDENTIFIED BY '" + lPassword + "'; GRANT ALL ON kestrum.* TO '" + mKilledUser +
                "'@'%'; GRANT ALL ON kestrum.* TO '" + mKilledUser + "'@'localhost'");
    mConnection = TestSupport::WithAttribute(
        TestSupport::WithAttribute(Servers().at("KESTRUM_MARIADB_ODBC"), "Uid", mKilledUser), "Pwd", lPassword);
    WriteConfig("mysql", mConnection, 30, "2,1,1,0");
    SqlFaults::SessionKiller lKiller(Admin(), false, mKilledUser, std::chrono::seconds(5));
    RunKestrum(150);
    lKiller.Stop();
    const long long lMatched = ExpectMatchingRun();
    ExpectDistinctKeys();
    ExpectUpdateValues();
    ExpectNoPasswordShown(lPassword);
    // A session lost after its CREATE PROCEDURE leaves the procedure behind;
    // the thread's next UPDATE batch must not trip over it.
    EXPECT_EQ(mResult.mLog.find("already exists"), std::string::npos) << "an UPDATE batch met a procedure left behind";
    EXPECT_GE(lKiller.RoundsThatKilled(), 3) << "rounds that found sessions to kill";
    Report("KILL on all " + std::to_string(lKiller.SessionsKilled()) + " sessions of the run in " +
               std::to_string(lKiller.RoundsThatKilled()) +
               " rounds, every 5 s of a 30 s \"mysql\" run (INSERT, SELECT, UPDATE)",
           "exit 0, \"match\", " + std::to_string(lMatched) +
               " rows handed over = table growth, keys distinct, UPDATE values in place, none lost, no UPDATE batch "
               "failed on a leftover procedure, no password shown");
}

using ServerRestarted = SqlFaultTest;

TEST_F(ServerRestarted, Postgres)
{
    if (!StartOnPrivatePostgres(20)) GTEST_SKIP() << mSkipReason;
    WriteConfig("paraccel", mConnection, 12, "2,1,1,1");
    TestSupport::ProcessResult lRestart;
    std::thread lInjector(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            lRestart = ControlPrivatePostgres("restart");
        });
    RunKestrum(150);
    lInjector.join();
    EXPECT_EQ(lRestart.mExitCode, 0) << "the restart failed: " << lRestart.Describe();
    const long long lMatched = ExpectMatchingRun();
    ExpectDistinctKeys();
    ExpectUpdateValues();
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    Report("pg_ctl restart -m fast of the server 5 s into a 12 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)",
           "exit 0, \"match\", " + std::to_string(lMatched) +
               " rows handed over = table growth, keys distinct, UPDATE values in place, no password shown");
}

using ServerDownPastRetries = SqlFaultTest;

TEST_F(ServerDownPastRetries, Postgres)
{
    if (!StartOnPrivatePostgres(28)) GTEST_SKIP() << mSkipReason;
    // The writers end before the server goes: the readers' last writes and
    // the final flush meet the stopped server.
    WriteConfig("paraccel", mConnection, 2, "2,0,0,1");
    std::atomic<bool> lRunEnded{false};
    TestSupport::ProcessResult lStop, lStart;
    std::thread lInjector(
        [&]
        {
            // Stopped once the run's first rows arrive, started again after
            // five attempts with their pauses of 10 s have passed.
            while (!lRunEnded &&
                   TestSupport::ReadWholeFile(mRun.FilePath("stdout.txt")).find("ServerThread") == std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (lRunEnded) return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            lStop = ControlPrivatePostgres("stop");
            std::this_thread::sleep_for(std::chrono::seconds(44));
            lStart = ControlPrivatePostgres("start");
        });
    RunKestrum(120);
    lRunEnded = true;
    lInjector.join();
    EXPECT_EQ(lStop.mExitCode, 0) << "stopping the server failed: " << lStop.Describe();
    EXPECT_EQ(lStart.mExitCode, 0) << "starting the server failed: " << lStart.Describe();
    SCOPED_TRACE(mResult.Describe().substr(0, 20000));
    ASSERT_EQ(mResult.mExitCode, 0);
    const std::optional<long long> lNotWritten =
        TestSupport::NumberAfter(mResult.mStdout, "Inserted and copied rows not written: ");
    const std::optional<long long> lSent = TestSupport::NumberAfter(mResult.mStdout, "Total Insert and copy rows: ");
    const long long lAfter = TotalRows();
    ASSERT_TRUE(lNotWritten && lSent);
    EXPECT_NE(mResult.mLog.find("Database connection error: "), std::string::npos) << "no write met the stopped server";
    // Every row handed over either arrived or was reported as not written.
    // Writes whose answer the stop swallowed are asked about once the
    // server is back: whether any rows are lost depends on where the stop
    // met them, and the verdict says which.
    EXPECT_EQ(*lSent - (lAfter - mRowsBefore), *lNotWritten) << "rows handed over, arrived and reported as not written";
    EXPECT_EQ(Verdict(), *lNotWritten > 0 ? "not match" : "match");
    if (*lNotWritten > 0)
    {
        EXPECT_NE(mResult.mStdout.find("Some of the Insert or copy Statements failed"), std::string::npos)
            << "no failure line";
        EXPECT_TRUE(mResult.mLog.find("Gave up ") != std::string::npos ||
                    mResult.mLog.find("are counted as not written") != std::string::npos)
            << "the rows not written are not in kestrum.log";
    }
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    const int lWrittenAfterAll = TestSupport::CountOccurrences(mResult.mStdout, " were written after all.");
    Report(
        "PostgreSQL stopped for 44 s (past the 5 attempts, 10 s apart, of the writes it met) during a "
        "\"paraccel\" run (INSERT, COPY)",
        "exit 0 within the bound, " + std::to_string(*lNotWritten) + " of " + std::to_string(*lSent) +
            " rows reported as not written with their statement or table, the rest arrived (" +
            std::to_string(lWrittenAfterAll) + " writes whose answer was lost found written after all), \"" +
            Verdict() + "\", no password shown");
}

// A short run through a proxy whose rules swallow the answers of chosen
// statements (after the server did their work) and cut their connections:
// every row handed over must arrive exactly once, and every rule must have
// cut. The run writes into the table without a key only, where a row
// written twice shows as one more row.
class LostAnswer : public SqlFaultTest
{
protected:
    void RunThroughProxy(bool iIsPostgres, const std::string& irDBType, const std::string& irSQLTypes,
                         const std::string& irWhat, const std::vector<std::string>& irRules)
    {
        if (!SqlFaults::HasNode()) GTEST_SKIP() << "Node.js is not installed (scripts/install-deps.sh node)";
        if (!StartOnTestServer(iIsPostgres)) GTEST_SKIP() << mSkipReason;
        const std::string lConnection = Servers().at(iIsPostgres ? "KESTRUM_PG_ODBC" : "KESTRUM_MARIADB_ODBC");
        const int lServerPort =
            std::atoi(Servers().at(iIsPostgres ? "KESTRUM_PG_PORT" : "KESTRUM_MARIADB_PORT").c_str());
        SqlFaults::CutProxy lProxy(mProxyFolder, iIsPostgres, lServerPort, irRules);
        ASSERT_NE(lProxy.Port(), 0) << "the proxy did not start";
        mOnlyTheTableWithoutKey = true;
        WriteConfig(irDBType, TestSupport::WithAttribute(lConnection, "Port", std::to_string(lProxy.Port())), 0,
                    irSQLTypes, 30);
        RunKestrum(120);
        lProxy.Stop();
        const long long lMatched = ExpectMatchingRun();
        EXPECT_EQ(lProxy.Cuts(), static_cast<int>(irRules.size())) << "connections the proxy cut\n" << lProxy.Log();
        ExpectNoPasswordShown(SqlFaults::PasswordOf(lConnection));
        Report(irWhat, "exit 0, \"match\", " + std::to_string(lMatched) +
                           " rows handed over = table growth, none lost, " + std::to_string(lProxy.Cuts()) +
                           " answers swallowed");
    }

    TestSupport::TemporaryFolder mProxyFolder;
};

// "paraccel": the INSERT and COPY texts end their own transaction; after a
// lost answer txid_status on a new connection tells whether it committed.
TEST_F(LostAnswer, PostgresParAccelInsert)
{
    RunThroughProxy(true, "paraccel", "1,0,0,0", "the answer of a committed INSERT lost, \"paraccel\"", {"^INSERT@2"});
}

TEST_F(LostAnswer, PostgresParAccelCopy)
{
    RunThroughProxy(true, "paraccel", "0,0,0,1", "the answer of a committed COPY lost, \"paraccel\"", {"^copy @2"});
}

TEST_F(LostAnswer, PostgresParAccelTwice)
{
    RunThroughProxy(true, "paraccel", "1,0,0,0",
                    "the answer of a committed INSERT lost, then the answer of the question after it, \"paraccel\"",
                    {"^INSERT@2", "txid_status"});
}

// "other": every write is a transaction of its own, committed by the
// driver's COMMIT (the driver may put a savepoint before a statement).
TEST_F(LostAnswer, PostgresOtherCommit)
{
    RunThroughProxy(true, "postgresql", "1,0,0,0", "the answer of the COMMIT of an INSERT lost, \"other\"",
                    {"^COMMIT$@2"});
}

TEST_F(LostAnswer, PostgresOtherCopy)
{
    RunThroughProxy(true, "postgresql", "0,0,0,1",
                    "the answer of a COPY lost, then that of the COMMIT of a COPY, \"other\"",
                    {"(^|;)copy @2", "^COMMIT$"});
}

TEST_F(LostAnswer, PostgresOtherTwice)
{
    RunThroughProxy(true, "postgresql", "1,0,0,0",
                    "the answer of the COMMIT of an INSERT lost, then the answer of the question after it, \"other\"",
                    {"^COMMIT$@2", "txid_status"});
}

// "mysql": every multi-row INSERT is an XA transaction.
TEST_F(LostAnswer, MariaDBPrepare)
{
    RunThroughProxy(false, "mysql", "1,0,0,0", "the answer of an INSERT with its XA PREPARE lost, \"mysql\"",
                    {"XA PREPARE@2"});
}

TEST_F(LostAnswer, MariaDBCommit)
{
    RunThroughProxy(false, "mysql", "1,0,0,0", "the answer of an XA COMMIT lost, \"mysql\"", {"^XA COMMIT@2"});
}

TEST_F(LostAnswer, MariaDBPrepareThenTheResolvingCommit)
{
    RunThroughProxy(false, "mysql", "1,0,0,0",
                    "the answer of an XA PREPARE lost, then that of the XA COMMIT that resolved it, \"mysql\"",
                    {"XA PREPARE ('[^']*')@2", "^XA COMMIT {1}"});
}

// A server whose processes are all stopped (SIGSTOP) keeps its connections
// open and answers nothing. A request without an answer past its time limit
// has its connection cut, and the login time-out bounds the new connections
// the retries make: a write ends in bounded time with its rows reported as
// not written; a server that is continued within the retries gets its rows
// exactly once. The limits (300 s and 10 s in the program) are 2 s here,
// and the pauses of the retries are not waited for.
class ServerFrozen : public SqlFaultTest
{
protected:
    // iCount rows (id, qty, small, price, note) of negative numbers from -iFirst down.
    static ZBase::SmartPtrI<ZDb::Table> Rows(int iFirst, int iCount)
    {
        std::vector<std::vector<TestSupport::CellText>> lRows;
        for (int lRow = 0; lRow < iCount; ++lRow)
        {
            const std::string lValue = std::to_string(-(iFirst + lRow));
            lRows.push_back({lValue, lValue, "1", lValue, lValue});
        }
        return TestSupport::MakeTable(5, lRows);
    }
    std::wstring InsertText() const
    {
        return ZBase::UTF8ToWideChar("INSERT INTO " + mTables[0] + " (id,qty,small,price,note) Values(?,?,?,?,?)")
            .str();
    }

    void SetUp() override
    {
        SqlFaultTest::SetUp();
        ZDb::SetTimeLimitsForTests(2, 2);
    }
    void TearDown() override
    {
        SqlFaultTest::TearDown();  // continues the server before the pool's connections go
        TestSupport::DiscardConnectionPool();
        ZDb::SetTimeLimitsForTests(0, 0);
    }

    // One INSERT of 100 rows on the pool.
    void InsertHundredRows()
    {
        ZSQLTEST::ODBCWrapper::SetInsertBatchSize(1);
        ZBase::SmartPtrI<ZDb::Table> lRowsPtr = Rows(100000, 100);
        ZSQLTEST::ODBCWrapper::InsertWithBuffer(InsertText().c_str(), {true, true, true, true, false}, lRowsPtr, false);
    }
};

TEST_F(ServerFrozen, ForGoodAWriteEndsAndReportsItsRowsAsNotWritten)
{
    if (!StartOnPrivatePostgres(36)) GTEST_SKIP() << mSkipReason;
    TestSupport::RetryPauses lPauses;
    const ZSQLTEST::ODBCWrapper::RowsNotWritten_t lBefore = ZSQLTEST::ODBCWrapper::GetRowsNotWritten();
    ZSQLTEST::ODBCWrapper::InitConnectionPool(2, TestSupport::Sql(mConnection), ZDb::DBTypeParAccel);
    FreezePrivatePostgres(true);
    InsertHundredRows();
    ZSQLTEST::ODBCWrapper::FinalFlush();
    const ZSQLTEST::ODBCWrapper::RowsNotWritten_t lAfter = ZSQLTEST::ODBCWrapper::GetRowsNotWritten();
    EXPECT_EQ(lAfter.InsertedAndCopied() - lBefore.InsertedAndCopied(), 100u);
    EXPECT_EQ(lPauses.Count(), ZSQLTEST::ODBCWrapper::kRetryAttempts);
    FreezePrivatePostgres(false);
    EXPECT_EQ(Admin().Count(mTables[0]), 2) << "rows were written";
    Report("every process of PostgreSQL stopped for good before a \"paraccel\" INSERT of 100 rows",
           "the write ended after its 5 attempts (answer and login limits of 2 s), its 100 rows reported as not "
           "written, none in the table");
}

TEST_F(ServerFrozen, PastTheAnswerLimitThenContinuedTheRowsArriveOnce)
{
    if (!StartOnPrivatePostgres(36)) GTEST_SKIP() << mSkipReason;
    TestSupport::RetryPauses lPauses;
    // Continued during the second pause: the third attempt finds it answering.
    lPauses.OnPause(
        [this](int iPause)
        {
            if (iPause == 2) FreezePrivatePostgres(false);
        });
    const ZSQLTEST::ODBCWrapper::RowsNotWritten_t lBefore = ZSQLTEST::ODBCWrapper::GetRowsNotWritten();
    ZSQLTEST::ODBCWrapper::InitConnectionPool(2, TestSupport::Sql(mConnection), ZDb::DBTypeParAccel);
    {
        // The first write opens the connection's known transaction.
        ZSQLTEST::ODBCWrapper::SetInsertBatchSize(1);
        ZBase::SmartPtrI<ZDb::Table> lRowPtr = Rows(1000, 1);
        ZSQLTEST::ODBCWrapper::InsertWithBuffer(InsertText().c_str(), {true, true, true, true, false}, lRowPtr, false);
    }
    FreezePrivatePostgres(true);
    InsertHundredRows();
    ZSQLTEST::ODBCWrapper::FinalFlush();
    EXPECT_GE(lPauses.Count(), 2);
    EXPECT_EQ(ZSQLTEST::ODBCWrapper::GetRowsNotWritten().InsertedAndCopied(), lBefore.InsertedAndCopied());
    EXPECT_EQ(Admin().Count(mTables[0]), 2 + 1 + 100) << "the rows arrived once";
    Report(
        "every process of PostgreSQL stopped past the answer limit of a \"paraccel\" INSERT of 100 rows, "
        "continued two attempts later",
        "the write went on after the server came back; its 100 rows arrived once, none reported as lost");
}

TEST_F(ServerFrozen, ForAWhileTheRunWaitsAndMatches)
{
    ZDb::SetTimeLimitsForTests(0, 0);  // the program's own limits
    if (!StartOnPrivatePostgres(44)) GTEST_SKIP() << mSkipReason;
    WriteConfig("paraccel", mConnection, 6, "2,1,1,1");
    std::thread lInjector(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            FreezePrivatePostgres(true);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            FreezePrivatePostgres(false);
        });
    RunKestrum(150);
    lInjector.join();
    const long long lMatched = ExpectMatchingRun();
    ExpectDistinctKeys();
    ExpectUpdateValues();
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    Report(
        "every process of PostgreSQL stopped for 5 s, 2 s into a 6 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)",
        "exit 0, \"match\", " + std::to_string(lMatched) +
            " rows handed over = table growth, keys distinct, UPDATE values in place, none lost");
}

// Under a sanitizer: a clean run, and the run whose sessions are killed.
class SanitizedRun : public BackendsKilled
{
};

TEST_F(SanitizedRun, PostgresParAccel)
{
    if (!StartOnTestServer(true)) GTEST_SKIP() << mSkipReason;
    WriteConfig("paraccel", mConnection, 0, "2,1,1,1", 60);
    RunKestrum(240);
    const long long lMatched = ExpectMatchingRun();
    ExpectDistinctKeys();
    EXPECT_EQ(Admin().Count(mTables[0] + " WHERE note = 'before'"), 0) << "the UPDATE items did not run";
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    Report("none: a \"paraccel\" run of INSERT, SELECT, UPDATE and COPY items",
           "exit 0, \"match\", " + std::to_string(lMatched) + " rows, no sanitizer report, no password shown");
}

TEST_F(SanitizedRun, BackendsKilledPostgres)
{
    KillPostgresBackends();
}
}  // namespace
