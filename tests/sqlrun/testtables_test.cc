// The SQL run's table selection, delete statements, refusals and result
// fields: everything that is decided before a statement reaches a server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sqltest/identifierquote.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/resultfile.h"
#include "tests/sqlrun/fedinput.h"
#include "tests/sqlrun/unit_app.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testcatalog.h"

namespace
{
using SqlRunTest::FedInput;
using SqlRunTest::UnitAppTest;
using TestSupport::ColumnSpec_t;
using TestSupport::Sql;
using TestSupport::TestCatalog;
using TestSupport::Utf8;

// The test's own working directory, left again at the end.
class InTemporaryDirectory : public TestSupport::TemporaryFolder
{
    TestSupport::ScopedWorkingDirectory mWorkingDirectory{Path()};
};

class TestTables : public UnitAppTest
{
protected:
    TestCatalog mCatalog;
};

std::string Statement(SqlRunTest::UnitApp& irApp, const std::string& irTable, bool* opFound)
{
    ZBase::SQLWString lStatement;
    *opFound = irApp.GenerateDeleteStatement(Sql(irTable), lStatement);
    return Utf8(lStatement);
}
}  // namespace

TEST_F(TestTables, SelectionKeepsTheListedTablesInNameOrder)
{
    for (const char* lpcName : {"items", "misc", "orders"}) mCatalog.AddTable(lpcName, {{"id", ZSQLTEST::TYPE_BIGINT}});
    mAppPtr->SelectTestTables();

    ASSERT_EQ(gTableMetadata.size(), 2u);
    EXPECT_EQ(gTestTableIndex.at(Sql("items")), 0);
    EXPECT_EQ(gTestTableIndex.at(Sql("orders")), 1);
    EXPECT_EQ(gTableMetadata.count(Sql("misc")), 0u);
    EXPECT_EQ(Console(), L"\nTestTableList size is 3\nFind 2 test tables in db: \nitems orders ");
}

TEST_F(TestTables, SelectionComparesTheCatalogNameLowered)
{
    for (const char* lpcName : {"ORDERS", "items"}) mCatalog.AddTable(lpcName, {{"id", ZSQLTEST::TYPE_BIGINT}});
    mAppPtr->SelectTestTables();

    ASSERT_EQ(gTableMetadata.size(), 2u);
    EXPECT_EQ(gTestTableIndex.at(Sql("ORDERS")), 0);
    EXPECT_EQ(gTestTableIndex.at(Sql("items")), 1);
}

TEST_F(TestTables, DeleteStatementUsesTheFirstColumnWithNegativeValues)
{
    struct Case_t
    {
        const char* mTable;
        std::vector<ColumnSpec_t> mColumns;
        const char* mStatement;
        bool mFound;
    };
    const std::vector<Case_t> lCases = {
        {"orders",
         {{"note", ZSQLTEST::TYPE_VARCHAR}, {"qty", ZSQLTEST::TYPE_SMALLINT}, {"id", ZSQLTEST::TYPE_BIGINT}},
         "delete from \"orders\" where \"id\" < 0",
         true},
        {"counts",
         {{"small", ZSQLTEST::TYPE_SMALLINT}, {"n", ZSQLTEST::TYPE_INTEGER}, {"id", ZSQLTEST::TYPE_BIGINT}},
         "delete from \"counts\" where \"n\" < 0",
         true},
        {"notes",
         {{"note", ZSQLTEST::TYPE_WVARCHAR},
          {"made", ZSQLTEST::TYPE_TYPE_DATE},
          {"small", ZSQLTEST::TYPE_SMALLINT},
          {"tiny", ZSQLTEST::TYPE_TINYINT}},
         "delete from \"notes\" where  < 0",
         false},
        // Names are quoted: a quote inside a name cannot end it.
        {"we\"ird",
         {{"x\" or 1=1 --", ZSQLTEST::TYPE_DOUBLE}},
         "delete from \"we\"\"ird\" where \"x\"\" or 1=1 --\" < 0",
         true},
    };
    for (const Case_t& lCase : lCases) mCatalog.AddTable(lCase.mTable, lCase.mColumns);
    for (ZSQLTEST::DataType lType :
         {ZSQLTEST::TYPE_BIGINT, ZSQLTEST::TYPE_NUMERIC, ZSQLTEST::TYPE_DECIMAL, ZSQLTEST::TYPE_INTEGER,
          ZSQLTEST::TYPE_FLOAT, ZSQLTEST::TYPE_REAL, ZSQLTEST::TYPE_DOUBLE})
    {
        mCatalog.AddTable("type" + std::to_string(lType), {{"tiny", ZSQLTEST::TYPE_TINYINT}, {"k", lType}});
        bool lFound = false;
        EXPECT_EQ(Statement(*mAppPtr, "type" + std::to_string(lType), &lFound),
                  "delete from \"type" + std::to_string(lType) + "\" where \"k\" < 0");
        EXPECT_TRUE(lFound) << lType;
    }
    for (const Case_t& lCase : lCases)
    {
        bool lFound = !lCase.mFound;
        EXPECT_EQ(Statement(*mAppPtr, lCase.mTable, &lFound), lCase.mStatement);
        EXPECT_EQ(lFound, lCase.mFound) << lCase.mTable;
    }
}

