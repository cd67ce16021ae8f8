// SQL runs of the real executable under real faults: every session of the
// run killed every 5 s (PostgreSQL and MariaDB), PostgreSQL restarted in the
// middle of a run, and PostgreSQL down for longer than the retries last.
// The PostgreSQL cases that disturb the server start a private one of their
// own; the others use the test servers of scripts/servers.sh and skip when
// those do not run. The sanitizer builds run a clean run and the killed
// sessions (reconnections and retries on several threads at once).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/sqlfaults/sqlfaults_support.h"
#include "tests/support/faultchecks.h"
#include "tests/support/files.h"
#include "tests/support/sqlservers.h"

namespace
{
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
        ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
        EXPECT_GE(lKiller.RoundsThatKilled(), 3) << "rounds that found sessions to terminate";
        Report("pg_terminate_backend on all " + std::to_string(lKiller.SessionsKilled()) + " sessions of the run in " +
                   std::to_string(lKiller.RoundsThatKilled()) +
                   " rounds, every 5 s of a 30 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)",
               "exit 0, \"match\", " + std::to_string(lMatched) +
                   " rows handed over = table growth, keys distinct, none given up, no password shown");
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
    ExpectNoPasswordShown(lPassword);
    // A session lost after its CREATE PROCEDURE leaves the procedure behind;
    // the thread's next UPDATE batch must not trip over it.
    EXPECT_EQ(mResult.mLog.find("already exists"), std::string::npos) << "an UPDATE batch met a procedure left behind";
    EXPECT_GE(lKiller.RoundsThatKilled(), 3) << "rounds that found sessions to kill";
    Report("KILL on all " + std::to_string(lKiller.SessionsKilled()) + " sessions of the run in " +
               std::to_string(lKiller.RoundsThatKilled()) +
               " rounds, every 5 s of a 30 s \"mysql\" run (INSERT, SELECT, UPDATE)",
           "exit 0, \"match\", " + std::to_string(lMatched) +
               " rows handed over = table growth, keys distinct, none given up, no UPDATE batch failed on a "
               "leftover procedure, no password shown");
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
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    Report("pg_ctl restart -m fast of the server 5 s into a 12 s \"paraccel\" run (INSERT, SELECT, UPDATE, COPY)",
           "exit 0, \"match\", " + std::to_string(lMatched) +
               " rows handed over = table growth, keys distinct, no password shown");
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
    const std::optional<long long> lGivenUp =
        TestSupport::NumberAfter(mResult.mStdout, "Inserted and copied rows not written: ");
    const std::optional<long long> lSent = TestSupport::NumberAfter(mResult.mStdout, "Total Insert and copy rows: ");
    const long long lAfter = TotalRows();
    ASSERT_TRUE(lGivenUp && lSent);
    EXPECT_GT(*lGivenUp, 0) << "no rows reported as given up";
    EXPECT_EQ(Verdict(), "not match");
    EXPECT_NE(mResult.mStdout.find("Some of the Insert or copy Statements failed"), std::string::npos)
        << "no failure line";
    // Every row handed over either arrived or was reported as given up.
    EXPECT_EQ(*lSent - (lAfter - mRowsBefore), *lGivenUp) << "rows handed over, arrived and given up";
    std::string lLog = mResult.mLog;
    for (char& lrChar : lLog) lrChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lrChar)));
    EXPECT_NE(lLog.find("given up"), std::string::npos) << "the rows given up are not in kestrum.log";
    ExpectNoPasswordShown(SqlFaults::PasswordOf(mConnection));
    Report(
        "PostgreSQL stopped for 44 s (past the 5 attempts, 10 s apart, of the writes it met) during a "
        "\"paraccel\" run (INSERT, COPY)",
        "exit 0 within the bound, " + std::to_string(*lGivenUp) + " of " + std::to_string(*lSent) +
            " rows reported as given up with their statement or table, the rest arrived, \"not match\", no "
            "password shown");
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
