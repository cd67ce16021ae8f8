// The result file "KestrumResult.xls" in the working directory: one line
// of 15 tab-separated fields per SQL run, written in three parts, each
// appended by opening and closing the file: the run's settings (fields 1
// to 6), the connection layer's cost report (7 to 12,
// ODBCWrapper::PrintOperationCosts) and the row totals (13 to 15).
//
// Only the thread of the SQL run writes it, after every reader thread has
// ended; other processes may open the file meanwhile.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "zdb/databasetype.h"

namespace ZSQLTEST
{
inline const char* const kResultFileName = "KestrumResult.xls";

// Appends each field followed by a tab; with iEndsLine the last field is
// followed by a line feed instead. A file that cannot be opened loses this
// part of the line and nothing else happens: the run goes on.
inline void AppendResultFields(const std::vector<std::string>& irFields, bool iEndsLine = false)
{
    std::string lText;
    for (std::size_t lField = 0; lField < irFields.size(); ++lField)
    {
        lText += irFields[lField];
        lText += iEndsLine && lField + 1 == irFields.size() ? '\n' : '\t';
    }
    std::ofstream lFile(kResultFileName, std::ios::out | std::ios::app | std::ios::binary);
    if (lFile) lFile << lText;
}

// Field 1: the database label of a database type code.
inline std::string ResultDatabaseLabel(int iDBType)
{
    if (iDBType == ZDb::DBTypeParAccel) return "paraccel";
    if (iDBType == ZDb::DBTypeMySQL) return "mysql";
    return "other db";
}

// Field 2: the four SQLTypes counts, each followed by ":" (3:1:1:0:).
inline std::string ResultSQLTypesField(const std::vector<std::uint32_t>& irSQLTypes)
{
    std::string lField;
    for (std::uint32_t lCount : irSQLTypes) lField += std::to_string(lCount) + ":";
    return lField;
}
}  // namespace ZSQLTEST
