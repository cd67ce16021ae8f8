/*
 * Runs one test body against the PostgreSQL or MariaDB server given as the test parameter. SetUp
 * reads two connection strings from the environment and opens a user and an administrator
 * connection; Execute and the one-argument Query use the first, ExecuteAsAdmin the second.
 * CreateTable and CreateLimitedLogin record the names they make, and TearDown walks those lists to
 * drop them. Where the servers' SQL differs, the code branches on mIsPostgres.
 */
#include "tests/support/sqlservers.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "zbase/textconversion.h"
#include "zdb/result.h"

namespace TestSupport
{
const Server_t kPostgres{"Postgres", "KESTRUM_PG_ODBC", "KESTRUM_PG_ADMIN_ODBC", ZDb::DBTypeParAccel, true};
const Server_t kMariaDB{"MariaDB", "KESTRUM_MARIADB_ODBC", "KESTRUM_MARIADB_ADMIN_ODBC", ZDb::DBTypeMySQL, false};

namespace
{
// Shared by the fixtures of the whole process, so two tests in it do not get the same number.
std::atomic<int> gNameCounter{0};

std::string Environment(const char* ipcName)
{
    // getenv returns null for an unset variable; SetUp treats unset and empty alike.
    const char* lpcValue = std::getenv(ipcName);
    return lpcValue ? lpcValue : "";
}

// A literal of the server's SQL: quotes doubled (and backslashes for MariaDB).
std::string Literal(const std::string& irText, bool iIsPostgres)
{
    std::string lOut = "'";
    for (char lChar : irText)
    {
        if (lChar == '\'') lOut += '\'';
        // MariaDB reads a backslash in a literal as an escape by default, so a\b must be sent as
        // 'a\\b'.
        if (lChar == '\\' && !iIsPostgres) lOut += '\\';
        lOut += lChar;
    }
    return lOut + "'";
}
}  // namespace

// Rebuilds the string part by part. "Driver=x;Uid=a;Pwd=p" with key "uid" and value "b" becomes
// "Driver=x;uid=b;Pwd=p": keys match without regard to case, and the caller's spelling is the one
// written. A key that occurs twice is replaced both times.
std::string WithAttribute(const std::string& irConnectionString, const std::string& irKey, const std::string& irValue)
{
    std::string lOut;
    bool lReplaced = false;
    std::size_t lPosition = 0;
    // The last part sets lPosition to size + 1, which ends the loop. After a trailing ";"
    // lPosition equals size, where substr is still valid and gives an empty part.
    while (lPosition <= irConnectionString.size())
    {
        std::size_t lEnd = irConnectionString.find(';', lPosition);
        if (lEnd == std::string::npos) lEnd = irConnectionString.size();
        std::string lPart = irConnectionString.substr(lPosition, lEnd - lPosition);
        std::string lKey = lPart.substr(0, lPart.find('='));
        bool lMatches = lKey.size() == irKey.size();
        for (std::size_t i = 0; lMatches && i < lKey.size(); ++i)
            lMatches =
                std::tolower(static_cast<unsigned char>(lKey[i])) == std::tolower(static_cast<unsigned char>(irKey[i]));
        if (lMatches)
        {
            lPart = irKey + "=" + irValue;
            lReplaced = true;
        }
        // Empty parts are dropped, so "A=1;;B=2;" comes out as "A=1;B=2".
        if (!lPart.empty()) lOut += (lOut.empty() ? "" : ";") + lPart;
        lPosition = lEnd + 1;
    }
    if (!lReplaced) lOut += ";" + irKey + "=" + irValue;
    return lOut;
}

void ServerTest::SetUp()
{
    mConnectionString = Environment(Server().mConnectionVariable);
    mAdminConnectionString = Environment(Server().mAdminVariable);
    // GTEST_SKIP returns from SetUp before a connection is opened. The test body is then not run,
    // but TearDown still is.
    if (mConnectionString.empty() || mAdminConnectionString.empty())
        GTEST_SKIP() << Server().mConnectionVariable << " or " << Server().mAdminVariable
                     << " is not set: start the servers with scripts/servers.sh up and source "
                        "${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh";
    mConnectionPtr = Open(mConnectionString);
    mAdminPtr = Open(mAdminConnectionString);
    // Open records only a non-fatal failure; this fatal one keeps the test body from running with
    // a null connection.
    ASSERT_FALSE(mConnectionPtr.IsNull() || mAdminPtr.IsNull());
}

void ServerTest::TearDown()
{
    // Without an administrator connection the test was skipped or failed in SetUp, before its body
    // could make a table or login.
    if (mAdminPtr.IsNull()) return;
    // "if exists" also covers a table whose creation failed, since CreateTable records the name
    // first, and one the test dropped itself.
    for (const std::string& lTable : mTables) ExecuteAsAdmin("drop table if exists " + Quoted(lTable));
    for (const std::string& lLogin : mLogins)
    {
        // Sessions a test left open under the login are ended before the login is dropped.
        if (Server().mIsPostgres)
        {
            ExecuteAsAdmin("select pg_terminate_backend(pid) from pg_stat_activity where usename = " +
                           Literal(lLogin, true));
            ExecuteAsAdmin("drop role " + Quoted(lLogin));
        }
        else
        {
            // MariaDB ends sessions one KILL at a time, so their ids are listed first. The query
            // gives a null table when it fails, which the loop condition checks.
            ZBase::SmartPtrI<ZDb::Table> lSessionsPtr = Query(
                *mAdminPtr, "select id from information_schema.processlist where user = " + Literal(lLogin, false));
            for (std::uint32_t lRow = 0; lSessionsPtr.Get() && lRow < lSessionsPtr->GetRowCount(); ++lRow)
            {
                // A session may end by itself meanwhile; its KILL then fails harmlessly.
                DbPtr<ZDb::Statement> lStatementPtr(mAdminPtr->CreateStatement());
                ZDb::Error lError;
                lStatementPtr->ExecDirect(lError, Sql("kill " + Text(lSessionsPtr, 0, lRow)));
            }
            // The host is part of a MariaDB account's name, so it must be the one
            // CreateLimitedLogin used.
            ExecuteAsAdmin("drop user " + Literal(lLogin, false) + "@'127.0.0.1'");
        }
    }
}

std::string ServerTest::UniqueName(const std::string& irBase)
{
    // The third call in process 4711 with "login" gives "kt4711_3_login". The process id keeps
    // parallel test processes apart, the counter the calls within one.
    return "kt" + std::to_string(::getpid()) + "_" + std::to_string(++gNameCounter) + "_" + irBase;
}

std::string ServerTest::Quoted(const std::string& irIdentifier) const
{
    const char lQuote = Server().mIsPostgres ? '"' : '`';
    std::string lOut(1, lQuote);
    for (char lChar : irIdentifier)
    {
        // A quote character inside the name is doubled so that it does not end the identifier: a"b
        // becomes "a""b" for PostgreSQL.
        if (lChar == lQuote) lOut += lQuote;
        lOut += lChar;
    }
    return lOut + lQuote;
}

DbCarrier<ZDb::Connection> ServerTest::Open(const std::string& irConnectionString)
{
    DbPtr<ZDb::ConnectionDefinitionFactory> lFactoryPtr(
        ZDb::CreateConnectionDefinitionFactory(Sql(irConnectionString), Server().mDBType, 3));
    DbPtr<ZDb::Connection> lConnectionPtr(
        ZDb::ConnectionManagerInstance()->CreateConnection(lFactoryPtr->CreateConnectionDefinition()));
    ZDb::Error lError;
    if (lConnectionPtr->Connect(lError) != ZDb::STATUS_SUCCESS)
    {
        ADD_FAILURE() << "cannot connect: " << ZBase::WideCharToUTF8(lError.GetCompleteDisplayableError().str()).str();
        return DbCarrier<ZDb::Connection>(nullptr);
    }
    // GiveUp passes ownership to the caller; on the failure path above, lConnectionPtr keeps it
    // and disposes of the connection.
    return DbCarrier<ZDb::Connection>(lConnectionPtr.GiveUp());
}

void ServerTest::Execute(const std::string& irSQL)
{
    DbPtr<ZDb::Statement> lStatementPtr(mConnectionPtr->CreateStatement());
    ZDb::Error lError;
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql(irSQL)), ZDb::STATUS_SUCCESS)
        << irSQL << ": " << ZBase::WideCharToUTF8(lError.GetCompleteDisplayableError().str()).str();
}

