// MySQL: a multi-row INSERT as a two-phase (XA) transaction, so that a
// session lost at any point leaves an outcome that can be found out.
//
// A plain COMMIT cut off by a killed session may still have committed (the
// server goes on after the client's read fails), and running the INSERT
// once more would write its rows twice. A prepared XA transaction survives
// its session: once that session has ended on the server, the transaction
// is either committed, or still prepared, or, when it was never prepared,
// rolled back. The question after a lost answer waits for the session to
// end, then tells the three apart without changing anything: "XA START" of
// the same name is refused with XAER_DUPID while the transaction is still
// prepared, and starts an empty one (rolled back at once) when it is gone.
// A prepared one is committed then; the rows run again only when it was
// never prepared. (XA RECOVER would list the prepared ones, but the MariaDB
// driver takes its rows for none and then fails on the connection.)
#include <atomic>
#include <memory>
#include <random>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "sqltest/modulemain.h"
#include "zbase/process.h"

namespace ZSQLTEST
{
namespace
{
// Polls of the old sessions while they end on the server, and their pause:
// ten seconds at most; a killed session is gone within milliseconds. After
// the first second a session still there is killed.
constexpr int kSessionEndPolls = 200;
constexpr int kPollsBeforeKill = 20;
constexpr unsigned kSessionEndPollMilliseconds = 50;
// The server's error for a transaction name that exists (XAER_DUPID).
constexpr long kDuplicateXid = 1440;

// Numbers the transactions of this process; any inserting thread takes one.
std::atomic<std::uint64_t> gTransactionCount{0};
// Set by tests before any insert; read by every inserting thread.
std::atomic<BeforeXACommitHook> gBeforeCommitHook{nullptr};

// "'kestrum_<process id>_<random>_<n>'": unique on the server, also among
// programs on other hosts that happen to share the process id.
ZBase::SQLWString NewTransactionId()
{
    static const ZBase::SQLWString sPrefix = []
    {
        const std::string lPrefix = "'kestrum_" + std::to_string(ZBase::GetCurrentProcessID()) + "_" +
                                    std::to_string(std::random_device{}()) + "_";
        return ZBase::SQLWString(lPrefix.begin(), lPrefix.end());
    }();
    return JoinSQL({sPrefix, DecimalSQL(static_cast<std::int64_t>(++gTransactionCount)), u"'"});
}

ZDb::STATUS Run(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    ODBCWrapper::StatementPtr lStatementPtr(irWrapper.GetConnection()->CreateStatement());
    return lStatementPtr->ExecDirect(irError, irSQL);
}

// The texts of one transaction run in turn on one statement.
ZDb::STATUS RunNext(ZDb::Statement& irStatement, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    irStatement.Close();
    return irStatement.ExecDirect(irError, irSQL);
}

// The session id of the wrapper's connection, asked once per connection; 0
// when the server does not tell.
ZDb::STATUS SessionIdOf(ODBCWrapper& irWrapper, ZDb::Error& orError, std::int64_t& orSession)
{
    if (irWrapper.GetSessionId() == 0)
    {
        TextRows lRows;
        const ZDb::STATUS lStatus = QueryRows(*irWrapper.GetConnection(), u"SELECT CONNECTION_ID()", orError, lRows);
        if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
        if (!lRows.empty() && !lRows[0].empty()) irWrapper.SetSessionId(ToInt64(lRows[0][0]).value_or(0));
    }
    orSession = irWrapper.GetSessionId();
    return ZDb::STATUS_SUCCESS;
}

// A statement of the question; a lost connection leaves the question open.
ZDb::STATUS Ask(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& orError, TextRows* opRows = nullptr)
{
    const ZDb::STATUS lStatus =
        opRows ? QueryRows(*irWrapper.GetConnection(), irSQL, orError, *opRows) : Run(irWrapper, irSQL, orError);
    if (lStatus == ZDb::STATUS_FAILURE && orError.IsConnectionLost()) throw ZDb::Error(orError);
    return lStatus;
}

// Waits until the server no longer lists the session (killing it after a
// while); false when it is still there.
bool AwaitSessionEnd(ODBCWrapper& irWrapper, std::int64_t iSession)
{
    if (iSession == 0) return true;
    const ZBase::SQLWString lCount =
        JoinSQL({u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ", DecimalSQL(iSession)});
    for (int lPoll = 0; lPoll < kSessionEndPolls; ++lPoll)
    {
        TextRows lRows;
        ZDb::Error lError;
        if (Ask(irWrapper, lCount, lError, &lRows) == ZDb::STATUS_FAILURE) return false;
        if (!lRows.empty() && !lRows[0].empty() && lRows[0][0] == u"0") return true;
        if (lPoll == kPollsBeforeKill) Ask(irWrapper, JoinSQL({u"KILL ", DecimalSQL(iSession)}), lError);
        ZBase::Sleep(kSessionEndPollMilliseconds);
    }
    return false;
}

void LogUnknownOutcome(const ZBase::SQLWString& irXid)
{
    const std::wstring lXid = ZBase::UTF16ToWide(irXid.data(), irXid.size());
    YB_LOG_MESSAGE(mYbImportErrorRouter,
                   L"The outcome of the transaction %1 is unknown: the server could not be asked after its session "
                   L"was lost. Its rows are not written unless XA RECOVER lists it and it is committed.",
                   lXid);
}

// What the question knows of its transaction; shared by the copies of the
// question that one write hands on.
struct XATransaction_t
{
    ZBase::SQLWString mXid;
    std::int64_t mSession = 0;           // the session that ran it
    bool mPrepared = false;              // XA PREPARE answered
    bool mResolvingCommitSent = false;   // the question sent XA COMMIT after finding it prepared
    std::int64_t mResolvingSession = 0;  // the session of that commit
};

Outcome Resolve(ODBCWrapper& irWrapper, XATransaction_t& irTransaction)
{
    if (!AwaitSessionEnd(irWrapper, irTransaction.mSession) ||
        !AwaitSessionEnd(irWrapper, irTransaction.mResolvingSession))
    {
        LogUnknownOutcome(irTransaction.mXid);
        return Outcome::Unknown;
    }
    ZDb::Error lError;
    if (Ask(irWrapper, JoinSQL({u"XA START ", irTransaction.mXid}), lError) != ZDb::STATUS_FAILURE)
    {
        // Gone: the empty transaction just started is rolled back.
        ZDb::Error lCleanupError;
        Ask(irWrapper, JoinSQL({u"XA END ", irTransaction.mXid}), lCleanupError);
        Ask(irWrapper, JoinSQL({u"XA ROLLBACK ", irTransaction.mXid}), lCleanupError);
        return irTransaction.mPrepared || irTransaction.mResolvingCommitSent ? Outcome::Applied : Outcome::NotApplied;
    }
    if (lError.GetNativeError() != kDuplicateXid)
    {
        LogUnknownOutcome(irTransaction.mXid);
        return Outcome::Unknown;
    }
    // Still prepared: committed now. Should this answer be lost too, the
    // next look finds it gone, which then means committed.
    irTransaction.mResolvingCommitSent = true;
    if (SessionIdOf(irWrapper, lError, irTransaction.mResolvingSession) == ZDb::STATUS_FAILURE &&
        lError.IsConnectionLost())
        throw ZDb::Error(lError);
    if (Ask(irWrapper, JoinSQL({u"XA COMMIT ", irTransaction.mXid}), lError) != ZDb::STATUS_FAILURE)
        return Outcome::Applied;
    LogUnknownOutcome(irTransaction.mXid);
    return Outcome::Unknown;
}

OutcomeQuestion QuestionOf(const std::shared_ptr<XATransaction_t>& irTransactionPtr)
{
    return [irTransactionPtr](ODBCWrapper& irWrapper) { return Resolve(irWrapper, *irTransactionPtr); };
}

}  // namespace

void SetBeforeXACommitHook(BeforeXACommitHook ipHook)
{
    gBeforeCommitHook.store(ipHook);
}

ZDb::STATUS RunXATransaction(ODBCWrapper& irWrapper, ZBase::SQLWString& iorSQL, ZDb::Error& orError,
                             OutcomeQuestion& orQuestion)
{
    // Lost before the INSERT: the session rolls what it started back when it
    // ends, and the rows run again under a new name.
    orQuestion = NothingWrittenYet;
    auto lTransactionPtr = std::make_shared<XATransaction_t>();
    ZDb::STATUS lStatus = SessionIdOf(irWrapper, orError, lTransactionPtr->mSession);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    lTransactionPtr->mXid = NewTransactionId();
    const ZBase::SQLWString& lXid = lTransactionPtr->mXid;
    ODBCWrapper::StatementPtr lStatementPtr(irWrapper.GetConnection()->CreateStatement());

    lStatus = lStatementPtr->ExecDirect(orError, JoinSQL({u"XA START ", lXid}));
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    // The INSERT leads its text: the driver reports the error of a later
    // statement of a text without its SQLSTATE and native code, and a
    // deadlock must stay recognisable as one. The end of the transaction is
    // written after the INSERT's own text, which gets its length back.
    orQuestion = QuestionOf(lTransactionPtr);
    const std::size_t lInsertLength = iorSQL.size();
    iorSQL.append(u"; XA END ").append(lXid).append(u"; XA PREPARE ").append(lXid);
    lStatus = RunNext(*lStatementPtr, iorSQL, orError);
    iorSQL.resize(lInsertLength);
    if (lStatus != ZDb::STATUS_FAILURE)
    {
        lTransactionPtr->mPrepared = true;
        BeforeXACommitHook lpHook = gBeforeCommitHook.load();
        if (lpHook) lpHook(irWrapper, lXid);
        lStatus = RunNext(*lStatementPtr, JoinSQL({u"XA COMMIT ", lXid}), orError);
        if (lStatus != ZDb::STATUS_FAILURE || orError.IsConnectionLost()) return lStatus;
    }
    else if (orError.IsConnectionLost())
    {
        return lStatus;
    }
    // Refused by the server: nothing may stay open on the connection.
    ZDb::Error lCleanupError;
    if (!lTransactionPtr->mPrepared) RunNext(*lStatementPtr, JoinSQL({u"XA END ", lXid}), lCleanupError);
    RunNext(*lStatementPtr, JoinSQL({u"XA ROLLBACK ", lXid}), lCleanupError);
    return lStatus;
}
}  // namespace ZSQLTEST
