// TableFactoryWrapper: builds the table of generated rows that a work item
// carries, column by column and then row by row, in blocks of
// mSingleTableMaxRowCount rows; full blocks are collected in a composite
// table. It also carries the four builders of work items.
//
// A wrapper belongs to the thread that made it and serves one item: the
// item generator makes one per item, uses it and destroys it. Calling order:
// constructor, AddColumn per column, FillTable (or SetValue and CommitRow
// per row), GetTable once, destructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/base/defines/returnptri.h"
#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/samplevalues.h"
#include "sqltest/sqlitem.h"
#include "zdatatype/variant.h"
#include "zdb/compositetable.h"
#include "zdb/table.h"
#include "zdb/tablefactory.h"

class TableFactoryWrapper
{
public:
    explicit TableFactoryWrapper(std::uint32_t iSingleTableMaxRowCount);
    TableFactoryWrapper(const TableFactoryWrapper&) = delete;
    TableFactoryWrapper& operator=(const TableFactoryWrapper&) = delete;
    ~TableFactoryWrapper() = default;

    // Columns can be added only before the first row; later calls change
    // nothing.
    void AddColumn(ZDataType::Variant::DATA_TYPE iType, const wchar_t* ipcColumnName);
    // Sets the text of a cell of the row being built: of the first column
    // with exactly that name (no such column: nothing happens), or by index.
    void SetValue(const wchar_t* ipColumnName, const wchar_t* ipValue);
    void SetValue(std::uint32_t iColumnIndex, const wchar_t* ipValue);
    // Stores the row being built (cells without a text as NULL) and starts
    // the next one empty.
    void CommitRow();

    // Generates and commits min(iRowCount, 100) rows. Column j of irNames
    // gets a text chosen by irTypes[j] (an ODBC SQL data type code) from
    // irValues: most numbers and texts get the two-digit row number and
    // iSuffix appended. A missing key is added to irValues as an empty value.
    void FillTable(const std::vector<std::wstring>& irNames, const std::vector<ZSQLTEST::DataType>& irTypes,
                   ZSQLTEST::SampleValues& irValues, int iRowCount, ZBase::SQLWString iSuffix);

    // The rows so far as one table (one reference): an empty table without
    // columns, a table with the columns and no rows, the single block, or
    // the composite of all blocks.
    ZBase::ReturnPtrI<ZDb::Table> GetTable();

    // Both drop the rows and counters; Clear drops the columns as well.
    void Clear();
    void Reset();

    // The number flag of INSERT and copy items (numberflags.h).
    static bool IsNumberType(ZSQLTEST::DataType iType);

    // The builders: each appends at most one item for the catalog table
    // irTableName to orItems. Names in the SQL text are quoted with the
    // database's identifier quote. irSQLTypes is not used.
    void GenerateInsertItem(int iRowCount, const std::vector<std::uint32_t>& irSQLTypes,
                            const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                            std::vector<ZSQLTEST::SQLItem>& orItems);
    void GenerateSelectItem(const ZBase::SQLWString& irTableName, std::vector<ZSQLTEST::SQLItem>& orItems);
    // No item when the table has no column of type 4, 7, 8 or -5 to put in
    // the WHERE clause.
    void GenerateUpdateItem(const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                            std::vector<ZSQLTEST::SQLItem>& orItems);
    void GenerateCopyItem(int iRowCount, const std::vector<std::uint32_t>& irSQLTypes,
                          const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                          std::vector<ZSQLTEST::SQLItem>& orItems);

private:
    // The text of one cell of the row being built; unset means NULL. The
    // strings keep their memory from row to row.
    struct CellText_t
    {
        ZBase::SQLWString mText;
        bool mIsSet = false;
    };

    // Starts a row, rolling a full block over into the composite.
    void BeginRow();
    void AddFactoryColumns();
    // The factory's table joins the composite.
    void AddBlockToComposite();
    std::uint32_t CurrentTableRowCount() const { return mCurrentTotalRowCount - mTableCount * mSingleTableMaxRowCount; }
    // The columns of a catalog table in column order, as FillTable and the
    // item take them.
    struct ItemColumns_t
    {
        std::vector<std::wstring> mNames;
        std::vector<bool> mNumberFlags;
        std::vector<ZSQLTEST::DataType> mTypes;
    };
    // Adds the catalog table's columns (AddColumn with type 9) and generates
    // iRowCount rows for them; the flags are those of INSERT and copy items,
    // or with iUpdateFlags those of UPDATE items.
    ItemColumns_t AddColumnsAndRows(const ZSQLTEST::MD_Table_t& irTable, bool iUpdateFlags, int iRowCount,
                                    ZSQLTEST::SampleValues& irValues, const ZBase::SQLWString& irSuffix);
    // An INSERT or copy item with iRowCount generated rows.
    void GenerateRowItem(int iSQLType, int iRowCount, const ZBase::SQLWString& irTableName,
                         ZSQLTEST::SampleValues& irValues, std::vector<ZSQLTEST::SQLItem>& orItems);

    const std::uint32_t mSingleTableMaxRowCount;
    // The factory of the block being filled; null before the first row.
    ZBase::StrongPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>> mTableFactoryPtr;
    // The full blocks; null until the first roll-over.
    ZBase::SmartPtrI<ZDb::CompositeTable> mCompositeTablePtr;
    std::uint32_t mTableCount = 0;
    std::uint32_t mCurrentTotalRowCount = 0;
    std::vector<ZDataType::Variant::DATA_TYPE> mDataTypes;
    std::vector<std::wstring> mNames;
    std::vector<CellText_t> mValues;
};
