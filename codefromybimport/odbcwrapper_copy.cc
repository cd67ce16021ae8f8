// Copy files and the COPY that loads them: the file is written in the
// temporary directory, moved into the folder the server reads (gRemotePath)
// and named in the COPY under the server's name for that folder (gCopyPath).
#include <atomic>
#include <iostream>

#include "codefromybimport/copyfilewriter.h"
#include "codefromybimport/copystatement.h"
#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_copysettings.h"
#include "codefromybimport/odbcwrapper_knowntransaction.h"
#include "codefromybimport/odbcwrapper_lostconnection.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "filesystem/file.h"
#include "sqltest/modulemain.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
// The folder and the server-side prefix of the single-table forms.
const wchar_t kSingleTableFolder[] = L"P:/";
const wchar_t kSingleTableCopyPath[] = L"/QOLV/";

// Moves a closed local file into the folder, readable by the server: a
// rename within one file system, else a copy of the bytes and the mode
// (0644) after which the local file is deleted. On a failure neither the
// local file nor a partial copy stays. Returns the new path.
std::wstring MoveIntoFolder(const std::wstring& irLocalPath, const std::wstring& irFolder)
{
    const std::wstring lDesPath = irFolder + FileNameOf(irLocalPath);
    try
    {
        ZFileSystem::File::Move(irLocalPath.c_str(), lDesPath.c_str());
    }
    catch (...)
    {
        ZFileSystem::File::Delete(lDesPath.c_str(), nullptr);
        ZFileSystem::File::Delete(irLocalPath.c_str(), nullptr);
        throw;
    }
    return lDesPath;
}

// A failed COPY is logged (unless the failure is one not to log) and gives false.
bool JudgeCopy(ZDb::STATUS iStatus, const ZDb::Error& irError)
{
    if (iStatus != ZDb::STATUS_FAILURE) return true;
    if (irError.GetInterpretedError() != ZDb::Error::INTERPRETED_ERROR_NOT_LOGGED)
        YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Data copy failure: %1",
                       irError.GetCompleteDisplayableError().str());
    return false;
}
}  // namespace

bool ODBCWrapper::EscapeField(const std::string& irText, char iSeparator, char iEscape, std::string& orOut)
{
    std::size_t lFirst = 0;
    while (lFirst < irText.size() && !EscapedForm(static_cast<unsigned char>(irText[lFirst]), iSeparator, iEscape))
        ++lFirst;
    if (lFirst == irText.size()) return false;

    std::string lEscaped(irText, 0, lFirst);
    lEscaped.reserve(irText.size() + 8);
    for (std::size_t lPos = lFirst; lPos < irText.size(); ++lPos)
    {
        const char lForm = EscapedForm(static_cast<unsigned char>(irText[lPos]), iSeparator, iEscape);
        if (lForm)
        {
            lEscaped += iEscape;
            lEscaped += lForm;
        }
        else
        {
            lEscaped += irText[lPos];
        }
    }
    orOut = std::move(lEscaped);
    return true;
}

void ODBCWrapper::WriteTablesToCopyFile(std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables, std::wstring& orPath)
{
    CopyFileWriter lWriter('|');
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irTables)
        if (!lTablePtr.IsNull()) lWriter.WriteTable(*lTablePtr);
    lWriter.Close();
    orPath = MoveIntoFolder(lWriter.GetPath(), gRemotePath);
}

void ODBCWrapper::WriteTableToCSVFile(ZDb::Table* ipTable, std::wstring& orPath)
{
    CopyFileWriter lWriter(',');
    if (ipTable) lWriter.WriteTable(*ipTable);
    lWriter.Close();
    orPath = lWriter.GetPath();
}

void ODBCWrapper::WriteTableToCopyFile(ZDb::Table* ipTable, std::wstring& orPath)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    CopyFileWriter lWriter('|');
    if (ipTable) lWriter.WriteTable(*ipTable);
    lWriter.Close();
    std::wcout << ZBase::ProcessClockMs() - lStart << std::endl;
    std::wcout << ZFileSystem::File::GetSize(lWriter.GetPath().c_str()) / 1000 << std::endl;
    orPath = MoveIntoFolder(lWriter.GetPath(), kSingleTableFolder);
}

