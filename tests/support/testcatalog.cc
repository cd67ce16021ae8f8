/*
 * Gives tests a configuration file for the application and a table catalog of their own.
 * TestCatalog saves the global gTableMetadata and gTestTableIndex, empties them for the test and
 * puts them back when it goes. AddTable and AddFillerTables fill the metadata, and the index is
 * rebuilt from it after each table.
 */
#include "tests/support/testcatalog.h"

#include <cstdio>

#include "tests/support/configuration.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace TestSupport
{
std::wstring WriteAppConfiguration(const std::string& irTableList, const std::string& irSQLTypes)
{
    // Both statics are set up once per process: the first call's arguments decide the file's
    // content, and later calls return the same path whatever they pass. The folder stays until the
    // process ends, so the log file and configuration in it outlive the test that made them.
    static const TemporaryFolder sFolder;
    static const std::string sPath = [&]
    {
        ZLog::SetLogFilePath(sFolder.FilePath("kestrum.log"));
        sFolder.WriteFile("testdata.json", "{\"data\": []}\n");
        Configuration lConfig;
        lConfig.mConnectionString = "127.0.0.1:1";
        lConfig.mTestDataFile = sFolder.FilePath("testdata.json");
        lConfig.mTestTableList = irTableList;
        lConfig.mSQLTypes = irSQLTypes;
        WriteConfiguration(sFolder.FilePath("app.json"), lConfig);
        return sFolder.FilePath("app.json");
    }();
    return ZBase::UTF8ToWideChar(sPath).str();
}

TestCatalog::TestCatalog() : mSavedMetadata(gTableMetadata), mSavedIndex(gTestTableIndex)
{
    gTableMetadata.clear();
    gTestTableIndex.clear();
}

TestCatalog::~TestCatalog()
{
    gTableMetadata = mSavedMetadata;
    gTestTableIndex = mSavedIndex;
}

void TestCatalog::AddTable(const std::string& irName, const std::vector<ColumnSpec_t>& irColumns)
{
    ZSQLTEST::MD_Table_t lTable;
    lTable.mName = Sql(irName);
    for (const ColumnSpec_t& lSpec : irColumns)
    {
        ZSQLTEST::MD_Column_t lColumn;
        lColumn.mName = Sql(lSpec.mName);
        lColumn.mType = lSpec.mType;
        lColumn.mSize = 8;
        lTable.mColumns.push_back(lColumn);
        // Each column counts as 8 whatever its type, so three columns add 24 to mRowSize.
        lTable.mRowSize += lColumn.mSize;
    }
    // A second table of the same name replaces the first.
    gTableMetadata[lTable.mName] = lTable;
    Renumber();
}

void TestCatalog::AddFillerTables(const std::string& irPrefix, int iCount)
{
    for (int lIndex = 0; lIndex < iCount; ++lIndex)
    {
        char lName[16];
        // Prefix "T" and count 3 give T0000, T0001 and T0002; the zeros keep text order equal to
        // number order up to 9999.
        std::snprintf(lName, sizeof lName, "%04d", lIndex);
        AddTable(irPrefix + lName, {{"id", ZSQLTEST::TYPE_BIGINT}});
    }
}

// Ordinals count from 0 in the iteration order of gTableMetadata, not in the order of the AddTable
// calls. A new table can shift those of others, so do not keep an ordinal across AddTable.
void TestCatalog::Renumber()
{
    gTestTableIndex.clear();
    int lOrdinal = 0;
    for (const auto& lEntry : gTableMetadata) gTestTableIndex[lEntry.first] = lOrdinal++;
}

// A null cell reads the same as the text "NULL". The indexes are not checked here, so they must
// lie within the table.
std::string CellText(const ZDb::Table& irTable, std::uint32_t iColumn, std::uint32_t iRow)
{
    const ZDb::Cell& lCell = irTable.GetCell(iColumn, iRow);
    return lCell.IsNull() ? std::string("NULL") : Utf8(ZBase::SQLWString(lCell.GetText()));
}
}  // namespace TestSupport
