// The retry pattern against the real servers: a wrapper whose session is
// killed while no new session can be had fails its attempt, and the work
// goes on with a new connection once one can be made again, or is given up
// after the last attempt.
#include "tests/buffers/buffers_server.h"

using namespace buffers_support;

namespace
{
class RetryServerTest : public BufferServerTest
{
protected:
    // A table, a login of one session that may write to it, and the pool
    // blocked on that login.
    std::string BlockedPoolWithTable(const std::string& irTable)
    {
        CreateTable(irTable, "(a integer, b text)");
        std::string lLogin = CreateLoginFor(1, {irTable});
        BlockThePool(lLogin);
        return lLogin;
    }

    // Three tables and the blocked pool; 4 rows buffered for a COPY into each
    // of the first two, 2 rows for an INSERT into the third.
    std::string BlockedPoolWithBufferedRows(const std::string& irFirst, const std::string& irSecond,
                                            const std::string& irInserted)
    {
        for (const std::string& lTable : {irFirst, irSecond, irInserted}) CreateTable(lTable, "(a integer, b text)");
        std::string lLogin = CreateLoginFor(1, {irFirst, irSecond, irInserted});
        BlockThePool(lLogin);
        for (const std::string& lTable : {irFirst, irSecond})
        {
            ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, 4);
            ODBCWrapper::CopyWithBuffer(WideQuoted(lTable).c_str(), {true, false}, lTablePtr);
        }
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, 2);
        ODBCWrapper::InsertWithBuffer((L"INSERT INTO " + WideQuoted(irInserted) + L" (a,b) Values(?,?)").c_str(),
                                      {true, false}, lTablePtr, false);
        return lLogin;
    }

    void ExpectThePoolKeptItsLength()
    {
        EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 1u);
        EXPECT_TRUE(ZSQLTEST::gCheckedOutConnectionPool.empty());
        EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 1);
    }

    void ExpectTheUnitStaysTaken()
    {
        EXPECT_TRUE(ZSQLTEST::gFreeConnectionPool.empty());
        EXPECT_TRUE(ZSQLTEST::gCheckedOutConnectionPool.empty());
        EXPECT_EQ(ZSQLTEST::gPoolSemaphore->GetAvailable(), 0) << "the unit stays with the operation that gave up";
    }
};
KESTRUM_ON_BOTH_SERVERS(RetryServerTest);

// Only PostgreSQL loads copy files.
class CopyRetryServerTest : public RetryServerTest
{
};
INSTANTIATE_TEST_SUITE_P(Postgres, CopyRetryServerTest, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });
}  // namespace

TEST_P(RetryServerTest, AKilledSessionCostsOneAttemptAndANewConnectionDoesTheWork)
{
    const std::string lTable = UniqueName("retry");
    const std::string lLogin = BlockedPoolWithTable(lTable);
    mPauses.OnPause(
        [&](int iPause)
        {
            if (iPause == 1) FreeTheSlot(lLogin);
        });

    std::vector<ZDataType::Variant> lParameters{ZDataType::Variant(7), ZDataType::Variant("seven")};
    EXPECT_TRUE(ODBCWrapper::ExecuteWithRetry((L"insert into " + WideQuoted(lTable) + L" (a, b) values (?, ?)").c_str(),
                                              {true, false}, lParameters));
    EXPECT_EQ(mPauses.Count(), 1);
    EXPECT_EQ(mPauses.LastMilliseconds(), 10000u);
    EXPECT_EQ(Text(Query("select b from " + Quoted(lTable) + " where a = 7"), 0, 0), "seven");
    ExpectThePoolKeptItsLength();
    EXPECT_EQ(mLog.LinesWith("Database connection error: "), 1) << "the reconnection of the first attempt";
}

TEST_P(RetryServerTest, AQueryWhoseEveryAttemptFailsGivesFalseAndKeepsTheUnit)
{
    const std::string lTable = UniqueName("retry");
    BlockedPoolWithTable(lTable);
    std::vector<ZDataType::Variant> lParameters;
    ZBase::SmartPtrI<ZDb::Table> lResultPtr = MakeNumberedRows(1, 1);
    ZDb::Table* const lpBefore = lResultPtr.Get();
    EXPECT_FALSE(ODBCWrapper::QueryWithRetry((L"select a from " + WideQuoted(lTable)).c_str(), {}, lParameters,
                                             lResultPtr, 0, false));
    EXPECT_EQ(lResultPtr.Get(), lpBefore) << "the caller's table stays as it was";
    EXPECT_EQ(mPauses.Count(), 5);
    ExpectTheUnitStaysTaken();
    EXPECT_EQ(mLog.LinesWith("Database connection error: "), 5) << "one reconnection and four new connections";
}

