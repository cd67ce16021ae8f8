// The SQL run through the real executable against the test servers: full
// runs per database type, the clean-up modes, the refusals and limits.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/sqlrun/sqlrun_support.h"
#include "tests/support/files.h"

using SqlRunTest::RunConfig_t;
using TestSupport::CountOccurrences;
using TestSupport::ReadResultLines;
using TestSupport::TemporaryFolder;

namespace
{
const char kMatchVerdict[] = "mInsertRowCount = lTotalRowCount. All Insert and copy Statements succeeded";

class SqlRun : public SqlRunTest::SqlRunServerTest
{
protected:
    // Three run tables a, b and c; a holds a row to keep (id 5) and the row
    // that the UPDATE items of table a aim at (id -10000).
    void CreateThreeTables()
    {
        const std::string lPrefix = TablePrefix();
        for (const char* lpcLetter : {"_a", "_b", "_c"})
        {
            mRunTables.push_back(lPrefix + lpcLetter);
            CreateRunTable(mRunTables.back());
        }
        Execute("insert into " + Quoted(mRunTables[0]) +
                " values (5, 1, 1, 1.5, 'keep'), (-10000, 2, 2, 2.5, 'before')");
    }
    std::string TableList() const { return mRunTables[0] + ", " + mRunTables[1] + ", " + mRunTables[2]; }

    // A completed run whose rows all arrived: the totals, the verdict and
    // one result line of 15 fields.
    void ExpectMatchingRun(const TestSupport::ProcessResult& irResult, const TemporaryFolder& irDirectory,
                           const RunConfig_t& irConfig, const std::string& irLabel, long long iRows)
    {
        ASSERT_EQ(irResult.mExitCode, 0) << irResult.Describe();
        EXPECT_NE(irResult.mStdout.find("Total Insert and copy rows: " + std::to_string(iRows) + "\n"),
                  std::string::npos)
            << irResult.Describe();
        EXPECT_NE(irResult.mStdout.find("Total rows insert/copy to DataBase: " + std::to_string(iRows) + "\n"),
                  std::string::npos)
            << irResult.Describe();
        EXPECT_NE(irResult.mStdout.find(kMatchVerdict), std::string::npos) << irResult.Describe();
        EXPECT_NE(
            irResult.mStdout.find("Inserted and copied rows not written: 0 (given up after 5 failed attempts: 0; "
                                  "refused by the database: 0; outcome unknown: 0)\nUpdated rows not written: 0\n"),
            std::string::npos)
            << irResult.Describe();

        auto lLines = ReadResultLines(irDirectory.FilePath("KestrumResult.xls"));
        ASSERT_EQ(lLines.size(), 1u) << irResult.Describe();
        const std::vector<std::string>& lFields = lLines[0];
        ASSERT_EQ(lFields.size(), 15u);
        EXPECT_EQ(lFields[0], irLabel);
        std::string lSQLTypes = irConfig.mSQLTypes;
        for (char& lChar : lSQLTypes)
            if (lChar == ',') lChar = ':';
        EXPECT_EQ(lFields[1], lSQLTypes + ":");
        EXPECT_EQ(lFields[2], std::to_string(irConfig.mServerThreads));
        EXPECT_EQ(lFields[3], std::to_string(irConfig.mClientThreads));
        EXPECT_EQ(lFields[4], std::to_string(mRunTables.size()));
        for (std::size_t lCost = 6; lCost < 12; ++lCost)
            EXPECT_EQ(lFields[lCost].find_first_not_of("0123456789"), std::string::npos) << lFields[lCost];
        EXPECT_EQ(lFields[12], std::to_string(iRows));
        EXPECT_EQ(lFields[13], std::to_string(iRows));
        EXPECT_EQ(lFields[14], "match");
    }

    // The UPDATE items of table a rewrote the row they aim at.
    void ExpectTheUpdateRan()
    {
        EXPECT_EQ(
            std::stoll(Text(Query("select count(*) from " + Quoted(mRunTables[0]) + " where note = 'before'"), 0, 0)),
            0);
        EXPECT_EQ(std::stoll(Text(Query("select count(*) from " + Quoted(mRunTables[0]) + " where id = 5"), 0, 0)), 1);
    }

