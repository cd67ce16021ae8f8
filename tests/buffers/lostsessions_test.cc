// Lost sessions and refused statements in the middle of buffered writes,
// against the real servers: every row handed over is written once, or
// reported as not written with its reason.
#include "sqltest/modulemain.h"
#include "tests/buffers/buffers_server.h"

using namespace buffers_support;
using ZSQLTEST::ODBCWrapper;

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

class LostSessionTest : public BufferServerTest
{
protected:
    // A table (a integer, b text), a login of two sessions that may write
    // to it, and a pool of one wrapper of iType on that login.
    std::string PoolOnATable(const std::string& irTable, ZDb::DATABASE_TYPE iType)
    {
        CreateTable(irTable, "(a integer, b text)");
        const std::string lLogin = CreateLoginFor(2, {irTable});
        mLoginName = lLogin.substr(lLogin.find("Uid=") + 4);
        mLoginName = mLoginName.substr(0, mLoginName.find(';'));
        InitPool(1, lLogin, iType);
        return lLogin;
    }

    std::wstring InsertText(const std::string& irTable) const
    {
        return L"INSERT INTO " + WideQuoted(irTable) + L" (a,b) Values(?,?)";
    }

    // A trigger that fails the insert of the row a = iRow with the SQLSTATE,
    // once only when iOnce (a sequence counts across rollbacks).
    void FailTheRow(const std::string& irTable, int iRow, const std::string& irState, bool iOnce)
    {
        const std::string lSequence = UniqueName("once");
        const std::string lTrigger = UniqueName("refuse");
        Execute("create sequence " + Quoted(lSequence));
        mDrops.push_back("drop sequence " + Quoted(lSequence));
        if (Server().mIsPostgres)
            ExecuteAsAdmin("grant usage on sequence " + Quoted(lSequence) + " to " + Quoted(mLoginName));
        std::string lCondition = "new.a = " + std::to_string(iRow);
        if (Server().mIsPostgres)
        {
            if (iOnce) lCondition += " and nextval('" + Quoted(lSequence) + "') = 1";
            CreateFunction(lTrigger, "() returns trigger language plpgsql as $$ begin if " + lCondition +
                                         " then raise exception using errcode = '" + irState +
                                         "'; end if; return new; end $$");
            Execute("create trigger " + Quoted(lTrigger) + " before insert on " + Quoted(irTable) +
                    " for each row execute function " + Quoted(lTrigger) + "()");
        }
        else
        {
            if (iOnce) lCondition += " and nextval(" + Quoted(lSequence) + ") = 1";
            Execute("create trigger " + Quoted(lTrigger) + " before insert on " + Quoted(irTable) +
                    " for each row begin if " + lCondition + " then signal sqlstate '" + irState + "'; end if; end");
        }
    }

    // The sequences go before the login that holds grants on them.
    void TearDown() override
    {
        for (const std::string& lDrop : mDrops) ExecuteAsAdmin(lDrop);
        BufferServerTest::TearDown();
    }

    std::vector<std::string> mDrops;
    std::string mLoginName;  // of the pool's login
};
KESTRUM_ON_BOTH_SERVERS(LostSessionTest);

// The other database types and the PostgreSQL UPDATE batches.
class PostgresLostSessionTest : public LostSessionTest
{
};
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresLostSessionTest, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });
}  // namespace

