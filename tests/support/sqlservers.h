// The servers the SQL tests run against, and a fixture that shares one test
// body between them. A test skips when its server's variables are not set:
// start the servers with scripts/servers.sh up and source
// ${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh.
//
// Every table and login a test makes has a name unique to the test process
// and is dropped when the test ends, so parallel runs never collide.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "tests/support/sqltexts.h"
#include "zdb/connection.h"
#include "zdb/table.h"

namespace TestSupport
{
template <class T>
using DbPtr = ZBase::StrongPtr<T, ZBase::DisposeC<T>>;
template <class T>
using DbCarrier = ZBase::ReturnPtr<T, ZBase::DisposeC<T>>;

struct Server_t
{
    const char* mName;  // also the prefix of the test names: Postgres/..., MariaDB/...
    const char* mConnectionVariable;
    const char* mAdminVariable;  // an administrator's connection string (over the socket)
    ZDb::DATABASE_TYPE mDBType;  // the type the program runs this server with
    bool mIsPostgres;
};

// Test output names the server.
inline void PrintTo(const Server_t& irServer, std::ostream* ipStream)
{
    *ipStream << irServer.mName;
}

extern const Server_t kPostgres;
extern const Server_t kMariaDB;

// A connection string with one attribute's value replaced (or appended).
std::string WithAttribute(const std::string& irConnectionString, const std::string& irKey, const std::string& irValue);

class ServerTest : public testing::TestWithParam<Server_t>
{
protected:
    void SetUp() override;
    void TearDown() override;

    const Server_t& Server() const { return GetParam(); }
    const std::string& ConnectionString() const { return mConnectionString; }
    ZBase::SQLWString SqlConnectionString() const { return Sql(mConnectionString); }

    // "kt<pid>_<n>_<base>": unique to this process and call.
    std::string UniqueName(const std::string& irBase);
    std::string Quoted(const std::string& irIdentifier) const;

    // An open connection of the test user (or with another string); the test fails when it cannot open.
    DbCarrier<ZDb::Connection> Open(const std::string& irConnectionString);
    DbCarrier<ZDb::Connection> Open() { return Open(mConnectionString); }

    // Statements on the fixture's own connections; a failure fails the test.
    void Execute(const std::string& irSQL);
    void ExecuteAsAdmin(const std::string& irSQL);
    ZBase::SmartPtrI<ZDb::Table> Query(ZDb::Connection& irConnection, const std::string& irSQL);
    ZBase::SmartPtrI<ZDb::Table> Query(const std::string& irSQL);
    std::string Text(const ZBase::SmartPtrI<ZDb::Table>& irTablePtr, std::uint32_t iColumn, std::uint32_t iRow);

    // Creates a table ("create table <quoted name> <irColumns>") dropped at the end.
    void CreateTable(const std::string& irName, const std::string& irColumns);
    // A login with at most iMaxConnections sessions and the test password,
    // dropped at the end; returns its connection string.
    std::string CreateLimitedLogin(int iMaxConnections);

    // Opens a session of a limited login as soon as the server has one free
    // (a killed session gives its slot back a moment later); empty when none
    // came free.
    DbCarrier<ZDb::Connection> OpenWhenASessionIsFree(const std::string& irConnectionString);

    // The server's id of the connection's session, and ending it from outside.
    std::string SessionId(ZDb::Connection& irConnection);
    void KillSession(const std::string& irSessionId);

private:
    std::string mConnectionString;
    std::string mAdminConnectionString;
    DbPtr<ZDb::Connection> mConnectionPtr;
    DbPtr<ZDb::Connection> mAdminPtr;
    std::vector<std::string> mTables;
    std::vector<std::string> mLogins;
};

// One instantiation per server, named by the server.
#define KESTRUM_ON_BOTH_SERVERS(Fixture)                                                 \
    INSTANTIATE_TEST_SUITE_P(Postgres, Fixture, testing::Values(TestSupport::kPostgres), \
                             [](const auto&) { return std::string("server"); });         \
    INSTANTIATE_TEST_SUITE_P(MariaDB, Fixture, testing::Values(TestSupport::kMariaDB),   \
                             [](const auto&) { return std::string("server"); })
}  // namespace TestSupport
