// The table-building half of TableFactoryWrapper: columns, rows, blocks.
#include "sqltest/tablefactorywrapper.h"

#include "codefromybimport/numberflags.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"
#include "zdb/tableimpl.h"

TableFactoryWrapper::TableFactoryWrapper(std::uint32_t iSingleTableMaxRowCount)
    : mSingleTableMaxRowCount(iSingleTableMaxRowCount)
{
    Z_ASSERT_TEXT(mSingleTableMaxRowCount > 0, "mSingleTableMaxRowCount > 0");
}

void TableFactoryWrapper::AddColumn(ZDataType::Variant::DATA_TYPE iType, const wchar_t* ipcColumnName)
{
    Z_ASSERT_TEXT(ipcColumnName, "ipcColumnName");
    Z_ASSERT_TEXT(mTableFactoryPtr.IsNull(), "mTableFactoryPtr.IsNull()");
    if (!mTableFactoryPtr.IsNull()) return;
    mDataTypes.push_back(iType);
    mNames.emplace_back(ipcColumnName ? ipcColumnName : L"");
    // Texts set before are dropped with the old row.
    mValues.assign(mNames.size(), CellText_t());
}

void TableFactoryWrapper::SetValue(const wchar_t* ipColumnName, const wchar_t* ipValue)
{
    Z_ASSERT_TEXT(ipColumnName, "ipColumnName");
    Z_ASSERT_TEXT(ipValue, "ipValue");
    if (!ipColumnName || !ipValue) return;
    for (std::size_t lColumn = 0; lColumn < mNames.size(); ++lColumn)
    {
        if (mNames[lColumn] != ipColumnName) continue;
        SetValue(static_cast<std::uint32_t>(lColumn), ipValue);
        return;
    }
}

void TableFactoryWrapper::SetValue(std::uint32_t iColumnIndex, const wchar_t* ipValue)
{
    Z_ASSERT_TEXT(ipValue, "ipValue");
    Z_ASSERT_TEXT(iColumnIndex < mNames.size(), "iColumnIndex < mNames.size()");
    if (!ipValue || iColumnIndex >= mNames.size()) return;
    CellText_t& lCell = mValues[iColumnIndex];
    lCell.mText = ZBase::WideToUTF16<ZBase::SQLWString>(ipValue);
    lCell.mIsSet = true;
}

void TableFactoryWrapper::AddFactoryColumns()
{
    Z_ASSERT_TEXT(mDataTypes.size() > 0, "mDataTypes.size() > 0");
    Z_ASSERT_TEXT(mDataTypes.size() == mNames.size(), "mDataTypes.size() == mNames.size()");
    for (std::size_t lColumn = 0; lColumn < mDataTypes.size(); ++lColumn)
        mTableFactoryPtr->AddColumn(mDataTypes[lColumn], 0, 0, mNames[lColumn].c_str(), 1);
}

void TableFactoryWrapper::AddBlockToComposite()
{
    // Every block has the wrapper's columns.
    const bool lAdded = mCompositeTablePtr->AddTable(ZBase::SmartPtrI<ZDb::Table>(mTableFactoryPtr->CreateTable()));
    Z_ASSERT_TEXT(lAdded, "a block of the wrapper's columns");
}

void TableFactoryWrapper::BeginRow()
{
    if (mNames.empty()) return;
    if (mCurrentTotalRowCount > 0 && mCurrentTotalRowCount % mSingleTableMaxRowCount == 0)
    {
        // The block is full: it joins the composite, and the next row starts
        // a new factory.
        if (mCompositeTablePtr.IsNull()) mCompositeTablePtr = ZDb::CreateCompositeTable(NULL);
        AddBlockToComposite();
        ++mTableCount;
        mTableFactoryPtr.Clear();
    }
    if (mTableFactoryPtr.IsNull())
    {
        Z_ASSERT_TEXT((mCurrentTotalRowCount % mSingleTableMaxRowCount) == 0,
                      "(mCurrentTotalRowCount % mSingleTableMaxRowCount) == 0");
        mTableFactoryPtr.Reset(ZDb::CreateTableFactory());
        AddFactoryColumns();
        mTableFactoryPtr->Allocate(mSingleTableMaxRowCount, 0, 0);
    }
    ++mCurrentTotalRowCount;
}

