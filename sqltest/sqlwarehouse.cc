#include "sqltest/sqlwarehouse.h"

#include <algorithm>

#include "sqltest/metadatadatabase.h"
#include "sqltest/tablefactorywrapper.h"
#include "sqltest/tablesuffix.h"
#include "zbase/debugreport.h"

namespace ZSQLTEST
{
namespace
{
// Rows per item, and rows per block of the wrappers that build them.
constexpr int kMaxRowsPerItem = 100;

// The moduli for a table suffix of up to two digits. -key and -i32 with two
// row digits and two suffix digits appended stay inside the 64-bit and
// 32-bit ranges; each further suffix digit divides them by ten.
constexpr std::int64_t kIdModulus = 922337203685477580LL;  // 0x0CCCCCCCCCCCCCCC
constexpr std::int64_t kKeyModulus = 922337203685477LL;    // 0x000346DC5D638865
constexpr std::int64_t kInt32Modulus = 214748;

std::int64_t ModulusForSuffix(std::int64_t iModulus, int iSuffixWidth)
{
    for (int lWidth = iSuffixWidth; lWidth > 2; --lWidth) iModulus /= 10;
    return std::max<std::int64_t>(iModulus, 2);
}

int CountAt(const std::vector<std::uint32_t>& irSQLTypes, std::size_t iIndex)
{
    // The configuration always gives four counts.
    Z_ASSERT_TEXT(iIndex < irSQLTypes.size(), "mQueueSQLTypes.size() == 4");
    return iIndex < irSQLTypes.size() ? static_cast<std::int32_t>(irSQLTypes[iIndex]) : 0;
}
}  // namespace

void GenerateColumnValues(int iThreadIndex, std::int64_t iSequence, SampleValues& orValues, int iSuffixWidth)
{
    orValues.clear();
    Z_ASSERT_TEXT(iThreadIndex < 10, "iThreadIndex < 10");

    const std::int64_t lKeyModulus = ModulusForSuffix(kKeyModulus, iSuffixWidth);
    const std::int64_t lInt32Modulus = ModulusForSuffix(kInt32Modulus, iSuffixWidth);
    std::int64_t lId = ((iSequence + 1) % kIdModulus) * 10 + iThreadIndex;
    std::int64_t lKey = lId % lKeyModulus;
    std::int32_t lInt32 = static_cast<std::int32_t>(lKey % lInt32Modulus);
    std::int16_t lSmall = static_cast<std::int16_t>(lKey % 32767);
    std::int16_t lTiny = static_cast<std::int16_t>(lSmall % 127);
    // A remainder of 0 would make the "bigint", "int" and "float" cells 0
    // followed by digits, a positive number that the clean-up of generated
    // rows (negative numbers) would not find: it takes the largest value.
    if (lKey == 0) lKey = lKeyModulus - 1;
    if (lInt32 == 0) lInt32 = static_cast<std::int32_t>(lInt32Modulus - 1);

    orValues.emplace("bigint", ZDataType::Variant(static_cast<std::int64_t>(-lKey)));
    orValues.emplace("tinyint", ZDataType::Variant(static_cast<short>(lTiny)));
    orValues.emplace("int", ZDataType::Variant(static_cast<int>(-lInt32)));
    orValues.emplace("small", ZDataType::Variant(static_cast<short>(lSmall)));
    orValues.emplace("float", ZDataType::Variant(static_cast<float>(-lInt32)));
    orValues.emplace("double", ZDataType::Variant(static_cast<float>(-lInt32)));
    std::string lBigintText = orValues["bigint"].ToString().str();
    orValues.emplace("text", ZDataType::Variant(lBigintText));
    orValues.emplace("varchar", ZDataType::Variant(lBigintText));
    orValues.emplace("char", ZDataType::Variant(static_cast<int>(lTiny)));
}

void GenerateSQLItems(int iThreadIndex, std::int64_t iSequence, int iRowsPerItem,
                      const std::vector<std::uint32_t>& irSQLTypes, std::vector<SQLItem>& orItems)
{
    if (iRowsPerItem > kMaxRowsPerItem) iRowsPerItem = kMaxRowsPerItem;

    const int lSuffixWidth = TableSuffixWidth(gTestTableIndex.size());
    SampleValues lPrimaryKey;
    GenerateColumnValues(iThreadIndex, iSequence, lPrimaryKey, lSuffixWidth);
    // UPDATE items all carry the same values.
    SampleValues lUpdateValue;
    GenerateColumnValues(0, 0, lUpdateValue, lSuffixWidth);

    const int lInsertCount = CountAt(irSQLTypes, 0);
    const int lSelectCount = CountAt(irSQLTypes, 1);
    const int lUpdateCount = CountAt(irSQLTypes, 2);
    const int lCopyCount = CountAt(irSQLTypes, 3);

    // Cycles of max(counts) tables, starting afresh with every call.
    int i = 0, j = 0, k = 0, l = 0;
    for (const auto& lEntry : gTableMetadata)
    {
        const ZBase::SQLWString& lTableName = lEntry.second.mName;
        if (i >= lInsertCount && j >= lSelectCount && k >= lUpdateCount && l >= lCopyCount) i = j = k = l = 0;
        if (i < lInsertCount)
        {
            TableFactoryWrapper lWrapper(kMaxRowsPerItem);
            lWrapper.GenerateInsertItem(iRowsPerItem, irSQLTypes, lTableName, lPrimaryKey, orItems);
        }
        ++i;
        if (j < lSelectCount)
        {
            TableFactoryWrapper lWrapper(kMaxRowsPerItem);
            lWrapper.GenerateSelectItem(lTableName, orItems);
        }
        ++j;
        if (k < lUpdateCount)
        {
            TableFactoryWrapper lWrapper(kMaxRowsPerItem);
            lWrapper.GenerateUpdateItem(lTableName, lUpdateValue, orItems);
        }
        ++k;
        if (l < lCopyCount)
        {
            TableFactoryWrapper lWrapper(kMaxRowsPerItem);
            lWrapper.GenerateCopyItem(iRowsPerItem, irSQLTypes, lTableName, lPrimaryKey, orItems);
        }
        ++l;
    }
}
}  // namespace ZSQLTEST