void ServerTest::ExecuteAsAdmin(const std::string& irSQL)
{
    DbPtr<ZDb::Statement> lStatementPtr(mAdminPtr->CreateStatement());
    ZDb::Error lError;
    EXPECT_EQ(lStatementPtr->ExecDirect(lError, Sql(irSQL)), ZDb::STATUS_SUCCESS)
        << irSQL << ": " << ZBase::WideCharToUTF8(lError.GetCompleteDisplayableError().str()).str();
}

// Executes, takes the result and fetches; the first step that fails stops the chain, and its error
// is reported. The null table returned then is one that Text accepts, so a test can go on to its
// next check.
ZBase::SmartPtrI<ZDb::Table> ServerTest::Query(ZDb::Connection& irConnection, const std::string& irSQL)
{
    DbPtr<ZDb::Statement> lStatementPtr(irConnection.CreateStatement());
    ZDb::Error lError;
    DbPtr<ZDb::Result> lResultPtr;
    if (lStatementPtr->ExecDirect(lError, Sql(irSQL)) != ZDb::STATUS_SUCCESS ||
        lStatementPtr->GetResult(lError, &lResultPtr) != ZDb::STATUS_SUCCESS ||
        lResultPtr->Fetch(lError, 0) != ZDb::STATUS_SUCCESS)
    {
        ADD_FAILURE() << irSQL << ": " << ZBase::WideCharToUTF8(lError.GetCompleteDisplayableError().str()).str();
        return ZBase::SmartPtrI<ZDb::Table>();
    }
    return ZBase::SmartPtrI<ZDb::Table>(lResultPtr->GetTable());
}

