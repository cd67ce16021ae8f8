// TableFactory: builds one table column by column, then row by row. A
// factory belongs to the thread that fills it; CreateTable hands the cells
// over to a new table that any thread may read.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/base/defines/returnptri.h"
#include "zdb/table.h"

namespace ZDb
{
class TableFactory
{
public:
    // Appends a column; the column index is the order of the calls. The
    // size, precision and flag arguments are accepted as the callers pass
    // them (0, 0, 1) and mean nothing here.
    virtual void AddColumn(ZDataType::Variant::DATA_TYPE iType, int iSize, int iPrecision, const wchar_t* ipcName,
                           int iFlags) = 0;
    // Room for iRowCount rows, every cell NULL; the table will have that many
    // rows unless SetRowCount makes it fewer. The other arguments are 0.
    virtual void Allocate(std::uint32_t iRowCount, int iReserved1, int iReserved2) = 0;
    virtual void SetNull(std::uint32_t iColumn, std::uint32_t iRow) = 0;
    // For a partly filled block: only the first iRowCount rows are kept.
    virtual void SetRowCount(std::uint32_t iRowCount) = 0;
    // The finished table with one reference. The factory keeps its columns
    // and no rows afterwards.
    virtual ZBase::ReturnPtrI<Table> CreateTable() = 0;

    // What FillCellData stores; callers use FillCellData.
    virtual void SetText(std::uint32_t iColumn, std::uint32_t iRow, std::u16string_view iText) = 0;

    // Disposal; hold a factory in ZBase::StrongPtr with ZBase::DisposeC.
    virtual void Delete() = 0;

protected:
    virtual ~TableFactory() = default;
};

TableFactory* CreateTableFactory();

// Stores a cell's text. Every cell is kept as the text it was given,
// whatever the type; the database converts it where a column wants a
// number or a date.
void FillCellData(TableFactory* ipFactory, std::uint32_t iColumn, std::uint32_t iRow, std::u16string_view iText,
                  ZDataType::Variant::DATA_TYPE iType);
}  // namespace ZDb
