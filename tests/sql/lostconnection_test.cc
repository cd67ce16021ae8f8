// A wrapper whose server session is killed while it is checked out: the
// statement fails as a lost connection, the wrapper reconnects once and
// runs the statement once more.
#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/modulemain.h"
#include "tests/support/connectionpool.h"
#include "tests/support/sqlservers.h"
#include "zbase/textconversion.h"

using namespace TestSupport;
using ZSQLTEST::ODBCWrapper;

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

class LostConnectionTest : public ServerTest
{
protected:
    void TearDown() override
    {
        DiscardConnectionPool();
        ServerTest::TearDown();
    }

    static std::string Displayable(const ZDb::Error& irError)
    {
        return ZBase::WideCharToUTF8(irError.GetCompleteDisplayableError().str()).str();
    }
};
KESTRUM_ON_BOTH_SERVERS(LostConnectionTest);
}  // namespace

TEST_P(LostConnectionTest, OneReconnectAndOneReExecution)
{
    std::string lTable = UniqueName("lost");
    CreateTable(lTable, "(a integer)");
    ODBCWrapper::InitConnectionPool(1, SqlConnectionString(), Server().mDBType);
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    std::string lSession = SessionId(*lpConn->GetConnection());
    KillSession(lSession);

    // The text path of the statement operations.
    ZBase::SQLWString lInsert = Sql("insert into " + Quoted(lTable) + " values (1)");
    ODBCWrapper::StatementPtr lStatementPtr(lpConn->GetConnection()->CreateStatement());
    ZDb::Error lError;
    ZDb::STATUS lStatus = lStatementPtr->ExecDirect(lError, lInsert);
    ASSERT_EQ(lStatus, ZDb::STATUS_FAILURE);
    ASSERT_EQ(lError.GetInterpretedError(), ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST) << Displayable(lError);
    EXPECT_NO_THROW(lpConn->CheckError(lStatus, lError)) << "a lost connection does not end the statement";
    lStatus = lpConn->ReconnectAndExecute(lInsert, lStatementPtr, lError);
    EXPECT_EQ(lStatus, ZDb::STATUS_SUCCESS) << Displayable(lError);
    EXPECT_NO_THROW(lpConn->CheckError(lStatus, lError));
    ASSERT_FALSE(lStatementPtr.IsNull());

    EXPECT_EQ(Text(Query("select count(*) from " + Quoted(lTable)), 0, 0), "1");
    EXPECT_NE(SessionId(*lpConn->GetConnection()), lSession);
    ODBCWrapper::ReturnConnection(lpConn);
}

TEST_P(LostConnectionTest, AReconnectionThatCannotConnectThrowsAndLeavesTheHolderEmpty)
{
    // A login with one session: once the wrapper's session is gone another
    // one takes the slot, so the reconnection is refused.
    std::string lLimited = CreateLimitedLogin(1);
    ODBCWrapper lWrapper;
    lWrapper.Connect(Sql(lLimited), Server().mDBType);
    KillSession(SessionId(*lWrapper.GetConnection()));
    DbPtr<ZDb::Connection> lOccupantPtr(OpenWhenASessionIsFree(lLimited));
    ASSERT_FALSE(lOccupantPtr.IsNull()) << "the killed session never gave its slot back";

    ODBCWrapper::StatementPtr lStatementPtr(lWrapper.GetConnection()->CreateStatement());
    ZDb::Error lError;
    EXPECT_THROW(lWrapper.ReconnectAndExecute(Sql("select 1"), lStatementPtr, lError), ZSQLTEST::YbExceptionImpl);
    EXPECT_TRUE(lStatementPtr.IsNull());
}

TEST_P(LostConnectionTest, OnlyTransientAndDriverFailuresAreThrown)
{
    ODBCWrapper::InitConnectionPool(1, SqlConnectionString(), Server().mDBType);
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    ZDb::Error lError;
    lError.Set("SQLExecDirect", {{"42601", 1, L"syntax"}}, false);
    EXPECT_NO_THROW(lpConn->CheckError(ZDb::STATUS_FAILURE, lError));
    EXPECT_NO_THROW(lpConn->CheckError(ZDb::STATUS_SUCCESS, lError));
    lError.Set("SQLExecDirect", {{"40P01", 1, L"deadlock detected"}}, false);
    EXPECT_THROW(lpConn->CheckError(ZDb::STATUS_FAILURE, lError), ZDb::Error);
    lError.Set("SQLExecDirect", {{"IM002", 0, L"no driver"}}, false);
    EXPECT_THROW(lpConn->CheckError(ZDb::STATUS_FAILURE, lError), ZDb::Error);
    ODBCWrapper::ReturnConnection(lpConn);
}
