// Rows handed to the connection layer that it did not write. Every loss is
// reported where it happens, with its rows, its reason and the statement or
// table it was for, and counted for the SQL run's closing lines
// (ODBCWrapper::GetRowsNotWritten).
#pragma once

#include <cstdint>
#include <string>

#include "codefromybimport/odbcwrapper_writeprogress.h"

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

// Rows of a statement whose answer was lost when every attempt of its write
// failed before the question could be asked: kept with their question,
// which the end of the final flush asks once more (the database may be back
// by then). Any thread keeps; the SQL run's thread settles.
void KeepOpenQuestion(const OutcomeQuestion& irQuestion, std::uint64_t iRowCount, const std::wstring& irWhat,
                      bool iIsTable);
// The rows of the writes that have begun and not ended; any thread that
// writes a buffer's entry adds them for the time of the write.
class RowsBeingWritten
{
public:
    explicit RowsBeingWritten(std::uint64_t iRowCount);
    ~RowsBeingWritten();
    RowsBeingWritten(const RowsBeingWritten&) = delete;
    RowsBeingWritten& operator=(const RowsBeingWritten&) = delete;

private:
    const std::uint64_t mRowCount;
};

// When the process ends without a connection before the run's end: the
// rows not written so far, those still buffered and those being written,
// on the console and in the log. Takes the buffer locks.
void ReportRowsLeftAtAnEnd();

// Asks every kept question on a new connection with the pool's settings:
// rows written after all are reported as such, the others as given up or of
// an unknown outcome. Without a connection they all stay unknown.
void SettleKeptQuestions();
}  // namespace ZSQLTEST
