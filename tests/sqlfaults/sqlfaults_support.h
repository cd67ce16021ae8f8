// SQL runs of the real executable under real faults: the servers they run
// against (the test servers of scripts/servers.sh, or a private PostgreSQL
// of its own for a case that stops or restarts it), the servers'
// administrator clients, the two test tables, and the checks every case
// makes. Every case checks that the password of the connection string
// shows nowhere in the console, kestrum.log or KestrumResult.xls, and
// prints one line: what was injected, what was verified.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/sqlrun.h"
#include "tests/support/temporaryfolder.h"

namespace SqlFaults
{
// The variables an env.sh of scripts/servers.sh exports.
using Variables = std::map<std::string, std::string>;
Variables ReadEnvironmentFile(const std::string& irPath);
std::vector<std::pair<std::string, std::string>> AsEnvironment(const Variables& irVariables);
// The value of "Pwd=" in a connection string.
std::string PasswordOf(const std::string& irConnectionString);

// SQL through the administrator's command-line client of a server (psql or
// mariadb, as env.sh names it, over the socket).
class AdminClient
{
public:
    AdminClient(bool iIsPostgres, const Variables& irVariables);
    // The rows, one a line (no header); a failure fails the test.
    std::string Run(const std::string& irSQL) const;
    // The same without a failure: empty when it fails.
    std::optional<std::string> TryRun(const std::string& irSQL) const;
    // "SELECT count(*) FROM <irFrom>"; -1 when it fails.
    long long Count(const std::string& irFrom) const;

private:
    TestSupport::ProcessResult Execute(const std::string& irSQL) const;

    bool mIsPostgres;
    std::vector<std::string> mCommand;
    std::vector<std::pair<std::string, std::string>> mEnvironment;
};

// Ends the sessions of one login every interval, on a thread of its own,
// until Stop; counts what each round ended.
class SessionKiller
{
public:
    SessionKiller(const AdminClient& irAdmin, bool iIsPostgres, const std::string& irUser,
                  std::chrono::seconds iInterval);
    ~SessionKiller() { Stop(); }
    SessionKiller(const SessionKiller&) = delete;
    SessionKiller& operator=(const SessionKiller&) = delete;

    void Stop();
    // Read after Stop.
    long long SessionsKilled() const;
    int RoundsThatKilled() const;

private:
    void KillOnce();

    const AdminClient& mAdmin;
    const bool mIsPostgres;
    const std::string mUser;
    std::mutex mMutex;  // guards mStopping and mKills; the killer thread and the test's
    std::condition_variable mWake;
    bool mStopping = false;
    std::vector<long long> mKills;  // sessions ended per round
    std::thread mThread;
};

// A proxy (cutproxy.js, on Node.js) between kestrum and a server that
// swallows the answers of chosen statements and cuts their connections;
// its rules are those of cutproxy.js. It runs until Stop.
class CutProxy
{
public:
    CutProxy(const TestSupport::TemporaryFolder& irFolder, bool iIsPostgres, int iServerPort,
             const std::vector<std::string>& irRules);
    ~CutProxy() { Stop(); }
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    // The port it listens on; 0 when it did not start.
    int Port() const { return mPort; }
    void Stop();
    // Read after Stop: the connections it cut, and its log.
    int Cuts() const;
    std::string Log() const;

private:
    const TestSupport::TemporaryFolder& mFolder;
    int mPort = 0;
    std::thread mThread;
    TestSupport::ProcessResult mResult;
};
// Node.js, which the proxy needs, is on the PATH.
bool HasNode();

// The fixture of one case: its servers, tables, configuration and run.
class SqlFaultTest : public testing::Test
{
protected:
    void TearDown() override;

    // The start of a case: its server, the test tables, mRowsBefore and
    // (on PostgreSQL) the test login's mConnection. False when the case is
    // to be skipped (the reason in mSkipReason) or has failed.
    //
    // On the test servers of scripts/servers.sh.
    bool StartOnTestServer(bool iIsPostgres);
    // On a private PostgreSQL under this test's folder, on the first free
    // port from the test servers' PostgreSQL port + iPortOffset: cases
    // running at once, and the test runs of others, have ports of their own.
    bool StartOnPrivatePostgres(int iPortOffset);
    // pg-server.sh restart|stop|start of the private server.
    TestSupport::ProcessResult ControlPrivatePostgres(const std::string& irAction) const;
    // Every process of the private server stopped (SIGSTOP: its connections
    // stay open and answer nothing) or continued. TearDown continues it.
    void FreezePrivatePostgres(bool iFrozen);

    // Two test tables in this catalog order: <prefix>_a without a key, which
    // gets every item kind (INSERT and COPY items of one step carry the same
    // generated keys) and holds the row its UPDATE items aim at (an index on
    // id lets an UPDATE batch find it without scanning every row), and
    // <prefix>_b_keyed with a primary key, which gets only INSERT items when
    // SQLTypes starts with 2. Dropped at the end on the shared servers.
    void CreateTables();
    long long TotalRows() const;

    // The configuration's test tables: both (by default), or the table
    // without a key alone, where a row written twice shows as one more row.
    bool mOnlyTheTableWithoutKey = false;
    void WriteConfig(const std::string& irDBType, const std::string& irConnection, int iSeconds,
                     const std::string& irSQLTypes, int iGenerateIDs = 0, int iInsertBatch = 100);
    // Runs the program in the run folder, bounded by iSeconds; a run that
    // does not end in time fails the test.
    void RunKestrum(int iSeconds);

    // The run ended normally, every row handed over arrived once: the growth
    // of the tables equals "Total Insert and copy rows", the verdict is
    // "match", no row was left unwritten. Returns the rows handed over.
    long long ExpectMatchingRun();
    // The keyed table holds every generated key once.
    void ExpectDistinctKeys();
    // The UPDATE items rewrote the row they aim at with the values of writer
    // 0's first step (which its INSERT and COPY items also wrote into rows
    // of that id), left the other rows alone, and none of them was lost.
    void ExpectUpdateValues();
    void ExpectNoPasswordShown(const std::string& irPassword);
    // The last field of the result file's last line.
    std::string Verdict() const;
    void Report(const std::string& irInjected, const std::string& irVerified) const;

    const AdminClient& Admin() const { return *mAdmin; }
    const Variables& Servers() const { return mServers; }

    std::string mSkipReason;
    long long mRowsBefore = 0;
    std::string mConnection;
    std::vector<std::string> mTables;
    TestSupport::TemporaryFolder mRun;
    TestSupport::ProcessResult mResult;

private:
    bool UseTestServers(bool iIsPostgres);
    bool StartPrivatePostgres(int iFirstPort);
    bool StartCase();

    TestSupport::TemporaryFolder mServersFolder;
    bool mIsPostgres = true;
    bool mPrivate = false;
    bool mFrozen = false;
    int mPrivatePort = 0;
    Variables mServers;
    std::optional<AdminClient> mAdmin;
};
}  // namespace SqlFaults
