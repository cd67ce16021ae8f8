// The application without a database: its configuration, a test catalog in
// place of the one read from a database, and readable forms of texts and
// cells.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sqltest/metadatadatabase.h"
#include "tests/support/sqltexts.h"
#include "zdb/table.h"

namespace TestSupport
{
// Writes, once per process, a MongoDB configuration (the branch of the
// application that needs no database) with the given TestTableList and
// SQLTypes into a private folder, points the log there, and returns the
// configuration's path. The configuration is loaded once per process, so
// later calls return the same path whatever they pass.
std::wstring WriteAppConfiguration(const std::string& irTableList, const std::string& irSQLTypes);

struct ColumnSpec_t
{
    std::string mName;
    ZSQLTEST::DataType mType;
};

// Replaces the selected test tables (gTableMetadata) and their ordinals
// (gTestTableIndex, by name order) for the life of the object. Tests run on
// the main thread; threads that read the maps start and end inside a test.
class TestCatalog
{
public:
    // Starts with no table selected.
    TestCatalog();
    TestCatalog(const TestCatalog&) = delete;
    TestCatalog& operator=(const TestCatalog&) = delete;
    ~TestCatalog();

    void AddTable(const std::string& irName, const std::vector<ColumnSpec_t>& irColumns);
    // Tables named irPrefix followed by 0, 1, ... (zero-padded to 4 digits),
    // each with one bigint column.
    void AddFillerTables(const std::string& irPrefix, int iCount);

private:
    void Renumber();

    std::map<ZBase::SQLWString, ZSQLTEST::MD_Table_t> mSavedMetadata;
    std::map<ZBase::SQLWString, int> mSavedIndex;
};

// The cell's text, or "NULL".
std::string CellText(const ZDb::Table& irTable, std::uint32_t iColumn, std::uint32_t iRow);
}  // namespace TestSupport
