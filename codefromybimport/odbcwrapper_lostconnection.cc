/*
 * Runs a statement at most twice and decides, after a lost answer, between repeating it, counting
 * it as done and giving up. Each run can hand out a question; RunGuarded reconnects, puts it to
 * the new connection and turns the outcome into a status and an error. Where a WriteProgress_t is
 * given, a question cut short by an exception survives in it, and SettleOpenQuestion has to ask it
 * before the next attempt writes rows.
 */
#include "codefromybimport/odbcwrapper_lostconnection.h"

#include "sqltest/modulemain.h"

namespace ZSQLTEST
{
namespace
{
// The completion of a run that is not repeated without a question.
Outcome UnknownCompletion(ODBCWrapper&)
{
    return Outcome::Unknown;
}

[[noreturn]] void ThrowLostAgain(const ZDb::Error& irError)
{
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Data insertion failure: %1",
                   irError.GetCompleteDisplayableError().str());
    throw ZDb::Error(irError);
}
}  // namespace

Outcome NothingWrittenYet(ODBCWrapper&)
{
    return Outcome::NotApplied;
}

bool IsNothingWrittenYet(const OutcomeQuestion& irQuestion)
{
    using Function = Outcome (*)(ODBCWrapper&);
    // target gives null for an empty question or one that holds a lambda, so only a plain function
    // pointer gets as far as the comparison.
    const Function* lpFunction = irQuestion.target<Function>();
    return lpFunction && *lpFunction == &NothingWrittenYet;
}

GuardedEnd RunGuarded(ODBCWrapper& irWrapper, const GuardedStatement_t& irStatement, WriteProgress_t* iopProgress,
                      std::uint32_t iRowsEnd, ZDb::STATUS& orStatus, ZDb::Error& orError)
{
    for (int lRun = 0;; ++lRun)
    {
        OutcomeQuestion lQuestion;
        orStatus = irStatement.mRun(orError, lQuestion);
        // A failure may have ended the transaction the driver kept.
        if (orStatus == ZDb::STATUS_FAILURE) irWrapper.ForgetOpenTransaction();
        if (irStatement.mCheckFirst) irWrapper.CheckError(orStatus, orError);
        if (orStatus != ZDb::STATUS_FAILURE || !orError.IsConnectionLost())
        {
            if (!irStatement.mCheckFirst) irWrapper.CheckError(orStatus, orError);
            return GuardedEnd::Answered;
        }

        // Dropping the question lets the run repeat without asking. It also skips the branch
        // below, so even a completion reported as unknown is repeated here.
        if (IsNothingWrittenYet(lQuestion))
            lQuestion = nullptr;
        else if (!lQuestion && !irStatement.mHarmlessToRepeat &&
                 orError.GetInterpretedError() == ZDb::Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN)
            lQuestion = UnknownCompletion;
        // Stored before the throw and the reconnection below, since either can leave this function
        // with the question unanswered.
        if (lQuestion && iopProgress)
        {
            iopProgress->mOpenQuestion = lQuestion;
            iopProgress->mDoubtfulRowsEnd = iRowsEnd;
        }
        if (lRun > 0) ThrowLostAgain(orError);

        const ZDb::Error lLostError = orError;
        irWrapper.Reconnect();
        if (!lQuestion) continue;
        const Outcome lOutcome = lQuestion(irWrapper);
        // Reached only when the question returned; if it threw, it stays open in the progress.
        if (iopProgress) iopProgress->mOpenQuestion = nullptr;
        if (lOutcome == Outcome::NotApplied) continue;
        if (lOutcome == Outcome::Applied)
        {
            orStatus = ZDb::STATUS_SUCCESS;
            orError.Clear();
            return GuardedEnd::AppliedUnanswered;
        }
        orStatus = ZDb::STATUS_FAILURE;
        orError = lLostError;
        return GuardedEnd::OutcomeUnknown;
    }
}

ZDb::STATUS RunText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ODBCWrapper::StatementPtr& orStatementPtr,
                    ZDb::Error& orError)
{
    orStatementPtr.Reset(irWrapper.GetConnection()->CreateStatement());
    return orStatementPtr->ExecDirect(orError, irSQL);
}

ZDb::STATUS RunRepeatableText(ODBCWrapper& irWrapper, const ZBase::SQLWString& irSQL, ZDb::Error& orError)
{
    ODBCWrapper::StatementPtr lStatementPtr;
    GuardedStatement_t lStatement;
    lStatement.mRun = [&](ZDb::Error& orRunError, OutcomeQuestion&)
    { return RunText(irWrapper, irSQL, lStatementPtr, orRunError); };
    lStatement.mHarmlessToRepeat = true;
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    // No question is ever set here and none is added for a harmless repeat, so this ends as
    // Answered or throws, and the result needs no look.
    RunGuarded(irWrapper, lStatement, nullptr, 0, lStatus, orError);
    return lStatus;
}

Outcome SettleOpenQuestion(ODBCWrapper& irWrapper, WriteProgress_t& ioProgress, std::uint32_t& orRowsSettled)
{
    orRowsSettled = 0;
    if (!ioProgress.mOpenQuestion) return Outcome::NotApplied;
    const Outcome lOutcome = ioProgress.mOpenQuestion(irWrapper);
    ioProgress.mOpenQuestion = nullptr;
    // With mRowsDone at 100 and mDoubtfulRowsEnd at 150, 50 rows are settled and mRowsDone becomes
    // 150. The comparison also keeps the unsigned difference from wrapping.
    if (lOutcome != Outcome::NotApplied && ioProgress.mDoubtfulRowsEnd > ioProgress.mRowsDone)
    {
        orRowsSettled = ioProgress.mDoubtfulRowsEnd - ioProgress.mRowsDone;
        ioProgress.mRowsDone = ioProgress.mDoubtfulRowsEnd;
    }
    return lOutcome;
}
}  // namespace ZSQLTEST
