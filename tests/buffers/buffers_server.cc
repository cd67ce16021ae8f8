#include "tests/buffers/buffers_server.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "codefromybimport/odbcwrapper_copysettings.h"
#include "tests/support/connectionpool.h"

namespace buffers_support
{
namespace
{
// The user name of a connection string.
std::string LoginOf(const std::string& irConnectionString)
{
    const std::size_t lStart = irConnectionString.find("Uid=") + 4;
    return irConnectionString.substr(lStart, irConnectionString.find(';', lStart) - lStart);
}
}  // namespace

void BufferServerTest::SetUp()
{
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ZSQLTEST::gPoolRecheckMilliseconds = 20;
    const char* lpcCopyFolder = std::getenv("KESTRUM_COPY_DIR");
    if (!Server().mIsPostgres) return;
    if (!lpcCopyFolder || !*lpcCopyFolder)
        GTEST_SKIP() << "KESTRUM_COPY_DIR is not set: start the servers with scripts/servers.sh up and source "
                        "${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh";
    mCopyFolder = std::string(lpcCopyFolder) + "/";
    mSavedRemotePath = ZSQLTEST::gRemotePath;
    mSavedCopyPath = ZSQLTEST::gCopyPath;
    // The test servers run on this machine: both names of the folder agree.
    ZSQLTEST::gRemotePath = Wide(mCopyFolder);
    ZSQLTEST::gCopyPath = Wide(mCopyFolder);
}

void BufferServerTest::TearDown()
{
    TestSupport::DiscardConnectionPool();
    mOccupantPtr.Reset(NULL);
    if (!mCopyFolder.empty())
    {
        ZSQLTEST::gRemotePath = mSavedRemotePath;
        ZSQLTEST::gCopyPath = mSavedCopyPath;
    }
    ServerTest::TearDown();
    for (const std::string& lFunction : mFunctions) ExecuteAsAdmin("drop function if exists " + lFunction + " cascade");
}

void BufferServerTest::InitPool(int iCount, const std::string& irConnectionString)
{
    InitPool(iCount, irConnectionString, Server().mDBType);
}

void BufferServerTest::InitPool(int iCount, const std::string& irConnectionString, ZDb::DATABASE_TYPE iType)
{
    ZSQLTEST::ODBCWrapper::InitConnectionPool(iCount, TestSupport::Sql(irConnectionString), iType);
}

void BufferServerTest::KillThePooledSession(const std::string& irConnectionString)
{
    KillSession(PooledSessionId());
    WaitForSessionsAtMost(irConnectionString, 0);
}

long long BufferServerTest::CountRows(const std::string& irTable)
{
    return std::stoll(Text(Query("select count(*) from " + Quoted(irTable)), 0, 0));
}

std::vector<std::string> BufferServerTest::LeftoverFiles() const
{
    const std::string lPrefix = std::to_string(::getpid()) + "_";
    std::vector<std::string> lFiles;
    if (!mCopyFolder.empty())
        for (const std::string& lName : TestSupport::FileNames(mCopyFolder))
            if (lName.rfind(lPrefix, 0) == 0) lFiles.push_back(mCopyFolder + lName);
    for (const std::string& lName : mTemporary.FileNames()) lFiles.push_back(mTemporary.FilePath(lName));
    return lFiles;
}

std::string BufferServerTest::CreateLoginFor(int iMaxConnections, const std::vector<std::string>& irTables)
{
    std::string lConnectionString = CreateLimitedLogin(iMaxConnections);
    if (!Server().mIsPostgres) return lConnectionString;  // it may use the whole database already
    const std::string lLogin = Quoted(LoginOf(lConnectionString));
    ExecuteAsAdmin("grant pg_read_server_files to " + lLogin);
    for (const std::string& lTable : irTables)
        ExecuteAsAdmin("grant select, insert, update, delete on " + Quoted(lTable) + " to " + lLogin);
    return lConnectionString;
}

void BufferServerTest::BlockThePool(const std::string& irConnectionString)
{
    InitPool(1, irConnectionString);
    const std::string lSession = PooledSessionId();
    KillSession(lSession);
    mOccupantPtr = OpenWhenASessionIsFree(irConnectionString);
    ASSERT_FALSE(mOccupantPtr.IsNull()) << "the killed session never gave its slot back";
}

void BufferServerTest::FreeTheSlot(const std::string& irConnectionString)
{
    mOccupantPtr.Reset(NULL);
    WaitForSessionsAtMost(irConnectionString, 0);
}

void BufferServerTest::WaitForSessionsAtMost(const std::string& irConnectionString, int iCount)
{
    const std::string lLogin = LoginOf(irConnectionString);
    const std::string lSessions =
        Server().mIsPostgres ? "select count(*) from pg_stat_activity where usename = '" + lLogin + "'"
                             : "select count(*) from information_schema.processlist where user = '" + lLogin + "'";
    // The administrator sees the sessions of every user.
    TestSupport::DbPtr<ZDb::Connection> lAdminPtr(Open(std::getenv(Server().mAdminVariable)));
    ASSERT_FALSE(lAdminPtr.IsNull());
    for (int lTry = 0; lTry < 250; ++lTry)
    {
        if (std::stoi(Text(Query(*lAdminPtr, lSessions), 0, 0)) <= iCount) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the sessions of " << lLogin << " did not end";
}

void BufferServerTest::CreateFunction(const std::string& irName, const std::string& irDefinition)
{
    mFunctions.push_back(Quoted(irName));
    Execute("create function " + Quoted(irName) + irDefinition);
}

std::string BufferServerTest::PooledSessionId()
{
    ZSQLTEST::ODBCWrapper* lpConn = ZSQLTEST::ODBCWrapper::CheckOutConnection();
    std::string lSession = SessionId(*lpConn->GetConnection());
    ZSQLTEST::ODBCWrapper::ReturnConnection(lpConn);
    return lSession;
}
}  // namespace buffers_support
