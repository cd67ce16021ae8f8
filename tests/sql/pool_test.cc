// The connection pool against the real servers.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "codefromybimport/odbcwrapper_poolstate.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/identifierquote.h"
#include "sqltest/modulemain.h"
#include "tests/support/captures.h"
#include "tests/support/connectionpool.h"
#include "tests/support/sqlservers.h"
#include "zlog/router.h"

using namespace TestSupport;
using ZSQLTEST::ODBCWrapper;

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

class PoolTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ZSQLTEST::gPoolRecheckMilliseconds = 20;
    }

    // The pool goes with the test, also when it failed half way.
    void TearDown() override
    {
        DiscardConnectionPool();
        ServerTest::TearDown();
    }

    int LogLinesWith(const std::string& irText) { return mLog.LinesWith(irText); }

    void InitPool(int iCount, const std::string& irConnectionString)
    {
        ODBCWrapper::InitConnectionPool(iCount, Sql(irConnectionString), Server().mDBType);
    }

    // What the retry pattern does with a wrapper whose work failed.
    static void Lose(ODBCWrapper* ipConn)
    {
        {
            ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
            ZSQLTEST::gCheckedOutConnectionPool.erase(ipConn);
        }
        delete ipConn;
    }

    LogCapture mLog;
};
KESTRUM_ON_BOTH_SERVERS(PoolTest);
}  // namespace

TEST_P(PoolTest, ThreeConnectionsWithOneFailingLeaveAPoolOfTwo)
{
    // A login that may hold two sessions: the third connection is refused.
    InitPool(3, CreateLimitedLogin(2));
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gPoolSize, 2);
    EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 2);
    EXPECT_EQ(LogLinesWith("YbImport/Error"), 1);
    EXPECT_EQ(LogLinesWith("Connection creation failed due to SQLDriverConnect failed: ["), 1);
    EXPECT_EQ(LogLinesWith("Database connection error: "), 1);
    EXPECT_EQ(LogLinesWith(std::getenv("KESTRUM_TEST_PASSWORD")), 0);
}

TEST_P(PoolTest, TheGeneratedSQLQuotesNamesWithTheDriversCharacter)
{
    ZSQLTEST::SetIdentifierQuote(u' ');
    InitPool(1, ConnectionString());
    EXPECT_EQ(ZSQLTEST::GetIdentifierQuote(), Server().mIsPostgres ? u'"' : u'`');
}

TEST_P(PoolTest, CheckOutsGoRoundRobinAndAThirdWaitsForAReturn)
{
    InitPool(2, ConnectionString());
    ASSERT_EQ(ZSQLTEST::gPoolSize, 2);
    ODBCWrapper* lpFirst = ODBCWrapper::CheckOutConnection();
    ODBCWrapper::ReturnConnection(lpFirst);
    EXPECT_EQ(lpFirst, nullptr);
    ODBCWrapper* lpA = ODBCWrapper::CheckOutConnection();
    ODBCWrapper* lpB = ODBCWrapper::CheckOutConnection();
    EXPECT_NE(lpA, lpB);
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 0u);
    EXPECT_EQ(ZSQLTEST::gCheckedOutConnectionPool.size(), 2u);
    ASSERT_NE(lpA->GetConnection(), nullptr);
    EXPECT_TRUE(lpA->GetConnection()->IsConnected());
    EXPECT_EQ(lpA->GetDBType(), Server().mDBType);

    std::atomic<ODBCWrapper*> lpThird{nullptr};
    std::thread lWaiter([&] { lpThird = ODBCWrapper::CheckOutConnection(); });
    // It keeps waiting while both wrappers are out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(lpThird.load(), nullptr);
    ODBCWrapper* lpReturned = lpB;
    ODBCWrapper::ReturnConnection(lpB);
    lWaiter.join();
    EXPECT_EQ(lpThird.load(), lpReturned);
    ODBCWrapper* lpBack = lpThird.load();
    ODBCWrapper::ReturnConnection(lpBack);
    ODBCWrapper::ReturnConnection(lpA);
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 2);
}

TEST_P(PoolTest, AWrapperMadeOutsideThePoolJoinsItWhenReturned)
{
    InitPool(1, ConnectionString());
    ODBCWrapper* lpOutside = new ODBCWrapper();
    lpOutside->Connect(SqlConnectionString(), Server().mDBType);
    ODBCWrapper* lpKept = lpOutside;
    ODBCWrapper::ReturnConnection(lpOutside);
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.back(), lpKept);
    EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 2);
    EXPECT_TRUE(ZSQLTEST::gCheckedOutConnectionPool.empty());
}

TEST_P(PoolTest, AWaiterGetsAWrapperWhenEveryHolderLostItsOwn)
{
    InitPool(2, ConnectionString());
    ODBCWrapper* lpA = ODBCWrapper::CheckOutConnection();
    ODBCWrapper* lpB = ODBCWrapper::CheckOutConnection();
    std::atomic<ODBCWrapper*> lpThird{nullptr};
    std::thread lWaiter([&] { lpThird = ODBCWrapper::CheckOutConnection(); });
    // Both holders give up after failures and keep their semaphore units.
    Lose(lpA);
    Lose(lpB);
    lWaiter.join();
    ASSERT_NE(lpThird.load(), nullptr);
    EXPECT_TRUE(lpThird.load()->GetConnection()->IsConnected());
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 1u) << "the pool was made anew with gPoolSize wrappers";
    ODBCWrapper* lpBack = lpThird.load();
    ODBCWrapper::ReturnConnection(lpBack);
}

TEST_P(PoolTest, NoConnectionAtAllEndsTheProcessWithExitCode1FromAnyThread)
{
    // The child is a fork at EXPECT_EXIT: it must not run the test again
    // from its start, which would make tables and logins of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string lBadLogin = WithAttribute(ConnectionString(), "Pwd", "wrong-password");
    EXPECT_EXIT(
        {
            InitPool(2, lBadLogin);
            std::thread lReader([] { ODBCWrapper::CheckOutConnection(); });
            lReader.join();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(LogLinesWith("YbImportDatabase/Info"), 3);
    EXPECT_EQ(LogLinesWith("No connection to the OLTP system can be established. Have to shutdown crawler "
                           "immediately."),
              1);
}

TEST_P(PoolTest, LosingEveryWrapperWhenNoneCanBeMadeAgainEndsWithExitCode1)
{
    // The child is a fork at EXPECT_EXIT: it must not run the test again
    // from its start, which would make tables and logins of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string lLimited = CreateLimitedLogin(1);
    EXPECT_EXIT(
        {
            InitPool(1, lLimited);
            // The only wrapper is lost while another session takes the login's one slot.
            Lose(ODBCWrapper::CheckOutConnection());
            DbPtr<ZDb::Connection> lOccupantPtr(OpenWhenASessionIsFree(lLimited));
            if (lOccupantPtr.IsNull()) std::_Exit(2);
            std::thread lReader([] { ODBCWrapper::CheckOutConnection(); });
            lReader.join();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(LogLinesWith("No connection to the OLTP system can be established."), 1);
}