void TableFactoryWrapper::CommitRow()
{
    if (mNames.empty()) return;
    BeginRow();
    std::uint32_t lCurrentTableRowCount = CurrentTableRowCount();
    Z_ASSERT_TEXT(lCurrentTableRowCount > 0, "lCurrentTableRowCount > 0");
    Z_ASSERT_TEXT(mTableFactoryPtr.Get(), "mTableFactoryPtr.Get()");
    std::uint32_t lRow = lCurrentTableRowCount - 1;
    for (std::size_t lColumn = 0; lColumn < mValues.size(); ++lColumn)
    {
        CellText_t& lCell = mValues[lColumn];
        std::uint32_t lColumnIndex = static_cast<std::uint32_t>(lColumn);
        if (lCell.mIsSet)
            ZDb::FillCellData(mTableFactoryPtr.Get(), lColumnIndex, lRow, lCell.mText, mDataTypes[lColumn]);
        else
            mTableFactoryPtr->SetNull(lColumnIndex, lRow);
        // The next row starts empty; the string keeps its memory.
        lCell.mIsSet = false;
        lCell.mText.clear();
    }
}

ZBase::ReturnPtrI<ZDb::Table> TableFactoryWrapper::GetTable()
{
    if (mNames.empty()) return ZDb::TableImpl::CreateEmptyTable(NULL, NULL);

    if (mCurrentTotalRowCount == 0)
    {
        // The columns without rows.
        Z_ASSERT_TEXT(mTableFactoryPtr.IsNull(), "mTableFactoryPtr.IsNull()");
        mTableFactoryPtr.Reset(ZDb::CreateTableFactory());
        AddFactoryColumns();
        mTableFactoryPtr->Allocate(0, 0, 0);
        return mTableFactoryPtr->CreateTable();
    }

    std::uint32_t lCurrentTableRowCount = CurrentTableRowCount();
    if (mTableCount != 0)
    {
        Z_ASSERT_TEXT(mCompositeTablePtr.Get(), "mCompositeTablePtr.Get()");
        Z_ASSERT_TEXT(mTableFactoryPtr.Get(), "mTableFactoryPtr.Get()");
        Z_ASSERT_TEXT(lCurrentTableRowCount > 0, "lCurrentTableRowCount > 0");
        mTableFactoryPtr->SetRowCount(lCurrentTableRowCount);
        AddBlockToComposite();
        return ZBase::ReturnPtrI<ZDb::Table>(mCompositeTablePtr.Get());
    }

    Z_ASSERT_TEXT(mCompositeTablePtr.IsNull(), "mCompositeTablePtr.IsNull()");
    Z_ASSERT_TEXT(mTableFactoryPtr.Get(), "mTableFactoryPtr.Get()");
    Z_ASSERT_TEXT(lCurrentTableRowCount > 0, "lCurrentTableRowCount > 0");
    mTableFactoryPtr->SetRowCount(lCurrentTableRowCount);
    return mTableFactoryPtr->CreateTable();
}

void TableFactoryWrapper::Reset()
{
    mTableFactoryPtr.Clear();
    mCompositeTablePtr.Clear();
    mTableCount = 0;
    mCurrentTotalRowCount = 0;
}

void TableFactoryWrapper::Clear()
{
    Reset();
    mDataTypes.clear();
    mNames.clear();
    mValues.clear();
}

bool TableFactoryWrapper::IsNumberType(ZSQLTEST::DataType iType)
{
    return ZSQLTEST::IsNumberType(iType);
}
