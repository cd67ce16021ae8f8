#include "codefromybimport/odbcwrapper_knowntransaction.h"

#include "codefromybimport/odbcwrapper_lostconnection.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "sqltest/modulemain.h"
#include "zbase/process.h"

namespace ZSQLTEST
{
namespace
{
// Opens the first known transaction of a connection; the ROLLBACK ends one
// that a failure left open.
const char16_t kOpenTransaction[] =
    u"ROLLBACK; BEGIN ISOLATION LEVEL READ COMMITTED; SELECT txid_current(), pg_backend_pid()";
// Ends a write's transaction and opens the next one.
const char16_t kCommitAndOpenNext[] = u"; COMMIT; BEGIN ISOLATION LEVEL READ COMMITTED; SELECT txid_current()";
const char16_t kTransactionOfItsOwn[] = u"SELECT txid_current(), pg_backend_pid()";

// Looks at a transaction still in progress: every 50 ms, for ten seconds at
// most; its session is ended after the first second.
constexpr int kStatusPolls = 200;
constexpr int kPollsBeforeEndingTheSession = 20;
constexpr unsigned kStatusPollMilliseconds = 50;

// The first row's numbers: the transaction, and the session when asked for.
bool ReadTransaction(const TextRows& irRows, ODBCWrapper::KnownTransaction_t& orTransaction, bool iWithSession)
{
    if (irRows.empty() || irRows[0].size() < (iWithSession ? 2u : 1u)) return false;
    const std::optional<std::int64_t> lId = ToInt64(irRows[0][0]);
    if (!lId) return false;
    orTransaction.mId = *lId;
    if (!iWithSession) return true;
    const std::optional<std::int64_t> lPid = ToInt64(irRows[0][1]);
    if (!lPid) return false;
    orTransaction.mBackendPid = *lPid;
    return true;
}

ZDb::STATUS OpenKnownTransaction(ODBCWrapper& irWrapper, ZDb::Error& orError)
{
    TextRows lRows;
    const ZDb::STATUS lStatus = QueryRows(*irWrapper.GetConnection(), kOpenTransaction, orError, lRows);
    ODBCWrapper::KnownTransaction_t lTransaction;
    if (lStatus != ZDb::STATUS_FAILURE && ReadTransaction(lRows, lTransaction, true))
        irWrapper.SetOpenTransaction(lTransaction);
    return lStatus;
}

// "paraccel": the text ends the known transaction and opens the next one;
// the end is written after the write's own text while it runs (no copy of
// a statement's rows), and the text gets its length back.
ZDb::STATUS RunCommittingText(ODBCWrapper& irWrapper, ZBase::SQLWString& iorSQL, ZDb::Error& orError,
                              OutcomeQuestion& orQuestion)
{
    orQuestion = NothingWrittenYet;
    if (!irWrapper.GetOpenTransaction())
    {
        const ZDb::STATUS lStatus = OpenKnownTransaction(irWrapper, orError);
        if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    }
    if (!irWrapper.GetOpenTransaction())
    {
        // The server did not give the id: the write runs as it is.
        orQuestion = nullptr;
        ODBCWrapper::StatementPtr lStatementPtr;
        return RunText(irWrapper, iorSQL, lStatementPtr, orError);
    }
    ODBCWrapper::KnownTransaction_t lTransaction = *irWrapper.GetOpenTransaction();
    orQuestion = AskWhetherCommitted(lTransaction);

    const std::size_t lWriteLength = iorSQL.size();
    iorSQL.append(kCommitAndOpenNext);
    ODBCWrapper::StatementPtr lStatementPtr;
    const ZDb::STATUS lStatus = RunText(irWrapper, iorSQL, lStatementPtr, orError);
    iorSQL.resize(lWriteLength);
    irWrapper.ForgetOpenTransaction();
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    TextRows lRows;
    ZDb::Error lReadError;
    if (ReadRows(*lStatementPtr, lReadError, lRows) != ZDb::STATUS_FAILURE &&
        ReadTransaction(lRows, lTransaction, false))
        irWrapper.SetOpenTransaction(lTransaction);
    return lStatus;
}

// Automatic commit goes on again when the transaction is over, whatever
// happened (on a lost connection the call fails, and the next connection
// starts with it on).
class AutoCommitOff
{
public:
    explicit AutoCommitOff(ZDb::Connection& irConnection) : mConnection(irConnection) {}
    AutoCommitOff(const AutoCommitOff&) = delete;
    AutoCommitOff& operator=(const AutoCommitOff&) = delete;
    ZDb::STATUS Begin(ZDb::Error& orError)
    {
        const ZDb::STATUS lStatus = mConnection.SetAutoCommit(orError, false);
        mOff = lStatus != ZDb::STATUS_FAILURE;
        return lStatus;
    }
    ~AutoCommitOff()
    {
        if (!mOff) return;
        ZDb::Error lError;
        mConnection.SetAutoCommit(lError, true);
    }

private:
    ZDb::Connection& mConnection;
    bool mOff = false;
};

void LogUnknownTransaction(const ODBCWrapper::KnownTransaction_t& irTransaction, const wchar_t* ipcWhy)
{
    YB_LOG_MESSAGE(mYbImportErrorRouter,
                   L"The outcome of the transaction %1 (session %2) whose answer was lost is unknown: %3.",
                   irTransaction.mId, irTransaction.mBackendPid, ipcWhy);
}

// Ends the old session while it still holds the transaction (and nothing
// else: a session that went on to another transaction is left alone).
void EndTheSessionThatHolds(ODBCWrapper& irWrapper, const ODBCWrapper::KnownTransaction_t& irTransaction)
{
    const ZBase::SQLWString lSQL = JoinSQL({u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = ",
                                            DecimalSQL(irTransaction.mBackendPid), u" AND backend_xid::text = '",
                                            DecimalSQL(irTransaction.mId % 4294967296LL), u"'"});
    TextRows lRows;
    ZDb::Error lError;
    QueryRows(*irWrapper.GetConnection(), lSQL, lError, lRows);
}
}  // namespace

OutcomeQuestion AskWhetherCommitted(const ODBCWrapper::KnownTransaction_t& irTransaction)
{
    return [lTransaction = irTransaction](ODBCWrapper& irWrapper)
    {
        const ZBase::SQLWString lSQL = JoinSQL({u"SELECT txid_status(", DecimalSQL(lTransaction.mId), u")"});
        for (int lPoll = 0; lPoll < kStatusPolls; ++lPoll)
        {
            TextRows lRows;
            ZDb::Error lError;
            if (QueryRows(*irWrapper.GetConnection(), lSQL, lError, lRows) == ZDb::STATUS_FAILURE)
            {
                // Lost again: the question stays open for the next attempt.
                if (lError.IsConnectionLost()) throw ZDb::Error(lError);
                LogUnknownTransaction(lTransaction, L"txid_status failed");
                return Outcome::Unknown;
            }
            const std::u16string_view lStatus =
                lRows.empty() || lRows[0].empty() ? std::u16string_view() : std::u16string_view(lRows[0][0]);
            if (lStatus == u"committed") return Outcome::Applied;
            if (lStatus == u"aborted") return Outcome::NotApplied;
            if (lStatus != u"in progress")
            {
                LogUnknownTransaction(lTransaction, L"the server no longer knows it");
                return Outcome::Unknown;
            }
            if (lPoll == kPollsBeforeEndingTheSession) EndTheSessionThatHolds(irWrapper, lTransaction);
            ZBase::Sleep(kStatusPollMilliseconds);
        }
        LogUnknownTransaction(lTransaction, L"its session still holds it");
        return Outcome::Unknown;
    };
}

ZDb::STATUS RunInOwnTransaction(ODBCWrapper& irWrapper, ZDb::Error& orError, OutcomeQuestion& orQuestion,
                                const std::function<ZDb::STATUS(ZDb::Error&)>& irWork)
{
    orQuestion = NothingWrittenYet;
    ZDb::Connection& lConnection = *irWrapper.GetConnection();
    AutoCommitOff lAutoCommit(lConnection);
    ZDb::STATUS lStatus = lAutoCommit.Begin(orError);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;

    std::optional<ODBCWrapper::KnownTransaction_t> lTransaction;
    if (irWrapper.CanAskTransactionStatus())
    {
        TextRows lRows;
        lStatus = QueryRows(lConnection, kTransactionOfItsOwn, orError, lRows);
        if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
        ODBCWrapper::KnownTransaction_t lKnown;
        if (ReadTransaction(lRows, lKnown, true)) lTransaction = lKnown;
    }
    lStatus = irWork(orError);
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        ZDb::Error lRollbackError;
        lConnection.EndTransaction(lRollbackError, false);
        return lStatus;
    }
    orQuestion = lTransaction ? AskWhetherCommitted(*lTransaction) : OutcomeQuestion();
    return lConnection.EndTransaction(orError, true);
}

ZDb::STATUS RunWriteText(ODBCWrapper& irWrapper, ZBase::SQLWString& iorSQL, ZDb::Error& orError,
                         OutcomeQuestion& orQuestion)
{
    if (irWrapper.WritesInKnownTransactions()) return RunCommittingText(irWrapper, iorSQL, orError, orQuestion);
    ODBCWrapper::StatementPtr lStatementPtr;
    if (irWrapper.GetDBType() != ZDb::DBTypeOther) return RunText(irWrapper, iorSQL, lStatementPtr, orError);
    return RunInOwnTransaction(irWrapper, orError, orQuestion,
                               [&](ZDb::Error& orWorkError)
                               { return RunText(irWrapper, iorSQL, lStatementPtr, orWorkError); });
}
}  // namespace ZSQLTEST