ZBase::SmartPtrI<ZDb::Table> ServerTest::Query(const std::string& irSQL)
{
    return Query(*mConnectionPtr, irSQL);
}

// Gives a marker instead of failing: "<no cell>" for a null table or an index out of range,
// "<NULL>" for an SQL NULL. An expectation on the text then shows what was there. The column comes
// before the row.
std::string ServerTest::Text(const ZBase::SmartPtrI<ZDb::Table>& irTablePtr, std::uint32_t iColumn, std::uint32_t iRow)
{
    if (irTablePtr.IsNull() || iRow >= irTablePtr->GetRowCount() || iColumn >= irTablePtr->GetColumnCount())
        return "<no cell>";
    const ZDb::Cell& lCell = irTablePtr->GetCell(iColumn, iRow);
    return lCell.IsNull() ? "<NULL>" : Utf8(ZBase::SQLWString(lCell.GetText()));
}

void ServerTest::CreateTable(const std::string& irName, const std::string& irColumns)
{
    // Recorded before the statement runs, so TearDown cleans up whatever its outcome.
    mTables.push_back(irName);
    Execute("create table " + Quoted(irName) + " " + irColumns);
}

// Makes the login with the session limit enforced by the server itself. The returned string is the
// test user's with only Uid replaced, so it keeps that string's password; KESTRUM_TEST_PASSWORD
// must hold the same one for the login to work.
std::string ServerTest::CreateLimitedLogin(int iMaxConnections)
{
    std::string lLogin = UniqueName("login");
    std::string lPassword = Environment("KESTRUM_TEST_PASSWORD");
    mLogins.push_back(lLogin);
    if (Server().mIsPostgres)
    {
        // Every role may connect to the database (PUBLIC has CONNECT); no
        // grant, which would race with other tests' grants on the same row.
        ExecuteAsAdmin("create role " + Quoted(lLogin) + " login password " + Literal(lPassword, true) +
                       " connection limit " + std::to_string(iMaxConnections));
    }
    else
    {
        ExecuteAsAdmin("create user " + Literal(lLogin, false) + "@'127.0.0.1' identified by " +
                       Literal(lPassword, false) + " with max_user_connections " + std::to_string(iMaxConnections));
        // A new MariaDB account has no rights on the database, unlike a PostgreSQL role, so it
        // needs this grant.
        ExecuteAsAdmin("grant all privileges on kestrum.* to " + Literal(lLogin, false) + "@'127.0.0.1'");
    }
    return WithAttribute(mConnectionString, "Uid", lLogin);
}

// Tries up to 100 times with a pause of 20 ms after each failure, so it waits about 2 seconds plus
// the time the attempts take. Unlike Open, it records no test failure: any connection error counts
// as "not yet", and the caller must check for an empty result.
DbCarrier<ZDb::Connection> ServerTest::OpenWhenASessionIsFree(const std::string& irConnectionString)
{
    for (int lTry = 0; lTry < 100; ++lTry)
    {
        DbPtr<ZDb::ConnectionDefinitionFactory> lFactoryPtr(
            ZDb::CreateConnectionDefinitionFactory(Sql(irConnectionString), Server().mDBType, 3));
        DbPtr<ZDb::Connection> lConnectionPtr(
            ZDb::ConnectionManagerInstance()->CreateConnection(lFactoryPtr->CreateConnectionDefinition()));
        ZDb::Error lError;
        if (lConnectionPtr->Connect(lError) == ZDb::STATUS_SUCCESS)
            return DbCarrier<ZDb::Connection>(lConnectionPtr.GiveUp());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return DbCarrier<ZDb::Connection>(nullptr);
}

// The id is returned as text, ready for KillSession. It must be asked for over irConnection
// itself, because both SQL functions report the session that runs them.
std::string ServerTest::SessionId(ZDb::Connection& irConnection)
{
    return Text(Query(irConnection, Server().mIsPostgres ? "select pg_backend_pid()" : "select connection_id()"), 0, 0);
}

// Runs on the administrator connection, so the session being ended is not the one that sends the
// command. The server may still be closing the session when this returns, which is why a freed
// slot is awaited with OpenWhenASessionIsFree.
void ServerTest::KillSession(const std::string& irSessionId)
{
    if (Server().mIsPostgres)
        ExecuteAsAdmin("select pg_terminate_backend(" + irSessionId + ")");
    else
        ExecuteAsAdmin("kill " + irSessionId);
}
}  // namespace TestSupport
