// MySQL: a multi-row INSERT as a two-phase (XA) transaction, so that a
// session lost at any point leaves an outcome that can be found out.
//
// A plain COMMIT cut off by a killed session may still have committed (the
// server goes on after the client's read fails), and running the INSERT
// once more would write its rows twice. A prepared XA transaction survives
// its session: once that session has ended on the server, the transaction
// is either committed, or still prepared (and committed now), or, when it
// was never prepared, rolled back. The rows are run once more
// only in the last case.
#include <atomic>
#include <charconv>
#include <random>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/modulemain.h"
#include "zbase/process.h"

namespace ZSQLTEST
{
namespace
{
// Polls of the old session while it ends on the server, and their pause:
// ten seconds at most; a killed session is gone within milliseconds.
constexpr int kSessionEndPolls = 200;
constexpr unsigned kSessionEndPollMilliseconds = 50;
// The server's error for a transaction name it does not know (XAER_NOTA).
constexpr long kUnknownXid = 1397;

// Numbers the transactions of this process; any inserting thread takes one.
std::atomic<std::uint64_t> gTransactionCount{0};
// Set by tests before any insert; read by every inserting thread.
std::atomic<BeforeXACommitHook> gBeforeCommitHook{nullptr};

// "'kestrum_<process id>_<random>_<n>'": unique on the server, also among
// programs on other hosts that happen to share the process id.
ZBase::SQLWString NewTransactionId()
{
    static const std::uint32_t sProcessTag = std::random_device{}();
    const std::string lId = "'kestrum_" + std::to_string(ZBase::GetCurrentProcessID()) + "_" +
                            std::to_string(sProcessTag) + "_" + std::to_string(++gTransactionCount) + "'";
    return ZBase::SQLWString(lId.begin(), lId.end());
}

bool IsLost(ZDb::STATUS iStatus, const ZDb::Error& irError)
{
    return iStatus == ZDb::STATUS_FAILURE &&
           irError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_CONNECTION_LOST;
}

ZDb::STATUS Run(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    ODBCWrapper::StatementPtr lStatementPtr(irWrapper.GetConnection()->CreateStatement());
    return lStatementPtr->ExecDirect(irError, irSQL);
}

// The first cell of every row the text gives.
ZDb::STATUS RunQuery(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, std::vector<ZBase::SQLWString>& orValues,
                     ZDb::Error& irError)
{
    orValues.clear();
    ODBCWrapper::StatementPtr lStatementPtr(irWrapper.GetConnection()->CreateStatement());
    ZDb::STATUS lStatus = lStatementPtr->ExecDirect(irError, irSQL);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    ResultPtr lResultPtr;
    lStatus = lStatementPtr->GetResult(irError, &lResultPtr);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    lStatus = lResultPtr->Fetch(irError, 0);
    if (lStatus == ZDb::STATUS_FAILURE) return lStatus;
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(lResultPtr->GetTable());
    for (std::uint32_t lRow = 0; lRow < lTablePtr->GetRowCount(); ++lRow)
        orValues.emplace_back(lTablePtr->GetCell(0, lRow).GetText());
    return lStatus;
}

// The session id of the wrapper's connection, asked once per connection.
// A connection lost meanwhile is made anew (YbExceptionImpl when it cannot
// be); 0 when the server does not tell.
std::int64_t SessionIdOf(ODBCWrapper& irWrapper, ZDb::Error& irError)
{
    for (int lTry = 0; irWrapper.GetSessionId() == 0 && lTry < 2; ++lTry)
    {
        std::vector<ZBase::SQLWString> lValues;
        ZDb::STATUS lStatus = RunQuery(irWrapper, u"SELECT CONNECTION_ID()", lValues, irError);
        if (IsLost(lStatus, irError))
        {
            ODBCWrapper::StatementPtr lStatementPtr;
            irWrapper.ReconnectAndExecute(u"SELECT 1", lStatementPtr, irError);
            continue;
        }
        irWrapper.CheckError(lStatus, irError);
        if (lStatus != ZDb::STATUS_FAILURE && !lValues.empty())
        {
            const std::string lDigits(lValues[0].begin(), lValues[0].end());
            std::int64_t lId = 0;
            std::from_chars(lDigits.data(), lDigits.data() + lDigits.size(), lId);
            irWrapper.SetSessionId(lId);
        }
        break;
    }
    return irWrapper.GetSessionId();
}

enum class Outcome
{
    Written,     // committed, by the lost session or by the resolution
    NotWritten,  // rolled back with its session: the rows are to be run again
    Unknown,     // the server could not be asked
};

// After the session iSession was lost in the middle of the transaction
// irXid: a new connection, the old session's end awaited, then XA COMMIT of
// the transaction. It commits a transaction left prepared; "unknown XID"
// means committed when XA PREPARE had succeeded (iPrepared), else rolled
// back. (XA RECOVER would list the prepared ones, but the MariaDB driver
// takes its rows for none and then fails on the connection.)
Outcome Resolve(ODBCWrapper& irWrapper, std::int64_t iSession, const ZBase::SQLWString& irXid, bool iPrepared,
                ZDb::Error& irError)
{
    const std::string lSession = std::to_string(iSession);
    const ZBase::SQLWString lSessionQuery = JoinSQL({u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ",
                                                     ZBase::SQLWString(lSession.begin(), lSession.end())});
    for (int lAttempt = 0; lAttempt < ODBCWrapper::kRetryAttempts; ++lAttempt)
    {
        if (lAttempt > 0) PauseBeforeNextAttempt();
        try
        {
            ODBCWrapper::StatementPtr lStatementPtr;
            if (irWrapper.ReconnectAndExecute(u"SELECT 1", lStatementPtr, irError) == ZDb::STATUS_FAILURE) continue;
        }
        catch (const YbExceptionImpl&)
        {
            continue;  // logged as a connection error; the next attempt follows the pause
        }
        std::vector<ZBase::SQLWString> lValues;
        ZDb::STATUS lStatus = ZDb::STATUS_SUCCESS;
        for (int lPoll = 0; lPoll < kSessionEndPolls && iSession != 0; ++lPoll)
        {
            lStatus = RunQuery(irWrapper, lSessionQuery, lValues, irError);
            if (lStatus == ZDb::STATUS_FAILURE || (!lValues.empty() && lValues[0] == u"0")) break;
            ZBase::Sleep(kSessionEndPollMilliseconds);
        }
        if (lStatus == ZDb::STATUS_FAILURE) continue;
        if (iSession != 0 && (lValues.empty() || lValues[0] != u"0")) return Outcome::Unknown;

        lStatus = Run(irWrapper, JoinSQL({u"XA COMMIT ", irXid}), irError);
        if (lStatus != ZDb::STATUS_FAILURE) return Outcome::Written;
        if (irError.GetNativeError() == kUnknownXid) return iPrepared ? Outcome::Written : Outcome::NotWritten;
    }
    return Outcome::Unknown;
}

void LogUnknownOutcome(const ZBase::SQLWString& irXid)
{
    const std::wstring lXid = ZBase::UTF16ToWide(irXid.data(), irXid.size());
    YB_LOG_MESSAGE(mYbImportErrorRouter,
                   L"The outcome of the transaction %1 is unknown: the server could not be asked after its session "
                   L"was lost. Its rows are not written unless XA RECOVER lists it and it is committed.",
                   lXid);
}
}  // namespace

void SetBeforeXACommitHook(BeforeXACommitHook ipHook)
{
    gBeforeCommitHook.store(ipHook);
}

ZDb::STATUS ExecuteInsertInTransaction(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& irError)
{
    // A second loss before the transaction was prepared gives up, as a lost
    // connection does on the other roads.
    for (int lRun = 0; lRun < 2; ++lRun)
    {
        const std::int64_t lSession = SessionIdOf(irWrapper, irError);
        const ZBase::SQLWString lXid = NewTransactionId();
        // The INSERT leads its text: the driver reports the error of a
        // later statement of a text without its SQLSTATE, and a deadlock
        // must stay recognisable as one.
        ZDb::STATUS lStatus = Run(irWrapper, JoinSQL({u"XA START ", lXid}), irError);
        if (lStatus != ZDb::STATUS_FAILURE)
            lStatus = Run(irWrapper, JoinSQL({irSQL, u"; XA END ", lXid, u"; XA PREPARE ", lXid}), irError);
        bool lPrepared = lStatus != ZDb::STATUS_FAILURE;
        if (lPrepared)
        {
            BeforeXACommitHook lpHook = gBeforeCommitHook.load();
            if (lpHook) lpHook(irWrapper, lXid);
            lStatus = Run(irWrapper, JoinSQL({u"XA COMMIT ", lXid}), irError);
            if (lStatus != ZDb::STATUS_FAILURE) return lStatus;
        }
        if (!IsLost(lStatus, irError))
        {
            // Refused by the server: nothing may stay open on the connection.
            ZDb::Error lCleanupError;
            if (!lPrepared) Run(irWrapper, JoinSQL({u"XA END ", lXid}), lCleanupError);
            Run(irWrapper, JoinSQL({u"XA ROLLBACK ", lXid}), lCleanupError);
            irWrapper.CheckError(lStatus, irError);
            return lStatus;
        }
        const ZDb::Error lLostError = irError;
        switch (Resolve(irWrapper, lSession, lXid, lPrepared, irError))
        {
            case Outcome::Written:
                irError.Clear();
                return ZDb::STATUS_SUCCESS;
            case Outcome::NotWritten:
                irError = lLostError;
                continue;
            case Outcome::Unknown:
                LogUnknownOutcome(lXid);
                irError = lLostError;
                return ZDb::STATUS_FAILURE;
        }
    }
    return ZDb::STATUS_FAILURE;
}
}  // namespace ZSQLTEST
