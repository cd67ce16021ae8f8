// The insertion and copy buffers of the reader threads, and the retried
// statements. A buffer lock is held only while the maps are searched and
// changed; it is released before a wrapper is awaited and before any
// database work, so a batch being written belongs to its writer alone.
#include <atomic>

#include "codefromybimport/odbcwrapper_bufferwrite.h"
#include "codefromybimport/odbcwrapper_poolstate.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"

namespace ZSQLTEST
{
namespace
{
// Texts registered for the special update are written in batches of this many rows.
constexpr int kSpecialUpdateBatchSize = 1000;

void RaiseThresholdForSpecialUpdate(const std::wstring& irSQL)
{
    ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
    if (gCreateTableSQL.count(irSQL))
        std::atomic_ref<int>(gInsertBatchSize).store(kSpecialUpdateBatchSize, std::memory_order_relaxed);
}

enum class Gathered
{
    Buffered,  // the rows wait in the buffer
    Taken,     // the rows reached the threshold: the entry, with them, is to be written
    Refused,   // a table of another width: its rows cannot join the entry's
};

// Under the buffer's lock: the table joins the entry of its key, or, when
// the rows reach the threshold, the entry (with the table) leaves the
// buffer and orBatch receives it, so that the next item with that key
// starts a new entry while this one is written. With no entry, a table
// that alone reaches the threshold is taken at once and nothing is stored.
template <class Entry>
Gathered GatherOrTake(const Buffer_t<Entry>& irBuffer, const std::wstring& irKey, const std::vector<bool>& irFlags,
                      const ZBase::SmartPtrI<ZDb::Table>& irTablePtr, Entry& orBatch)
{
    using Rows = BufferRows<Entry>;
    ZSynch::CriticalSection::SmartLock lLock(*irBuffer.mLock);
    const std::uint32_t lThreshold =
        static_cast<std::uint32_t>(std::atomic_ref<int>(irBuffer.mThreshold).load(std::memory_order_relaxed));
    const std::uint32_t lRowCount = irTablePtr->GetRowCount();
    auto lEntry = irBuffer.mEntries.find(irKey);
    if (lEntry == irBuffer.mEntries.end())
    {
        Entry lNew = Rows::Make();
        Rows::Add(lNew, irTablePtr);  // the first table always fits
        if (lRowCount >= lThreshold)
        {
            orBatch = std::move(lNew);
            return Gathered::Taken;
        }
        irBuffer.mEntries.emplace(irKey, std::move(lNew));
        irBuffer.mFlags[irKey] = irFlags;
        return Gathered::Buffered;
    }
    if (!Rows::Add(lEntry->second, irTablePtr)) return Gathered::Refused;
    if (Rows::Count(lEntry->second) < lThreshold) return Gathered::Buffered;
    orBatch = std::move(lEntry->second);
    irBuffer.mEntries.erase(lEntry);
    irBuffer.mFlags.erase(irKey);
    return Gathered::Taken;
}

template <class Entry, class Write>
void BufferOrWrite(const Buffer_t<Entry>& irBuffer, const std::wstring& irKey, const std::vector<bool>& irFlags,
                   const ZBase::SmartPtrI<ZDb::Table>& irTablePtr, Write&& irWrite)
{
    Entry lBatch;
    switch (GatherOrTake(irBuffer, irKey, irFlags, irTablePtr, lBatch))
    {
        case Gathered::Buffered:
            return;
        case Gathered::Refused:
            ReportRowsNotWritten(RowLoss::Refused, irTablePtr->GetRowCount(), irKey, irBuffer.mKeyIsTable);
            return;
        case Gathered::Taken:
            break;
    }
    RowsBeingWritten lBeingWritten(BufferRows<Entry>::Count(lBatch));
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    WriteProgress_t lProgress;
    const bool lWritten =
        RunAttempts(lpConn, irFlags, [&](ODBCWrapper& irConn) { irWrite(irConn, irKey, lBatch, lProgress); });
    if (!lWritten)
    {
        ReportWriteGivenUp(BufferRows<Entry>::Count(lBatch), lProgress, irKey, irBuffer.mKeyIsTable);
        return;
    }
    ODBCWrapper::ReturnConnection(lpConn);
}
}  // namespace

void ODBCWrapper::InsertWithBuffer(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                   ZBase::SmartPtrI<ZDb::Table>& irTablePtr, bool iForce)
{
    const std::wstring lSQL(ipSQL);
    RaiseThresholdForSpecialUpdate(lSQL);
    BufferOrWrite(
        InsertionBuffer(), lSQL, irFlags, irTablePtr,
        [iForce](ODBCWrapper& irConn, const std::wstring& irSQL, InsertionEntry& irBatch, WriteProgress_t& ioProgress)
        { WriteInsertionEntry(irConn, irSQL, irBatch, iForce, ioProgress); });
}

void ODBCWrapper::CopyWithBuffer(const wchar_t* ipTableName, const std::vector<bool>& irFlags,
                                 ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    BufferOrWrite(CopyBuffer(), std::wstring(ipTableName), irFlags, irTablePtr, WriteCopyEntry);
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
