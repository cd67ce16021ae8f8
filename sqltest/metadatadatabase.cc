#include "sqltest/metadatadatabase.h"

#include <iostream>

#include "codefromybimport/endprocess.h"
#include "common/base/defines/strongptr.h"
#include "sqltest/modulemain.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"
#include "zdb/connection.h"

// In this order: the reader goes after the maps at exit.
SmartBase<MetadataDatabase> gMetadataDatabase(NULL);
std::map<ZBase::SQLWString, ZSQLTEST::MD_Table_t> gTableMetadata;
std::map<ZBase::SQLWString, int> gTestTableIndex;

namespace
{
template <class T>
using DbPtr = ZBase::StrongPtr<T, ZBase::DisposeC<T>>;

// Positions in ODBC's column catalog and primary-key result.
constexpr int kTableNamePosition = 2;
constexpr int kColumnNamePosition = 3;
constexpr int kDataTypePosition = 4;
constexpr int kBufferLengthPosition = 7;
constexpr int kKeyColumnNamePosition = 3;

bool IsFailure(ZDb::STATUS iStatus)
{
    return iStatus == ZDb::STATUS_FAILURE || iStatus == ZDb::STATUS_CURSOR_FAILURE;
}

ZBase::SQLWString SqlText(const ZDataType::Variant& irValue)
{
    return ZBase::WideToUTF16<ZBase::SQLWString>(irValue.ToWString().str());
}

std::wstring WideText(const ZBase::SQLWString& irText)
{
    return ZBase::UTF16ToWide(irText.data(), irText.size());
}

// Letters A to Z lower-cased, every other character as it is.
std::wstring LowerCasedAToZ(const ZBase::SQLWString& irText)
{
    std::wstring lText = WideText(irText);
    for (wchar_t& lChar : lText)
        if (lChar >= L'A' && lChar <= L'Z') lChar = static_cast<wchar_t>(lChar - L'A' + L'a');
    return lText;
}

// What the drivers reported, for the log: one line per table and column.
void LogCatalog()
{
    for (const auto& [lName, lTable] : gTableMetadata)
    {
        YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Catalog table %1: %2 columns, %3 key columns, %4 bytes per row",
                       WideText(lName), static_cast<int>(lTable.mColumns.size()),
                       static_cast<int>(lTable.mKeyColumns.size()), lTable.mRowSize);
        for (const ZSQLTEST::MD_Column_t& lColumn : lTable.mColumns)
            YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Catalog column %1.%2: ODBC type %3, buffer length %4",
                           WideText(lName), WideText(lColumn.mName), static_cast<int>(lColumn.mType), lColumn.mSize);
    }
}

void ReadKeyColumns(ZDb::Connection& irConnection, const ZBase::SQLWString& irTableName, ZSQLTEST::MD_Table_t& irTable,
                    ZDb::Error& irError)
{
    DbPtr<ZDb::Catalog> lCatalogPKPtr(irConnection.CreateCatalog());
    Z_ASSERT(!lCatalogPKPtr.IsNull());
    DbPtr<ZDb::Result> lPKResultPtr;
    if (lCatalogPKPtr->GetPrimaryKeys(irError, &lPKResultPtr, irTableName, NULL) == ZDb::STATUS_FAILURE)
    {
        // The table is read without key columns.
        std::wcout << irError.GetCompleteDisplayableError().c_str() << std::endl;
        return;
    }
    DbPtr<ZDb::Cursor> lPKCursorPtr(lPKResultPtr->GetCursor());
    Z_ASSERT_TEXT(!lPKCursorPtr.IsNull(), "!lPKCursorPtr.IsNull()");
    ZDb::STATUS lStatus = lPKCursorPtr->First(irError);
    if (IsFailure(lStatus)) throw irError;
    while (ZDb::Success(lStatus))
    {
        ZSQLTEST::MD_Column_t lColumn;
        lColumn.mName = SqlText(lPKCursorPtr->GetValue(kKeyColumnNamePosition));
        irTable.mKeyColumns.push_back(lColumn);
        lStatus = lPKCursorPtr->Next(irError);
        if (IsFailure(lStatus)) throw irError;
    }
}
}  // namespace

MetadataDatabase::MetadataDatabase(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                                   const std::set<std::wstring>* ipTableList)
{
    LoadCatalog(irConnectionString, iDBType, ipTableList);
}

