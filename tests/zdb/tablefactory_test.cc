#include "zdb/tablefactory.h"

#include <gtest/gtest.h>

#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "tests/support/debugreports.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"
#include "zdb/tableimpl.h"

namespace
{
using FactoryPtr = ZBase::StrongPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>>;

ZBase::SQLWString Sql(const char* ipcUtf8)
{
    return ZBase::UTF8ToUTF16<ZBase::SQLWString>(ipcUtf8);
}

ZBase::ReturnPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>> FactoryWithColumns(int iColumns,
                                                                                           std::uint32_t iRows)
{
    ZDb::TableFactory* lpFactory = ZDb::CreateTableFactory();
    for (int i = 0; i < iColumns; ++i)
        lpFactory->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, (L"c" + std::to_wstring(i)).c_str(), 1);
    lpFactory->Allocate(iRows, 0, 0);
    return ZBase::ReturnPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>>(lpFactory);
}

}  // namespace

TEST(TableFactory, CellsKeepTheirTextsAndUnfilledCellsAreNull)
{
    FactoryPtr lFactoryPtr = FactoryWithColumns(3, 2);
    ZDb::FillCellData(lFactoryPtr.Get(), 0, 0, Sql("17"), ZDataType::Variant::DT_WSTRING);
    ZDb::FillCellData(lFactoryPtr.Get(), 1, 0, Sql(""), ZDataType::Variant::DT_WSTRING);
    ZDb::FillCellData(lFactoryPtr.Get(), 2, 1, Sql("Grüße 漢字 \xF0\x9F\x98\x80"), ZDataType::Variant::DT_WSTRING);
    ZDb::FillCellData(lFactoryPtr.Get(), 0, 1, Sql("replaced"), ZDataType::Variant::DT_WSTRING);
    lFactoryPtr->SetNull(0, 1);

    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lFactoryPtr->CreateTable());
    ASSERT_EQ(lTablePtr->GetColumnCount(), 3u);
    ASSERT_EQ(lTablePtr->GetRowCount(), 2u);

    EXPECT_EQ(lTablePtr->GetCell(0, 0).GetText(), Sql("17"));
    EXPECT_FALSE(lTablePtr->GetCell(1, 0).IsNull()) << "an empty text is a text, not NULL";
    EXPECT_TRUE(lTablePtr->GetCell(2, 0).IsNull());
    EXPECT_TRUE(lTablePtr->GetCell(0, 1).IsNull());
    EXPECT_TRUE(lTablePtr->GetCell(1, 1).IsNull());
    EXPECT_EQ(lTablePtr->GetCell(2, 1).GetText(), Sql("Grüße 漢字 \xF0\x9F\x98\x80"));

    ZDataType::Variant lValue;
    ASSERT_TRUE(lTablePtr->GetValue(lValue, 0, 0));
    EXPECT_EQ(lValue.ToInt64(), 17);
    ASSERT_TRUE(lTablePtr->GetValue(lValue, 2, 1));
    EXPECT_EQ(lValue.ToWString().str(), L"Grüße 漢字 \U0001F600");
    ASSERT_TRUE(lTablePtr->GetValue(lValue, 0, 1));
    EXPECT_TRUE(lValue.IsEmpty());
    ZDataType::Variant lCount = lTablePtr->GetCell(0, 0);
    EXPECT_EQ(lCount.ToInt64(), 17);
}

TEST(TableFactory, SetRowCountKeepsTheFirstRowsOfAPartlyFilledBlock)
{
    FactoryPtr lFactoryPtr = FactoryWithColumns(2, 100);
    for (std::uint32_t lRow = 0; lRow < 3; ++lRow)
        for (std::uint32_t lColumn = 0; lColumn < 2; ++lColumn)
            ZDb::FillCellData(lFactoryPtr.Get(), lColumn, lRow, Sql(std::to_string(lRow * 10 + lColumn).c_str()),
                              ZDataType::Variant::DT_WSTRING);
    lFactoryPtr->SetRowCount(3);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lFactoryPtr->CreateTable());
    ASSERT_EQ(lTablePtr->GetRowCount(), 3u);
    EXPECT_EQ(lTablePtr->GetCell(1, 2).GetText(), Sql("21"));
    EXPECT_EQ(lTablePtr->GetCell(0, 1).GetText(), Sql("10"));
}

