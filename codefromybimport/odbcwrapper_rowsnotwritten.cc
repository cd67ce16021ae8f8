/*
 * Counts the rows that did not reach the database and tells the operator about each loss. A loss
 * with a known reason goes through ReportRowsNotWritten, which logs it and adds it to one of the
 * atomic counters that GetRowsNotWritten reads back. A write whose outcome is still open goes to
 * KeepOpenQuestion instead and touches no counter until SettleKeptQuestions has asked again, so
 * the totals are complete only after settling. RowsBeingWritten keeps a running sum of writes in
 * progress, which ReportRowsLeftAtAnEnd shows next to the counters and the rows still buffered.
 */
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"

#include <atomic>
#include <cwctype>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "sqltest/modulemain.h"

namespace ZSQLTEST
{
namespace
{
// Since the program started; any thread adds, the SQL run reads at its end.
std::atomic<std::uint64_t> gGivenUp{0};
std::atomic<std::uint64_t> gRefused{0};
std::atomic<std::uint64_t> gOutcomeUnknown{0};
// Rows of UPDATE texts, whatever the reason of their loss; the three counters above leave them
// out, so adding all four counts no row twice.
std::atomic<std::uint64_t> gUpdated{0};
// Unlike the counters above, this one also goes down: two writes of 100 and 40 rows make it 140,
// and 40 once the first has ended.
std::atomic<std::uint64_t> gRowsBeingWritten{0};

// Case is ignored and leading blanks are skipped. The seventh character must be a space, so a text
// starting with "updates" does not match.
bool IsUpdateText(const std::wstring& irSQL)
{
    std::size_t lStart = irSQL.find_first_not_of(L" \t\r\n");
    // The length check keeps the loop below inside the text: it reads exactly seven characters
    // from lStart.
    if (lStart == std::wstring::npos || irSQL.size() - lStart < 7) return false;
    static const wchar_t kUpdate[] = L"update ";
    for (std::size_t i = 0; i < 7; ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(irSQL[lStart + i]))) != kUpdate[i])
            return false;
    return true;
}

void PrintAndLog(RowLoss iLoss, std::uint64_t iRowCount, const std::wstring& irWhat, bool iIsTable)
{
    const std::wstring lAttempts = std::to_wstring(ODBCWrapper::kRetryAttempts);
    const wchar_t* lpcFor = iIsTable ? L" rows for the table " : L" rows of the statement ";
    switch (iLoss)
    {
        case RowLoss::GivenUp:
            std::wcout << L"Gave up " << iRowCount << lpcFor << irWhat << L" after " << lAttempts
                       << L" failed attempts." << std::endl;
            if (iIsTable)
                YB_LOG_MESSAGE(mYbImportErrorRouter, L"Gave up %1 rows for the table %2 after %3 failed attempts.",
                               iRowCount, irWhat, lAttempts);
            else
                YB_LOG_MESSAGE(mYbImportErrorRouter, L"Gave up %1 rows of the statement %2 after %3 failed attempts.",
                               iRowCount, irWhat, lAttempts);
            break;
        // No console line here, unlike the two other reasons; the loss goes to the log only.
        case RowLoss::Refused:
            if (iIsTable)
                YB_LOG_MESSAGE(mYbImportErrorRouter,
                               L"%1 rows for the table %2 were not written: the database refused them.", iRowCount,
                               irWhat);
            else
                YB_LOG_MESSAGE(mYbImportErrorRouter,
                               L"%1 rows of the statement %2 were not written: the database refused them.", iRowCount,
                               irWhat);
            break;
        case RowLoss::OutcomeUnknown:
            std::wcout << iRowCount << lpcFor << irWhat
                       << L" are counted as not written: the connection was lost before the database answered, and "
                          L"whether they were written could not be found out."
                       << std::endl;
            if (iIsTable)
                YB_LOG_MESSAGE(mYbImportErrorRouter,
                               L"%1 rows for the table %2 are counted as not written: the connection was lost before "
                               L"the database answered, and whether they were written could not be found out.",
                               iRowCount, irWhat);
            else
                YB_LOG_MESSAGE(mYbImportErrorRouter,
                               L"%1 rows of the statement %2 are counted as not written: the connection was lost "
                               L"before the database answered, and whether they were written could not be found out.",
                               iRowCount, irWhat);
            break;
    }
}
}  // namespace

void ReportRowsNotWritten(RowLoss iLoss, std::uint64_t iRowCount, const std::wstring& irWhat, bool iIsTable)
{
    // A loss of no rows leaves neither a message nor a count, so callers need not check for zero.
    if (iRowCount == 0) return;
    PrintAndLog(iLoss, iRowCount, irWhat, iIsTable);
    // The UPDATE test comes before the reason: 5 refused rows of "UPDATE t SET a=?" add 5 to
    // gUpdated and nothing to gRefused, though the message still says they were refused. iIsTable
    // is tested first because irWhat is then a name and not SQL.
    if (!iIsTable && IsUpdateText(irWhat))
        gUpdated += iRowCount;
    else if (iLoss == RowLoss::GivenUp)
        gGivenUp += iRowCount;
    else if (iLoss == RowLoss::Refused)
        gRefused += iRowCount;
    else
        gOutcomeUnknown += iRowCount;
}