ZDb::STATUS ODBCWrapper::LoadCopiedFile(const wchar_t* ipTableName, const std::wstring& irCopiedPath,
                                        const std::wstring& irServerFolder, std::int64_t iStart,
                                        WriteProgress_t& ioProgress, std::uint32_t iRowCount, ZDb::Error& orError)
{
    Z_ASSERT_TEXT(!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected(),
                  "!mConnectionPtr.IsNull() && mConnectionPtr->IsConnected()");
    ZBase::SQLWString lSingleSQL =
        ZBase::WideToUTF16<ZBase::SQLWString>(CopyStatement(ipTableName, irServerFolder, FileNameOf(irCopiedPath)));

    const std::int64_t lStatementStart = ZBase::ProcessClockMs();
    ZDb::STATUS lStatus = ZDb::STATUS_NOT_RUN;
    GuardedEnd lGuardedEnd = GuardedEnd::Answered;
    try
    {
        GuardedStatement_t lStatement;
        lStatement.mCheckFirst = true;
        lStatement.mRun = [&](ZDb::Error& orRunError, OutcomeQuestion& orQuestion)
        { return RunWriteText(*this, lSingleSQL, orRunError, orQuestion); };
        lGuardedEnd = RunGuarded(*this, lStatement, &ioProgress, iRowCount, lStatus, orError);
    }
    catch (...)
    {
        ZFileSystem::File::Delete(irCopiedPath.c_str(), nullptr);
        throw;
    }
    const std::int64_t lStatementTime = ZBase::ProcessClockMs() - lStatementStart;
    ZFileSystem::File::Delete(irCopiedPath.c_str(), nullptr);
    ioProgress.mRowsDone = iRowCount;
    if (lStatus == ZDb::STATUS_FAILURE)
        ReportRowsNotWritten(lGuardedEnd == GuardedEnd::OutcomeUnknown ? RowLoss::OutcomeUnknown : RowLoss::Refused,
                             iRowCount, ipTableName, true);

    const std::int64_t lEnd = ZBase::ProcessClockMs();
    mCopyCost += static_cast<std::int32_t>(lEnd - iStart);
    mFileCost += static_cast<std::int32_t>(lEnd - iStart - lStatementTime);
    return lStatus;
}

bool ODBCWrapper::CopyTables(const wchar_t* ipTableName, std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables)
{
    WriteProgress_t lProgress;
    return CopyTables(ipTableName, irTables, lProgress);
}

bool ODBCWrapper::CopyTables(const wchar_t* ipTableName, std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables,
                             WriteProgress_t& ioProgress)
{
    std::uint32_t lRowCount = 0;
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irTables)
        if (!lTablePtr.IsNull()) lRowCount += lTablePtr->GetRowCount();
    // A COPY whose answer an earlier attempt lost.
    std::uint32_t lRowsSettled = 0;
    const Outcome lSettled = SettleOpenQuestion(*this, ioProgress, lRowsSettled);
    if (lSettled == Outcome::Unknown) ReportRowsNotWritten(RowLoss::OutcomeUnknown, lRowsSettled, ipTableName, true);
    if (lSettled != Outcome::NotApplied) return lSettled == Outcome::Applied;

    std::wcout << ZBase::GetCurrentThreadID() << L". ";
    const std::int64_t lStart = ZBase::ProcessClockMs();
    std::wstring lRemotePath;
    WriteTablesToCopyFile(irTables, lRemotePath);
    ZDb::Error lError;
    const ZDb::STATUS lStatus =
        LoadCopiedFile(ipTableName, lRemotePath, gCopyPath, lStart, ioProgress, lRowCount, lError);
    std::wcout << ZBase::GetCurrentThreadID() << L"! ";
    return JudgeCopy(lStatus, lError);
}

bool ODBCWrapper::CopySingleTable(const wchar_t* ipTableName, ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    const std::int64_t lStart = ZBase::ProcessClockMs();
    std::wstring lRemotePath;
    WriteTableToCopyFile(irTablePtr.Get(), lRemotePath);
    ZDb::Error lError;
    WriteProgress_t lProgress;
    const ZDb::STATUS lStatus = LoadCopiedFile(ipTableName, lRemotePath, kSingleTableCopyPath, lStart, lProgress,
                                               irTablePtr.IsNull() ? 0 : irTablePtr->GetRowCount(), lError);
    return JudgeCopy(lStatus, lError);
}

void ODBCWrapper::SetCopyBatchSize(int iCopyBatchSize)
{
    // Atomic like every access of the copy buffer's (odbcwrapper_buffers.cc).
    std::atomic_ref<int>(gCopyBatchSize).store(iCopyBatchSize, std::memory_order_relaxed);
}
}  // namespace ZSQLTEST