void MetadataDatabase::LoadCatalog(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                                   const std::set<std::wstring>* ipTableList)
{
    static const std::set<std::wstring> sNoTables;
    const std::set<std::wstring>& lTableList = ipTableList ? *ipTableList : sNoTables;
    try
    {
        ZDb::Error lError;
        DbPtr<ZDb::ConnectionDefinitionFactory> lpCDF(ZDb::CreateConnectionDefinitionFactory(
            irConnectionString, iDBType, ZDb::DB_DRIVER_EXECUTION_MODE_SYNCHRONOUS));
        DbPtr<ZDb::ConnectionDefinition> lCFp(lpCDF->CreateConnectionDefinition());
        DbPtr<ZDb::Connection> lpConn(ZDb::ConnectionManagerInstance()->CreateConnection(lCFp.GiveUp()));

        if (lpConn->Connect(lError) == ZDb::STATUS_FAILURE)
        {
            // Nothing can be read without the connection.
            std::wcout << lError.GetCompleteDisplayableError().c_str() << std::endl;
            throw lError;
        }
        std::wcout << L"Connect Success" << std::endl;
        std::wcout << L"Start getting db catalog info.." << std::endl;
        lpConn->SetOption(300);

        DbPtr<ZDb::Catalog> lCtlgPtr(lpConn->CreateCatalog());
        Z_ASSERT(!lCtlgPtr.IsNull());
        DbPtr<ZDb::Result> lDbResultPtr;
        if (lCtlgPtr->GetColumns(lError, &lDbResultPtr, NULL, NULL, NULL, NULL) == ZDb::STATUS_FAILURE)
        {
            std::wcout << lError.GetCompleteDisplayableError().c_str() << std::endl;
            throw lError;
        }
        lDbResultPtr->SetOption(1);
        DbPtr<ZDb::Cursor> lDbCursorPtr(lDbResultPtr->GetCursor());
        Z_ASSERT_TEXT(!lDbCursorPtr.IsNull(), "!lDbCursorPtr.IsNull()");
        ZDb::STATUS lStatus = lDbCursorPtr->First(lError);
        Z_ASSERT(!IsFailure(lStatus));

        ZBase::SQLWString lLastTableName;
        while (ZDb::Success(lStatus))
        {
            ZBase::SQLWString lCurTableName = SqlText(lDbCursorPtr->GetValue(kTableNamePosition));
            if (lTableList.count(LowerCasedAToZ(lCurTableName)) == 0)
            {
                lStatus = lDbCursorPtr->Next(lError);
                if (IsFailure(lStatus)) throw lError;
                continue;
            }
            std::wcout << L".";
            if (gTableMetadata.empty() || lCurTableName != lLastTableName)
            {
                lLastTableName = lCurTableName;
                ZSQLTEST::MD_Table_t lTable;
                lTable.mName = lCurTableName;
                gTableMetadata.insert(std::make_pair(lCurTableName, lTable));
                ReadKeyColumns(*lpConn, lCurTableName, gTableMetadata[lCurTableName], lError);
            }
            ZSQLTEST::MD_Table_t& lEntry = gTableMetadata[lCurTableName];
            ZSQLTEST::MD_Column_t lColumn;
            lColumn.mName = SqlText(lDbCursorPtr->GetValue(kColumnNamePosition));
            lColumn.mType = static_cast<ZSQLTEST::DataType>(
                static_cast<std::int32_t>(lDbCursorPtr->GetValue(kDataTypePosition).ToShort()));
            lColumn.mSize = lDbCursorPtr->GetValue(kBufferLengthPosition).ToUnsigned();
            lEntry.mColumns.push_back(lColumn);
            lEntry.mRowSize += lColumn.mSize;
            for (ZSQLTEST::MD_Column_t& lKeyColumn : lEntry.mKeyColumns)
                if (lKeyColumn.mName == lColumn.mName) lKeyColumn.mType = lColumn.mType;

            lStatus = lDbCursorPtr->Next(lError);
            if (IsFailure(lStatus)) throw lError;
        }
        if (IsFailure(lStatus)) throw lError;
    }
    catch (...)
    {
        std::wcout << L"Connect to the DSN failed" << std::endl;
        ZSQLTEST::EndProcess(4);
    }
    LogCatalog();
    std::wcout << L"Connect to the DSN succeed\n" << std::endl;
}

void MetadataDatabase::PrintMetadata()
{
    Z_ASSERT(!gMetadataDatabase.IsNull());
    for (const auto& lEntry : gTableMetadata)
        for (const ZSQLTEST::MD_Column_t& lColumn : lEntry.second.mColumns)
            std::wcout << L"\t" << WideText(lColumn.mName) << L"\t" << static_cast<std::int32_t>(lColumn.mType) << L"\t"
                       << lColumn.mSize << std::endl;
}

int MetadataDatabase::GetColumnCount(ZBase::SQLWString iTableName)
{
    auto lEntry = gTableMetadata.find(iTableName);
    return lEntry == gTableMetadata.end() ? -1 : static_cast<int>(lEntry->second.mColumns.size());
}

void CreateMetadataDatabase(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                            const std::set<std::wstring>* ipTableList)
{
    if (gMetadataDatabase.IsNull()) gMetadataDatabase = new MetadataDatabase(irConnectionString, iDBType, ipTableList);
}
