// The one rule for a statement whose connection is lost. Every statement of
// the connection layer runs through it: the text and prepared roads of
// Execute and Query, every statement of Insert, the COPY.
//
// When the answer of a statement cannot be had because the connection is
// lost, the wrapper connects again at once (for Execute, Query and the COPY
// after the error check of the first run, for Insert before it), and then:
//  - a statement that may simply run again (a read, a batch that writes the
//    same values again, or a write on a database that cannot tell what
//    became of it) runs once more;
//  - a write that can tell asks its question on the new connection: it runs
//    once more only when it did not take effect; applied, it counts as
//    done; unknown, it is not run again and its rows are reported;
//  - a loss that reports a completion unknown (08007, 40003) is never run
//    again without a question.
// A second loss is thrown as a copy of its ZDb::Error, and so is a failed
// reconnection (YbExceptionImpl), for the retry pattern to take over; a
// question still open then stays in the write's progress.
#pragma once

#include <functional>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_writeprogress.h"

namespace ZSQLTEST
{
struct GuardedStatement_t
{
    // Runs the statement once on the wrapper's connection. Sets orQuestion
    // to the way of finding out what became of this run should its answer
    // be lost; left empty, the run may be repeated after a loss.
    std::function<ZDb::STATUS(ZDb::Error& orError, OutcomeQuestion& orQuestion)> mRun;
    // ODBCWrapper::CheckError right after the run, before a loss is looked at.
    bool mCheckFirst = false;
    // Repeating the run does no harm, even when its completion is unknown.
    bool mHarmlessToRepeat = false;
};

enum class GuardedEnd
{
    Answered,           // the database answered the last run: its status (CheckError has run)
    AppliedUnanswered,  // the answer was lost, the run took effect: success
    OutcomeUnknown,     // the answer was lost and nobody can say: not run again
};

// iopProgress and iRowsEnd: where an open question is kept (null for
// statements without rows at stake); the rows of the statement end at iRowsEnd.
GuardedEnd RunGuarded(ODBCWrapper& irWrapper, const GuardedStatement_t& irStatement, WriteProgress_t* iopProgress,
                      std::uint32_t iRowsEnd, ZDb::STATUS& orStatus, ZDb::Error& orError);

// A statement that runs as the text it is, on a new statement object of the
// wrapper, which the holder receives.
ZDb::STATUS RunText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ODBCWrapper::StatementPtr& orStatementPtr,
                    ZDb::Error& orError);

// A text that may run again after a loss (Insert's order: reconnect first),
// then CheckError; the status of the run that answered.
ZDb::STATUS RunRepeatableText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& orError);

// At the start of an attempt: asks the question an earlier attempt left
// open. Applied or Unknown settle the doubtful rows (mRowsDone moves on,
// orRowsSettled says by how many, for the caller to report unknown rows);
// NotApplied, or no open question, leaves them to be written.
Outcome SettleOpenQuestion(ODBCWrapper& irWrapper, WriteProgress_t& ioProgress, std::uint32_t& orRowsSettled);
}  // namespace ZSQLTEST
