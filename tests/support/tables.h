// Tables of text cells for the connection layer's writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "zdb/table.h"

namespace TestSupport
{
// A cell of a test table; nullopt is NULL.
using CellText = std::optional<std::string>;

// A table with the given UTF-8 cells, one vector per row; its columns are
// named c0, c1, ...
ZBase::SmartPtrI<ZDb::Table> MakeTable(std::uint32_t iColumnCount, const std::vector<std::vector<CellText>>& irRows);
}  // namespace TestSupport
