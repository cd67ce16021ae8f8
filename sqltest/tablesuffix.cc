#include "sqltest/tablesuffix.h"

#include <string>

namespace ZSQLTEST
{
int TableSuffixWidth(std::size_t iTableCount)
{
    int lWidth = 1;
    for (std::size_t lRest = iTableCount; lRest >= 10; lRest /= 10) ++lWidth;
    return lWidth;
}

ZBase::SQLWString MakeTableSuffix(int iOrdinal, std::size_t iTableCount)
{
    std::string lDigits = std::to_string(iOrdinal);
    std::size_t lWidth = static_cast<std::size_t>(TableSuffixWidth(iTableCount));
    ZBase::SQLWString lSuffix;
    if (lDigits.size() < lWidth) lSuffix.assign(lWidth - lDigits.size(), u'0');
    for (char lChar : lDigits) lSuffix += static_cast<char16_t>(lChar);
    return lSuffix;
}
}  // namespace ZSQLTEST
