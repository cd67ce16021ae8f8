/*
 * Checks the two generation steps behind the work items. GenerateColumnValues turns a thread
 * number and a sequence into sample values, and GenerateSQLItems spreads the four statement kinds
 * over the selected tables and fills their rows from such values. The first tests pin the numbers
 * themselves, their types, uniqueness and sign; the later ones set up a TestCatalog, generate a
 * batch and check its order, row counts and ranges. A cell is the sample value followed by a
 * two-digit row number and the table suffix, which is what ties the limits in both halves
 * together.
 */
#include "sqltest/sqlwarehouse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/support/testcatalog.h"

namespace
{
using TestSupport::CellText;
using TestSupport::TestCatalog;
using TestSupport::Utf8;

std::string ValueText(ZSQLTEST::SampleValues& irValues, const char* ipcKey)
{
    return irValues[ipcKey].ToString().str();
}

// "a:ISU b:I": each table with the letters of its items in order.
std::string Rotation(const std::vector<ZSQLTEST::SQLItem>& irItems)
{
    std::string lText;
    std::string lLastTable;
    for (const ZSQLTEST::SQLItem& lItem : irItems)
    {
        // The table name is the first quoted name of every text.
        std::string lSQL = Utf8(lItem.mSQL);
        // In INSERT INTO "a" the quotes are at 12 and 14, so one character from 13 is taken. This
        // relies on the default double quote being active.
        std::size_t lOpen = lSQL.find('"');
        std::string lTable = lSQL.substr(lOpen + 1, lSQL.find('"', lOpen + 1) - lOpen - 1);
        // A change of name starts a new group, so a table's items must be adjacent to appear
        // together; a table without items does not appear at all.
        if (lTable != lLastTable) lText += (lText.empty() ? "" : " ") + lTable + ":";
        lLastTable = lTable;
        const char* lpcLetter = lItem.mSQLType == ZSQLTEST::SQL_INSERT   ? "I"
                                : lItem.mSQLType == ZSQLTEST::SQL_SELECT ? "S"
                                : lItem.mSQLType == ZSQLTEST::SQL_UPDATE ? "U"
                                                                         : "C";
        lText += lpcLetter;
    }
    return lText;
}

// Parses the whole text as a T; false when it is no number or out of range.
template <class T>
bool ParsesAs(const std::string& irText, T& orValue)
{
    // An out-of-range number sets ec, and comparing ptr with the end rejects trailing characters.
    // The type T thus serves as the range check for a column.
    auto lResult = std::from_chars(irText.data(), irText.data() + irText.size(), orValue);
    return lResult.ec == std::errc() && lResult.ptr == irText.data() + irText.size();
}
}  // namespace

TEST(GenerateColumnValues, GivesTheWorkedValues)
{
    struct Case_t
    {
        int mThread;
        std::int64_t mSequence;
        const char* mKey;    // "bigint", "text", "varchar"
        const char* mInt32;  // "int", "float", "double"
        const char* mSmall;
        const char* mTiny;  // "tinyint", "char"
    };
    // The expected numbers follow from id = 10 * (sequence + 1) + thread. For thread 9, sequence
    // 29999 the id is 300009; int is the remainder by 214748, 85261; small the remainder by 32767,
    // 5106; and tinyint the remainder of small by 127, 26. The first three columns are negated,
    // small and tinyint are not.
    const std::vector<Case_t> lCases = {{0, 0, "-10", "-10", "10", "10"},
                                        {3, 41, "-423", "-423", "423", "42"},
                                        {9, 29999, "-300009", "-85261", "5106", "26"},
                                        {0, 1, "-20", "-20", "20", "20"},
                                        {1, 0, "-11", "-11", "11", "11"},
                                        // the first float whose shortest text has an exponent
                                        {0, 9999, "-100000", "-100000", "1699", "48"}};
    for (const Case_t& lCase : lCases)
    {
        // The stale entry must be gone afterwards, which the count of 9 proves.
        ZSQLTEST::SampleValues lValues = {{"stale", ZDataType::Variant(1)}};
        ZSQLTEST::GenerateColumnValues(lCase.mThread, lCase.mSequence, lValues);
        SCOPED_TRACE(std::to_string(lCase.mThread) + ", " + std::to_string(lCase.mSequence));
        ASSERT_EQ(lValues.size(), 9u);
        EXPECT_EQ(ValueText(lValues, "bigint"), lCase.mKey);
        EXPECT_EQ(ValueText(lValues, "text"), lCase.mKey);
        EXPECT_EQ(ValueText(lValues, "varchar"), lCase.mKey);
        EXPECT_EQ(ValueText(lValues, "int"), lCase.mInt32);
        EXPECT_EQ(ValueText(lValues, "float"), lCase.mInt32);
        EXPECT_EQ(ValueText(lValues, "double"), lCase.mInt32);
        EXPECT_EQ(ValueText(lValues, "small"), lCase.mSmall);
        EXPECT_EQ(ValueText(lValues, "tinyint"), lCase.mTiny);
        EXPECT_EQ(ValueText(lValues, "char"), lCase.mTiny);
    }
    ZSQLTEST::SampleValues lValues;
    ZSQLTEST::GenerateColumnValues(9, 29999, lValues);
    EXPECT_EQ(lValues["bigint"].GetType(), ZDataType::Variant::DT_INT64);
    EXPECT_EQ(lValues["int"].GetType(), ZDataType::Variant::DT_INT32);
    EXPECT_EQ(lValues["tinyint"].GetType(), ZDataType::Variant::DT_INT16);
    EXPECT_EQ(lValues["small"].GetType(), ZDataType::Variant::DT_INT16);
    EXPECT_EQ(lValues["float"].GetType(), ZDataType::Variant::DT_FLOAT);
    EXPECT_EQ(lValues["double"].GetType(), ZDataType::Variant::DT_FLOAT);
    EXPECT_EQ(lValues["text"].GetType(), ZDataType::Variant::DT_STRING);
    // The stored type of "char" is a 32-bit integer although its text equals that of "tinyint".
    EXPECT_EQ(lValues["char"].GetType(), ZDataType::Variant::DT_INT32);
}

