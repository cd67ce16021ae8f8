// Catalog queries of a connection, in the layouts of ODBC's SQLColumns and
// SQLPrimaryKeys. Without a catalog or schema argument they look only at the
// connection's current catalog (database) and current schema, each where the
// driver has them, so system tables never mix with the user's.
#pragma once

#include "common/base/defines/allocator.h"
#include "zdb/error.h"
#include "zdb/result.h"
#include "zdb/status.h"

namespace ZDb
{
class Catalog
{
public:
    // All columns of the tables in scope, the rows of one table together in
    // column order (0-based: 2 TABLE_NAME, 3 COLUMN_NAME, 4 DATA_TYPE, 7
    // BUFFER_LENGTH). Null arguments: current catalog, current schema, every
    // table, every column; the others are ODBC search patterns (the catalog
    // an exact name). *oppResult must be empty.
    virtual STATUS GetColumns(Error& orError, Result** oppResult, const wchar_t* ipcCatalog, const wchar_t* ipcSchema,
                              const wchar_t* ipcTable, const wchar_t* ipcColumn) = 0;
    // The key columns of one table (0-based: 3 COLUMN_NAME, 4 KEY_SEQ). A null
    // schema means the current one.
    virtual STATUS GetPrimaryKeys(Error& orError, Result** oppResult, const ZBase::SQLWString& irTable,
                                  const wchar_t* ipcSchema) = 0;

    virtual void Delete() = 0;

protected:
    virtual ~Catalog() = default;
};
}  // namespace ZDb
