// The book of the test tables of the SQL run: the selection of the catalog
// tables named in TestTableList, their row counts before and after the
// load, and the verdict that compares the tables' growth with the rows the
// reader threads handed to the connection layer.
#include <cctype>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "sqltest/identifierquote.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "sqltest/resultfile.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
namespace
{
std::wstring Wide(const ZBase::SQLWString& irText)
{
    return ZBase::UTF16ToWide(irText.data(), irText.size());
}

// "select count(*) from <table>" through the retrying query. A failure (or
// a result without a cell) is reported and gives false.
bool CountRows(const MD_Table_t& irTable, ZDataType::Variant& orCount)
{
    const std::wstring lSQL = L"select count(*) from " + Wide(QuoteIdentifier(irTable.mName));
    std::vector<bool> lFlags;
    std::vector<ZDataType::Variant> lParameters;
    ZBase::SmartPtrI<ZDb::Table> lResultPtr;
    bool lCounted = ODBCWrapper::QueryWithRetry(lSQL.c_str(), lFlags, lParameters, lResultPtr, 0, false) &&
                    !lResultPtr.IsNull() && lResultPtr->GetRowCount() > 0 && lResultPtr->GetColumnCount() > 0;
    if (!lCounted)
    {
        std::wcout << L"Failed to execute select " << std::endl;
        YB_LOG_STRING(mYbImportErrorRouter, L"Failed to execute select ");
        return false;
    }
    orCount = lResultPtr->GetCell(0, 0).ToVariant();
    return true;
}
}  // namespace

void SQLTestAppImpl::SelectTestTables()
{
    const std::set<std::string>& lTestTableList = mTestConfigPtr->mTestTableList;
    std::wcout << std::endl << L"TestTableList size is " << lTestTableList.size() << std::endl;

    std::map<ZBase::SQLWString, MD_Table_t> lSelectedTables;
    std::map<ZBase::SQLWString, int> lTableIndex;
    int lOrdinal = 0;
    for (const auto& lEntry : gTableMetadata)
    {
        std::string lName = ZBase::WideCharToUTF8(Wide(lEntry.second.mName), false).str();
        for (char& lChar : lName) lChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lChar)));
        if (lTestTableList.count(lName) == 0) continue;
        lSelectedTables.insert(lEntry);
        lTableIndex[lEntry.second.mName] = lOrdinal++;
    }
    gTableMetadata.clear();
    gTableMetadata.swap(lSelectedTables);
    gTestTableIndex.swap(lTableIndex);

    std::wcout << L"Find " << gTableMetadata.size() << L" test tables in db: \n";
    for (const auto& lEntry : gTableMetadata) std::wcout << Wide(lEntry.second.mName) << L' ';
    std::wcout.flush();
    std::cout << std::endl << std::endl;
}

void SQLTestAppImpl::RecordInitialRowCounts()
{
    for (auto& lEntry : gTableMetadata)
    {
        ZDataType::Variant lCount;
        if (CountRows(lEntry.second, lCount)) lEntry.second.mInitialRowCount = lCount.ToInt64();
    }
}

void SQLTestAppImpl::ReportRowCounts()
{
    std::wcout << L"Rows in DataBase:" << std::endl;
    // Kept in 32 bits, as the result line and the verdict compare it.
    std::uint32_t lTotalRowCount = 0;
    std::int64_t lAddedBytes = 0;
    for (const auto& lEntry : gTableMetadata)
    {
        const MD_Table_t& lTable = lEntry.second;
        ZDataType::Variant lCount;
        if (!CountRows(lTable, lCount)) continue;
        const std::string lCountText = lCount.ToString().str();
        const std::wstring lName = Wide(lTable.mName);
        std::wcout << lName << L": " << ZBase::UTF8ToWideChar(lCountText, false).str() << std::endl;
        const std::int64_t lAdded = lCount.ToInt64() - lTable.mInitialRowCount;
        lAddedBytes += lAdded * lTable.mRowSize;
        lTotalRowCount += static_cast<std::uint32_t>(lAdded);
        YB_LOG_MESSAGE(mYbImportInfoRouter, L"%1: %2", lName, lCountText);
    }
    const std::int32_t lTotal = static_cast<std::int32_t>(lTotalRowCount);
    std::wcout << L"Total rows insert/copy to DataBase: " << lTotal << std::endl;
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total rows insert/copy to DataBase: %1", lTotal);

    const double lMBytes = static_cast<double>(lAddedBytes) * 1.0 / 1048576;
    std::wcout << L"Total MBytes insert or copy by the program: " << lMBytes << L" MB" << std::endl;
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total MBytes insert or copy by the program: %1 MB", lMBytes);

    // Every thread has ended: the readings of the counter agree.
    const int lInsertRowCount = mInsertRowCount;
    const bool lMatch = lInsertRowCount == lTotal;
    if (lMatch)
    {
        std::wcout << L"mInsertRowCount = lTotalRowCount. All Insert and copy Statements succeeded\n" << std::endl;
        YB_LOG_STRING(mYbImportInfoRouter,
                      L"mInsertRowCount = lTotalRowCount. All Insert and copy Statements succeeded");
    }
    else
    {
        std::wcout << L"mInsertRowCount != lTotalRowCount. Some of the Insert or copy Statements failed\n" << std::endl;
        YB_LOG_STRING(mYbImportInfoRouter,
                      L"mInsertRowCount != lTotalRowCount. Some of the Insert or copy Statements failed");
    }
    AppendResultFields({std::to_string(lInsertRowCount), std::to_string(lTotal), lMatch ? "match" : "not match"}, true);
}

double SQLTestAppImpl::GetInsertedMBytes()
{
    std::int64_t lAddedBytes = 0;
    for (const auto& lEntry : gTableMetadata)
    {
        ZDataType::Variant lCount;
        if (!CountRows(lEntry.second, lCount)) continue;
        lAddedBytes += (lCount.ToInt64() - lEntry.second.mInitialRowCount) * lEntry.second.mRowSize;
    }
    return static_cast<double>(lAddedBytes) * 1.0 / 1048576;
}
}  // namespace ZSQLTEST
