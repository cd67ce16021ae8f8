/*
 * Runs Kestrum against PostgreSQL or MariaDB while sessions are killed, connections are cut or the
 * server is frozen, then checks that the rows reported match the rows stored. A test first picks
 * the shared servers or starts a private PostgreSQL; both paths fill mServers and mAdmin, then
 * StartCase creates the tables and records mRowsBefore. WriteConfig and RunKestrum follow and
 * leave mResult for the Expect methods, which compare it with counts fetched through AdminClient.
 * SessionKiller and CutProxy work on threads of their own and have to be stopped before their
 * results are read. TearDown drops the shared tables or shuts the private server down.
 */
#include "tests/sqlfaults/sqlfaults_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "tests/support/faultchecks.h"
#include "tests/support/files.h"

#ifndef KESTRUM_SOURCE_DIR
#error "KESTRUM_SOURCE_DIR must name the source folder (for scripts/servers.sh)"
#endif
#ifndef KESTRUM_BUILD_KIND
#error "KESTRUM_BUILD_KIND must say how the executable was built (\"plain\" or the sanitizers)"
#endif

namespace SqlFaults
{
namespace
{
const char* const kServersScript = KESTRUM_SOURCE_DIR "/scripts/servers.sh";

// Someone answers on 127.0.0.1:iPort.
bool PortInUse(int iPort)
{
    const int lSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in lAddress{};
    lAddress.sin_family = AF_INET;
    lAddress.sin_port = htons(static_cast<std::uint16_t>(iPort));
    lAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only a completed connect counts as in use, so a port that is bound but not listening is
    // reported as free.
    const bool lAnswered = ::connect(lSocket, reinterpret_cast<sockaddr*>(&lAddress), sizeof lAddress) == 0;
    ::close(lSocket);
    return lAnswered;
}

// Splits at white space only and knows no quoting, so an admin command whose argument holds a
// blank would fall apart into two arguments.
std::vector<std::string> Words(const std::string& irText)
{
    std::istringstream lStream(irText);
    std::vector<std::string> lWords;
    for (std::string lWord; lStream >> lWord;) lWords.push_back(lWord);
    return lWords;
}

std::string Trimmed(std::string iText)
{
    while (!iText.empty() && std::isspace(static_cast<unsigned char>(iText.back()))) iText.pop_back();
    return iText;
}

// Finds irLine at the start of a line; the newline put in front lets the first line match too. It
// compares a beginning, not a whole line, so callers end the text with a blank or "\n" where "0"
// must not also match "07".
bool HasLine(const std::string& irText, const std::string& irLine)
{
    return ("\n" + irText).find("\n" + irLine) != std::string::npos;
}
}  // namespace

Variables ReadEnvironmentFile(const std::string& irPath)
{
    // Lines of "export NAME='VALUE'", a quote inside written as '\''.
    Variables lVariables;
    std::istringstream lLines(TestSupport::ReadWholeFile(irPath));
    for (std::string lLine; std::getline(lLines, lLine);)
    {
        if (lLine.rfind("export ", 0) != 0) continue;
        const std::size_t lEquals = lLine.find('=');
        // Two quotes must follow the equals sign, so the shortest accepted line is one with an
        // empty value. For "export A='x'" the size is 12 and lEquals is 8: the value is 1
        // character from position 10, the name 1 character from position 7.
        if (lEquals == std::string::npos || lLine.size() < lEquals + 3) continue;
        std::string lValue = lLine.substr(lEquals + 2, lLine.size() - lEquals - 3);
        // Searching on from lAt + 1 steps over the quote just written, so it is not taken as the
        // start of another escape. "it'\''s" becomes "it's".
        for (std::size_t lAt = lValue.find("'\\''"); lAt != std::string::npos; lAt = lValue.find("'\\''", lAt + 1))
            lValue.replace(lAt, 4, "'");
        lVariables[lLine.substr(7, lEquals - 7)] = lValue;
    }
    return lVariables;
}

std::vector<std::pair<std::string, std::string>> AsEnvironment(const Variables& irVariables)
{
    return std::vector<std::pair<std::string, std::string>>(irVariables.begin(), irVariables.end());
}

// Returns what follows "pwd=" in any case of letters, up to the next semicolon, or an empty string
// when there is none. In "Driver=x;PWD=abc;" the key is found at 9, the value starts at 13 and the
// semicolon at 16 leaves 3 characters.
std::string PasswordOf(const std::string& irConnectionString)
{
    // Only the copy is lowered. It has the same length, so a position found in it also fits the
    // original, from which the password is taken with its case intact.
    std::string lLower = irConnectionString;
    for (char& lrChar : lLower) lrChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lrChar)));
    const std::size_t lAt = lLower.find("pwd=");
    if (lAt == std::string::npos) return "";
    const std::size_t lStart = lAt + 4;
    // Without a closing semicolon find gives npos; the count is then far past the end and substr
    // stops at the end of the string.
    return irConnectionString.substr(lStart, irConnectionString.find(';', lStart) - lStart);
}

