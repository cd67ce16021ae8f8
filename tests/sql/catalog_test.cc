// The catalog of the test tables read from the real servers.
#include <iostream>
#include <memory>

#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "tests/support/sqlservers.h"
#include "zbase/textconversion.h"

using namespace TestSupport;

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

struct ExpectedColumn_t
{
    const char* mName;
    ZSQLTEST::DataType mType;
    std::uint32_t mSize;
};

// The type codes and buffer lengths the drivers report for common column
// types: psqlODBC 13.02 ("PostgreSQL Unicode") and MariaDB Connector/ODBC
// 3.1.15 ("MariaDB Unicode"). Texts are counted in the drivers' wide
// characters; psqlODBC reports boolean as varchar and float8 as SQL_FLOAT.
const std::vector<ExpectedColumn_t> kPostgresColumns = {
    {"c_int", ZSQLTEST::TYPE_INTEGER, 4},
    {"c_bigint", ZSQLTEST::TYPE_BIGINT, 8},
    {"c_small", ZSQLTEST::TYPE_SMALLINT, 2},
    {"c_num", ZSQLTEST::TYPE_NUMERIC, 12},
    {"c_real", ZSQLTEST::TYPE_REAL, 4},
    {"c_double", ZSQLTEST::TYPE_FLOAT, 8},
    {"c_varchar", ZSQLTEST::TYPE_WVARCHAR, 510},
    {"c_char", ZSQLTEST::TYPE_WCHAR, 20},
    {"c_text", ZSQLTEST::TYPE_WLONGVARCHAR, 8190},
    {"c_date", ZSQLTEST::TYPE_TYPE_DATE, 6},
    {"c_time", ZSQLTEST::TYPE_TYPE_TIME, 6},
    {"c_ts", ZSQLTEST::TYPE_TYPE_TIMESTAMP, 16},
    {"c_bool", ZSQLTEST::TYPE_VARCHAR, 5},
};
const char* const kPostgresDefinition =
    "(c_int integer, c_bigint bigint, c_small smallint, c_num numeric(10,2), c_real real, c_double double precision, "
    "c_varchar varchar(255), c_char char(10), c_text text, c_date date, c_time time, c_ts timestamp, c_bool boolean, "
    "primary key (c_bigint, c_int))";

// MariaDB reports real as double, boolean as tinyint, and 20 bytes for bigint.
const std::vector<ExpectedColumn_t> kMariaDBColumns = {
    {"c_int", ZSQLTEST::TYPE_INTEGER, 4},
    {"c_bigint", ZSQLTEST::TYPE_BIGINT, 20},
    {"c_small", ZSQLTEST::TYPE_SMALLINT, 2},
    {"c_tiny", ZSQLTEST::TYPE_TINYINT, 1},
    {"c_num", ZSQLTEST::TYPE_DECIMAL, 12},
    {"c_float", ZSQLTEST::TYPE_REAL, 4},
    {"c_double", ZSQLTEST::TYPE_DOUBLE, 8},
    {"c_varchar", ZSQLTEST::TYPE_WVARCHAR, 1020},
    {"c_char", ZSQLTEST::TYPE_WCHAR, 40},
    {"c_text", ZSQLTEST::TYPE_WLONGVARCHAR, 262140},
    {"c_date", ZSQLTEST::TYPE_TYPE_DATE, 6},
    {"c_time", ZSQLTEST::TYPE_TYPE_TIME, 6},
    {"c_dt", ZSQLTEST::TYPE_TYPE_TIMESTAMP, 16},
    {"c_bool", ZSQLTEST::TYPE_TINYINT, 1},
    {"c_bit", ZSQLTEST::TYPE_BIT, 1},
};
const char* const kMariaDBDefinition =
    "(c_int int, c_bigint bigint, c_small smallint, c_tiny tinyint, c_num decimal(10,2), c_float float, "
    "c_double double, c_varchar varchar(255), c_char char(10), c_text text, c_date date, c_time time, "
    "c_dt datetime, c_bool boolean, c_bit bit(1), primary key (c_bigint, c_int))";

class CatalogTest : public ServerTest
{
protected:
    // One load of the catalog for these (lower-case) names.
    void Load(const std::set<std::string>& irNames)
    {
        std::set<std::wstring> lNames;
        for (const std::string& lName : irNames) lNames.insert(ZBase::UTF8ToWideChar(lName).str());
        gTableMetadata.clear();
        mReaderPtr = std::make_unique<MetadataDatabase>(SqlConnectionString(), Server().mDBType, &lNames);
    }

    std::unique_ptr<MetadataDatabase> mReaderPtr;

    static const ZSQLTEST::MD_Table_t* Entry(const std::string& irName)
    {
        auto lEntry = gTableMetadata.find(Sql(irName));
        return lEntry == gTableMetadata.end() ? nullptr : &lEntry->second;
    }
};
KESTRUM_ON_BOTH_SERVERS(CatalogTest);
}  // namespace

