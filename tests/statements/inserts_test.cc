// Insert on the real servers: multi-row INSERTs, UPDATE batches, the MySQL
// procedure, key rows and special update, and the bound roads of the other
// database types. Every check reads the rows back.
#include <filesystem>
#include <set>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"
#include "sqltest/identifierquote.h"
#include "sqltest/sqlwarehouse.h"
#include "tests/statements/sentstatements.h"
#include "tests/statements/statements_support.h"
#include "tests/support/testcatalog.h"
#include "zbase/process.h"

using namespace TestSupport;
using namespace statements_support;

namespace
{
class InsertsTest : public WrapperTest
{
protected:
    bool Insert(const std::string& irSQL, const ZBase::SmartPtrI<ZDb::Table>& irRowsPtr,
                const std::vector<bool>& irFlags, bool iForce = false)
    {
        ZBase::SmartPtrI<ZDb::Table> lRowsPtr = irRowsPtr;
        Wrapper().SetNumberFlags(irFlags);
        return Wrapper().Insert(Wide(irSQL).c_str(), lRowsPtr, iForce);
    }

    // Rows a = 0 .. iCount - 1, b = "r<a>".
    static ZBase::SmartPtrI<ZDb::Table> NumberedRows(int iCount)
    {
        std::vector<std::string> lTexts;
        for (int i = 0; i < iCount; ++i)
        {
            lTexts.push_back(std::to_string(i));
            lTexts.push_back("r" + std::to_string(i));
        }
        std::vector<Row_t> lRows;
        for (int i = 0; i < iCount; ++i) lRows.push_back({lTexts[2 * i].c_str(), lTexts[2 * i + 1].c_str()});
        return MakeRows({"a", "b"}, lRows);
    }

    // Logs every statement that inserts into the table: the lowest and
    // highest "a" it inserted and its number of rows. PostgreSQL has
    // statement triggers; on MariaDB a row trigger keys each row by its
    // statement's start time (NOW(6) in a trigger).
    void LogInsertStatements(const std::string& irTable)
    {
        mStatementLog = UniqueName("statements");
        const std::string lLog = Quoted(mStatementLog);
        if (Server().mIsPostgres)
        {
            CreateTable(mStatementLog, "(first_a integer, last_a integer, n bigint)");
            const std::string lFunction = CreateTriggerFunction(
                "log_statement",
                "insert into " + lLog + " select min(a), max(a), count(*) from new_rows; return null;");
            Execute("create trigger " + Quoted(irTable + "_log") + " after insert on " + Quoted(irTable) +
                    " referencing new table as new_rows for each statement execute function " + lFunction + "()");
            return;
        }
        CreateTable(mStatementLog, "(a integer, started datetime(6))");
        Execute("create trigger " + Quoted(irTable + "_log") + " after insert on " + Quoted(irTable) +
                " for each row insert into " + lLog + " values (new.a, now(6))");
    }

    // "first|last|rows" per statement, in the order of their first rows.
    std::vector<std::string> LoggedInsertStatements()
    {
        const std::string lLog = Quoted(mStatementLog);
        if (Server().mIsPostgres) return Rows("select first_a, last_a, n from " + lLog + " order by first_a");
        return Rows("select min(a), max(a), count(*) from " + lLog + " group by started order by 1");
    }

    // Every row's insert into the table takes iSeconds on the server.
    void SlowDownInserts(const std::string& irTable, double iSeconds)
    {
        const std::string lSleep = "sleep(" + std::to_string(iSeconds) + ")";
        if (Server().mIsPostgres)
        {
            const std::string lFunction =
                CreateTriggerFunction("slow_insert", "perform pg_" + lSleep + "; return new;");
            Execute("create trigger " + Quoted(irTable + "_slow") + " before insert on " + Quoted(irTable) +
                    " for each row execute function " + lFunction + "()");
            return;
        }
        Execute("create trigger " + Quoted(irTable + "_slow") + " before insert on " + Quoted(irTable) +
                " for each row set @kestrum_slept = " + lSleep);
    }

