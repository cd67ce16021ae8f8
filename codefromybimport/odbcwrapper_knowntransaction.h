// Writes whose outcome a new connection can find out after a lost answer.
//
// "paraccel" on PostgreSQL 10 or later: a write runs in a transaction whose
// id the client already knows. Each write text ends its own transaction and
// opens the next one, whose id it returns:
//     <write>; COMMIT; BEGIN ISOLATION LEVEL READ COMMITTED; SELECT txid_current()
// so the check costs no round trip of its own (the first write of a
// connection opens its transaction first). The connection waits between
// writes in that empty transaction, read committed, so the queries it runs
// meanwhile see every committed row; Execute ends it before its statement.
//
// "other": every write runs in a transaction of its own (automatic commit
// off), committed at its end; on PostgreSQL 10 or later the transaction's
// id is asked for first. A refused or lost write leaves no row behind.
//
// After a lost answer, txid_status on a new connection tells committed or
// aborted; while the old session still holds the transaction, it is waited
// for and, after a while, ended (pg_terminate_backend on the session that
// holds exactly that transaction). Other servers cannot tell: their writes
// run again after a loss, as before.
#pragma once

#include <functional>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_writeprogress.h"

namespace ZSQLTEST
{
// Runs the write text as the wrapper's type and server allow: in a known
// transaction ("paraccel"), in a transaction of its own ("other"), or as it
// is. orQuestion: how to find out what became of it after a lost answer.
// The transaction's end is written after iorSQL while it runs; iorSQL is
// given back as it came.
ZDb::STATUS RunWriteText(ODBCWrapper& irWrapper, ZBase::SQLWString& iorSQL, ZDb::Error& orError,
                         OutcomeQuestion& orQuestion);

// irWork in a transaction of its own on the wrapper's connection (automatic
// commit off for it, on again after it): rolled back when it fails,
// committed when it succeeds.
ZDb::STATUS RunInOwnTransaction(ODBCWrapper& irWrapper, ZDb::Error& orError, OutcomeQuestion& orQuestion,
                                const std::function<ZDb::STATUS(ZDb::Error&)>& irWork);

// The question for a PostgreSQL transaction: committed (Applied), aborted
// (NotApplied) or no longer known to the server (Unknown).
OutcomeQuestion AskWhetherCommitted(const ODBCWrapper::KnownTransaction_t& irTransaction);
}  // namespace ZSQLTEST