// The prepared and parameter-query roads connect again like the text
// roads: the wrapper keeps serving, nothing waits for a retry.
TEST_P(PostgresLostSessionTest, AnotherTypeMakesAKilledSessionAnewOnEveryRoad)
{
    const std::string lTable = UniqueName("other");
    const std::string lLogin = PoolOnATable(lTable, ZDb::DBTypeOther);
    ODBCWrapper::SetInsertBatchSize(1);
    for (int lItem = 0; lItem < 5; ++lItem)
    {
        KillThePooledSession(lLogin);
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(lItem * 7, 7);
        ODBCWrapper::InsertWithBuffer(InsertText(lTable).c_str(), {true, false}, lTablePtr, false);
    }
    KillThePooledSession(lLogin);
    ZBase::SmartPtrI<ZDb::Table> lOneRowPtr = MakeNumberedRows(100, 1);  // a prepared statement
    ODBCWrapper::InsertWithBuffer(InsertText(lTable).c_str(), {true, false}, lOneRowPtr, false);
    EXPECT_EQ(CountRows(lTable), 36);

    KillThePooledSession(lLogin);
    std::vector<ZDataType::Variant> lParameters{ZDataType::Variant(100)};
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    ASSERT_TRUE(ODBCWrapper::QueryWithRetry((L"select b from " + WideQuoted(lTable) + L" where a = ?").c_str(), {true},
                                            lParameters, lResultPtr, 0, false));
    EXPECT_EQ(Text(lResultPtr, 0, 0), "r100");
    KillThePooledSession(lLogin);
    EXPECT_TRUE(ODBCWrapper::ExecuteWithRetry((L"delete from " + WideQuoted(lTable) + L" where a = ?").c_str(), {true},
                                              lParameters));
    EXPECT_EQ(CountRows(lTable), 35);
    EXPECT_EQ(mPauses.Count(), 0);
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 1u);
}

// 1,500 rows in blocks of 1,000 rows, each block a transaction of its
// own: the serialization failure at row 1,200 costs one attempt, which
// writes the second block again and the first not.
TEST_P(PostgresLostSessionTest, AnotherTypeResumesAfterTheBlocksThatWentThrough)
{
    const std::string lTable = UniqueName("resume");
    PoolOnATable(lTable, ZDb::DBTypeOther);
    FailTheRow(lTable, 1199, "40001", true);
    ODBCWrapper::SetInsertBatchSize(1500);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(0, 1500);
    ODBCWrapper::InsertWithBuffer(InsertText(lTable).c_str(), {true, false}, lTablePtr, false);
    EXPECT_EQ(mPauses.Count(), 1);
    EXPECT_EQ(CountRows(lTable), 1500);
    EXPECT_EQ(Text(Query("select count(distinct a) from " + Quoted(lTable)), 0, 0), "1500");
}

TEST_P(PostgresLostSessionTest, AParAccelUpdateBatchOnAKilledSessionIsWritten)
{
    const std::string lTable = UniqueName("update");
    const std::string lLogin = PoolOnATable(lTable, ZDb::DBTypeParAccel);
    Execute("insert into " + Quoted(lTable) + " values (-10, 'before'), (5, 'keep')");
    ODBCWrapper::SetInsertBatchSize(1);
    KillThePooledSession(lLogin);
    const std::uint64_t lUpdatedBefore = ODBCWrapper::GetRowsNotWritten().mUpdated;
    ZBase::SmartPtrI<ZDb::Table> lRowPtr = MakeTable(2, {{"-10", "after"}});
    ODBCWrapper::InsertWithBuffer((L"UPDATE " + WideQuoted(lTable) + L" Set a=?,b=?  where a=-10").c_str(),
                                  {true, false}, lRowPtr, false);
    EXPECT_EQ(Text(Query("select b from " + Quoted(lTable) + " where a = -10"), 0, 0), "after");
    EXPECT_EQ(Text(Query("select b from " + Quoted(lTable) + " where a = 5"), 0, 0), "keep");
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mUpdated, lUpdatedBefore);
    EXPECT_EQ(mPauses.Count(), 0);
}

// The second of three statements is refused: its rows are counted as
// refused with the statement, the others are written, nothing is retried.
TEST_P(LostSessionTest, RowsOfARefusedStatementAreCountedWithTheStatement)
{
    const std::string lTable = UniqueName("refused");
    PoolOnATable(lTable, Server().mDBType);
    FailTheRow(lTable, 149, Server().mIsPostgres ? "22023" : "45000", false);
    ODBCWrapper::SetInsertBatchSize(250);
    const std::uint64_t lRefusedBefore = ODBCWrapper::GetRowsNotWritten().mRefused;
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(0, 250);
    ODBCWrapper::InsertWithBuffer(InsertText(lTable).c_str(), {true, false}, lTablePtr, false);
    EXPECT_EQ(CountRows(lTable), 150);
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mRefused - lRefusedBefore, 100u);
    EXPECT_EQ(mLog.LinesWith("100 rows of the statement " + Narrow(InsertText(lTable)) +
                             " were not written: the database refused them."),
              1)
        << mLog.Text();
    EXPECT_EQ(mPauses.Count(), 0);
}