    void TearDown() override
    {
        for (const std::string& lrFunction : mFunctions) Execute("drop function " + lrFunction + "() cascade");
        WrapperTest::TearDown();
    }

public:
    void KillSessionForTest(const std::string& irSession) { KillSession(irSession); }
    void ExecuteForTest(const std::string& irSQL) { Execute(irSQL); }
    using WrapperTest::WaitUntilTheSessionHasEnded;

private:
    // A PostgreSQL trigger function of this test, dropped at its end.
    std::string CreateTriggerFunction(const std::string& irName, const std::string& irBody)
    {
        const std::string lFunction = Quoted(UniqueName(irName));
        Execute("create function " + lFunction + "() returns trigger language plpgsql as $$ begin " + irBody +
                " end $$");
        mFunctions.push_back(lFunction);
        return lFunction;
    }

    std::string mStatementLog;
    std::vector<std::string> mFunctions;

protected:
    bool TableExists(const std::string& irName)
    {
        return Text(Query("select count(*) from information_schema.tables where table_schema = database() and "
                          "table_name = '" +
                          irName + "'"),
                    0, 0) != "0";
    }
};
KESTRUM_ON_BOTH_SERVERS(InsertsTest);

// GTEST_SKIP ends only the function it stands in: the test body's own.
#define SKIP_UNLESS_MYSQL() \
    if (Server().mIsPostgres) GTEST_SKIP() << "a road of the MySQL type only"

std::set<std::string> TemporaryFilesOfThisThread()
{
    std::string lPrefix =
        std::to_string(ZBase::GetCurrentProcessID()) + "_" + std::to_string(ZBase::GetCurrentThreadID());
    std::set<std::string> lFiles;
    for (const auto& lEntry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (lEntry.path().filename().string().starts_with(lPrefix)) lFiles.insert(lEntry.path().string());
    return lFiles;
}
}  // namespace

TEST_P(InsertsTest, ValuesGoInByTheirFlagsAndNamesAreQuoted)
{
    // A mixed-case table and a column named like a reserved word.
    std::string lTable = UniqueName("Mixed Case");
    CreateTable(lTable, "(" + Quoted("order") + " integer, " + Quoted("Note") + " varchar(40), n integer)");
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr =
        MakeRows({"order", "Note", "n"}, {{"1", "it's \\ a ?", "10"}, {"2", "", ""}, {"3", nullptr, "-5"}});
    EXPECT_TRUE(
        Insert("INSERT INTO " + Quoted(lTable) + " (" + Quoted("order") + "," + Quoted("Note") + ",n) Values(?,?,?)",
               lRowsPtr, {true, false, true}));
    EXPECT_EQ(Rows("select " + Quoted("order") + ", " + Quoted("Note") + ", n from " + Quoted(lTable) + " order by 1"),
              (std::vector<std::string>{"1|it's \\ a ?|10", "2||<NULL>", "3||-5"}));
}

// The text of a generated INSERT item as the driver receives it, for every
// kind of column the generator fills: what the run sends is pinned here, so
// that work on the speed of the insert path cannot change it unnoticed.
TEST_P(InsertsTest, AGeneratedInsertItemIsSentAsThisText)
{
    const std::string lTable = UniqueName("sent");
    CreateTable(lTable, Server().mIsPostgres ? "(id bigint, qty integer, small smallint, price double precision, "
                                               "note varchar(40), day date, at timestamp, c char(4))"
                                             : "(id bigint, qty integer, small smallint, price double, "
                                               "note varchar(40), day date, at datetime, c char(4))");
    TestCatalog lCatalog;
    lCatalog.AddTable(lTable, {{"id", ZSQLTEST::TYPE_BIGINT},
                               {"qty", ZSQLTEST::TYPE_INTEGER},
                               {"small", ZSQLTEST::TYPE_SMALLINT},
                               {"price", ZSQLTEST::TYPE_DOUBLE},
                               {"note", ZSQLTEST::TYPE_VARCHAR},
                               {"day", ZSQLTEST::TYPE_TYPE_DATE},
                               {"at", ZSQLTEST::TYPE_TYPE_TIMESTAMP},
                               {"c", ZSQLTEST::TYPE_CHAR}});
    const char16_t lOldQuote = ZSQLTEST::GetIdentifierQuote();
    ZSQLTEST::SetIdentifierQuote(Server().mIsPostgres ? u'"' : u'`');
    std::vector<ZSQLTEST::SQLItem> lItems;
    ZSQLTEST::GenerateSQLItems(2, 4, 3, {1, 0, 0, 0}, lItems);
    ZSQLTEST::SetIdentifierQuote(lOldQuote);
    ASSERT_EQ(lItems.size(), 1u);

    const SentStatements lSent;
    Wrapper().SetNumberFlags(lItems[0].mNumberFlags);
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr = lItems[0].mTablePtr;
    EXPECT_TRUE(Wrapper().Insert(Wide(Utf8(lItems[0].mSQL)).c_str(), lRowsPtr, false));

    // Writer 2, step 4: the key 52; row numbers 00 to 02; the one table's
    // suffix 0.
    const std::string lRows =
        "(-52000,-52000,52,-52000,'-52000','2111-11-11','2111-11-11 11:11:11','52'),"
        "(-52010,-52010,52,-52010,'-52010','2111-11-11','2111-11-11 11:11:11','52'),"
        "(-52020,-52020,52,-52020,'-52020','2111-11-11','2111-11-11 11:11:11','52')";
    const std::string lExpected =
        Server().mIsPostgres
            ? "INSERT INTO \"" + lTable +
                  "\" (\"id\",\"qty\",\"small\",\"price\",\"note\",\"day\",\"at\",\"c\") Values" + lRows
            : "INSERT IGNORE INTO `" + lTable + "` (`id`,`qty`,`small`,`price`,`note`,`day`,`at`,`c`) Values" + lRows +
                  "; XA END ";
    const std::vector<std::string> lInserts = lSent.StartingWith("INSERT");
    ASSERT_EQ(lInserts.size(), 1u);
    EXPECT_EQ(lInserts[0].substr(0, lExpected.size()), lExpected);
    EXPECT_EQ(Count(lTable), "3");
}

TEST_P(InsertsTest, ManyRowsGoInStatementsOfAtMostOneHundredRows)
{
    std::string lTable = UniqueName("many");
    CreateTable(lTable, "(a integer primary key, b varchar(20))");
    LogInsertStatements(lTable);
    EXPECT_TRUE(Insert("INSERT INTO " + Quoted(lTable) + " (a,b) Values(?,?)", NumberedRows(250), {true, false}));
    EXPECT_EQ(Count(lTable), "250");
    EXPECT_EQ(Rows("select b from " + Quoted(lTable) + " where a = 249"), (std::vector<std::string>{"r249"}));
    EXPECT_EQ(LoggedInsertStatements(), (std::vector<std::string>{"0|99|100", "100|199|100", "200|249|50"}));
}

TEST_P(InsertsTest, AnEarlierFailedStatementIsNoSuccess)
{
    // Row 149 is refused: the statement of rows 100 to 199 fails alone.
    std::string lTable = UniqueName("batches");
    CreateTable(lTable, "(a integer, b varchar(20))");
    if (Server().mIsPostgres)
        Execute("alter table " + Quoted(lTable) + " add check (a <> 149)");
    else
        Execute("create trigger " + Quoted(lTable + "_t") + " before insert on " + Quoted(lTable) +
                " for each row begin if new.a = 149 then signal sqlstate '45000'; end if; end");
    EXPECT_FALSE(Insert("INSERT INTO " + Quoted(lTable) + " (a,b) Values(?,?)", NumberedRows(250), {true, false}));
    EXPECT_EQ(Count(lTable), "150");
    EXPECT_EQ(Rows("select count(*) from " + Quoted(lTable) + " where a between 100 and 199"),
              (std::vector<std::string>{"0"}));
}

TEST_P(InsertsTest, MySQLKeepsTheDuplicateKeyTailOfEveryStatement)
{
    SKIP_UNLESS_MYSQL();
    std::string lTable = UniqueName("dup");
    CreateTable(lTable, "(a integer primary key, b varchar(20))");
    Execute("insert into " + Quoted(lTable) + " values (1, 'old'), (150, 'old')");
    EXPECT_TRUE(Insert("insert into " + Quoted(lTable) + " (a,b) Values(?,?) ON DUPLICATE KEY UPDATE b=VALUES(b)",
                       NumberedRows(160), {true, false}));
    EXPECT_EQ(Count(lTable), "160");
    EXPECT_EQ(Rows("select b from " + Quoted(lTable) + " where a in (1, 150) order by a"),
              (std::vector<std::string>{"r1", "r150"}));
}

// The session ends between XA PREPARE and XA COMMIT, the way a KILL during
// COMMIT leaves it: the transaction may still be prepared, or already
// committed although the client saw only the lost connection. Either way
// the rows are there once.
struct LostCommit_t
{
    const char* mName;
    bool mCommittedElsewhere;  // committed before the client finds out
};
InsertsTest* gLostCommitTest = nullptr;
const LostCommit_t* gLostCommitCase = nullptr;

void KillBeforeCommit(ZSQLTEST::ODBCWrapper& irWrapper, const ZBase::SQLWString& irXid)
{
    InsertsTest& lTest = *gLostCommitTest;
    const std::string lSession = std::to_string(irWrapper.GetSessionId());
    lTest.KillSessionForTest(lSession);
    if (gLostCommitCase->mCommittedElsewhere)
    {
        lTest.WaitUntilTheSessionHasEnded(lSession);
        lTest.ExecuteForTest("XA COMMIT " + std::string(irXid.begin(), irXid.end()));
    }
}

TEST_P(InsertsTest, MySQLWritesTheRowsOfALostCommitOnce)
{
    SKIP_UNLESS_MYSQL();
    const LostCommit_t lCases[] = {{"still prepared", false}, {"committed meanwhile", true}};
    for (const LostCommit_t& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mName);
        std::string lTable = UniqueName("lostcommit");
        CreateTable(lTable, "(a integer, b varchar(20))");  // no key: a second write would show
        gLostCommitTest = this;
        gLostCommitCase = &lCase;
        ZSQLTEST::SetBeforeXACommitHook(KillBeforeCommit);
        const bool lWritten =
            Insert("INSERT INTO " + Quoted(lTable) + " (a,b) Values(?,?)", NumberedRows(150), {true, false});
        ZSQLTEST::SetBeforeXACommitHook(nullptr);
        EXPECT_TRUE(lWritten);
        EXPECT_EQ(Count(lTable), "150");
        EXPECT_EQ(Rows("select count(distinct a) from " + Quoted(lTable)), (std::vector<std::string>{"150"}));
    }
}

