/*
 * Checks the SQL text, number flags and bound rows of the INSERT, SELECT, UPDATE and COPY items
 * built for one table. Each test fills a TestCatalog first, because the builders take only a table
 * name and find the columns and the table's ordinal through the global metadata. BuildAll then
 * makes the sample values and runs the four builders, and the tests compare the results with
 * literal text. The identifier quote is global as well, so a test that changes it does so through
 * QuoteScope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqltest/identifierquote.h"
#include "sqltest/sqlwarehouse.h"
#include "sqltest/tablefactorywrapper.h"
#include "sqltest/tablesuffix.h"
#include "tests/support/testcatalog.h"

namespace
{
using TestSupport::CellText;
using TestSupport::Sql;
using TestSupport::TestCatalog;
using TestSupport::Utf8;
using ZSQLTEST::SQLItem;

// Sets the identifier quote for one test and puts the default back.
class QuoteScope
{
public:
    // The quote is process-wide state, so it must be set before the items are built, and the
    // destructor must run before a later check expects double quotes again.
    explicit QuoteScope(char16_t iQuote) { ZSQLTEST::SetIdentifierQuote(iQuote); }
    ~QuoteScope() { ZSQLTEST::SetIdentifierQuote(u'"'); }
};

// orders (id bigint, qty integer, note varchar) as ordinal 3 of 12 tables.
void SelectOrders(TestCatalog& irCatalog)
{
    // Three fillers before and eight after put orders at index 3 of 12; the two digits of 12 make
    // its suffix "03".
    irCatalog.AddFillerTables("a", 3);
    irCatalog.AddTable(
        "orders", {{"id", ZSQLTEST::TYPE_BIGINT}, {"qty", ZSQLTEST::TYPE_INTEGER}, {"note", ZSQLTEST::TYPE_VARCHAR}});
    irCatalog.AddFillerTables("x", 8);
}

// The four items for a table, built as the generator builds them.
struct Items_t
{
    std::vector<SQLItem> mInsert, mSelect, mUpdate, mCopy;
};

Items_t BuildAll(const std::string& irTable, int iRows, int iThreadIndex = 3, std::int64_t iSequence = 41)
{
    ZSQLTEST::SampleValues lValues;
    ZSQLTEST::GenerateColumnValues(iThreadIndex, iSequence, lValues);
    ZSQLTEST::SampleValues lUpdateValues;
    // The UPDATE row uses the values of thread 0, sequence 0, whatever thread and sequence the
    // caller passes. Its key is therefore that of the first row which thread 0 inserts in its
    // first request.
    ZSQLTEST::GenerateColumnValues(0, 0, lUpdateValues);
    Items_t lItems;
    const std::vector<std::uint32_t> lCounts = {1, 1, 1, 1};
    ZBase::SQLWString lName = Sql(irTable);
    TableFactoryWrapper(100).GenerateInsertItem(iRows, lCounts, lName, lValues, lItems.mInsert);
    TableFactoryWrapper(100).GenerateSelectItem(lName, lItems.mSelect);
    TableFactoryWrapper(100).GenerateUpdateItem(lName, lUpdateValues, lItems.mUpdate);
    TableFactoryWrapper(100).GenerateCopyItem(iRows, lCounts, lName, lValues, lItems.mCopy);
    return lItems;
}

std::string Text(const std::vector<SQLItem>& irItems)
{
    // A count other than one yields a text such as "<0 items>", so the comparison fails with the
    // count shown instead of reading a missing element.
    return irItems.size() == 1 ? Utf8(irItems[0].mSQL) : "<" + std::to_string(irItems.size()) + " items>";
}
}  // namespace

TEST(WorkItemBuilders, TheOrdersItemsHaveQuotedNamesTheirFlagsAndRows)
{
    TestCatalog lCatalog;
    SelectOrders(lCatalog);
    Items_t lItems = BuildAll("orders", 2);

    EXPECT_EQ(Text(lItems.mInsert), "INSERT INTO \"orders\" (\"id\",\"qty\",\"note\") Values(?,?,?)");
    EXPECT_EQ(lItems.mInsert[0].mSQLType, ZSQLTEST::SQL_INSERT);
    EXPECT_EQ(lItems.mInsert[0].mNumberFlags, (std::vector<bool>{true, true, false}));

    EXPECT_EQ(Text(lItems.mSelect), "Select * from \"orders\" limit 1000");
    EXPECT_EQ(lItems.mSelect[0].mSQLType, ZSQLTEST::SQL_SELECT);
    EXPECT_TRUE(lItems.mSelect[0].mNumberFlags.empty());
    EXPECT_TRUE(lItems.mSelect[0].mTablePtr.IsNull());

    // The key is the text of three parts joined: value -10, row 00 and suffix 03 give -100003. The
    // bound row below must hold the same number, or the update would change the key of the row it
    // finds.
    EXPECT_EQ(Text(lItems.mUpdate), "UPDATE \"orders\" Set \"id\"=?,\"qty\"=?,\"note\"=?  where \"id\"=-100003");
    EXPECT_EQ(lItems.mUpdate[0].mSQLType, ZSQLTEST::SQL_UPDATE);
    EXPECT_EQ(lItems.mUpdate[0].mNumberFlags, (std::vector<bool>{true, true, true}));

    EXPECT_EQ(Text(lItems.mCopy), "\"orders\"");
    EXPECT_EQ(lItems.mCopy[0].mSQLType, ZSQLTEST::SQL_COPY);
    EXPECT_EQ(lItems.mCopy[0].mNumberFlags, (std::vector<bool>{true, true, false}));

    // Rows of thread 3, sequence 41 (all numbers -423), suffix 03; the
    // UPDATE row holds the values of (0, 0), -10.
    for (const std::vector<SQLItem>* lpItems : {&lItems.mInsert, &lItems.mCopy})
    {
        const ZDb::Table& lTable = *(*lpItems)[0].mTablePtr;
        ASSERT_EQ(lTable.GetRowCount(), 2u);
        ASSERT_EQ(lTable.GetColumnCount(), 3u);
        // A cell joins the value, a two-digit row number and the table suffix: -423, 00 and 03
        // give -4230003, and row 1 gives -4230103. The varchar column carries the same digits as
        // the numeric ones.
        EXPECT_EQ(CellText(lTable, 0, 0), "-4230003");
        EXPECT_EQ(CellText(lTable, 1, 1), "-4230103");
        EXPECT_EQ(CellText(lTable, 2, 1), "-4230103");
    }
    const ZDb::Table& lUpdateRow = *lItems.mUpdate[0].mTablePtr;
    ASSERT_EQ(lUpdateRow.GetRowCount(), 1u);
    EXPECT_EQ(CellText(lUpdateRow, 0, 0), "-100003");
    EXPECT_EQ(CellText(lUpdateRow, 1, 0), "-100003");
    EXPECT_EQ(CellText(lUpdateRow, 2, 0), "-100003");
}

TEST(WorkItemBuilders, NamesTakeTheDriversQuoteAndAQuoteInsideIsDoubled)
{
    TestCatalog lCatalog;
    lCatalog.AddTable("My`Table", {{"Order", ZSQLTEST::TYPE_INTEGER}, {"x\"y", ZSQLTEST::TYPE_CHAR}});
    {
        // Only the active quote character is doubled: here the backquote in the table name is,
        // while the double quote in the column name stays single. After this block the roles are
        // swapped.
        QuoteScope lBackquote(u'`');
        Items_t lItems = BuildAll("My`Table", 1);
        EXPECT_EQ(Text(lItems.mInsert), "INSERT INTO `My``Table` (`Order`,`x\"y`) Values(?,?)");
        EXPECT_EQ(Text(lItems.mUpdate), "UPDATE `My``Table` Set `Order`=?,`x\"y`=?  where `Order`=-10000");
        EXPECT_EQ(Text(lItems.mCopy), "`My``Table`");
    }
    Items_t lItems = BuildAll("My`Table", 1);
    EXPECT_EQ(Text(lItems.mSelect), "Select * from \"My`Table\" limit 1000");
    EXPECT_EQ(Text(lItems.mInsert), "INSERT INTO \"My`Table\" (\"Order\",\"x\"\"y\") Values(?,?)");
}

TEST(WorkItemBuilders, ADriverWithoutQuotingGetsTheNamesAsTheyAre)
{
    TestCatalog lCatalog;
    lCatalog.AddTable("T", {{"c", ZSQLTEST::TYPE_BIGINT}});
    // A space as the quote character means no quoting at all, so no spaces appear around the names
    // either.
    QuoteScope lNoQuote(u' ');
    Items_t lItems = BuildAll("T", 1);
    EXPECT_EQ(Text(lItems.mInsert), "INSERT INTO T (c) Values(?)");
    EXPECT_EQ(Text(lItems.mUpdate), "UPDATE T Set c=?  where c=-10000");
    EXPECT_EQ(Text(lItems.mCopy), "T");
}

TEST(WorkItemBuilders, TheSuffixIsTheOrdinalPaddedToTheDigitsOfTheTableCount)
{
    struct Case_t
    {
        int mTables;
        int mOrdinal;
        const char* mSuffix;
    };
    // The width comes from the table count, not from the highest ordinal: 10 tables already need
    // two digits although their ordinals end at 9. The last case shows that an ordinal wider than
    // the padding is kept whole: 12 of 5 gives "12".
    const std::vector<Case_t> lCases = {{1, 0, "0"},       {9, 0, "0"},   {9, 8, "8"},    {10, 0, "00"},
                                        {10, 9, "09"},     {12, 3, "03"}, {99, 98, "98"}, {100, 7, "007"},
                                        {1000, 5, "0005"}, {5, 12, "12"}};
    for (const Case_t& lCase : lCases)
        EXPECT_EQ(Utf8(ZSQLTEST::MakeTableSuffix(lCase.mOrdinal, lCase.mTables)), lCase.mSuffix)
            << lCase.mOrdinal << " of " << lCase.mTables;

    // As the UPDATE items of 9 and of 10 selected tables carry it.
    for (int lTables : {9, 10})
    {
        // The catalog is rebuilt in each pass because the suffix width depends on how many tables
        // are selected. The first key is -10, 00 and 0 for 9 tables, but -10, 00 and 00 for 10.
        TestCatalog lCatalog;
        lCatalog.AddFillerTables("t", lTables);
        std::vector<SQLItem> lItems;
        ZSQLTEST::SampleValues lValues;
        ZSQLTEST::GenerateColumnValues(0, 0, lValues);
        for (const auto& lEntry : gTableMetadata)
            TableFactoryWrapper(100).GenerateUpdateItem(lEntry.first, lValues, lItems);
        ASSERT_EQ(lItems.size(), static_cast<std::size_t>(lTables));
        EXPECT_EQ(Utf8(lItems.front().mSQL), lTables == 9 ? "UPDATE \"t0000\" Set \"id\"=?  where \"id\"=-10000"
                                                          : "UPDATE \"t0000\" Set \"id\"=?  where \"id\"=-100000");
        std::string lLast = Utf8(lItems.back().mSQL);
        // The last '=' precedes the key value, so this compares only the key: ordinal 8 ends in
        // "8", ordinal 9 of 10 in "09".
        EXPECT_EQ(lLast.substr(lLast.rfind('=')), lTables == 9 ? "=-10008" : "=-100009");
    }
}

TEST(WorkItemBuilders, AnUpdateNeedsANumericKeyColumnAndTakesTheFirst)
{
    TestCatalog lCatalog;
    // SMALLINT, TINYINT and FLOAT are numbers but do not serve as the key, so this table gets no
    // UPDATE item, while its other three items are still built.
    lCatalog.AddTable("nokey", {{"s", ZSQLTEST::TYPE_SMALLINT},
                                {"t", ZSQLTEST::TYPE_TINYINT},
                                {"f", ZSQLTEST::TYPE_FLOAT},
                                {"v", ZSQLTEST::TYPE_VARCHAR},
                                {"d", ZSQLTEST::TYPE_TYPE_DATE}});
    lCatalog.AddTable("second",
                      {{"name", ZSQLTEST::TYPE_VARCHAR}, {"n", ZSQLTEST::TYPE_INTEGER}, {"r", ZSQLTEST::TYPE_REAL}});

    Items_t lNoKey = BuildAll("nokey", 1);
    EXPECT_EQ(lNoKey.mInsert.size(), 1u);
    EXPECT_EQ(lNoKey.mSelect.size(), 1u);
    EXPECT_EQ(lNoKey.mCopy.size(), 1u);
    EXPECT_TRUE(lNoKey.mUpdate.empty());

    Items_t lSecond = BuildAll("second", 1);
    // The key is "n", the second column, since "name" is text. This table is ordinal 1 of 2, so
    // -10, 00 and 1 give -10001.
    EXPECT_EQ(Text(lSecond.mUpdate), "UPDATE \"second\" Set \"name\"=?,\"n\"=?,\"r\"=?  where \"n\"=-10001");
}

TEST(WorkItemBuilders, UpdateFlagsQuoteOnlyWideTextsAndTypedDatesAndTimestamps)
{
    struct Case_t
    {
        ZSQLTEST::DataType mType;
        bool mInsertFlag;
        bool mUpdateFlag;
    };
    // The two flag sets follow different rules. INSERT and COPY share one, in which texts, dates
    // and times are false; for UPDATE, CHAR, VARCHAR, DATE and TYPE_TIME become true. The BIGINT
    // column also serves as the key, without which there would be no UPDATE item to check.
    const std::vector<Case_t> lCases = {
        {ZSQLTEST::TYPE_BIGINT, true, true},         {ZSQLTEST::TYPE_CHAR, false, true},
        {ZSQLTEST::TYPE_VARCHAR, false, true},       {ZSQLTEST::TYPE_DATE, false, true},
        {ZSQLTEST::TYPE_TYPE_TIME, false, true},     {ZSQLTEST::TYPE_WCHAR, false, false},
        {ZSQLTEST::TYPE_WLONGVARCHAR, false, false}, {ZSQLTEST::TYPE_WVARCHAR, false, false},
        {ZSQLTEST::TYPE_TYPE_DATE, false, false},    {ZSQLTEST::TYPE_TYPE_TIMESTAMP, false, false},
        {ZSQLTEST::TYPE_SMALLINT, true, true},       {ZSQLTEST::TYPE_DOUBLE, true, true}};
    std::vector<TestSupport::ColumnSpec_t> lColumns;
    std::vector<bool> lInsertFlags, lUpdateFlags;
    for (const Case_t& lCase : lCases)
    {
        // The names c0, c1 and so on follow the case order, so position i in each flag vector
        // belongs to case i.
        lColumns.push_back({"c" + std::to_string(lColumns.size()), lCase.mType});
        lInsertFlags.push_back(lCase.mInsertFlag);
        lUpdateFlags.push_back(lCase.mUpdateFlag);
    }
    TestCatalog lCatalog;
    lCatalog.AddTable("flags", lColumns);
    Items_t lItems = BuildAll("flags", 1);
    ASSERT_EQ(lItems.mUpdate.size(), 1u);
    EXPECT_EQ(lItems.mInsert[0].mNumberFlags, lInsertFlags);
    EXPECT_EQ(lItems.mCopy[0].mNumberFlags, lInsertFlags);
    EXPECT_EQ(lItems.mUpdate[0].mNumberFlags, lUpdateFlags);
}

TEST(WorkItemBuilders, AnInsertOfNoRowsCarriesTheColumnsAndNoRows)
{
    TestCatalog lCatalog;
    SelectOrders(lCatalog);
    Items_t lItems = BuildAll("orders", 0);
    // Even with no rows the item must carry a table, since the columns are read from it.
    const ZDb::Table& lTable = *lItems.mInsert[0].mTablePtr;
    EXPECT_EQ(lTable.GetColumnCount(), 3u);
    EXPECT_EQ(lTable.GetRowCount(), 0u);
}
