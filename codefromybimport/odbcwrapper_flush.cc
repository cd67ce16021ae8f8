// The final flush: what is still buffered when the readers have ended is
// written entry by entry on one wrapper, with the attempts of the retry
// pattern for each entry. Each flush takes its wrapper before its buffer
// lock and holds the lock to the end, pauses included.
#include "codefromybimport/odbcwrapper_bufferwrite.h"
#include "codefromybimport/odbcwrapper_retry.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "sqltest/modulemain.h"

namespace ZSQLTEST
{
namespace
{
// Every entry of the buffer in key order, then the wrapper back and the
// buffer emptied. An entry whose attempts all fail ends the flush: it and
// the entries after it stay in the buffer (their rows reported as not
// written), the ones before hold released rows.
template <class Entry, class Write>
void Flush(const Buffer_t<Entry>& irBuffer, Write&& irWrite)
{
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    ZSynch::CriticalSection::SmartLock lLock(*irBuffer.mLock);
    for (auto lEntry = irBuffer.mEntries.begin(); lEntry != irBuffer.mEntries.end(); ++lEntry)
    {
        WriteProgress_t lProgress;
        const bool lWritten =
            RunAttempts(lpConn, irBuffer.mFlags[lEntry->first],
                        [&](ODBCWrapper& irConn) { irWrite(irConn, lEntry->first, lEntry->second, lProgress); });
        if (!lWritten)
        {
            YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter,
                           L"Data connection not available during final flush after %1 repeated attempts.",
                           ODBCWrapper::kRetryAttempts);
            ReportWriteGivenUp(BufferRows<Entry>::Count(lEntry->second), lProgress, lEntry->first,
                               irBuffer.mKeyIsTable);
            for (auto lLeft = std::next(lEntry); lLeft != irBuffer.mEntries.end(); ++lLeft)
                ReportWriteGivenUp(BufferRows<Entry>::Count(lLeft->second), WriteProgress_t(), lLeft->first,
                                   irBuffer.mKeyIsTable);
            return;
        }
        lEntry->second = BufferRows<Entry>::Released(lEntry->second);
    }
    ODBCWrapper::ReturnConnection(lpConn);
    irBuffer.mEntries.clear();
    irBuffer.mFlags.clear();
}
}  // namespace

void ODBCWrapper::FinalFlush()
{
    FlushCopyBuffer();
    FlushInsertionBuffer();
    SettleKeptQuestions();
}

void ODBCWrapper::FlushCopyBuffer()
{
    Flush(CopyBuffer(), WriteCopyEntry);
}

void ODBCWrapper::FlushInsertionBuffer()
{
    Flush(InsertionBuffer(),
          [](ODBCWrapper& irConn, const std::wstring& irSQL, InsertionEntry& irEntry, WriteProgress_t& ioProgress)
          { WriteInsertionEntry(irConn, irSQL, irEntry, false, ioProgress); });
}
}  // namespace ZSQLTEST
