// The rows a statement or catalog call produced. A result is read either
// row by row through a cursor or all at once with Fetch and GetTable; every
// value arrives as text (or NULL). Single owner: hold it in
// ZBase::StrongPtr with ZBase::DisposeC. A cursor must go before its result.
#pragma once

#include "common/base/defines/returnptri.h"
#include "zdatatype/variant.h"
#include "zdb/error.h"
#include "zdb/status.h"
#include "zdb/table.h"

namespace ZDb
{
class Cursor
{
public:
    // The first row; STATUS_END_OF_ROWS when there is none, STATUS_FAILURE
    // when reading failed, STATUS_CURSOR_FAILURE once rows have been read.
    virtual STATUS First(Error& orError) = 0;
    // The next row; STATUS_END_OF_ROWS after the last one (again at every
    // further call), STATUS_CURSOR_FAILURE before First.
    virtual STATUS Next(Error& orError) = 0;
    // The value at a 0-based position of the current row (empty for NULL).
    virtual ZDataType::Variant GetValue(int iColumn) const = 0;
    virtual int GetColumnCount() const = 0;

    virtual void Delete() = 0;

protected:
    virtual ~Cursor() = default;
};

class Result
{
public:
    // Options tune the maker's driver layer; this library has none to set
    // and accepts every value (the catalog load passes 1).
    virtual void SetOption(int iOption) = 0;
    virtual Cursor* GetCursor() = 0;
    // Reads up to iMaxRows more rows into the result's table (0: all).
    virtual STATUS Fetch(Error& orError, int iMaxRows) = 0;
    // One reference to the rows fetched so far; a later Fetch starts a new table.
    virtual ZBase::ReturnPtrI<Table> GetTable() = 0;

    virtual void Delete() = 0;

protected:
    virtual ~Result() = default;
};
}  // namespace ZDb