TEST_P(CatalogTest, TypeCodesBufferLengthsKeyColumnsAndRowSize)
{
    const std::vector<ExpectedColumn_t>& lExpected = Server().mIsPostgres ? kPostgresColumns : kMariaDBColumns;
    std::string lTable = UniqueName("types");
    CreateTable(lTable, Server().mIsPostgres ? kPostgresDefinition : kMariaDBDefinition);
    Load({lTable});

    const ZSQLTEST::MD_Table_t* lpEntry = Entry(lTable);
    ASSERT_NE(lpEntry, nullptr);
    EXPECT_EQ(Utf8(lpEntry->mName), lTable);
    ASSERT_EQ(lpEntry->mColumns.size(), lExpected.size());
    std::int64_t lRowSize = 0;
    std::cout << Server().mName << " type codes:\n";
    for (std::size_t i = 0; i < lExpected.size(); ++i)
    {
        const ZSQLTEST::MD_Column_t& lColumn = lpEntry->mColumns[i];
        std::cout << "  " << Utf8(lColumn.mName) << "\t" << static_cast<int>(lColumn.mType) << "\t" << lColumn.mSize
                  << "\n";
        EXPECT_EQ(Utf8(lColumn.mName), lExpected[i].mName);
        EXPECT_EQ(lColumn.mType, lExpected[i].mType) << lExpected[i].mName;
        EXPECT_EQ(lColumn.mSize, lExpected[i].mSize) << lExpected[i].mName;
        lRowSize += lExpected[i].mSize;
    }
    EXPECT_EQ(lpEntry->mRowSize, lRowSize);

    // Key columns in the order of the primary-key result, typed from their
    // column rows. psqlODBC gives the key's order (c_bigint, c_int);
    // MariaDB Connector/ODBC gives the table's column order and numbers
    // KEY_SEQ that way.
    ASSERT_EQ(lpEntry->mKeyColumns.size(), 2u);
    std::size_t lBigint = Server().mIsPostgres ? 0 : 1;
    EXPECT_EQ(Utf8(lpEntry->mKeyColumns[lBigint].mName), "c_bigint");
    EXPECT_EQ(lpEntry->mKeyColumns[lBigint].mType, ZSQLTEST::TYPE_BIGINT);
    EXPECT_EQ(Utf8(lpEntry->mKeyColumns[1 - lBigint].mName), "c_int");
    EXPECT_EQ(lpEntry->mKeyColumns[1 - lBigint].mType, ZSQLTEST::TYPE_INTEGER);
    EXPECT_EQ(mReaderPtr->GetColumnCount(Sql(lTable)), static_cast<int>(lExpected.size()));
    EXPECT_EQ(mReaderPtr->GetColumnCount(Sql("no_such_table")), -1);
}

TEST_P(CatalogTest, TablesWithoutKeyMissingTablesAndNamesInAnotherCase)
{
    std::string lPlain = UniqueName("nokey");
    CreateTable(lPlain, "(a integer, b varchar(10))");
    // Created with capitals; listed (as the application does) in lower case.
    std::string lMixed = UniqueName("MixedCase");
    CreateTable(lMixed, "(id integer primary key)");
    std::string lLower = lMixed;
    for (char& lChar : lLower) lChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lChar)));
    std::string lMissing = UniqueName("missing");
    Load({lPlain, lLower, lMissing});

    ASSERT_EQ(gTableMetadata.size(), 2u);
    const ZSQLTEST::MD_Table_t* lpPlain = Entry(lPlain);
    ASSERT_NE(lpPlain, nullptr);
    EXPECT_TRUE(lpPlain->mKeyColumns.empty());
    EXPECT_EQ(lpPlain->mColumns.size(), 2u);
    EXPECT_EQ(Entry(lMissing), nullptr);
    EXPECT_EQ(Entry(lLower), nullptr);
    const ZSQLTEST::MD_Table_t* lpMixed = Entry(lMixed);
    ASSERT_NE(lpMixed, nullptr) << "kept under the name the catalog returns";
    ASSERT_EQ(lpMixed->mKeyColumns.size(), 1u);
    EXPECT_EQ(Utf8(lpMixed->mKeyColumns[0].mName), "id");
}

TEST_P(CatalogTest, OnlyTheCurrentSchemaIsRead)
{
    // Names of system views and tables are no test tables of this user.
    Load({"columns", "tables", "pg_class", "user"});
    EXPECT_TRUE(gTableMetadata.empty());

    // An empty list reads the whole catalog and keeps nothing.
    Load({});
    EXPECT_TRUE(gTableMetadata.empty());

    if (!Server().mIsPostgres) return;  // the test login owns one database only
    // The same name in another schema does not merge with the table.
    std::string lTable = UniqueName("schema_twin");
    CreateTable(lTable, "(a integer)");
    std::string lSchema = UniqueName("other");
    Execute("create schema " + Quoted(lSchema));
    Execute("create table " + Quoted(lSchema) + "." + Quoted(lTable) + " (x integer, y integer, z integer)");
    Load({lTable});
    Execute("drop schema " + Quoted(lSchema) + " cascade");
    const ZSQLTEST::MD_Table_t* lpEntry = Entry(lTable);
    ASSERT_NE(lpEntry, nullptr);
    ASSERT_EQ(lpEntry->mColumns.size(), 1u);
    EXPECT_EQ(Utf8(lpEntry->mColumns[0].mName), "a");
}

TEST_P(CatalogTest, AFailedConnectEndsTheLoadWithExitCode4)
{
    // The child is a fork at EXPECT_EXIT: it must not run the test again
    // from its start, which would make tables and logins of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string lBadLogin = WithAttribute(ConnectionString(), "Pwd", "wrong-password");
    std::set<std::wstring> lNames = {L"t"};
    EXPECT_EXIT({ MetadataDatabase lReader(Sql(lBadLogin), Server().mDBType, &lNames); }, testing::ExitedWithCode(4),
                "");
}