TEST_P(InsertsTest, AnUpdateBatchWritesEveryRowAndQuotesDatesAndTimes)
{
    std::string lTable = UniqueName("upd");
    CreateTable(lTable, "(a integer, b varchar(20), t time, d date)");
    Execute("insert into " + Quoted(lTable) + " (a) values (1), (2), (3)");
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr =
        MakeRows({"b", "t", "d", "a"},
                 {{"x", "01:02:03", "2024-01-02", "1"}, {"it's", "23:59:59", "1999-12-31", "2"}, {"", "", "", "3"}});
    // Dates and times carry number flags, as the UPDATE items give them.
    EXPECT_TRUE(
        Insert("UPDATE " + Quoted(lTable) + " Set b=?,t=?,d=?  where a=?", lRowsPtr, {false, true, true, true}));
    EXPECT_EQ(Rows("select a, b, t, d from " + Quoted(lTable) + " order by a"),
              (std::vector<std::string>{"1|x|01:02:03|2024-01-02", "2|it's|23:59:59|1999-12-31", "3||<NULL>|<NULL>"}));
    if (!Server().mIsPostgres)
    {
        EXPECT_FALSE(ProcedureExists());
    }
}

TEST_P(InsertsTest, AFailingUpdateBatchIsNoSuccess)
{
    std::string lTable = UniqueName("updfail");
    CreateTable(lTable, "(a integer primary key, b varchar(20))");
    Execute("insert into " + Quoted(lTable) + " values (1, 'one'), (2, 'two')");
    // The second statement gives row two the key of row one.
    ZBase::SmartPtrI<ZDb::Table> lRowsPtr = MakeRows({"a", "b"}, {{"5", "one"}, {"5", "two"}});
    EXPECT_FALSE(Insert("UPDATE " + Quoted(lTable) + " Set a=? where b=?", lRowsPtr, {true, false}));
    if (!Server().mIsPostgres)
    {
        // The call failed; its procedure is gone all the same, and the next
        // batch of this thread can make it again.
        EXPECT_FALSE(ProcedureExists());
        EXPECT_TRUE(Insert("UPDATE " + Quoted(lTable) + " Set b=? where a=?", MakeRows({"b", "a"}, {{"six", "2"}}),
                           {false, true}));
        EXPECT_FALSE(ProcedureExists());
    }
}

