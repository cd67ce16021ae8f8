// The final flush: what is still buffered when the readers have ended is
// written entry by entry on one wrapper, with the attempts of the retry
// pattern for each entry. Each flush takes its wrapper before its buffer
// lock and holds the lock to the end, pauses included.
#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/odbcwrapper_state.h"
#include "sqltest/modulemain.h"

namespace ZSQLTEST
{
namespace
{
void LogFlushGiveUp()
{
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter,
                   L"Data connection not available during final flush after %1 repeated attempts.",
                   ODBCWrapper::kRetryAttempts);
}

std::uint64_t RowCountOf(const std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables)
{
    std::uint64_t lRowCount = 0;
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irTables)
        if (!lTablePtr.IsNull()) lRowCount += lTablePtr->GetRowCount();
    return lRowCount;
}
}  // namespace

void ODBCWrapper::FinalFlush()
{
    FlushCopyBuffer();
    FlushInsertionBuffer();
}

void ODBCWrapper::FlushCopyBuffer()
{
    ODBCWrapper* lpConn = CheckOutConnection();
    ZSynch::CriticalSection::SmartLock lLock(*gCopyBufferLock);
    for (auto lEntry = gCopyBuffer.begin(); lEntry != gCopyBuffer.end(); ++lEntry)
    {
        const std::wstring& lTableName = lEntry->first;
        std::vector<ZBase::SmartPtrI<ZDb::Table>>& lTables = lEntry->second;
        const bool lWritten = RunAttempts(lpConn, gCopyFlags[lTableName],
                                          [&](ODBCWrapper& irConn) { irConn.CopyTables(lTableName.c_str(), lTables); });
        if (!lWritten)
        {
            // This entry and the ones after it are never written; they stay
            // in the buffer until the program ends.
            LogFlushGiveUp();
            for (auto lLeft = lEntry; lLeft != gCopyBuffer.end(); ++lLeft)
                ReportRowsNotWritten(RowLoss::GivenUp, RowCountOf(lLeft->second), lLeft->first, true);
            return;
        }
        for (ZBase::SmartPtrI<ZDb::Table>& lTablePtr : lTables) lTablePtr.Clear();
    }
    ReturnConnection(lpConn);
    gCopyBuffer.clear();
    gCopyFlags.clear();
}

void ODBCWrapper::FlushInsertionBuffer()
{
    ODBCWrapper* lpConn = CheckOutConnection();
    ZSynch::CriticalSection::SmartLock lLock(*gInsertionBufferLock);
    for (auto lEntry = gInsertionBuffer.begin(); lEntry != gInsertionBuffer.end(); ++lEntry)
    {
        const std::wstring& lSQL = lEntry->first;
        ZBase::SmartPtrI<ZDb::Table> lTablePtr(lEntry->second);
        InsertProgress_t lProgress{lTablePtr.Get()};
        InsertProgressScope lProgressScope(lProgress);
        const bool lWritten = RunAttempts(lpConn, gInsertionFlags[lSQL],
                                          [&](ODBCWrapper& irConn) { irConn.Insert(lSQL.c_str(), lTablePtr, false); });
        if (!lWritten)
        {
            LogFlushGiveUp();
            for (auto lLeft = lEntry; lLeft != gInsertionBuffer.end(); ++lLeft)
                ReportRowsNotWritten(RowLoss::GivenUp,
                                     lLeft->second->GetRowCount() - (lLeft == lEntry ? lProgress.mRowsDone : 0),
                                     lLeft->first, false);
            return;
        }
        lEntry->second.Clear();
    }
    ReturnConnection(lpConn);
    gInsertionBuffer.clear();
    gInsertionFlags.clear();
}
}  // namespace ZSQLTEST
