// The roads of ODBCWrapper::Insert for ParAccel and MySQL: multi-row
// INSERTs and UPDATE batches written as SQL text. Internal to the wrapper.
#pragma once

#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_sqltext.h"

namespace ZSQLTEST
{
// One Insert call: the text as given, its search copy (MakeSearchText), the
// rows, their number flags and the error record that serves the call.
struct InsertCall_t
{
    ODBCWrapper& mWrapper;
    const ZBase::SQLWString& mSQL;
    SQLView mSearch;
    ZBase::SmartPtrI<ZDb::Table>& mTablePtr;
    const ZDb::Table& mTable;
    const std::vector<bool>& mNumberFlags;
    ZDb::DATABASE_TYPE mType;
    ZDb::Error& mError;

    bool NumberFlag(std::size_t iColumn) const { return iColumn < mNumberFlags.size() && mNumberFlags[iColumn]; }
    SQLView Cell(std::size_t iColumn, std::uint32_t iRow) const
    {
        return mTable.GetCell(static_cast<std::uint32_t>(iColumn), iRow).GetText();
    }
};

// The rows of one retried write that its attempts have already handed to
// the database, statement by statement. The attempts of a write share it,
// so that a retry goes on after the statements that went through instead of
// writing their rows a second time. A statement that returned counts,
// whether it succeeded or failed (a failure is logged and not repeated);
// the one that threw does not.
struct InsertProgress_t
{
    const ZDb::Table* mpTable = nullptr;  // the rows of the write
    std::uint32_t mRowsDone = 0;          // the rows before this one are done
};
// Makes the progress the calling thread's for the scope's lifetime.
class InsertProgressScope
{
public:
    explicit InsertProgressScope(InsertProgress_t& irProgress);
    ~InsertProgressScope();
    InsertProgressScope(const InsertProgressScope&) = delete;
    InsertProgressScope& operator=(const InsertProgressScope&) = delete;

private:
    InsertProgress_t* mpPrevious;
};
// The calling thread's progress when it is that of these rows, else null.
InsertProgress_t* InsertProgressOf(const ZDb::Table& irTable);

// Runs one text on a new statement, which orStatementPtr receives: one
// reconnection and one more run when the connection was lost.
ZDb::STATUS ExecuteWithReconnect(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                                 ODBCWrapper::StatementPtr& orStatementPtr, ZDb::Error& irError);
// The same, then ODBCWrapper::CheckError.
ZDb::STATUS ExecuteInsertText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError);

// MySQL: one multi-row INSERT as an XA transaction. A session lost on the
// way is followed by a new connection that finds out whether the rows were
// written; they are run once more only when they were not. Throws what
// CheckError and a failed reconnection throw.
ZDb::STATUS ExecuteInsertInTransaction(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError);
// For tests: called after XA PREPARE succeeded, before XA COMMIT, with the
// wrapper and the transaction's quoted name. Set before any insert runs;
// null for none.
using BeforeXACommitHook = void (*)(ODBCWrapper& irWrapper, const ZBase::SQLWString& irXid);
void SetBeforeXACommitHook(BeforeXACommitHook ipHook);

// Each returns the status of its last statement; a failure it sees before
// that is logged and makes orResult false.
ZDb::STATUS InsertRowsAsText(InsertCall_t& irCall, bool& orResult);
ZDb::STATUS UpdateRowsAsText(InsertCall_t& irCall, const wchar_t* ipSQL, bool& orResult);
}  // namespace ZSQLTEST