TEST_P(InsertsTest, AThrownCallFailureStillDropsTheProcedure)
{
    SKIP_UNLESS_MYSQL();
    std::string lTable = UniqueName("updthrow");
    CreateTable(lTable, "(a integer, b varchar(20))");
    Execute("insert into " + Quoted(lTable) + " values (1, 'one')");
    Execute("create trigger " + Quoted(lTable + "_t") + " before update on " + Quoted(lTable) +
            " for each row signal sqlstate '40001'");
    EXPECT_THROW(
        Insert("UPDATE " + Quoted(lTable) + " Set b=? where a=?", MakeRows({"b", "a"}, {{"x", "1"}}), {false, true}),
        ZDb::Error);
    EXPECT_FALSE(ProcedureExists());
}

TEST_P(InsertsTest, MySQLInsertsTheKeyRowsBeforeTheUpdate)
{
    SKIP_UNLESS_MYSQL();
    std::string lTable = UniqueName("keys");
    CreateTable(lTable, "(a integer primary key, b varchar(20))");
    Execute("insert into " + Quoted(lTable) + " values (7, 'old')");
    const std::string lSQL = "UPDATE " + Quoted(lTable) + " Set b=? where " + Quoted("a") + "=?";
    ZSQLTEST::ODBCWrapper::SetKeyColumnCount(Wide(lSQL).c_str(), 1);
    EXPECT_TRUE(Insert(lSQL, MakeRows({"b", "a"}, {{"x", "7"}, {"y", "8"}}), {false, true}));
    EXPECT_EQ(Rows("select a, b from " + Quoted(lTable) + " order by a"), (std::vector<std::string>{"7|x", "8|y"}));
}

