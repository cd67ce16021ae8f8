// Reads the rows of an executed statement handle as text cells. Internal.
#pragma once

#include <memory>
#include <vector>

#include "zdb/odbchandles.h"
#include "zdb/status.h"
#include "zdb/table.h"

namespace ZDb
{
class RowReader
{
public:
    // Reads a handle whose statement has run; a handle without a
    // result set gives no columns and no rows.
    explicit RowReader(std::shared_ptr<StatementHandle> iHandlePtr);

    // The result's columns; asks the driver once.
    STATUS CountColumns(Error& orError, std::uint32_t& orCount);
    // Appends the next row's cells to iorCells: STATUS_SUCCESS,
    // STATUS_END_OF_ROWS, or STATUS_FAILURE with orError.
    STATUS ReadRow(Error& orError, std::vector<Cell>& iorCells);

private:
    STATUS ReadCell(Error& orError, SQLUSMALLINT iColumn, Cell& orCell);

    std::shared_ptr<StatementHandle> mHandlePtr;
    bool mColumnsKnown = false;
    std::uint32_t mColumnCount = 0;
    bool mEnded = false;
    std::vector<SQLWCHAR> mBuffer;  // one piece of a cell's text
};
}  // namespace ZDb
