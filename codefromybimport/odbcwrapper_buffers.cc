// The insertion and copy buffers of the reader threads, and the retried
// statements. A buffer lock is held only while the maps are searched and
// changed; it is released before a wrapper is awaited and before any
// database work, so a batch being written belongs to its writer alone.
#include <atomic>

#include "codefromybimport/odbcwrapper_insertpaths.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/odbcwrapper_state.h"

namespace ZSQLTEST
{
namespace
{
// The thresholds are plain ints of the shared state: the SQL run sets them
// before the readers start, and the insertion buffer may raise its own
// while they run, so every access here is atomic.
std::uint32_t Threshold(int& irThreshold)
{
    return static_cast<std::uint32_t>(std::atomic_ref<int>(irThreshold).load(std::memory_order_relaxed));
}

// Texts registered for the special update are written in batches of this many rows.
constexpr int kSpecialUpdateBatchSize = 1000;

void RaiseThresholdForSpecialUpdate(const std::wstring& irSQL)
{
    ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
    if (gCreateTableSQL.count(irSQL))
        std::atomic_ref<int>(gInsertBatchSize).store(kSpecialUpdateBatchSize, std::memory_order_relaxed);
}

// A table joins a COPY of tables with its number of columns (a table
// without rows fits any).
bool SameWidth(const std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables, const ZDb::Table& irTable)
{
    if (irTable.GetRowCount() == 0) return true;
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irTables)
        if (lTablePtr->GetRowCount() > 0) return lTablePtr->GetColumnCount() == irTable.GetColumnCount();
    return true;
}

std::uint32_t RowCountOf(const std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables)
{
    std::uint32_t lRowCount = 0;
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irTables) lRowCount += lTablePtr->GetRowCount();
    return lRowCount;
}
}  // namespace

void ODBCWrapper::InsertWithBuffer(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                   ZBase::SmartPtrI<ZDb::Table>& irTablePtr, bool iForce)
{
    const std::wstring lSQL(ipSQL);
    RaiseThresholdForSpecialUpdate(lSQL);

    ZBase::SmartPtrI<ZDb::Table> lTableToWrite;
    {
        ZSynch::CriticalSection::SmartLock lLock(*gInsertionBufferLock);
        const std::uint32_t lThreshold = Threshold(gInsertBatchSize);
        const std::uint32_t lRowCount = irTablePtr->GetRowCount();
        auto lEntry = gInsertionBuffer.find(lSQL);
        if (lEntry == gInsertionBuffer.end())
        {
            if (lRowCount < lThreshold)
            {
                ZBase::SmartPtrI<ZDb::CompositeTable> lCompositePtr(ZDb::CreateCompositeTable(NULL));
                (void)lCompositePtr->AddTable(irTablePtr);  // the first table always fits
                gInsertionBuffer[lSQL] = lCompositePtr;
                gInsertionFlags[lSQL] = irFlags;
                return;
            }
            lTableToWrite = irTablePtr;
        }
        else
        {
            ZBase::SmartPtrI<ZDb::CompositeTable> lCompositePtr = lEntry->second;
            if (!lCompositePtr->AddTable(irTablePtr))
            {
                ReportRowsNotWritten(RowLoss::Refused, lRowCount, lSQL, false);
                return;
            }
            if (lCompositePtr->GetRowCount() < lThreshold) return;
            // Out of the buffer before it is completed: the next item with
            // this text starts a new entry while this batch is written.
            gInsertionBuffer.erase(lEntry);
            gInsertionFlags.erase(lSQL);
            lTableToWrite = lCompositePtr;
        }
    }

    InsertProgress_t lProgress{lTableToWrite.Get()};
    InsertProgressScope lProgressScope(lProgress);
    const bool lWritten =
        RunWithRetry(irFlags, [&](ODBCWrapper& irConn) { irConn.Insert(lSQL.c_str(), lTableToWrite, iForce); });
    if (!lWritten)
        ReportRowsNotWritten(RowLoss::GivenUp, lTableToWrite->GetRowCount() - lProgress.mRowsDone, lSQL, false);
}

void ODBCWrapper::CopyWithBuffer(const wchar_t* ipTableName, const std::vector<bool>& irFlags,
                                 ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    const std::wstring lTableName(ipTableName);
    std::vector<ZBase::SmartPtrI<ZDb::Table>> lListToLoad;
    {
        ZSynch::CriticalSection::SmartLock lLock(*gCopyBufferLock);
        const std::uint32_t lThreshold = Threshold(gCopyBatchSize);
        const std::uint32_t lRowCount = irTablePtr->GetRowCount();
        auto lEntry = gCopyBuffer.find(lTableName);
        if (lEntry == gCopyBuffer.end())
        {
            if (lRowCount < lThreshold)
            {
                gCopyBuffer[lTableName].push_back(irTablePtr);
                gCopyFlags[lTableName] = irFlags;
                return;
            }
            lListToLoad.push_back(irTablePtr);
        }
        else
        {
            if (!SameWidth(lEntry->second, *irTablePtr))
            {
                ReportRowsNotWritten(RowLoss::Refused, lRowCount, lTableName, true);
                return;
            }
            if (lRowCount + RowCountOf(lEntry->second) < lThreshold)
            {
                lEntry->second.push_back(irTablePtr);
                return;
            }
            lListToLoad = std::move(lEntry->second);
            lListToLoad.push_back(irTablePtr);
            gCopyBuffer.erase(lEntry);
            gCopyFlags.erase(lTableName);
        }
    }

    const bool lLoaded =
        RunWithRetry(irFlags, [&](ODBCWrapper& irConn) { irConn.CopyTables(lTableName.c_str(), lListToLoad); });
    if (!lLoaded) ReportRowsNotWritten(RowLoss::GivenUp, RowCountOf(lListToLoad), lTableName, true);
}

bool ODBCWrapper::QueryWithRetry(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                 std::vector<ZDataType::Variant>& irParameters,
                                 ZBase::SmartPtrI<ZDb::Table>& irResultPtr, int iColumnHintCount, bool iAsText)
{
    bool lResult = false;
    RunWithRetry(irFlags, [&](ODBCWrapper& irConn)
                 { lResult = irConn.Query(ipSQL, irParameters, irResultPtr, iColumnHintCount, iAsText); });
    return lResult;
}

bool ODBCWrapper::ExecuteWithRetry(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                   std::vector<ZDataType::Variant>& irParameters)
{
    bool lResult = false;
    RunWithRetry(irFlags, [&](ODBCWrapper& irConn) { lResult = irConn.Execute(ipSQL, irParameters); });
    return lResult;
}

void ODBCWrapper::SetInsertBatchSize(int iInsertBatchSize)
{
    std::atomic_ref<int>(gInsertBatchSize).store(iInsertBatchSize, std::memory_order_relaxed);
}

int ODBCWrapper::GetTotalRowCount()
{
    int lTotal = 0;
    for (const ODBCWrapper* lpConn : gFreeConnectionPool) lTotal += lpConn->mTotalRowCount;
    for (const ODBCWrapper* lpConn : gCheckedOutConnectionPool) lTotal += lpConn->mTotalRowCount;
    return lTotal;
}
}  // namespace ZSQLTEST