TEST_P(InsertsTest, TheSpecialUpdateLoadsTheRowsAndLeavesNothingBehind)
{
    SKIP_UNLESS_MYSQL();
    std::string lTable = UniqueName("special");
    CreateTable(lTable, "(a integer primary key, b varchar(40))");
    Execute("insert into " + Quoted(lTable) + " values (1, 'old'), (2, 'old'), (3, 'old')");
    const std::string lSQL = "UPDATE " + Quoted(lTable) + " Set b=? where a=?";
    ZSQLTEST::ODBCWrapper::RegisterSpecialUpdate(
        Wide(lSQL).c_str(), L"CREATE TABLE ? (b varchar(40), a integer)",
        Wide("UPDATE " + Quoted(lTable) + " t JOIN ? s ON t.a = s.a SET t.b = s.b").c_str());
    std::set<std::string> lFilesBefore = TemporaryFilesOfThisThread();
    const std::string lTempTable =
        "T" + std::to_string(ZBase::GetCurrentProcessID()) + "_" + std::to_string(ZBase::GetCurrentThreadID());

    EXPECT_TRUE(Insert(lSQL, MakeRows({"b", "a"}, {{"new, one", "1"}, {"it's \\ two", "2"}}), {false, true}));
    EXPECT_EQ(Rows("select a, b from " + Quoted(lTable) + " order by a"),
              (std::vector<std::string>{"1|new, one", "2|it's \\ two", "3|old"}));
    EXPECT_FALSE(TableExists(lTempTable));
    EXPECT_EQ(TemporaryFilesOfThisThread(), lFilesBefore);

    // An update that fails drops the temporary table too.
    const std::string lFailing = "UPDATE " + Quoted(lTable) + " Set b=? where a=? ";
    ZSQLTEST::ODBCWrapper::RegisterSpecialUpdate(
        Wide(lFailing).c_str(), L"CREATE TABLE ? (b varchar(40), a integer)",
        Wide("UPDATE " + Quoted(lTable) + " t JOIN ? s ON t.a = s.missing SET t.b = s.b").c_str());
    EXPECT_FALSE(Insert(lFailing, MakeRows({"b", "a"}, {{"x", "1"}}), {false, true}));
    EXPECT_FALSE(TableExists(lTempTable));
    EXPECT_EQ(TemporaryFilesOfThisThread(), lFilesBefore);
}

