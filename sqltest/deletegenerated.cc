// Removing what the SQL run generated: the rows whose first column of a
// 64-bit, 32-bit, decimal or floating-point type is negative (the
// generator makes every such value negative), and, on confirmation, all
// rows of the test tables. Runs on the thread of the SQL run while no
// worker thread runs.
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "sqltest/identifierquote.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/processclock.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
namespace
{
std::wstring Wide(const ZBase::SQLWString& irText)
{
    return ZBase::UTF16ToWide(irText.data(), irText.size());
}

// The types whose generated values are negative; smallint and tinyint
// values are not.
bool IsDeleteKeyType(DataType iType)
{
    switch (iType)
    {
        case TYPE_BIGINT:
        case TYPE_NUMERIC:
        case TYPE_DECIMAL:
        case TYPE_INTEGER:
        case TYPE_FLOAT:
        case TYPE_REAL:
        case TYPE_DOUBLE:
            return true;
        default:
            return false;
    }
}

bool Execute(const std::wstring& irSQL)
{
    std::vector<bool> lFlags;
    std::vector<ZDataType::Variant> lParameters;
    return ODBCWrapper::ExecuteWithRetry(irSQL.c_str(), lFlags, lParameters);
}
}  // namespace

bool SQLTestAppImpl::GenerateDeleteStatement(const ZBase::SQLWString& irTableName, ZBase::SQLWString& orStatement)
{
    const MD_Column_t* lpColumFind = nullptr;
    auto lTable = gTableMetadata.find(irTableName);
    if (lTable != gTableMetadata.end())
    {
        for (const MD_Column_t& lColumn : lTable->second.mColumns)
        {
            if (!IsDeleteKeyType(lColumn.mType)) continue;
            lpColumFind = &lColumn;
            break;
        }
    }
    orStatement = u"delete from " + QuoteIdentifier(irTableName) + u" where ";
    if (lpColumFind) orStatement += QuoteIdentifier(lpColumFind->mName);
    orStatement += u" < 0";
    return lpColumFind != nullptr;
}

bool SQLTestAppImpl::DeleteSimulatedData(bool)
{
    if (gTableMetadata.empty())
    {
        YB_LOG_STRING(mYbImportInfoRouter,
                      L"0 table to be deleted. Please check with the table names in database and "
                      L"TestTableList in Config.json\n");
        std::wcout << L"0 table to be deleted. Please check with the table names in database and TestTableList in "
                      L"Config.json\n";
        return false;
    }

    YB_LOG_STRING(mYbImportInfoRouter, L"Pirnt delete statements:");
    for (const auto& lEntry : gTableMetadata)
    {
        const std::wstring lName = Wide(lEntry.second.mName);
        ZBase::SQLWString lStatement;
        if (GenerateDeleteStatement(lEntry.second.mName, lStatement))
        {
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"%1 : %2", lName, Wide(lStatement));
        }
        else
        {
            std::wcout << lName << L": WARNING: Can't Generate deletestatement by the info of columns" << std::endl;
            YB_LOG_MESSAGE(mYbImportErrorRouter,
                           L"%1 : : WARNING: Can't Generate deletestatement by the info of columns", lName);
        }
    }

    const std::int64_t lStartMs = ZBase::ProcessClockMs();
    bool lFailed = false;
    std::vector<std::wstring> lFailedList1;  // the delete failed
    std::vector<std::wstring> lFailedList2;  // no statement could be made
    for (const auto& lEntry : gTableMetadata)
    {
        const std::wstring lName = Wide(lEntry.second.mName);
        ZBase::SQLWString lStatement;
        if (GenerateDeleteStatement(lEntry.second.mName, lStatement))
        {
            const std::wstring lSQL = Wide(lStatement);
            if (Execute(lSQL))
            {
                std::wcout << L"Delete simulated data Succeeded:" << lName << std::endl;
            }
            else
            {
                std::wcout << lName << L": " << lSQL << std::endl;
                std::wcout << lName << L": Delete Failed" << std::endl;
                lFailed = true;
                lFailedList1.push_back(lName);
            }
        }
        else
        {
            lFailedList2.push_back(lName);
            lFailed = true;
            std::wcout << lName << L": WARNING: Can't Generate deletestatement by the info of columns" << std::endl;
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"%1 : WARNING: Can't Generate deletestatement by the info of columns",
                           lName);
        }
    }

    if (lFailed)
    {
        std::wcout << std::endl << L"Some DELETE statements failed." << std::endl << std::endl;
        YB_LOG_STRING(mYbImportInfoRouter, L"Some DELETE statements failed.");
        if (!lFailedList2.empty())
        {
            std::wcout << L"Failed when Generate DELETE statements: ";
            YB_LOG_STRING(mYbImportInfoRouter, L"Failed when Generate DELETE statements: ");
            for (const std::wstring& lName : lFailedList2)
            {
                std::wcout << lName << L", ";
                YB_LOG_MESSAGE(mYbImportInfoRouter, L"%1,", lName);
            }
            std::wcout << std::endl;
        }
        if (!lFailedList1.empty())
        {
            YB_LOG_STRING(mYbImportInfoRouter, L"Failed when call DELETE statements: ");
            std::wcout << L"Failed when call DELETE statements: ";
            for (const std::wstring& lName : lFailedList1)
            {
                std::wcout << lName << L'\t';
                YB_LOG_MESSAGE(mYbImportInfoRouter, L"%1,", lName);
            }
            std::wcout << std::endl;
        }
    }

    std::wcout << L"\nFinish DELETE table.";
    YB_LOG_STRING(mYbImportInfoRouter, L"Finish DELETE table");
    std::wcout << L"Cost " << (ZBase::ProcessClockMs() - lStartMs) << L" ms\n";
    std::wcout.flush();
    return true;
}

bool SQLTestAppImpl::TruncateTestTables(bool iAutoConfirm)
{
    if (gTableMetadata.empty())
    {
        std::wcout << L"0 table to be tested. Please check with the table names in database and TestTableList in "
                      L"SQLTestConfig.json\n";
        return false;
    }
    std::wcout << L"Find " << gTableMetadata.size() << L" tables to be Tested: \n";
    for (const auto& lEntry : gTableMetadata) std::wcout << Wide(lEntry.second.mName) << L' ';
    std::wcout << L"\nWarning: If you press yes, these tables above will be truncate for testing.(y)\n";
    std::wcout.flush();

    std::string lAnswer;
    if (iAutoConfirm)
    {
        lAnswer.push_back('y');
        std::cout << "y" << std::endl;
    }
    else
    {
        // No answer at all (end of input) refuses as well.
        std::cin >> lAnswer;
    }
    for (char& lChar : lAnswer) lChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lChar)));
    if (lAnswer != "y" && lAnswer != "yes") return false;

    const std::int64_t lStartMs = ZBase::ProcessClockMs();
    for (const auto& lEntry : gTableMetadata)
    {
        // The first failure leaves the remaining tables untouched.
        if (!Execute(L"truncate table " + Wide(QuoteIdentifier(lEntry.second.mName)))) return false;
    }
    std::wcout << L"Finish truncate table.";
    YB_LOG_STRING(mYbImportInfoRouter, L"Finish truncate table");
    std::wcout << L"Cost " << (ZBase::ProcessClockMs() - lStartMs) << L" ms\n";
    std::wcout.flush();
    return true;
}
}  // namespace ZSQLTEST