    // One run table, the run's only one, and a run of the server's own
    // type on it.
    RunConfig_t OneTableRun(const std::string& irSQLTypes, int iWriters, int iReaders)
    {
        const std::string lTable = TablePrefix() + "_a";
        CreateRunTable(lTable);
        mRunTables = {lTable};
        RunConfig_t lConfig;
        lConfig.mDBType = NativeDBType();
        lConfig.mSQLTypes = irSQLTypes;
        lConfig.mServerThreads = iWriters;
        lConfig.mClientThreads = iReaders;
        lConfig.mTestTableList = lTable;
        return lConfig;
    }

    static long long Steps(const RunConfig_t& irConfig)
    {
        return static_cast<long long>(irConfig.mServerThreads) * irConfig.mGenerateIDsCount;
    }

    // Runs irConfig on three new tables (CreateThreeTables) and checks the
    // totals, the verdict, the result line and the UPDATE. Each writer
    // step brings iRowItemsPerStep INSERT and COPY items.
    void RunOnThreeTables(RunConfig_t& irConfig, const std::string& irLabel, int iRowItemsPerStep)
    {
        CreateThreeTables();
        irConfig.mTestTableList = TableList();
        TemporaryFolder lDirectory;
        auto lResult = Run(lDirectory, irConfig);
        ExpectMatchingRun(lResult, lDirectory, irConfig, irLabel,
                          Steps(irConfig) * iRowItemsPerStep * irConfig.mRowsPerItem);
        ExpectTheUpdateRan();
    }