TEST_P(InsertsTest, TheOtherTypesBindTheRows)
{
    std::string lTable = UniqueName("other");
    CreateTable(lTable, "(a integer primary key, b varchar(40))");
    ConnectWrapper(ZDb::DBTypeOther);
    const std::string lSQL = "INSERT INTO " + Quoted(lTable) + " (a,b) Values(?,?)";
    // One row: a prepared statement; several rows, or one with force: a
    // parameter query.
    EXPECT_TRUE(Insert(lSQL, MakeRows({"a", "b"}, {{"1", "it's \\ ?"}}), {true, false}));
    EXPECT_TRUE(Insert(lSQL, MakeRows({"a", "b"}, {{"2", "two"}, {"3", nullptr}, {"4", ""}}), {true, false}));
    EXPECT_TRUE(Insert(lSQL, MakeRows({"a", "b"}, {{"5", "five"}}), {true, false}, true));
    EXPECT_EQ(Rows("select a, b from " + Quoted(lTable) + " order by a"),
              (std::vector<std::string>{"1|it's \\ ?", "2|two", "3|<NULL>", "4|", "5|five"}));
    EXPECT_FALSE(Insert(lSQL, MakeRows({"a", "b"}, {{"1", "again"}}), {true, false}));
    EXPECT_FALSE(Insert(lSQL, MakeRows({"a", "b"}, {{"6", "six"}, {"2", "again"}}), {true, false}));
}

TEST_P(InsertsTest, AnEmptyTableWritesNothingAndCostsNothing)
{
    std::string lTable = UniqueName("empty");
    CreateTable(lTable, "(a integer)");
    std::int32_t lCost = Wrapper().GetInsertCost();
    EXPECT_TRUE(Insert("INSERT INTO " + Quoted(lTable) + " (a) Values(?)", MakeRows({"a"}, {}), {true}));
    EXPECT_EQ(Wrapper().GetInsertCost(), lCost);
    EXPECT_EQ(Count(lTable), "0");
    // A row whose insert takes 50 ms on the server: its time goes to the cost.
    SlowDownInserts(lTable, 0.05);
    EXPECT_TRUE(Insert("INSERT INTO " + Quoted(lTable) + " (a) Values(?)", MakeRows({"a"}, {{"1"}}), {true}));
    EXPECT_GE(Wrapper().GetInsertCost(), lCost + 45);
}