TEST_P(RetryServerTest, RowsOfAStatementGivenUpAreReportedAndCounted)
{
    const std::string lTable = UniqueName("retry");
    BlockedPoolWithTable(lTable);
    ODBCWrapper::SetInsertBatchSize(1);
    const std::uint64_t lGivenUpBefore = ODBCWrapper::GetRowsNotWritten().mGivenUp;
    const std::wstring lSQL = L"INSERT INTO " + WideQuoted(lTable) + L" (a,b) Values(?,?)";
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, 3);
    ConsoleCapture lConsole;
    ODBCWrapper::InsertWithBuffer(lSQL.c_str(), {true, false}, lTablePtr, false);

    const std::string lReport = "Gave up 3 rows of the statement " + Narrow(lSQL) + " after 5 failed attempts.";
    EXPECT_EQ(lConsole.Text(), lReport + "\n");
    EXPECT_EQ(mLog.LinesWith("YbImport/Error"), 1);
    EXPECT_EQ(mLog.LinesWith(lReport), 1);
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mGivenUp - lGivenUpBefore, 3u);
    EXPECT_EQ(mPauses.Count(), 5);
    ExpectTheUnitStaysTaken();
}

TEST_P(CopyRetryServerTest, AKilledSessionCostsOneAttemptOfACopy)
{
    const std::string lTable = UniqueName("retry");
    const std::string lLogin = BlockedPoolWithTable(lTable);
    mPauses.OnPause(
        [&](int iPause)
        {
            if (iPause == 1) FreeTheSlot(lLogin);
        });
    ODBCWrapper::SetCopyBatchSize(1);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, 3);
    ConsoleCapture lConsole;
    ODBCWrapper::CopyWithBuffer(WideQuoted(lTable).c_str(), {true, false}, lTablePtr);
    EXPECT_EQ(CountRows(lTable), 3);
    EXPECT_EQ(mPauses.Count(), 1);
    ExpectThePoolKeptItsLength();
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(CopyRetryServerTest, RowsOfACopyGivenUpAreReportedAndCounted)
{
    const std::string lTable = UniqueName("retry");
    BlockedPoolWithTable(lTable);
    ODBCWrapper::SetCopyBatchSize(1);
    const std::uint64_t lGivenUpBefore = ODBCWrapper::GetRowsNotWritten().mGivenUp;
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(1, 3);
    ConsoleCapture lConsole;
    ODBCWrapper::CopyWithBuffer(WideQuoted(lTable).c_str(), {true, false}, lTablePtr);

    const std::string lReport = "Gave up 3 rows for the table " + Quoted(lTable) + " after 5 failed attempts.";
    EXPECT_NE(lConsole.Text().find(lReport + "\n"), std::string::npos) << lConsole.Text();
    EXPECT_EQ(mLog.LinesWith("YbImport/Error"), 1);
    EXPECT_EQ(mLog.LinesWith(lReport), 1);
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mGivenUp - lGivenUpBefore, 3u);
    ExpectTheUnitStaysTaken();
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>()) << "every attempt deleted its files";
}

