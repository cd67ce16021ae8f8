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

// Runs one text on a new statement, which orStatementPtr receives: one
// reconnection and one more run when the connection was lost.
ZDb::STATUS ExecuteWithReconnect(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL,
                                 ODBCWrapper::StatementPtr& orStatementPtr, ZDb::Error& irError);
// The same, then ODBCWrapper::CheckError.
ZDb::STATUS ExecuteInsertText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError);

// Each returns the status of its last statement; a failure it sees before
// that is logged and makes orResult false.
ZDb::STATUS InsertRowsAsText(InsertCall_t& irCall, bool& orResult);
ZDb::STATUS UpdateRowsAsText(InsertCall_t& irCall, const wchar_t* ipSQL, bool& orResult);
}  // namespace ZSQLTEST
