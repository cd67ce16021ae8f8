// SQLItem: one unit of work of the SQL run, made by a writer thread and
// executed by a reader thread. Items are values: a copy has its own text
// and flags and shares the table of generated rows (one more reference).
// An item belongs to one thread at a time; the queue that hands items from
// writers to readers does the locking.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/base/defines/smartptri.h"
#include "zdb/table.h"

// The ODBC header sqlext.h defines SQL_UPDATE (an SQLSetPos operation) as
// a macro, which would rewrite the item kind below: files that handle work
// items reach ODBC only through the database library's headers.
#if defined(SQL_UPDATE)
#error "sqlext.h is included before sqlitem.h; keep ODBC headers out of this file"
#endif

namespace ZSQLTEST
{
// The kinds of item that the builders make; 3 and 4 are not used.
enum SQLItemType
{
    SQL_SELECT = 0,
    SQL_INSERT = 1,
    SQL_UPDATE = 2,
    SQL_COPY = 5,
};

class SQLItem
{
public:
    SQLItem() = default;
    SQLItem(ZBase::SQLWString iSQL, ZBase::SmartPtrI<ZDb::Table> iTablePtr, int iSQLType,
            std::vector<bool> iNumberFlags)
        : mSQLType(iSQLType), mSQL(std::move(iSQL)), mTablePtr(iTablePtr), mNumberFlags(std::move(iNumberFlags))
    {
    }
    SQLItem(const SQLItem&) = default;
    SQLItem& operator=(const SQLItem&) = default;
    // Moving hands the text and flags over; the table stays shared.
    SQLItem(SQLItem&&) = default;
    SQLItem& operator=(SQLItem&&) = default;
    ~SQLItem() = default;

    // Kept with the item and copied with it; nothing reads it.
    std::int32_t mReserved = 0;
    // A value of SQLItemType.
    std::int32_t mSQLType = SQL_SELECT;
    // The statement text; for copy items the table name.
    ZBase::SQLWString mSQL;
    // The generated rows; null for select items.
    ZBase::SmartPtrI<ZDb::Table> mTablePtr;
    // One flag per column of mTablePtr: true puts the value into the SQL
    // text unquoted (an empty value as NULL), false between single quotes.
    std::vector<bool> mNumberFlags;
    // Kept with the item and copied with it; nothing reads it.
    std::int64_t mReservedTail = 0;
};
}  // namespace ZSQLTEST
