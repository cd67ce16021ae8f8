/*
 * Drives TableFactoryWrapper through its two ways of making rows: by hand with SetValue and
 * CommitRow, and in bulk with FillTable, which builds cell texts from sample values, the row
 * number and a suffix. The tests add columns first, make rows, then take the result from GetTable
 * into a smart pointer and read the cells back with CellText, where a null cell reads NULL. The
 * block size given to the constructor decides whether that result is a single table or a composite
 * of several. The test that expects debug reports runs in a fixture that turns on quiet mode.
 */
#include "sqltest/tablefactorywrapper.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/captures.h"
#include "tests/support/debugreports.h"
#include "tests/support/testcatalog.h"
#include "zbase/debugreport.h"
#include "zdb/compositetable.h"

namespace
{
using TestSupport::CellText;
using TablePtr = ZBase::SmartPtrI<ZDb::Table>;

// A wrapper with the text columns a, b, c.
void AddColumns(TableFactoryWrapper& irWrapper, const std::vector<std::wstring>& irNames)
{
    // Column indexes follow the order of the names, so the tests can read cells by position; a
    // repeated name makes one more column.
    for (const std::wstring& lName : irNames) irWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, lName.c_str());
}

// Needs a column named a. Each row holds its own number as text, so 4 rows read 0, 1, 2, 3 and a
// row lost or swapped between blocks shows up.
void CommitRows(TableFactoryWrapper& irWrapper, int iRows)
{
    for (int lRow = 0; lRow < iRows; ++lRow)
    {
        irWrapper.SetValue(L"a", std::to_wstring(lRow).c_str());
        irWrapper.CommitRow();
    }
}

// Sample values whose texts name their key, so each rule shows which one it read.
ZSQLTEST::SampleValues NamedSamples()
{
    // The letters all differ, so B0503 can only come from the bigint sample. D, X and V occur in
    // none of the texts expected below: a rule that read double, text or varchar would fail its
    // check.
    return {{"bigint", ZDataType::Variant("B")},  {"float", ZDataType::Variant("F")},
            {"int", ZDataType::Variant("I")},     {"char", ZDataType::Variant("C")},
            {"tinyint", ZDataType::Variant("T")}, {"small", ZDataType::Variant("S")},
            {"double", ZDataType::Variant("D")},  {"text", ZDataType::Variant("X")},
            {"varchar", ZDataType::Variant("V")}};
}

// The quiet setting belongs to no object here, so TearDown has to switch it off again for the
// tests that follow; it runs after a failed ASSERT too.
class QuietReports : public ::testing::Test
{
protected:
    void SetUp() override { ZBase::SetDebugReportQuiet(true); }
    void TearDown() override { ZBase::SetDebugReportQuiet(false); }
};
using TableFactoryWrapperTest = QuietReports;
}  // namespace

TEST(TableFactoryWrapper, WithoutColumnsGetTableGivesAnEmptyTable)
{
    TableFactoryWrapper lWrapper(100);
    // Without columns a commit counts for nothing: the table below has no rows.
    lWrapper.CommitRow();
    TablePtr lTablePtr(lWrapper.GetTable());
    // An ASSERT, because the next lines dereference the pointer and a null would crash the run
    // instead of failing this test.
    ASSERT_FALSE(lTablePtr.IsNull());
    EXPECT_EQ(lTablePtr->GetColumnCount(), 0u);
    EXPECT_EQ(lTablePtr->GetRowCount(), 0u);
}

TEST(TableFactoryWrapper, WithColumnsAndNoRowGetTableGivesTheColumnsAndNoRows)
{
    TableFactoryWrapper lWrapper(100);
    AddColumns(lWrapper, {L"a", L"b"});
    TablePtr lTablePtr(lWrapper.GetTable());
    EXPECT_EQ(lTablePtr->GetColumnCount(), 2u);
    EXPECT_EQ(lTablePtr->GetRowCount(), 0u);
}

TEST(TableFactoryWrapper, AFullBlockIsOneTableAndOneRowMoreRollsOverIntoAComposite)
{
    struct Case_t
    {
        std::uint32_t mRowsPerTable;
        int mRows;
        std::uint32_t mCompositeParts;  // 0: a single table
    };
    // A composite appears once a second block has rows, not when the first is full: 3 rows in
    // blocks of 3 stay one table, 4 rows make 3 + 1 in two parts, 7 make 3 + 3 + 1 in three.
    for (const Case_t& lCase : std::vector<Case_t>{{3, 3, 0}, {3, 4, 2}, {3, 7, 3}, {100, 100, 0}})
    {
        SCOPED_TRACE(std::to_string(lCase.mRows) + " rows in blocks of " + std::to_string(lCase.mRowsPerTable));
        TableFactoryWrapper lWrapper(lCase.mRowsPerTable);
        AddColumns(lWrapper, {L"a"});
        CommitRows(lWrapper, lCase.mRows);
        TablePtr lTablePtr(lWrapper.GetTable());
        // GetTable gives a Table either way, so the cast tells the two apart, and a null result
        // counts as 0 parts. The raw pointer is borrowed from lTablePtr.
        auto* lpComposite = dynamic_cast<ZDb::CompositeTable*>(lTablePtr.Get());
        EXPECT_EQ(lpComposite ? lpComposite->GetTableCount() : 0u, lCase.mCompositeParts);
        // Row numbers run on across the parts: with 4 rows in blocks of 3, row 3 is the first row
        // of the second block and still reads 3.
        ASSERT_EQ(lTablePtr->GetRowCount(), static_cast<std::uint32_t>(lCase.mRows));
        for (std::uint32_t lRow = 0; lRow < lTablePtr->GetRowCount(); ++lRow)
            EXPECT_EQ(CellText(*lTablePtr, 0, lRow), std::to_string(lRow));
    }
}

