#include "codefromybimport/odbcwrapper_bufferwrite.h"

#include "codefromybimport/odbcwrapper_rowsnotwritten.h"

namespace ZSQLTEST
{
Buffer_t<InsertionEntry> InsertionBuffer()
{
    return Buffer_t<InsertionEntry>{gInsertionBufferLock, gInsertionBuffer, gInsertionFlags, gInsertBatchSize, false};
}

Buffer_t<CopyEntry> CopyBuffer()
{
    return Buffer_t<CopyEntry>{gCopyBufferLock, gCopyBuffer, gCopyFlags, gCopyBatchSize, true};
}

InsertionEntry BufferRows<InsertionEntry>::Make()
{
    return InsertionEntry(ZDb::CreateCompositeTable(NULL));
}

bool BufferRows<InsertionEntry>::Add(InsertionEntry& irEntry, const ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    return irEntry->AddTable(irTablePtr);
}

std::uint32_t BufferRows<InsertionEntry>::Count(const InsertionEntry& irEntry)
{
    return irEntry.IsNull() ? 0 : irEntry->GetRowCount();
}

bool BufferRows<CopyEntry>::Add(CopyEntry& irEntry, const ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    // The tables of one COPY file share their number of columns; a table
    // without rows fits any.
    if (irTablePtr->GetRowCount() > 0)
        for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irEntry)
            if (!lTablePtr.IsNull() && lTablePtr->GetRowCount() > 0)
            {
                if (lTablePtr->GetColumnCount() != irTablePtr->GetColumnCount()) return false;
                break;
            }
    irEntry.push_back(irTablePtr);
    return true;
}

std::uint32_t BufferRows<CopyEntry>::Count(const CopyEntry& irEntry)
{
    std::uint32_t lRowCount = 0;
    for (const ZBase::SmartPtrI<ZDb::Table>& lTablePtr : irEntry)
        if (!lTablePtr.IsNull()) lRowCount += lTablePtr->GetRowCount();
    return lRowCount;
}

void WriteInsertionEntry(ODBCWrapper& irConn, const std::wstring& irSQL, InsertionEntry& irEntry, bool iForce,
                         WriteProgress_t& ioProgress)
{
    // A composite table is a table.
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(irEntry);
    irConn.Insert(irSQL.c_str(), lTablePtr, iForce, ioProgress);
}

void WriteCopyEntry(ODBCWrapper& irConn, const std::wstring& irTableName, CopyEntry& irEntry,
                    WriteProgress_t& ioProgress)
{
    irConn.CopyTables(irTableName.c_str(), irEntry, ioProgress);
}

void ReportWriteGivenUp(std::uint32_t iRowCount, const WriteProgress_t& irProgress, const std::wstring& irKey,
                        bool iKeyIsTable)
{
    std::uint32_t lSettled = std::min(irProgress.mRowsDone, iRowCount);
    if (irProgress.mOpenQuestion && irProgress.mDoubtfulRowsEnd > lSettled)
    {
        const std::uint32_t lDoubtfulEnd = std::min(irProgress.mDoubtfulRowsEnd, iRowCount);
        KeepOpenQuestion(irProgress.mOpenQuestion, lDoubtfulEnd - lSettled, irKey, iKeyIsTable);
        lSettled = lDoubtfulEnd;
    }
    ReportRowsNotWritten(RowLoss::GivenUp, iRowCount - lSettled, irKey, iKeyIsTable);
}
}  // namespace ZSQLTEST
