// The builders of TableFactoryWrapper: one INSERT, SELECT, UPDATE or copy
// work item for one catalog table. Table and column names are quoted with
// the database's identifier quote, so no catalog name can change what a
// statement does.
#include "codefromybimport/numberflags.h"
#include "sqltest/identifierquote.h"
#include "sqltest/tablefactorywrapper.h"
#include "sqltest/tablesuffix.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"

namespace
{
// The catalog entry of a selected table. The maps are filled before the
// writer threads start and only read while they run, so a name is looked up
// without inserting anything; names always come from the same selection.
const ZSQLTEST::MD_Table_t* FindCatalogTable(const ZBase::SQLWString& irTableName)
{
    auto lTable = gTableMetadata.find(irTableName);
    bool lFound = lTable != gTableMetadata.end() && !lTable->second.mColumns.empty();
    Z_ASSERT_TEXT(lFound, "a selected test table with columns");
    return lFound ? &lTable->second : nullptr;
}

ZBase::SQLWString TableSuffixOf(const ZBase::SQLWString& irTableName)
{
    auto lOrdinal = gTestTableIndex.find(irTableName);
    return ZSQLTEST::MakeTableSuffix(lOrdinal != gTestTableIndex.end() ? lOrdinal->second : 0, gTestTableIndex.size());
}

// The column that the WHERE clause of an UPDATE item compares.
bool IsUpdateKeyType(ZSQLTEST::DataType iType)
{
    return iType == ZSQLTEST::TYPE_INTEGER || iType == ZSQLTEST::TYPE_REAL || iType == ZSQLTEST::TYPE_DOUBLE ||
           iType == ZSQLTEST::TYPE_BIGINT;
}

void AppendPlaceholders(ZBase::SQLWString& orSQL, std::size_t iCount)
{
    for (std::size_t lMark = 0; lMark < iCount; ++lMark) orSQL += lMark == 0 ? u"?" : u",?";
}
}  // namespace

TableFactoryWrapper::ItemColumns_t TableFactoryWrapper::AddColumnsAndRows(const ZSQLTEST::MD_Table_t& irTable,
                                                                          bool iUpdateFlags, int iRowCount,
                                                                          ZSQLTEST::SampleValues& irValues,
                                                                          const ZBase::SQLWString& irSuffix)
{
    ItemColumns_t lColumns;
    lColumns.mNames.reserve(irTable.mColumns.size());
    lColumns.mNumberFlags.reserve(irTable.mColumns.size());
    lColumns.mTypes.reserve(irTable.mColumns.size());
    for (const ZSQLTEST::MD_Column_t& lColumn : irTable.mColumns)
    {
        std::wstring lName = ZBase::UTF16ToWide(lColumn.mName.data(), lColumn.mName.size());
        AddColumn(ZDataType::Variant::DT_WSTRING, lName.c_str());
        lColumns.mNames.push_back(std::move(lName));
        lColumns.mNumberFlags.push_back(iUpdateFlags ? ZSQLTEST::IsUpdateNumberFlag(lColumn.mType)
                                                     : ZSQLTEST::IsNumberType(lColumn.mType));
        lColumns.mTypes.push_back(lColumn.mType);
    }
    FillTable(lColumns.mNames, lColumns.mTypes, irValues, iRowCount, irSuffix);
    return lColumns;
}

