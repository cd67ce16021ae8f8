// The roads of ODBCWrapper::Insert for ParAccel and MySQL: multi-row
// INSERTs and UPDATE batches written as SQL text. Internal to the wrapper.
#pragma once

#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_lostconnection.h"
#include "codefromybimport/odbcwrapper_sqltext.h"
#include "codefromybimport/odbcwrapper_writeprogress.h"

namespace ZSQLTEST
{
// One Insert call: the text as given, its search copy (MakeSearchText), the
// rows, their number flags, the error record that serves the call and the
// progress of the write the call belongs to.
struct InsertCall_t
{
    ODBCWrapper& mWrapper;
    const wchar_t* mpcText;  // as the caller gave it: the rows not written are reported under it
    const ZBase::SQLWString& mSQL;
    SQLView mSearch;
    ZBase::SmartPtrI<ZDb::Table>& mTablePtr;
    const ZDb::Table& mTable;
    const std::vector<bool>& mNumberFlags;
    ZDb::DATABASE_TYPE mType;
    ZDb::Error& mError;
    WriteProgress_t& mProgress;

    bool NumberFlag(std::size_t iColumn) const { return iColumn < mNumberFlags.size() && mNumberFlags[iColumn]; }
    SQLView Cell(std::size_t iColumn, std::uint32_t iRow) const
    {
        return mTable.GetCell(static_cast<std::uint32_t>(iColumn), iRow).GetText();
    }
    // One statement of the call, for the rows from mProgress.mRowsDone to
    // iRowsEnd, under the rule for lost connections. A statement the
    // database refused, or whose outcome stays unknown, has its rows
    // reported as not written and makes orResult false; the rows count as
    // settled either way. The status of the statement.
    ZDb::STATUS RunStatement(const GuardedStatement_t& irStatement, std::uint32_t iRowsEnd, bool& orResult);
    // The rows not yet settled were refused: reported, and settled.
    void ReportRowsRefused();
};

// MySQL: one multi-row INSERT as an XA transaction. After a lost answer its
// question waits for the old session to end on the server and finds out
// whether the transaction is still prepared (committing it then), committed
// or never prepared (odbcwrapper_mysqltransaction.cc). iorSQL is the
// INSERT; the transaction's end is written after it while it runs, and it
// is given back as it came.
ZDb::STATUS RunXATransaction(ODBCWrapper& irWrapper, ZBase::SQLWString& iorSQL, ZDb::Error& orError,
                             OutcomeQuestion& orQuestion);
// For tests: called after XA PREPARE succeeded, before XA COMMIT, with the
// wrapper and the transaction's quoted name. Set before any insert runs;
// null for none.
using BeforeXACommitHook = void (*)(ODBCWrapper& irWrapper, const ZBase::SQLWString& irXid);
void SetBeforeXACommitHook(BeforeXACommitHook ipHook);

// Each returns the status of its last statement; a failure it sees before
// that is logged and makes orResult false.
ZDb::STATUS InsertRowsAsText(InsertCall_t& irCall, bool& orResult);
ZDb::STATUS UpdateRowsAsText(InsertCall_t& irCall, const wchar_t* ipSQL, bool& orResult);
// The other database types: the rows bound to the text, in blocks that each
// run in a transaction of their own.
ZDb::STATUS InsertRowsBound(InsertCall_t& irCall, bool iForce, bool& orResult);
}  // namespace ZSQLTEST
