// Rows handed to the connection layer that it did not write. Every loss is
// reported where it happens, with its rows, its reason and the statement or
// table it was for, and counted for the SQL run's closing lines
// (ODBCWrapper::GetRowsNotWritten).
#pragma once

#include <cstdint>
#include <string>

namespace ZSQLTEST
{
enum class RowLoss
{
    GivenUp,         // every attempt of the write failed
    Refused,         // the database refused the statement (or it could not be made)
    OutcomeUnknown,  // the answer was lost and the database could not be asked
};

// Given up and unknown rows are printed on the console and logged to
// ("YbImport", "Error"); refused rows are logged only, next to the
// database's own reason. irWhat is a table name when iIsTable, else the SQL
// text of the statement; the rows of an UPDATE text count as updated rows.
void ReportRowsNotWritten(RowLoss iLoss, std::uint64_t iRowCount, const std::wstring& irWhat, bool iIsTable);
}  // namespace ZSQLTEST