TEST(TableFactoryWrapper, CellsWithoutAValueAreNullAndTextsDoNotCarryOver)
{
    TableFactoryWrapper lWrapper(100);
    AddColumns(lWrapper, {L"a", L"b", L"a"});
    lWrapper.SetValue(L"a", L"first");
    // An unknown name is ignored: the row still commits, and x turns up in no cell.
    lWrapper.SetValue(L"nosuchcolumn", L"x");
    // The name a reaches column 0 only, so its second column is set by index.
    lWrapper.SetValue(2u, L"by index");
    lWrapper.CommitRow();
    // A commit with nothing set still makes a row. Its three cells are null, so the texts of the
    // row before must be dropped at each commit.
    lWrapper.CommitRow();
    // Columns cannot be added once rows exist.
    lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, L"late");
    lWrapper.SetValue(L"b", L"third");
    lWrapper.CommitRow();

    TablePtr lTablePtr(lWrapper.GetTable());
    ASSERT_EQ(lTablePtr->GetColumnCount(), 3u);
    ASSERT_EQ(lTablePtr->GetRowCount(), 3u);
    // The first column of a name wins.
    EXPECT_EQ(CellText(*lTablePtr, 0, 0), "first");
    EXPECT_EQ(CellText(*lTablePtr, 1, 0), "NULL");
    EXPECT_EQ(CellText(*lTablePtr, 2, 0), "by index");
    for (std::uint32_t lColumn = 0; lColumn < 3; ++lColumn) EXPECT_EQ(CellText(*lTablePtr, lColumn, 1), "NULL");
    EXPECT_EQ(CellText(*lTablePtr, 1, 2), "third");
}

TEST(TableFactoryWrapper, ResetKeepsTheColumnsAndClearDropsThem)
{
    // Three rows in blocks of 2 spill into a second block, so Reset has to drop a full block as
    // well as the one being filled.
    TableFactoryWrapper lWrapper(2);
    AddColumns(lWrapper, {L"a"});
    CommitRows(lWrapper, 3);
    lWrapper.Reset();
    {
        TablePtr lTablePtr(lWrapper.GetTable());
        EXPECT_EQ(lTablePtr->GetColumnCount(), 1u);
        EXPECT_EQ(lTablePtr->GetRowCount(), 0u);
    }
    lWrapper.Clear();
    TablePtr lTablePtr(lWrapper.GetTable());
    EXPECT_EQ(lTablePtr->GetColumnCount(), 0u);
}

