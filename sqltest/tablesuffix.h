// The table suffix: a selected test table's ordinal, zero-padded to the
// number of decimal digits of the number of selected tables, appended to
// generated numbers so that the rows of different tables differ.
#pragma once

#include <cstddef>

#include "common/base/defines/allocator.h"

namespace ZSQLTEST
{
// The number of decimal digits of iTableCount (1 to 9 tables: 1, 10 to 99:
// 2, ...); 1 when there is no table.
int TableSuffixWidth(std::size_t iTableCount);

// iOrdinal in decimal, padded on the left with "0" to the width for
// iTableCount; an ordinal with more digits is written unpadded.
ZBase::SQLWString MakeTableSuffix(int iOrdinal, std::size_t iTableCount);
}  // namespace ZSQLTEST
