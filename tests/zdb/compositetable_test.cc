/*
 * Checks that a composite table serves the rows of several tables as one table. The helpers build
 * small text tables through a TableFactory; each cell names its table, row and column, so a text
 * read through the composite tells which part and which cell it came from. The first test covers
 * order, parts without rows and lifetime, the second covers nesting and the tables that AddTable
 * refuses.
 */
#include "zdb/compositetable.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "tests/support/debugreports.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"
#include "zdb/tablefactory.h"
#include "zdb/tableimpl.h"

namespace
{
using FactoryPtr = ZBase::StrongPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>>;

// A table of iColumns columns whose cells read "<tag>:<row>:<column>".
ZBase::ReturnPtrI<ZDb::Table> MakeTable(const char* ipcTag, int iColumns, std::uint32_t iRows)
{
    FactoryPtr lFactoryPtr(ZDb::CreateTableFactory());
    for (int i = 0; i < iColumns; ++i) lFactoryPtr->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, L"c", 1);
    // Columns are declared before Allocate sets the row count, and the cells are filled before
    // CreateTable. With iRows 0 the loop does nothing, and the table has columns but no rows.
    lFactoryPtr->Allocate(iRows, 0, 0);
    for (std::uint32_t lRow = 0; lRow < iRows; ++lRow)
        for (int lColumn = 0; lColumn < iColumns; ++lColumn)
            ZDb::FillCellData(lFactoryPtr.Get(), lColumn, lRow,
                              ZBase::UTF8ToUTF16<ZBase::SQLWString>(std::string(ipcTag) + ":" + std::to_string(lRow) +
                                                                    ":" + std::to_string(lColumn)),
                              ZDataType::Variant::DT_WSTRING);
    return lFactoryPtr->CreateTable();
}

std::string Text(const ZDb::Table& irTable, std::uint32_t iColumn, std::uint32_t iRow)
{
    const ZBase::SQLWString lText(irTable.GetCell(iColumn, iRow).GetText());
    return ZBase::UTF16ToUTF8(lText.data(), lText.size());
}
}  // namespace

TEST(CompositeTable, ServesTheRowsOfItsTablesInTheOrderAdded)
{
    ZBase::SmartPtrI<ZDb::CompositeTable> lCompositePtr(ZDb::CreateCompositeTable(nullptr));
    EXPECT_EQ(lCompositePtr->GetRowCount(), 0u);
    EXPECT_EQ(lCompositePtr->GetColumnCount(), 0u);
    {
        // The composite keeps each table alive after the caller lets go.
        ZBase::SmartPtrI<ZDb::Table> lEmptyPtr(ZDb::TableImpl::CreateEmptyTable(nullptr, nullptr));
        ZBase::SmartPtrI<ZDb::Table> lAPtr(MakeTable("a", 2, 3));
        ZBase::SmartPtrI<ZDb::Table> lNoRowsPtr(MakeTable("none", 2, 0));
        ZBase::SmartPtrI<ZDb::Table> lBPtr(MakeTable("b", 2, 1));
        EXPECT_TRUE(lCompositePtr->AddTable(lEmptyPtr));
        EXPECT_TRUE(lCompositePtr->AddTable(lAPtr));
        EXPECT_TRUE(lCompositePtr->AddTable(lNoRowsPtr));
        EXPECT_TRUE(lCompositePtr->AddTable(lBPtr));
        EXPECT_TRUE(lCompositePtr->AddTable(lNoRowsPtr));
    }
    // Parts without rows count as tables too, and lNoRowsPtr counts twice. The rows add up as 0 +
    // 3 + 0 + 1 + 0 = 4.
    EXPECT_EQ(lCompositePtr->GetTableCount(), 5u);
    ASSERT_EQ(lCompositePtr->GetRowCount(), 4u);
    ASSERT_EQ(lCompositePtr->GetColumnCount(), 2u);

    // Served wherever a table is.
    ZBase::SmartPtrI<ZDb::Table> lAsTablePtr(lCompositePtr);
    // Table a serves rows 0 to 2, so row 3 is row 0 of b; the part without rows between them takes
    // up no number.
    const struct
    {
        std::uint32_t mColumn, mRow;
        const char* mText;
    } lCases[] = {{0, 0, "a:0:0"}, {1, 0, "a:0:1"}, {1, 2, "a:2:1"}, {0, 3, "b:0:0"}, {1, 3, "b:0:1"}};
    for (const auto& lCase : lCases)
        EXPECT_EQ(Text(*lAsTablePtr, lCase.mColumn, lCase.mRow), lCase.mText) << lCase.mColumn << "," << lCase.mRow;

    ZDataType::Variant lValue;
    // GetValue has to map rows as GetCell does: row 3 is again row 0 of b.
    ASSERT_TRUE(lAsTablePtr->GetValue(lValue, 1, 3));
    EXPECT_EQ(lValue.ToWString().str(), L"b:0:1");
}

TEST(CompositeTable, NestsAndRejectsTablesOfAnotherWidth)
{
    ZBase::SmartPtrI<ZDb::CompositeTable> lInnerPtr(ZDb::CreateCompositeTable(nullptr));
    EXPECT_TRUE(lInnerPtr->AddTable(ZBase::SmartPtrI<ZDb::Table>(MakeTable("x", 1, 2))));
    ZBase::SmartPtrI<ZDb::CompositeTable> lOuterPtr(ZDb::CreateCompositeTable(nullptr));
    EXPECT_TRUE(lOuterPtr->AddTable(ZBase::SmartPtrI<ZDb::Table>(MakeTable("y", 1, 1))));
    EXPECT_TRUE(lOuterPtr->AddTable(lInnerPtr.Get()));

    // The caller is told of a table that is not added; a table without
    // rows has no width to differ in.
    EXPECT_FALSE(lOuterPtr->AddTable(ZBase::SmartPtrI<ZDb::Table>(MakeTable("wide", 3, 1))));
    EXPECT_TRUE(lOuterPtr->AddTable(ZBase::SmartPtrI<ZDb::Table>(MakeTable("wide", 3, 0))));
    {
        // The two reports come from adding the composite to itself, which would give its rows no
        // end, and from reading row 3, one past the last, which gives a null cell.
        TestSupport::CountedDebugReports lReports;
        EXPECT_FALSE(lOuterPtr->AddTable(lOuterPtr.Get()));
        EXPECT_TRUE(lOuterPtr->GetCell(0, 3).IsNull());
        EXPECT_EQ(lReports.Count(), 2u);
    }

    // The rows are 1 from y and 2 from the inner composite; the refused tables left none behind.
    // Outer row 2 is inner row 1, hence x:1:0.
    ASSERT_EQ(lOuterPtr->GetRowCount(), 3u);
    EXPECT_EQ(Text(*lOuterPtr, 0, 0), "y:0:0");
    EXPECT_EQ(Text(*lOuterPtr, 0, 2), "x:1:0");
}