// The admin variable for the chosen server has to be present in irVariables, since at() throws
// otherwise.
AdminClient::AdminClient(bool iIsPostgres, const Variables& irVariables)
    : mIsPostgres(iIsPostgres),
      mCommand(Words(irVariables.at(iIsPostgres ? "KESTRUM_PG_ADMIN" : "KESTRUM_MARIADB_ADMIN"))),
      mEnvironment(AsEnvironment(irVariables))
{
    // The flag that takes the SQL text comes last, because Execute appends the statement as the
    // next argument. The other flags leave out headers and table borders, so that Count and
    // KillOnce can parse the bare output.
    if (mIsPostgres)
        mCommand.insert(mCommand.end(), {"-v", "ON_ERROR_STOP=1", "-At", "-c"});
    else
        mCommand.insert(mCommand.end(), {"-N", "-B", "-e"});
}

TestSupport::ProcessResult AdminClient::Execute(const std::string& irSQL) const
{
    TestSupport::Command lCommand;
    lCommand.mArguments = mCommand;
    lCommand.mArguments.push_back(irSQL);
    lCommand.mEnvironment = mEnvironment;
    lCommand.mTimeLimit = std::chrono::seconds(60);
    return TestSupport::RunProgram(lCommand);
}

// For statements that may fail during a fault: a failure gives nullopt and does not fail the test,
// unlike Run.
std::optional<std::string> AdminClient::TryRun(const std::string& irSQL) const
{
    TestSupport::ProcessResult lResult = Execute(irSQL);
    if (lResult.mExitCode != 0) return std::nullopt;
    return std::move(lResult.mStdout);
}

std::string AdminClient::Run(const std::string& irSQL) const
{
    TestSupport::ProcessResult lResult = Execute(irSQL);
    // How the client ended (a time limit, the server's message) says why.
    EXPECT_EQ(lResult.mExitCode, 0) << irSQL << ": " << lResult.Describe();
    // After a failure the output is dropped, which Count turns into -1.
    return lResult.mExitCode == 0 ? std::move(lResult.mStdout) : std::string();
}

// irFrom is everything after FROM, so it can carry a WHERE clause or a subquery as well as a table
// name. The result is -1 when the query failed, which no real count can be.
long long AdminClient::Count(const std::string& irFrom) const
{
    const std::string lRows = Trimmed(Run("SELECT count(*) FROM " + irFrom));
    return lRows.empty() ? -1 : std::stoll(lRows);
}

SessionKiller::SessionKiller(const AdminClient& irAdmin, bool iIsPostgres, const std::string& irUser,
                             std::chrono::seconds iInterval)
    : mAdmin(irAdmin), mIsPostgres(iIsPostgres), mUser(irUser)
{
    mThread = std::thread(
        [this, iInterval]
        {
            std::unique_lock<std::mutex> lLock(mMutex);
            // The wait ends early with true once mStopping is set; a timeout gives false and
            // starts a round. The first kill therefore comes one interval after construction, not
            // at once.
            while (!mWake.wait_for(lLock, iInterval, [this] { return mStopping; }))
            {
                // KillOnce takes mMutex itself, so holding it here would deadlock. Giving it up
                // also lets Stop set its flag while a slow round is running.
                lLock.unlock();
                KillOnce();
                lLock.lock();
            }
        });
}