TEST(GenerateColumnValues, EveryThreadAndSequenceGetsItsOwnNegativeId)
{
    // The thread is the last digit of the id, which keeps the ids of threads 0 to 9 apart. By the
    // same formula thread 10, sequence 0 would give 20, the id of thread 0, sequence 1.
    std::set<std::string> lKeys;
    ZSQLTEST::SampleValues lValues;
    for (int lThread = 0; lThread < 10; ++lThread)
        for (std::int64_t lSequence = 0; lSequence < 500; ++lSequence)
        {
            ZSQLTEST::GenerateColumnValues(lThread, lSequence, lValues);
            ASSERT_LT(lValues["bigint"].ToInt64(), 0);
            lKeys.insert(ValueText(lValues, "bigint"));
        }
    EXPECT_EQ(lKeys.size(), 5000u);
}

TEST(GenerateColumnValues, ARemainderOfZeroStillGivesNegativeNumbers)
{
    // Thread 0, sequence 107373: id 1073740 = 5 * 214748. Thread 7,
    // sequence 92233720368546: id 922337203685477, a key of 0.
    ZSQLTEST::SampleValues lValues;
    // A remainder of 0 has no negative form, so the largest remainder takes its place: 214747 for
    // the int here, and 922337203685476 for the bigint below.
    ZSQLTEST::GenerateColumnValues(0, 107373, lValues);
    EXPECT_EQ(ValueText(lValues, "bigint"), "-1073740");
    EXPECT_EQ(ValueText(lValues, "int"), "-214747");
    EXPECT_EQ(ValueText(lValues, "float"), "-214747");
    ZSQLTEST::GenerateColumnValues(7, 92233720368546, lValues);
    EXPECT_EQ(ValueText(lValues, "bigint"), "-922337203685476");
    EXPECT_LT(lValues["int"].ToInt(), 0);
}

TEST(GenerateSQLItems, FollowsTheRotationOfTheFourCounts)
{
    struct Case_t
    {
        std::vector<std::uint32_t> mCounts;
        std::string mTables;  // one letter per table; "k" has no UPDATE key column
        std::string mItems;
    };
    const std::vector<Case_t> lCases = {
        {{2, 1, 1, 0}, "abcde", "a:ISU b:I c:ISU d:I e:ISU"},
        {{1, 0, 0, 0}, "abc", "a:I b:I c:I"},
        {{0, 0, 0, 1}, "abc", "a:C b:C c:C"},
        {{3, 1, 0, 0}, "abcdefg", "a:IS b:I c:I d:IS e:I f:I g:IS"},
        {{1, 1, 1, 1}, "ab", "a:ISUC b:ISUC"},
        {{0, 0, 0, 0}, "abc", ""},
        {{1, 0, 1, 0}, "akz", "a:IU k:I z:IU"},
    };
    for (const Case_t& lCase : lCases)
    {
        TestCatalog lCatalog;
        for (char lTable : lCase.mTables)
        {
            if (lTable == 'k')
                lCatalog.AddTable("k", {{"s", ZSQLTEST::TYPE_SMALLINT}});
            else
                lCatalog.AddTable(std::string(1, lTable), {{"id", ZSQLTEST::TYPE_BIGINT}});
        }
        std::vector<ZSQLTEST::SQLItem> lItems;
        ZSQLTEST::GenerateSQLItems(2, 5, 3, lCase.mCounts, lItems);
        EXPECT_EQ(Rotation(lItems), lCase.mItems) << lCase.mTables;
    }
}