    std::vector<std::string> mRunTables;
};

// PostgreSQL only: the server's per-table statistics.
class PostgresSqlRun : public SqlRun
{
protected:
    // Sequential scans of a table, once the program's sessions have
    // reported theirs (a session reports when it ends); the last reading
    // after a few seconds otherwise.
    long long SequentialScansReaching(const std::string& irTable, long long iAtLeast)
    {
        long long lScans = 0;
        for (int lTry = 0; lTry < 100; ++lTry)
        {
            lScans = std::stoll(
                Text(Query("select seq_scan from pg_stat_user_tables where relid = " + Literal(irTable) + "::regclass"),
                     0, 0));
            if (lScans >= iAtLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lScans;
    }
    static std::string Literal(const std::string& irName) { return "'\"" + irName + "\"'"; }
};

class MariaDBSqlRun : public SqlRun
{
};
}  // namespace

// Per writer step with SQLTypes 2,1,1,1 over the tables a, b and c: a gets
// an INSERT, a SELECT, an UPDATE and a COPY item, b an INSERT item, c (a
// new cycle) the same as a.
TEST_P(PostgresSqlRun, ParAccelRunExecutesEveryKindAndItsRowsAllArrive)
{
    RunConfig_t lConfig;
    lConfig.mDBType = "paraccel";
    RunOnThreeTables(lConfig, "paraccel", 5);

    // INSERT and COPY rows in a and c, INSERT rows only in b.
    const long long lSteps = Steps(lConfig);
    EXPECT_EQ(CountRows(mRunTables[0]), 2 + lSteps * 2 * lConfig.mRowsPerItem);
    EXPECT_EQ(CountRows(mRunTables[1]), lSteps * lConfig.mRowsPerItem);
    EXPECT_EQ(CountRows(mRunTables[2]), lSteps * 2 * lConfig.mRowsPerItem);
    // Table b is scanned by the two row counts only; c also by one SELECT
    // and one UPDATE per step (no index).
    long long lScansOfB = SequentialScansReaching(mRunTables[1], 2);
    long long lScansOfC = SequentialScansReaching(mRunTables[2], lScansOfB + 2 * lSteps);
    EXPECT_GE(lScansOfC - lScansOfB, 2 * lSteps) << "b " << lScansOfB << ", c " << lScansOfC;
}

TEST_P(PostgresSqlRun, AnotherDatabaseTypeRunsWithPreparedStatements)
{
    RunConfig_t lConfig;
    lConfig.mDBType = "postgresql";
    RunOnThreeTables(lConfig, "other db", 5);
}

// MySQL takes no COPY items: per step INSERT items for a, b and c, SELECT
// and UPDATE items (through a stored procedure) for a and c.
TEST_P(MariaDBSqlRun, MySQLRunWithTheStoredProcedureUpdateMatches)
{
    RunConfig_t lConfig;
    lConfig.mDBType = "mysql";
    lConfig.mSQLTypes = "2,1,1,0";
    RunOnThreeTables(lConfig, "mysql", 3);

    for (const std::string& lTable : mRunTables)
        EXPECT_EQ(CountRows(lTable), (lTable == mRunTables[0] ? 2 : 0) + Steps(lConfig) * lConfig.mRowsPerItem);
}

// Writer 0's step 9999 gives -100000 to the "float" values; written in a
// shortest form with an exponent, its cells would be refused by a double
// precision column and a whole batch would be lost.
TEST_P(SqlRun, AWriterPastTheFloatsThatNeedAnExponentStillMatches)
{
    RunConfig_t lConfig = OneTableRun("1,0,0,0", 1, 2);
    lConfig.mGenerateIDsCount = 10001;
    lConfig.mRowsPerItem = 1;
    TemporaryFolder lDirectory;
    auto lResult = Run(lDirectory, lConfig);

    ExpectMatchingRun(lResult, lDirectory, lConfig, NativeDBType(), 10001);
    EXPECT_EQ(
        std::stoll(Text(Query("select count(*) from " + Quoted(mRunTables[0]) + " where price = -100000000"), 0, 0)),
        1);
}

TEST_P(SqlRun, DeleteOnlyModeRemovesTheRowsWithNegativeKeysAndNothingElse)
{
    const std::string lPrefix = TablePrefix();
    const std::string lKeys = lPrefix + "_keys", lSmall = lPrefix + "_small", lNotes = lPrefix + "_notes";
    CreateRunTable(lKeys);
    CreateTable(lSmall, "(small smallint, qty integer, note varchar(10))");
    CreateTable(lNotes, "(note varchar(10))");
    Execute("insert into " + Quoted(lKeys) +
            " values (5, -1, 1, -1, 'keep'), (0, 1, 1, 1, 'zero'), (-1, 1, 1, 1, 'gen'), (-20, 1, 1, 1, 'gen')");
    // Cleaned on qty: smallint values are not generated negative.
    Execute("insert into " + Quoted(lSmall) + " values (-3, 7, 'keep'), (4, -2, 'gen')");
    Execute("insert into " + Quoted(lNotes) + " values ('keep')");
    mRunTables = {lKeys, lSmall, lNotes};

    TemporaryFolder lDirectory;
    RunConfig_t lConfig;
    lConfig.mDBType = NativeDBType();
    lConfig.mTestTableList = lKeys + "," + lSmall + "," + lNotes;
    auto lResult = Run(lDirectory, lConfig, "/d");

    ASSERT_EQ(lResult.mExitCode, 0) << lResult.Describe();
    EXPECT_EQ(ColumnValues(lKeys, "id"), (std::vector<std::string>{"0", "5"}));
    EXPECT_EQ(ColumnValues(lSmall, "note"), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(CountRows(lNotes), 1);
    EXPECT_NE(lResult.mStdout.find("Delete simulated data Succeeded:" + lKeys + "\n"), std::string::npos)
        << lResult.Describe();
    EXPECT_NE(lResult.mStdout.find("Delete simulated data Succeeded:" + lSmall + "\n"), std::string::npos);
    // Named in the warnings of both walks and in the closing list.
    EXPECT_EQ(CountOccurrences(lResult.mStdout, lNotes + ": WARNING: Can't Generate deletestatement by the info of "
                                                         "columns\n"),
              2);
    EXPECT_NE(lResult.mStdout.find("Failed when Generate DELETE statements: " + lNotes + ", \n"), std::string::npos);
    // No load: no threads, no totals, no result line.
    EXPECT_EQ(lResult.mStdout.find("ServerThread"), std::string::npos);
    EXPECT_EQ(lResult.mStdout.find("Total Insert and copy rows"), std::string::npos);
    EXPECT_FALSE(std::ifstream(lDirectory.FilePath("KestrumResult.xls")).good());
}

TEST_P(SqlRun, LoadThenDeleteLeavesOnlyTheRowsThatWereThere)
{
    for (const char* lpcMode : {"/de", "/tfde"})
    {
        mRunTables.clear();
        const std::string lPrefix = TablePrefix();
        mRunTables = {lPrefix + "_a", lPrefix + "_b"};
        for (const std::string& lTable : mRunTables) CreateRunTable(lTable);
        Execute("insert into " + Quoted(mRunTables[0]) + " values (5, 1, 1, 1.5, 'keep'), (0, 0, 0, 0, 'zero')");

        TemporaryFolder lDirectory;
        RunConfig_t lConfig;
        lConfig.mDBType = NativeDBType();
        lConfig.mSQLTypes = Server().mIsPostgres ? "1,1,1,1" : "1,1,1,0";
        lConfig.mTestTableList = mRunTables[0] + "," + mRunTables[1];
        auto lResult = Run(lDirectory, lConfig, lpcMode);

        const long long lItemsPerStep = Server().mIsPostgres ? 4 : 2;
        ExpectMatchingRun(lResult, lDirectory, lConfig, NativeDBType(),
                          lConfig.mServerThreads * lConfig.mGenerateIDsCount * lItemsPerStep * lConfig.mRowsPerItem);
        EXPECT_EQ(ColumnValues(mRunTables[0], "id"), (std::vector<std::string>{"0", "5"})) << lpcMode;
        EXPECT_EQ(CountRows(mRunTables[1]), 0) << lpcMode;
        EXPECT_EQ(CountOccurrences(lResult.mStdout, "Delete simulated data Succeeded:"), 2) << lResult.Describe();
    }
}

TEST_P(SqlRun, NineWritersRunAndTenAreRefused)
{
    const std::string lTable = TablePrefix() + "_a";
    CreateRunTable(lTable);
    mRunTables = {lTable};
    for (int lWriters : {9, 10})
    {
        TemporaryFolder lDirectory;
        RunConfig_t lConfig;
        lConfig.mDBType = NativeDBType();
        lConfig.mSQLTypes = "1,0,0,0";
        lConfig.mServerThreads = lWriters;
        lConfig.mClientThreads = 2;
        lConfig.mGenerateIDsCount = 1;
        lConfig.mRowsPerItem = 1;
        lConfig.mTestTableList = lTable;
        auto lResult = Run(lDirectory, lConfig);
        ASSERT_EQ(lResult.mExitCode, 0) << lResult.Describe();
        EXPECT_NE(lResult.mStdout.find("Total number of ServerThreads is: " + std::to_string(lWriters) + "."),
                  std::string::npos);
        if (lWriters == 9)
        {
            // The log, whose lines the threads never mix up as they can the
            // console's.
            for (int lWriter = 0; lWriter < 9; ++lWriter)
                EXPECT_EQ(
                    CountOccurrences(lResult.mLog, "ServerThread: #" + std::to_string(lWriter) + " start running\n"), 1)
                    << lResult.Describe();
            ExpectMatchingRun(lResult, lDirectory, lConfig, NativeDBType(), 9);
        }
        else
        {
            EXPECT_NE(lResult.mStdout.find("\nexit:Total number of ServerThreads can't bigger than 10\n"),
                      std::string::npos)
                << lResult.Describe();
            EXPECT_EQ(lResult.mStdout.find("ServerThread: #"), std::string::npos);
            EXPECT_EQ(lResult.mStdout.find("ClientThread: #"), std::string::npos);
            EXPECT_FALSE(std::ifstream(lDirectory.FilePath("KestrumResult.xls")).good());
        }
    }
    EXPECT_EQ(CountRows(lTable), 9);
}

TEST_P(SqlRun, WithoutAMatchingTableTheRunStopsWithItsMessage)
{
    TemporaryFolder lDirectory;
    RunConfig_t lConfig;
    lConfig.mDBType = NativeDBType();
    lConfig.mTestTableList = TablePrefix() + "_none";
    auto lResult = Run(lDirectory, lConfig);

    ASSERT_EQ(lResult.mExitCode, 0) << lResult.Describe();
    EXPECT_NE(lResult.mStdout.find("Find 0 test tables in db: \n"), std::string::npos) << lResult.Describe();
    EXPECT_NE(lResult.mStdout.find("No tables in TestTableList is about to test. Please check the config.json\n"),
              std::string::npos);
    EXPECT_EQ(lResult.mStdout.find("ServerThread"), std::string::npos);
    EXPECT_FALSE(std::ifstream(lDirectory.FilePath("KestrumResult.xls")).good());
}

TEST_P(SqlRun, WithoutWritersTheReadersStopAtOnce)
{
    RunConfig_t lConfig = OneTableRun("1,1,1,0", 0, 3);
    TemporaryFolder lDirectory;
    auto lResult = Run(lDirectory, lConfig);

    ExpectMatchingRun(lResult, lDirectory, lConfig, NativeDBType(), 0);
    for (int lReader = 0; lReader < 3; ++lReader)
        EXPECT_EQ(CountOccurrences(lResult.mLog, "ClientThread: #" + std::to_string(lReader) + "  stop running\n"), 1)
            << lResult.Describe();
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresSqlRun, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });
INSTANTIATE_TEST_SUITE_P(MariaDB, MariaDBSqlRun, testing::Values(TestSupport::kMariaDB),
                         [](const auto&) { return std::string("server"); });
KESTRUM_ON_BOTH_SERVERS(SqlRun);