TEST(TableFactoryWrapper, IsNumberTypeMarksTheNumericCodes)
{
    for (int lCode : {-6, -5, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(TableFactoryWrapper::IsNumberType(static_cast<ZSQLTEST::DataType>(lCode))) << lCode;
    // Code -7 is no number type here, although FillTable gives it the bigint sample just as it
    // does -5.
    for (int lCode : {-10, -9, -8, -7, -1, 0, 1, 9, 10, 11, 12, 91, 92, 93})
        EXPECT_FALSE(TableFactoryWrapper::IsNumberType(static_cast<ZSQLTEST::DataType>(lCode))) << lCode;
}

TEST(TableFactoryWrapperFill, EachTypeCodeGetsItsText)
{
    struct Case_t
    {
        int mCode;
        const char* mText;  // of row 5 with the suffix "03"
    };
    // Three kinds of text are expected. Codes that read bigint, float or int get sample, two-digit
    // row and suffix: B, 05 and 03 make B0503. Those that read char, tinyint or small get the bare
    // sample. The date and time codes get a fixed text and no sample.
    const std::vector<Case_t> lCases = {{-10, "B0503"},
                                        {-9, "B0503"},
                                        {-7, "B0503"},
                                        {-5, "B0503"},
                                        {-1, "B0503"},
                                        {12, "B0503"},
                                        {2, "F0503"},
                                        {3, "F0503"},
                                        {6, "F0503"},
                                        {7, "F0503"},
                                        {8, "F0503"},
                                        {4, "I0503"},
                                        {1, "C"},
                                        {-8, "C"},
                                        {-6, "T"},
                                        {5, "S"},
                                        {9, "2111-11-11"},
                                        {91, "2111-11-11"},
                                        {10, "2111-11-11 11:11:11"},
                                        {11, "2111-11-11 11:11:11"},
                                        {92, "2111-11-11 11:11:11"},
                                        {93, "2111-11-11 11:11:11"}};
    std::vector<std::wstring> lNames;
    std::vector<ZSQLTEST::DataType> lTypes;
    TableFactoryWrapper lWrapper(100);
    for (const Case_t& lCase : lCases)
    {
        // The size is read before the push, which gives c0, c1 and so on. Name, type, column and
        // case share one index, and the check loop relies on that.
        lNames.push_back(L"c" + std::to_wstring(lNames.size()));
        lTypes.push_back(static_cast<ZSQLTEST::DataType>(lCase.mCode));
        lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, lNames.back().c_str());
    }
    ZSQLTEST::SampleValues lValues = NamedSamples();
    lWrapper.FillTable(lNames, lTypes, lValues, 6, u"03");
    TablePtr lTablePtr(lWrapper.GetTable());
    ASSERT_EQ(lTablePtr->GetRowCount(), 6u);
    for (std::size_t lColumn = 0; lColumn < lCases.size(); ++lColumn)
        EXPECT_EQ(CellText(*lTablePtr, static_cast<std::uint32_t>(lColumn), 5), lCases[lColumn].mText)
            << "type " << lCases[lColumn].mCode;
    // Still nine: each key that was looked up existed, so none was added.
    EXPECT_EQ(lValues.size(), 9u);
}

TEST(TableFactoryWrapperFill, RowNumbersRunFrom00To99AndCountsAreCutTo100)
{
    struct Case_t
    {
        int mAsked;
        std::uint32_t mMade;
    };
    // More than 100 rows are cut to 100, so the row number fits in two digits. Zero and negative
    // counts make no rows, but the column stays.
    for (const Case_t& lCase : std::vector<Case_t>{{150, 100}, {100, 100}, {1, 1}, {0, 0}, {-3, 0}})
    {
        TableFactoryWrapper lWrapper(100);
        lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, L"id");
        ZSQLTEST::SampleValues lValues = NamedSamples();
        lWrapper.FillTable({L"id"}, {ZSQLTEST::TYPE_BIGINT}, lValues, lCase.mAsked, u"7");
        TablePtr lTablePtr(lWrapper.GetTable());
        ASSERT_EQ(lTablePtr->GetRowCount(), lCase.mMade) << lCase.mAsked;
        ASSERT_EQ(lTablePtr->GetColumnCount(), 1u);
        if (lCase.mMade == 100)
        {
            // The step from row 9 to row 10 shows the zero padding: B, 09 and 7 make B097, then B,
            // 10 and 7 make B107.
            EXPECT_EQ(CellText(*lTablePtr, 0, 0), "B007");
            EXPECT_EQ(CellText(*lTablePtr, 0, 9), "B097");
            EXPECT_EQ(CellText(*lTablePtr, 0, 10), "B107");
            EXPECT_EQ(CellText(*lTablePtr, 0, 99), "B997");
        }
    }
}

TEST(TableFactoryWrapperFill, AMissingSampleKeyIsAddedAsAnEmptyValue)
{
    TableFactoryWrapper lWrapper(100);
    lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, L"n");
    ZSQLTEST::SampleValues lValues;
    lWrapper.FillTable({L"n"}, {ZSQLTEST::TYPE_INTEGER}, lValues, 1, u"3");
    TablePtr lTablePtr(lWrapper.GetTable());
    // The empty sample adds no text, which leaves row 00 and the suffix 3.
    EXPECT_EQ(CellText(*lTablePtr, 0, 0), "003");
    // Counted before the lookup below, since indexing with a missing key could itself create it.
    ASSERT_EQ(lValues.count("int"), 1u);
    EXPECT_TRUE(lValues["int"].IsEmpty());
}

TEST_F(TableFactoryWrapperTest, AnUnhandledTypeIsReportedAndLeftNull)
{
    TableFactoryWrapper lWrapper(100);
    lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, L"blob");
    lWrapper.AddColumn(ZDataType::Variant::DT_WSTRING, L"id");
    ZSQLTEST::SampleValues lValues = NamedSamples();

    std::wstring lPrinted;
    {
        TestSupport::ConsoleCapture lConsole;
        TestSupport::CountedDebugReports lReports;
        lWrapper.FillTable({L"blob", L"id"}, {ZSQLTEST::TYPE_VARBINARY, ZSQLTEST::TYPE_BIGINT}, lValues, 2, u"0");
        // One report for each cell, not for each column: one unhandled column in two rows.
        EXPECT_EQ(lReports.Count(), 2u);
        lPrinted = lConsole.Wide();
    }

    const std::wstring lLine =
        L"This type is not handle in the code, add it :blob.\n\tAdd in TableFactoryWrapper in "
        L"function FillTable\n";
    EXPECT_EQ(lPrinted, lLine + lLine);
    TablePtr lTablePtr(lWrapper.GetTable());
    ASSERT_EQ(lTablePtr->GetRowCount(), 2u);
    EXPECT_EQ(CellText(*lTablePtr, 0, 1), "NULL");
    // The unhandled column does not stop its row: id in row 1 still gets B, 01 and 0.
    EXPECT_EQ(CellText(*lTablePtr, 1, 1), "B010");
}