// One round: ends the sessions of mUser and appends the number to mKills. A round whose query
// fails is recorded as 0, so mKills has one entry for each round.
void SessionKiller::KillOnce()
{
    long long lKilled = 0;
    if (mIsPostgres)
    {
        // The admin's own session is left out, as it would otherwise end itself before the count
        // came back if it ran under the same user.
        const std::optional<std::string> lCount =
            mAdmin.TryRun("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = '" + mUser +
                          "' AND pid <> pg_backend_pid()");
        if (lCount && !Trimmed(*lCount).empty()) lKilled = std::stoll(Trimmed(*lCount));
    }
    else
    {
        const std::optional<std::string> lIds =
            mAdmin.TryRun("SELECT id FROM information_schema.processlist WHERE user = '" + mUser + "'");
        // MariaDB ends sessions one statement at a time. A session that is gone before its KILL
        // makes that statement fail and is not counted.
        for (const std::string& lId : Words(lIds.value_or("")))
            if (mAdmin.TryRun("KILL " + lId)) ++lKilled;
    }
    std::lock_guard<std::mutex> lLock(mMutex);
    mKills.push_back(lKilled);
}

// Ends the thread after the round in progress. A second call does no harm, since the thread is no
// longer joinable.
void SessionKiller::Stop()
{
    {
        // The flag is set under the mutex so that the change cannot fall between the thread's
        // check and its wait. The lock is gone before the join, because KillOnce needs it to
        // finish.
        std::lock_guard<std::mutex> lLock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
}

// Reads mKills without the mutex, as RoundsThatKilled does, so call it after Stop.
long long SessionKiller::SessionsKilled() const
{
    long long lSum = 0;
    for (long long lKilled : mKills) lSum += lKilled;
    return lSum;
}

int SessionKiller::RoundsThatKilled() const
{
    int lRounds = 0;
    // The comparison adds 1 for a round that ended at least one session and 0 otherwise: kills of
    // 0, 3 and 2 make 2 rounds.
    for (long long lKilled : mKills) lRounds += lKilled > 0;
    return lRounds;
}

// Stops or continues the postmaster and its direct children with signals. A frozen server keeps
// its connections open but answers nothing, which clients see as a hang and not as a disconnect.
void SqlFaultTest::FreezePrivatePostgres(bool iFrozen)
{
    ASSERT_TRUE(mPrivate) << "only a private server is frozen";
    std::istringstream lPidFile(
        TestSupport::ReadWholeFile(mServersFolder.FilePath("servers") + "/pg/data/postmaster.pid"));
    int lPostmaster = 0;
    // The first line of postmaster.pid is the process number. If it cannot be read the value stays
    // 0, and the assertion ends the method before kill(0, ...) could signal the test's own process
    // group.
    lPidFile >> lPostmaster;
    ASSERT_GT(lPostmaster, 0) << "no postmaster.pid";
    // The postmaster first: stopped, it starts no child while the others
    // are looked for.
    if (iFrozen) ::kill(lPostmaster, SIGSTOP);
    std::vector<int> lPids{lPostmaster};
    for (const auto& lEntry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string lName = lEntry.path().filename().string();
        // Folders in /proc with a purely numeric name are processes; the rest is skipped.
        if (lName.find_first_not_of("0123456789") != std::string::npos) continue;
        // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold
        // blanks. Empty when the process ended while the folder was read.
        const std::string lStat = TestSupport::ReadWholeFile(lEntry.path().string() + "/stat");
        // The last bracket ends the name even if the name holds brackets itself. For "812
        // (postgres) S 790 ..." the text after it yields state S and parent 790.
        const std::size_t lNameEnd = lStat.rfind(')');
        if (lNameEnd == std::string::npos) continue;
        std::istringstream lFields(lStat.substr(lNameEnd + 1));
        std::string lState;
        int lParent = 0;
        lFields >> lState >> lParent;
        if (lParent == lPostmaster) lPids.push_back(std::atoi(lName.c_str()));
    }
    // The postmaster is in the list too: a second SIGSTOP changes nothing for it, and on thawing
    // this is where it gets its SIGCONT.
    for (int lPid : lPids) ::kill(lPid, iFrozen ? SIGSTOP : SIGCONT);
    mFrozen = iFrozen;
}

void SqlFaultTest::TearDown()
{
    // A stopped process does not act on a normal shutdown signal, so the server has to be
    // continued before it is asked to go down.
    if (mFrozen) FreezePrivatePostgres(false);
    if (!mPrivate)
    {
        // The shared servers stay up; only this case's tables go. mAdmin is empty when the case
        // was skipped, and a failed DROP is ignored.
        if (mAdmin)
            for (const std::string& lTable : mTables) mAdmin->TryRun("DROP TABLE IF EXISTS " + lTable);
        return;
    }
    TestSupport::Command lCommand;
    lCommand.mArguments = {kServersScript, "down", "pg"};
    // The same folder and port as in the last start attempt, so the script is pointed at this
    // server and not at the shared ones.
    lCommand.mEnvironment = {{"KESTRUM_SERVERS_DIR", mServersFolder.FilePath("servers")},
                             {"KESTRUM_PG_PORT", std::to_string(mPrivatePort)}};
    lCommand.mTimeLimit = std::chrono::seconds(90);
    TestSupport::RunProgram(lCommand);
}

// Picks the servers already running. False means that they are not there and mSkipReason says why;
// no failure is recorded, so the caller can skip the test.
bool SqlFaultTest::UseTestServers(bool iIsPostgres)
{
    mIsPostgres = iIsPostgres;
    const char* lpcFolder = std::getenv("KESTRUM_SERVERS_DIR");
    // A variable that is set but empty counts as not set and gives the default folder.
    const std::string lEnvFile = std::string(lpcFolder && *lpcFolder ? lpcFolder : "/tmp/kestrum-servers") + "/env.sh";
    if (!TestSupport::FileExists(lEnvFile))
    {
        mSkipReason = "no test servers (" + lEnvFile + " is missing): start them with scripts/servers.sh up";
        return false;
    }
    mServers = ReadEnvironmentFile(lEnvFile);
    const char* lpcConnection = iIsPostgres ? "KESTRUM_PG_ODBC" : "KESTRUM_MARIADB_ODBC";
    if (mServers.count(lpcConnection) == 0)
    {
        mSkipReason = std::string("no ") + (iIsPostgres ? "PostgreSQL" : "MariaDB") +
                      " test server: start the test servers with scripts/servers.sh up";
        return false;
    }
    mAdmin.emplace(iIsPostgres, mServers);
    return true;
}

// Starts a server for this case alone, which can be frozen or restarted without disturbing others.
// A missing installation gives false with mSkipReason, whereas a server that does not start is a
// test failure.
bool SqlFaultTest::StartPrivatePostgres(int iFirstPort)
{
    if (!std::filesystem::exists("/usr/lib/postgresql/15/bin/pg_ctl"))
    {
        mSkipReason = "PostgreSQL 15 is not installed";
        return false;
    }
    mIsPostgres = true;
    // Set before the first attempt, so that TearDown runs the script's "down" even if no attempt
    // succeeds.
    mPrivate = true;
    // The server's own user (when started by root) goes through the folder.
    std::filesystem::permissions(mServersFolder.Path(), std::filesystem::perms(0755));
    const std::string lFolder = mServersFolder.FilePath("servers");
    int lPort = iFirstPort;
    TestSupport::ProcessResult lStarted;
    // At most five starts, each on a higher port than the one before. With 55432 in use the first
    // attempt takes 55433; if that fails, the next one begins looking at 55434.
    for (int lAttempt = 0; lAttempt < 5; ++lAttempt, ++lPort)
    {
        // A port taken in between moves the server on to the next one.
        while (PortInUse(lPort)) ++lPort;
        mPrivatePort = lPort;
        std::error_code lIgnored;
        // Each attempt begins with an empty folder, so nothing left by a failed start gets into
        // the next.
        std::filesystem::remove_all(lFolder, lIgnored);
        std::filesystem::create_directory(lFolder);
        std::filesystem::permissions(lFolder, std::filesystem::perms(0755));
        TestSupport::Command lCommand;
        lCommand.mArguments = {kServersScript, "up", "pg"};
        lCommand.mEnvironment = {{"KESTRUM_SERVERS_DIR", lFolder},
                                 {"KESTRUM_PG_PORT", std::to_string(lPort)},
                                 {"KESTRUM_TEST_PASSWORD", "sqlfaults-Secret-" + std::to_string(::getpid())}};
        lCommand.mTimeLimit = std::chrono::seconds(120);
        lStarted = TestSupport::RunProgram(lCommand);
        if (lStarted.mExitCode == 0)
        {
            mServers = ReadEnvironmentFile(lFolder + "/env.sh");
            mAdmin.emplace(true, mServers);
            return true;
        }
    }
    ADD_FAILURE() << "the private PostgreSQL did not start: " << lStarted.Describe();
    return false;
}

bool SqlFaultTest::StartOnTestServer(bool iIsPostgres)
{
    // When the servers are missing, && keeps StartCase from running, which needs mAdmin.
    return UseTestServers(iIsPostgres) && StartCase();
}

// The offset lets cases begin at different ports: with KESTRUM_PG_PORT unset and an offset of 10,
// the search starts at 55442.
bool SqlFaultTest::StartOnPrivatePostgres(int iPortOffset)
{
    const char* lpcPort = std::getenv("KESTRUM_PG_PORT");
    return StartPrivatePostgres((lpcPort && *lpcPort ? std::atoi(lpcPort) : 55432) + iPortOffset) && StartCase();
}

// The rows are counted after the tables are filled, so mRowsBefore includes the two starting rows.
// A failed statement shows up through HasFailure, because Run records it as a test failure.
bool SqlFaultTest::StartCase()
{
    CreateTables();
    mRowsBefore = TotalRows();
    if (mIsPostgres) mConnection = mServers.at("KESTRUM_PG_ODBC");
    return !HasFailure();
}

TestSupport::ProcessResult SqlFaultTest::ControlPrivatePostgres(const std::string& irAction) const
{
    TestSupport::Command lCommand;
    lCommand.mArguments = {mServers.at("KESTRUM_PG_CTL"), irAction};
    lCommand.mEnvironment = AsEnvironment(mServers);
    lCommand.mTimeLimit = std::chrono::seconds(120);
    return TestSupport::RunProgram(lCommand);
}

// Creates one table without a key and one with a primary key; mTables keeps them in that order,
// and other methods rely on it. The process number and a random number in the names keep runs on
// the same server apart.
void SqlFaultTest::CreateTables()
{
    std::mt19937 lRandom(std::random_device{}());
    const std::string lPrefix = "sqlf_" + std::to_string(::getpid()) + "_" +
                                std::to_string(std::uniform_int_distribution<int>(0, 32767)(lRandom));
    mTables = {lPrefix + "_a", lPrefix + "_b_keyed"};
    const std::string lDouble = mIsPostgres ? "double precision" : "double";
    const std::string lColumns = " bigint, qty integer, small smallint, price " + lDouble + ", note varchar(40))";
    std::string lSQL = "CREATE TABLE " + mTables[0] + " (id" + lColumns + "; CREATE TABLE " + mTables[1] +
                       " (id bigint PRIMARY KEY, qty integer, small smallint, price " + lDouble +
                       ", note varchar(40)); ";
    lSQL += "CREATE INDEX " + mTables[0] + "_id ON " + mTables[0] + " (id); ";
    // PostgreSQL makes the creating admin the owner, so the tables are handed to the user kestrum.
    if (mIsPostgres)
        lSQL += "ALTER TABLE " + mTables[0] + " OWNER TO kestrum; ALTER TABLE " + mTables[1] + " OWNER TO kestrum; ";
    // The row with id -10000 is the target of the UPDATE items, and the row with id 5 must stay as
    // it is. ExpectUpdateValues looks for both by these values.
    lSQL += "INSERT INTO " + mTables[0] + " VALUES (5, 1, 1, 1.5, 'keep'), (-10000, 2, 2, 2.5, 'before')";
    Admin().Run(lSQL);
}

long long SqlFaultTest::TotalRows() const
{
    long long lSum = 0;
    for (const std::string& lTable : mTables) lSum += Admin().Count(lTable);
    return lSum;
}

void SqlFaultTest::WriteConfig(const std::string& irDBType, const std::string& irConnection, int iSeconds,
                               const std::string& irSQLTypes, int iGenerateIDs, int iInsertBatch)
{
    TestSupport::SqlRunSettings lSettings;
    lSettings.mDBType = irDBType;
    lSettings.mConnectionString = irConnection;
    lSettings.mTestTableList = mOnlyTheTableWithoutKey ? mTables[0] : mTables[0] + ", " + mTables[1];
    lSettings.mSQLTypes = irSQLTypes;
    lSettings.mGenerateIDsCount = iGenerateIDs;
    lSettings.mDurationSeconds = iSeconds;
    lSettings.mInsertBatchSize = iInsertBatch;
    lSettings.mCopyBatch = 300;
    if (irDBType != "mysql") lSettings.mCopyFolder = mServers.at("KESTRUM_COPY_DIR") + "/";
    TestSupport::WriteConfiguration(mRun.FilePath("config.json"), TestSupport::SqlRunConfiguration(lSettings));
}

void SqlFaultTest::RunKestrum(int iSeconds)
{
    mResult = TestSupport::RunKestrum(mRun, {"config.json"}, std::chrono::seconds(iSeconds), AsEnvironment(mServers));
    // Only the time limit is checked here; exit code and output stay in mResult for the Expect
    // methods.
    EXPECT_FALSE(mResult.mTimedOut) << "the run did not end within " << iSeconds << " s (a thread hangs)";
}

// Checks a run that should have lost nothing, and returns the number of rows it reported. Needs
// StartCase and RunKestrum first. With 2 rows before and 1202 after, the run must report 1200.
long long SqlFaultTest::ExpectMatchingRun()
{
    SCOPED_TRACE(mResult.Describe().substr(0, 20000));
    TestSupport::ExpectNoCrashReport(mResult.Output());
    EXPECT_EQ(mResult.mExitCode, 0);
    const std::optional<long long> lSent = TestSupport::NumberAfter(mResult.mStdout, "Total Insert and copy rows: ");
    const long long lAfter = TotalRows();
    EXPECT_TRUE(lSent) << "no total of rows";
    EXPECT_GT(lSent.value_or(0), 0) << "no row was handed over";
    // A missing total counts as -1 here, so it does not pass as a match when the tables did not
    // grow at all.
    EXPECT_EQ(lAfter - mRowsBefore, lSent.value_or(-1)) << "the tables grew by another number than was handed over";
    EXPECT_EQ(Verdict(), "match");
    EXPECT_NE(mResult.mStdout.find("All Insert and copy Statements succeeded"), std::string::npos) << "no success line";
    EXPECT_TRUE(HasLine(mResult.mStdout, "Inserted and copied rows not written: 0 "))
        << "inserted rows were not written";
    EXPECT_TRUE(HasLine(mResult.mStdout, "Updated rows not written: 0\n")) << "updated rows were not written";
    return lSent.value_or(0);
}

void SqlFaultTest::ExpectDistinctKeys()
{
    const std::string& lKeyed = mTables[1];
    // Both counts agree only if no id is repeated. The alias is there because MariaDB demands a
    // name for a subquery in FROM.
    EXPECT_EQ(Admin().Count(lKeyed), Admin().Count("(SELECT DISTINCT id FROM " + lKeyed + ") AS d"))
        << lKeyed << " holds a key more than once";
}

void SqlFaultTest::ExpectUpdateValues()
{
    const std::string& lTable = mTables[0];
    EXPECT_EQ(Admin().Count(lTable + " WHERE note = 'before'"), 0) << "the row the UPDATE items aim at was not updated";
    EXPECT_EQ(
        Admin().Count(lTable + " WHERE id = -10000 AND NOT (qty = -10000 AND small = 10 AND price = -10000 AND note = "
                               "'-10000')"),
        0)
        << "a row the UPDATE items aim at holds other values than theirs";
    EXPECT_EQ(Admin().Count(lTable + " WHERE id = 5 AND note = 'keep'"), 1)
        << "an UPDATE touched a row it does not aim at";
    EXPECT_TRUE(HasLine(mResult.mStdout, "Updated rows not written: 0\n")) << "rows of UPDATE items were not written";
}

// Tells whether node can be run, which CutProxy needs for its script.
bool HasNode()
{
    TestSupport::Command lCommand;
    lCommand.mArguments = {"node", "--version"};
    lCommand.mTimeLimit = std::chrono::seconds(30);
    return TestSupport::RunProgram(lCommand).mExitCode == 0;
}

CutProxy::CutProxy(const TestSupport::TemporaryFolder& irFolder, bool iIsPostgres, int iServerPort,
                   const std::vector<std::string>& irRules)
    : mFolder(irFolder)
{
    TestSupport::Command lCommand;
    lCommand.mArguments = {"node",        KESTRUM_SOURCE_DIR "/tests/sqlfaults/cutproxy.js",
                           "--protocol",  iIsPostgres ? "pg" : "mysql",
                           "--target",    "127.0.0.1:" + std::to_string(iServerPort),
                           "--port-file", irFolder.FilePath("proxy.port"),
                           "--log",       irFolder.FilePath("proxy.log"),
                           "--stop-file", irFolder.FilePath("proxy.stop")};
    for (const std::string& lRule : irRules)
    {
        lCommand.mArguments.push_back("--cut");
        lCommand.mArguments.push_back(lRule);
    }
    lCommand.mTimeLimit = std::chrono::seconds(600);
    // The command is captured by value because the constructor returns while the thread still uses
    // it. mResult is written by this thread, so it may be read only after Stop has joined it.
    mThread = std::thread([this, lCommand] { mResult = TestSupport::RunProgram(lCommand); });
    // Waits up to 200 times 50 ms, about 10 seconds, for the port file. If nothing usable appears,
    // mPort stays 0.
    for (int lWait = 0; lWait < 200 && mPort == 0; ++lWait)
    {
        const std::string lPort = TestSupport::ReadWholeFile(irFolder.FilePath("proxy.port"));
        if (!lPort.empty())
            mPort = std::atoi(lPort.c_str());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Creates the stop file named on the proxy's command line, then waits for the process to end.
// Later calls return at once.
void CutProxy::Stop()
{
    if (!mThread.joinable()) return;
    TestSupport::WriteWholeFile(mFolder.FilePath("proxy.stop"), "");
    mThread.join();
}

std::string CutProxy::Log() const
{
    return TestSupport::ReadWholeFile(mFolder.FilePath("proxy.log"));
}

int CutProxy::Cuts() const
{
    // The newline in front makes a cut on the first line count, and text with "cut " in the middle
    // of a line is not counted.
    return TestSupport::CountOccurrences("\n" + Log(), "\ncut ");
}

void SqlFaultTest::ExpectNoPasswordShown(const std::string& irPassword)
{
    // config.json is left out of the search because the connection string written there holds the
    // password.
    TestSupport::ExpectNoSecretInFiles(mRun.Path(), {"config.json"}, irPassword);
}

// The last field of the last result line, or an empty string when there are no lines, which then
// fails the comparison with "match".
std::string SqlFaultTest::Verdict() const
{
    const std::vector<std::vector<std::string>> lLines =
        TestSupport::ReadResultLines(mRun.FilePath("KestrumResult.xls"));
    return lLines.empty() ? "" : lLines.back().back();
}

void SqlFaultTest::Report(const std::string& irInjected, const std::string& irVerified) const
{
    const std::string lKind = KESTRUM_BUILD_KIND;
    // Names the build kind unless it is plain, so that results from sanitizer builds can be told
    // apart.
    TestSupport::Report(irInjected + (lKind == "plain" ? "" : " (" + lKind + " build)"), irVerified);
}
}  // namespace SqlFaults