TEST_P(CopyRetryServerTest, AFlushEntryThatFailsTwiceGoesOnWithTheNewWrapper)
{
    const std::string lFirst = UniqueName("flush_a");
    const std::string lSecond = UniqueName("flush_b");
    const std::string lInserted = UniqueName("flush_i");
    const std::string lLogin = BlockedPoolWithBufferedRows(lFirst, lSecond, lInserted);
    mPauses.OnPause(
        [&](int iPause)
        {
            if (iPause == 2) FreeTheSlot(lLogin);
        });

    ConsoleCapture lConsole;
    ODBCWrapper::FinalFlush();
    EXPECT_EQ(mPauses.Count(), 2);
    EXPECT_EQ(CountRows(lFirst), 4);
    EXPECT_EQ(CountRows(lSecond), 4);
    EXPECT_EQ(CountRows(lInserted), 2);
    EXPECT_TRUE(ZSQLTEST::gCopyBuffer.empty() && ZSQLTEST::gInsertionBuffer.empty());
    ExpectThePoolKeptItsLength();
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(CopyRetryServerTest, ACopyEntryGivenUpInTheFlushKeepsItsKeysAndTheInsertionsAreStillWritten)
{
    const std::string lFirst = UniqueName("flush_a");
    const std::string lSecond = UniqueName("flush_b");
    const std::string lInserted = UniqueName("flush_i");
    const std::string lLogin = BlockedPoolWithBufferedRows(lFirst, lSecond, lInserted);
    // The slot comes free during the last pause: the insertion buffer's
    // check-out then makes the pool anew.
    mPauses.OnPause(
        [&](int iPause)
        {
            if (iPause == 5) FreeTheSlot(lLogin);
        });
    const std::uint64_t lGivenUpBefore = ODBCWrapper::GetRowsNotWritten().mGivenUp;

    ConsoleCapture lConsole;
    ODBCWrapper::FinalFlush();
    EXPECT_EQ(mPauses.Count(), 5);
    EXPECT_EQ(mLog.LinesWith("Data connection not available during final flush after 5 repeated attempts."), 1);
    EXPECT_EQ(ZSQLTEST::gCopyBuffer.size(), 2u);
    EXPECT_EQ(ZSQLTEST::gCopyFlags.size(), 2u);
    EXPECT_EQ(CountRows(lFirst) + CountRows(lSecond), 0);
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mGivenUp - lGivenUpBefore, 8u) << "both copy entries are lost";
    EXPECT_EQ(mLog.LinesWith("Gave up 4 rows for the table "), 2);
    EXPECT_EQ(CountRows(lInserted), 2);
    EXPECT_TRUE(ZSQLTEST::gInsertionBuffer.empty());
    EXPECT_EQ(ZSQLTEST::gFreeConnectionPool.size(), 1u);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(RetryServerTest, ARetriedInsertGoesOnAfterTheStatementsThatWentThrough)
{
    // 250 rows go in three statements; the second one meets a
    // serialization failure once (a sequence keeps count across the
    // rollback), which ends the attempt. The retry writes rows 100 to 249
    // only: rows 0 to 99 are in the table already.
    const std::string lTable = UniqueName("resume");
    CreateTable(lTable, "(a integer, b text)");
    const std::string lSequence = UniqueName("once");
    const std::string lTrigger = UniqueName("refuse");
    Execute("create sequence " + Quoted(lSequence));
    if (Server().mIsPostgres)
    {
        CreateFunction(lTrigger, "() returns trigger language plpgsql as $$ begin if new.a = 149 and nextval('" +
                                     Quoted(lSequence) +
                                     "') = 1 then raise exception using errcode = '40001'; end if; "
                                     "return new; end $$");
        Execute("create trigger " + Quoted(lTrigger) + " before insert on " + Quoted(lTable) +
                " for each row execute function " + Quoted(lTrigger) + "()");
    }
    else
    {
        Execute("create trigger " + Quoted(lTrigger) + " before insert on " + Quoted(lTable) +
                " for each row begin if new.a = 149 and nextval(" + Quoted(lSequence) +
                ") = 1 then signal sqlstate '40001'; end if; end");
    }
    InitPool(1);
    ODBCWrapper::SetInsertBatchSize(250);
    const std::uint64_t lGivenUpBefore = ODBCWrapper::GetRowsNotWritten().mGivenUp;
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeNumberedRows(0, 250);
    ODBCWrapper::InsertWithBuffer((L"INSERT INTO " + WideQuoted(lTable) + L" (a,b) Values(?,?)").c_str(), {true, false},
                                  lTablePtr, false);

    EXPECT_EQ(mPauses.Count(), 1);
    EXPECT_EQ(CountRows(lTable), 250);
    EXPECT_EQ(Text(Query("select count(distinct a) from " + Quoted(lTable)), 0, 0), "250");
    EXPECT_EQ(ODBCWrapper::GetRowsNotWritten().mGivenUp, lGivenUpBefore);
    Execute("drop table " + Quoted(lTable));  // its trigger goes with it
    Execute("drop sequence " + Quoted(lSequence));
}