namespace
{
struct KeptQuestion_t
{
    OutcomeQuestion mQuestion;
    std::uint64_t mRowCount;
    std::wstring mWhat;
    bool mIsTable;
};
// Guarded by gKeptQuestionsLock; reader threads and the final flush keep,
// the SQL run's thread settles once no reader runs.
std::mutex gKeptQuestionsLock;
std::vector<KeptQuestion_t> gKeptQuestions;

void PrintWrittenAfterAll(std::uint64_t iRowCount, const std::wstring& irWhat, bool iIsTable)
{
    const wchar_t* lpcFor = iIsTable ? L" rows for the table " : L" rows of the statement ";
    std::wcout << iRowCount << lpcFor << irWhat << L" whose answer was lost were written after all." << std::endl;
    if (iIsTable)
        YB_LOG_MESSAGE(mYbImportErrorRouter, L"%1 rows for the table %2 whose answer was lost were written after all.",
                       iRowCount, irWhat);
    else
        YB_LOG_MESSAGE(mYbImportErrorRouter,
                       L"%1 rows of the statement %2 whose answer was lost were written after all.", iRowCount, irWhat);
}
}  // namespace

RowsBeingWritten::RowsBeingWritten(std::uint64_t iRowCount) : mRowCount(iRowCount)
{
    gRowsBeingWritten += mRowCount;
}

// Runs also when an exception leaves the write's scope, so a failed write does not stay in the
// sum. mRowCount is const, so exactly what was added is taken off.
RowsBeingWritten::~RowsBeingWritten()
{
    gRowsBeingWritten -= mRowCount;
}

void ReportRowsLeftAtAnEnd()
{
    std::uint64_t lBuffered = 0;
    {
        // Each buffer lock has its own block: the first is released before the second is taken, so
        // this function never holds both.
        ZSynch::CriticalSection::SmartLock lLock(*gInsertionBufferLock);
        for (const auto& lEntry : gInsertionBuffer)
            if (!lEntry.second.IsNull()) lBuffered += lEntry.second->GetRowCount();
    }
    {
        ZSynch::CriticalSection::SmartLock lLock(*gCopyBufferLock);
        for (const auto& lEntry : gCopyBuffer)
            for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : lEntry.second)
                if (!lTablePtr.IsNull()) lBuffered += lTablePtr->GetRowCount();
    }
    // Read after the buffers and without their locks: the three figures are taken one after
    // another while other threads may still write, not as one snapshot.
    const ODBCWrapper::RowsNotWritten_t lRows = ODBCWrapper::GetRowsNotWritten();
    const std::uint64_t lReported = lRows.InsertedAndCopied() + lRows.mUpdated;
    const std::uint64_t lBeingWritten = gRowsBeingWritten.load();
    std::wcout << L"Rows not written as the run ends without a connection: " << lReported
               << L" reported as not written, " << lBuffered << L" still buffered, " << lBeingWritten
               << L" in writes that had not ended." << std::endl;
    const auto lAsInt = [](std::uint64_t iCount) { return static_cast<std::int64_t>(iCount); };
    YB_LOG_MESSAGE(mYbImportErrorRouter,
                   L"Rows not written as the run ends without a connection: %1 reported as not written, %2 still "
                   L"buffered, %3 in writes that had not ended.",
                   lAsInt(lReported), lAsInt(lBuffered), lAsInt(lBeingWritten));
}

void KeepOpenQuestion(const OutcomeQuestion& irQuestion, std::uint64_t iRowCount, const std::wstring& irWhat,
                      bool iIsTable)
{
    if (iRowCount == 0) return;
    // The rows are not counted as lost yet; SettleKeptQuestions decides whether they were.
    std::lock_guard<std::mutex> lLock(gKeptQuestionsLock);
    gKeptQuestions.push_back(KeptQuestion_t{irQuestion, iRowCount, irWhat, iIsTable});
}

void SettleKeptQuestions()
{
    std::vector<KeptQuestion_t> lKept;
    {
        // The list is swapped out under the lock, so the lock is not held while connecting and
        // asking, which may take long. It also empties the shared list, so no question is settled
        // twice.
        std::lock_guard<std::mutex> lLock(gKeptQuestionsLock);
        lKept.swap(gKeptQuestions);
    }
    if (lKept.empty()) return;
    std::unique_ptr<ODBCWrapper> lpConn;
    try
    {
        lpConn.reset(NewConnectedWrapper());
    }
    catch (...)
    {
        lpConn.reset();  // logged as a connection error; everything stays unknown
    }
    for (const KeptQuestion_t& lKeptQuestion : lKept)
    {
        // Unknown unless the database answers: it stays so without a connection and when the
        // question throws.
        Outcome lOutcome = Outcome::Unknown;
        try
        {
            if (lpConn) lOutcome = lKeptQuestion.mQuestion(*lpConn);
        }
        catch (...)
        {
            // Dropping the connection makes the following turns skip their question. If the second
            // of three questions throws, the first keeps its answer and the last two are reported
            // as unknown.
            lpConn.reset();  // lost again: the rest stay unknown
        }
        // Rows that were applied are announced but enter no counter, since they are not lost.
        // NotApplied becomes GivenUp because the attempts of that write had already failed before
        // it was kept.
        if (lOutcome == Outcome::Applied)
            PrintWrittenAfterAll(lKeptQuestion.mRowCount, lKeptQuestion.mWhat, lKeptQuestion.mIsTable);
        else
            ReportRowsNotWritten(lOutcome == Outcome::NotApplied ? RowLoss::GivenUp : RowLoss::OutcomeUnknown,
                                 lKeptQuestion.mRowCount, lKeptQuestion.mWhat, lKeptQuestion.mIsTable);
    }
}

ODBCWrapper::RowsNotWritten_t ODBCWrapper::GetRowsNotWritten()
{
    // The values are matched by position, so their order must follow the fields of
    // RowsNotWritten_t. Each load is atomic by itself, the four together are not.
    return RowsNotWritten_t{gGivenUp.load(), gRefused.load(), gOutcomeUnknown.load(), gUpdated.load()};
}
}  // namespace ZSQLTEST