TEST(TableFactory, ColumnsWithoutRowsAndTheEmptyTable)
{
    FactoryPtr lFactoryPtr = FactoryWithColumns(4, 0);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lFactoryPtr->CreateTable());
    EXPECT_EQ(lTablePtr->GetColumnCount(), 4u);
    EXPECT_EQ(lTablePtr->GetRowCount(), 0u);

    ZBase::SmartPtrI<ZDb::Table> lEmptyPtr(ZDb::TableImpl::CreateEmptyTable(nullptr, nullptr));
    EXPECT_EQ(lEmptyPtr->GetColumnCount(), 0u);
    EXPECT_EQ(lEmptyPtr->GetRowCount(), 0u);
}

TEST(TableFactory, CreateTableHandsTheRowsOverAndKeepsTheColumns)
{
    FactoryPtr lFactoryPtr = FactoryWithColumns(2, 5);
    ZBase::SmartPtrI<ZDb::Table> lFirstPtr(lFactoryPtr->CreateTable());
    ZBase::SmartPtrI<ZDb::Table> lSecondPtr(lFactoryPtr->CreateTable());
    EXPECT_EQ(lFirstPtr->GetRowCount(), 5u);
    EXPECT_EQ(lSecondPtr->GetRowCount(), 0u);
    EXPECT_EQ(lSecondPtr->GetColumnCount(), 2u);
}

TEST(TableFactory, MisuseIsReportedAndChangesNothing)
{
    TestSupport::CountedDebugReports lReports;
    FactoryPtr lFactoryPtr = FactoryWithColumns(2, 1);
    lFactoryPtr->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, L"late", 1);
    ZDb::FillCellData(lFactoryPtr.Get(), 2, 0, Sql("x"), ZDataType::Variant::DT_WSTRING);
    ZDb::FillCellData(lFactoryPtr.Get(), 0, 1, Sql("x"), ZDataType::Variant::DT_WSTRING);
    lFactoryPtr->SetRowCount(2);
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lFactoryPtr->CreateTable());
    EXPECT_EQ(lReports.Count(), 4u);
    EXPECT_EQ(lTablePtr->GetColumnCount(), 2u);
    EXPECT_EQ(lTablePtr->GetRowCount(), 1u);

    EXPECT_TRUE(lTablePtr->GetCell(2, 0).IsNull());
    EXPECT_TRUE(lTablePtr->GetCell(0, 1).IsNull());
    ZDataType::Variant lValue(17);
    EXPECT_FALSE(lTablePtr->GetValue(lValue, 0, 1));
    EXPECT_TRUE(lValue.IsEmpty());
    EXPECT_EQ(lReports.Count(), 7u);
}

// A cell keeps a short text inside itself and a longer one on the heap:
// either kind survives copies, moves, replacement by the other kind and
// assignment to itself, and an empty text stays apart from NULL.
TEST(TableCell, TextsOfEveryLengthSurviveCopiesAndMoves)
{
    const std::size_t lInline = ZDb::Cell::kInlineLength;
    for (std::size_t lLength : {std::size_t{0}, std::size_t{1}, lInline - 1, lInline, lInline + 1, 4 * lInline})
    {
        SCOPED_TRACE(lLength);
        ZBase::SQLWString lText;
        for (std::size_t i = 0; i < lLength; ++i) lText.push_back(static_cast<char16_t>(u'a' + i % 26));
        ZDb::Cell lCell(lText);
        EXPECT_FALSE(lCell.IsNull());
        EXPECT_EQ(lCell.GetText(), lText);

        ZDb::Cell lCopy(lCell);
        const ZDb::Cell& lSame = lCopy;
        lCopy = lSame;
        EXPECT_EQ(lCopy.GetText(), lText);
        ZDb::Cell lMoved(std::move(lCopy));
        EXPECT_EQ(lMoved.GetText(), lText);
        EXPECT_TRUE(lCopy.IsNull());
        EXPECT_EQ(lCopy.GetText().size(), 0u);

        // Replaced by a text of the other kind, and by its own text.
        ZDb::Cell lOther(ZBase::SQLWString(lLength > lInline ? 1 : 2 * lInline, u'z'));
        lOther = lCell;
        EXPECT_EQ(lOther.GetText(), lText);
        lOther.SetText(lOther.GetText());
        EXPECT_EQ(lOther.GetText(), lText);
        lOther.SetNull();
        EXPECT_TRUE(lOther.IsNull());
        EXPECT_EQ(lOther.GetText().size(), 0u);
    }
}