TEST_F(TestTables, WithoutTablesNothingIsDeletedOrTruncated)
{
    FedInput lInput("yes\n");
    EXPECT_FALSE(mAppPtr->DeleteSimulatedData(false));
    EXPECT_FALSE(mAppPtr->TruncateTestTables(false));
    EXPECT_EQ(Console(),
              L"0 table to be deleted. Please check with the table names in database and TestTableList in Config.json\n"
              L"0 table to be tested. Please check with the table names in database and TestTableList in "
              L"SQLTestConfig.json\n");
}

TEST_F(TestTables, TruncateRefusesAnyAnswerButYes)
{
    // Refused before any statement: no server is needed. The answer YES
    // proceeds, against a server (sqlrun_tests).
    mCatalog.AddTable("items", {{"id", ZSQLTEST::TYPE_BIGINT}});
    mCatalog.AddTable("orders", {{"id", ZSQLTEST::TYPE_BIGINT}});
    for (const char* lpcAnswer : {"ja\n", "no\n", "yesplease\n", ""})
    {
        FedInput lInput(lpcAnswer);
        EXPECT_FALSE(mAppPtr->TruncateTestTables(false)) << lpcAnswer;
    }
    EXPECT_NE(Console().find(L"Find 2 tables to be Tested: \nitems orders \nWarning: If you press yes, these tables "
                             L"above will be truncate for testing.(y)\n"),
              std::wstring::npos);
}

TEST_F(TestTables, RunWithoutAMatchingTableStopsWithItsMessage)
{
    mCatalog.AddTable("misc", {{"id", ZSQLTEST::TYPE_BIGINT}});
    for (const char* lpcMode : {"", "/d", "/de"})
    {
        InTemporaryDirectory lDirectory;
        mAppPtr->Run(false, lpcMode);
        EXPECT_FALSE(lDirectory.Has(ZSQLTEST::kResultFileName)) << lpcMode;
    }
    const std::wstring lMessage = L"No tables in TestTableList is about to test. Please check the config.json\n";
    std::wstring lConsole = Console();
    int lMessages = 0;
    for (std::size_t lAt = lConsole.find(lMessage); lAt != std::wstring::npos; lAt = lConsole.find(lMessage, lAt + 1))
        ++lMessages;
    EXPECT_EQ(lMessages, 3);
    EXPECT_EQ(lConsole.find(L"ServerThread"), std::wstring::npos);
    EXPECT_EQ(lConsole.find(L"0 table to be deleted"), std::wstring::npos);
}

TEST(ResultFile, FieldsOfTheRunAndTheLineEnd)
{
    EXPECT_EQ(ZSQLTEST::ResultDatabaseLabel(2800), "paraccel");
    EXPECT_EQ(ZSQLTEST::ResultDatabaseLabel(1700), "mysql");
    EXPECT_EQ(ZSQLTEST::ResultDatabaseLabel(300), "other db");
    EXPECT_EQ(ZSQLTEST::ResultSQLTypesField({5, 0, 2, 1}), "5:0:2:1:");

    InTemporaryDirectory lDirectory;
    std::ofstream(ZSQLTEST::kResultFileName) << "earlier line\n";
    ZSQLTEST::AppendResultFields({"mysql", "5:0:2:1:", "4", "8", "3", "10000"});
    ZSQLTEST::AppendResultFields({"7", "6", "not match"}, true);
    EXPECT_EQ(lDirectory.ReadFile(ZSQLTEST::kResultFileName),
              "earlier line\nmysql\t5:0:2:1:\t4\t8\t3\t10000\t7\t6\tnot match\n");
}
