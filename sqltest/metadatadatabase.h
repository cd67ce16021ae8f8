// The catalog of the test tables, read from the database at start-up: for
// every listed table its columns (name, ODBC SQL data type, buffer length),
// its key columns and the bytes of one row.
//
// The maps are filled by the load on the main thread before any worker
// thread exists, pruned once by the SQL run's table selection before its
// threads start, and only read (without a lock) afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/synch/defines/smartbase.h"
#include "sqltest/datatype.h"
#include "zdb/databasetype.h"

namespace ZSQLTEST
{
struct MD_Column_t
{
    ZBase::SQLWString mName;
    DataType mType = TYPE_UNKNOWN;  // a key column without a column row keeps this
    std::uint32_t mSize = 0;        // never set for key columns
};

class MD_Table_t
{
public:
    ZBase::SQLWString mName;               // as the catalog returns it
    std::vector<MD_Column_t> mKeyColumns;  // in the order of the primary-key result
    std::vector<MD_Column_t> mColumns;     // in catalog order
    std::int64_t mRowSize = 0;             // sum of mColumns' mSize
    std::int64_t mInitialRowCount = 0;     // before the SQL run
};
}  // namespace ZSQLTEST

// The catalog reader; constructing one performs the load. A failure of the
// load ends the process with exit code 4.
class MetadataDatabase
{
public:
    MetadataDatabase(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                     const std::set<std::wstring>* ipTableList);

    void LoadCatalog(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                     const std::set<std::wstring>* ipTableList);
    // One line per column of every table on the wide console: tab, name,
    // tab, type code, tab, size.
    void PrintMetadata();
    // The number of columns of the table, -1 when the catalog has no such table.
    int GetColumnCount(ZBase::SQLWString iTableName);
};

// Process-wide state, built before main in this order and destroyed at exit
// in reverse: the reader goes after the maps.
extern SmartBase<MetadataDatabase> gMetadataDatabase;
extern std::map<ZBase::SQLWString, ZSQLTEST::MD_Table_t> gTableMetadata;  // table name -> entry
extern std::map<ZBase::SQLWString, int> gTestTableIndex;                  // selected table -> ordinal

// Connects to the data source and reads the catalog of the listed tables
// (names lower-cased in A to Z) once; later calls do nothing. A failure
// ends the process with exit code 4.
void CreateMetadataDatabase(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                            const std::set<std::wstring>* ipTableList);