void TableFactoryWrapper::GenerateRowItem(int iSQLType, int iRowCount, const ZBase::SQLWString& irTableName,
                                          ZSQLTEST::SampleValues& irValues, std::vector<ZSQLTEST::SQLItem>& orItems)
{
    const ZSQLTEST::MD_Table_t* lpTable = FindCatalogTable(irTableName);
    if (!lpTable) return;

    ItemColumns_t lColumns = AddColumnsAndRows(*lpTable, false, iRowCount, irValues, TableSuffixOf(irTableName));

    // INSERT INTO "t" ("a","b") Values(?,?); a copy item names the table.
    ZBase::SQLWString lSQL;
    if (iSQLType == ZSQLTEST::SQL_INSERT)
    {
        lSQL = u"INSERT INTO ";
        ZSQLTEST::AppendQuotedIdentifier(lSQL, irTableName);
        lSQL += u" (";
        for (std::size_t lColumn = 0; lColumn < lpTable->mColumns.size(); ++lColumn)
        {
            if (lColumn > 0) lSQL += u',';
            ZSQLTEST::AppendQuotedIdentifier(lSQL, lpTable->mColumns[lColumn].mName);
        }
        lSQL += u") Values(";
        AppendPlaceholders(lSQL, lColumns.mNumberFlags.size());
        lSQL += u')';
    }
    else
    {
        ZSQLTEST::AppendQuotedIdentifier(lSQL, irTableName);
    }
    orItems.emplace_back(std::move(lSQL), GetTable(), iSQLType, std::move(lColumns.mNumberFlags));
}

void TableFactoryWrapper::GenerateInsertItem(int iRowCount, const std::vector<std::uint32_t>&,
                                             const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                                             std::vector<ZSQLTEST::SQLItem>& orItems)
{
    GenerateRowItem(ZSQLTEST::SQL_INSERT, iRowCount, irTableName, irValues, orItems);
}

void TableFactoryWrapper::GenerateCopyItem(int iRowCount, const std::vector<std::uint32_t>&,
                                           const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                                           std::vector<ZSQLTEST::SQLItem>& orItems)
{
    GenerateRowItem(ZSQLTEST::SQL_COPY, iRowCount, irTableName, irValues, orItems);
}

void TableFactoryWrapper::GenerateSelectItem(const ZBase::SQLWString& irTableName,
                                             std::vector<ZSQLTEST::SQLItem>& orItems)
{
    ZBase::SQLWString lSQL = u"Select * from ";
    ZSQLTEST::AppendQuotedIdentifier(lSQL, irTableName);
    lSQL += u" limit 1000";
    orItems.emplace_back(std::move(lSQL), ZBase::SmartPtrI<ZDb::Table>(), ZSQLTEST::SQL_SELECT, std::vector<bool>());
}

void TableFactoryWrapper::GenerateUpdateItem(const ZBase::SQLWString& irTableName, ZSQLTEST::SampleValues& irValues,
                                             std::vector<ZSQLTEST::SQLItem>& orItems)
{
    const ZSQLTEST::MD_Table_t* lpTable = FindCatalogTable(irTableName);
    if (!lpTable) return;

    ZBase::SQLWString lSuffix = TableSuffixOf(irTableName);
    ItemColumns_t lColumns = AddColumnsAndRows(*lpTable, true, 1, irValues, lSuffix);

    // Without a numeric key column the generated row is dropped with the
    // wrapper and no item is made.
    const ZSQLTEST::MD_Column_t* lpKey = nullptr;
    for (const ZSQLTEST::MD_Column_t& lColumn : lpTable->mColumns)
    {
        if (!IsUpdateKeyType(lColumn.mType)) continue;
        lpKey = &lColumn;
        break;
    }
    if (!lpKey) return;

    // UPDATE "t" Set "a"=?,"b"=?  where "a"=-1000<suffix>: the last ","
    // becomes a blank, so two blanks stand before where.
    ZBase::SQLWString lSQL = u"UPDATE ";
    ZSQLTEST::AppendQuotedIdentifier(lSQL, irTableName);
    lSQL += u" Set ";
    for (const ZSQLTEST::MD_Column_t& lColumn : lpTable->mColumns)
    {
        ZSQLTEST::AppendQuotedIdentifier(lSQL, lColumn.mName);
        lSQL += u"=?,";
    }
    lSQL.back() = u' ';
    lSQL += u" where ";
    ZSQLTEST::AppendQuotedIdentifier(lSQL, lpKey->mName);
    lSQL += u"=-1000";
    lSQL += lSuffix;
    orItems.emplace_back(std::move(lSQL), GetTable(), ZSQLTEST::SQL_UPDATE, std::move(lColumns.mNumberFlags));
}