TEST(GenerateSQLItems, AppendsAndCutsTheRowsPerItemTo100)
{
    TestCatalog lCatalog;
    lCatalog.AddTable("t", {{"id", ZSQLTEST::TYPE_BIGINT}});
    for (int lRows : {250, 0})
    {
        // The one item already present must stay in front, so the new INSERT, UPDATE and COPY are
        // at 1, 2 and 3.
        std::vector<ZSQLTEST::SQLItem> lItems(1);
        ZSQLTEST::GenerateSQLItems(1, 0, lRows, {1, 0, 1, 1}, lItems);
        ASSERT_EQ(lItems.size(), 4u);
        std::uint32_t lExpected = lRows > 100 ? 100 : 0;
        EXPECT_EQ(lItems[1].mTablePtr->GetRowCount(), lExpected);
        EXPECT_EQ(lItems[3].mTablePtr->GetRowCount(), lExpected);
        EXPECT_EQ(lItems[2].mTablePtr->GetRowCount(), 1u);  // UPDATE
        if (lExpected > 0)
        {
            // Row 99 is the last that fits the two row digits: -11, 99 and suffix 0 give -11990.
            EXPECT_EQ(CellText(*lItems[1].mTablePtr, 0, 99), "-11990");
        }
        // The UPDATE row keeps the values of thread 0, sequence 0 although thread 1 generates the
        // batch.
        EXPECT_EQ(CellText(*lItems[2].mTablePtr, 0, 0), "-10000");
    }
}

// From 100 selected tables on the suffix has three or more digits; every
// number still lies inside the range of its column's type, and stays negative.
TEST(GenerateSQLItems, NumbersStayInTheirColumnRangesWithManyTables)
{
    struct Case_t
    {
        int mTables;
        int mThread;
        std::int64_t mSequence;
    };
    // A wider suffix leaves fewer digits for the id. With 99 tables 214747, 99 and 98 give
    // 2147479998, which fits 32 bits, while 214748 would not. With 100 tables the limit falls to
    // 21473, as 21473, 99 and 099 give 2147399099. An int of 85261 would give 8526199099 there, so
    // the value must be reduced further than for fewer tables.
    const std::vector<Case_t> lCases = {
        {100, 9, 29999},           // the worked values: int -85261 before
        {100, 7, 21473},           // id 214747, the largest int of up to 99 tables
        {100, 3, 2146},            // id 21473, the largest int of 100 to 999 tables
        {100, 6, 9223372036853},   // the largest bigint of 100 to 999 tables
        {100, 6, 92233720368546},  // id 922337203685476, the largest bigint of up to 99 tables
        {1000, 6, 213},            // id 2146, the largest int of 1000 to 9999 tables
        {1000, 7, 21473},
    };
    for (const Case_t& lCase : lCases)
    {
        SCOPED_TRACE(std::to_string(lCase.mTables) + " tables, " + std::to_string(lCase.mThread) + ", " +
                     std::to_string(lCase.mSequence));
        TestCatalog lCatalog;
        // One COPY per table and "z" placed after the fillers make the last item that of the
        // highest ordinal, such as 099 of 100.
        lCatalog.AddFillerTables("a", lCase.mTables - 1);
        lCatalog.AddTable("z", {{"id", ZSQLTEST::TYPE_BIGINT}, {"n", ZSQLTEST::TYPE_INTEGER}});
        std::vector<ZSQLTEST::SQLItem> lItems;
        // The last table carries the widest suffix.
        ZSQLTEST::GenerateSQLItems(lCase.mThread, lCase.mSequence, 100, {0, 0, 0, 1}, lItems);
        ASSERT_EQ(lItems.size(), static_cast<std::size_t>(lCase.mTables));
        const ZDb::Table& lRows = *lItems.back().mTablePtr;
        ASSERT_EQ(lRows.GetRowCount(), 100u);
        for (std::uint32_t lRow = 0; lRow < 100; ++lRow)
        {
            std::int64_t lBigint = 0;
            std::int32_t lInt = 0;
            ASSERT_TRUE(ParsesAs(CellText(lRows, 0, lRow), lBigint)) << CellText(lRows, 0, lRow);
            ASSERT_TRUE(ParsesAs(CellText(lRows, 1, lRow), lInt)) << CellText(lRows, 1, lRow);
            ASSERT_LT(lBigint, 0);
            ASSERT_LT(lInt, 0);
        }
    }
}
