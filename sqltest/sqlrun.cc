// The SQL run: writer threads fill the item queue, reader threads execute
// the items through the connection layer's buffered writes; at the end the
// buffers are flushed, the costs and totals reported, the row counts
// compared and the result line written, and on request the generated rows
// deleted.
#include <iostream>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/clientthread.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "sqltest/resultfile.h"
#include "sqltest/serverthread.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
// Writers are numbered with one digit in the generated values.
constexpr int kMaxServerThreads = 10;

// The rows that the connection layer was handed and did not write, by
// reason: they explain a "not match" verdict.
void PrintRowsNotWritten()
{
    const ODBCWrapper::RowsNotWritten_t lRows = ODBCWrapper::GetRowsNotWritten();
    const auto lAsInt = [](std::uint64_t iCount) { return static_cast<std::int64_t>(iCount); };
    std::wcout << L"Inserted and copied rows not written: " << lRows.InsertedAndCopied() << L" (given up after "
               << ODBCWrapper::kRetryAttempts << L" failed attempts: " << lRows.mGivenUp
               << L"; refused by the database: " << lRows.mRefused << L"; outcome unknown: " << lRows.mOutcomeUnknown
               << L")" << std::endl;
    std::wcout << L"Updated rows not written: " << lRows.mUpdated << std::endl;
    YB_LOG_MESSAGE(mYbImportInfoRouter,
                   L"Inserted and copied rows not written: %1 (given up after %2 failed attempts: %3; refused by the "
                   L"database: %4; outcome unknown: %5)",
                   lAsInt(lRows.InsertedAndCopied()), ODBCWrapper::kRetryAttempts, lAsInt(lRows.mGivenUp),
                   lAsInt(lRows.mRefused), lAsInt(lRows.mOutcomeUnknown));
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Updated rows not written: %1", lAsInt(lRows.mUpdated));
}
}  // namespace

ServerThread* SQLTestAppImpl::CreateServerThread(int iThreadIndex, int iGenerateIDsCount, int iDurationSeconds)
{
    return new ServerThread(iThreadIndex, iGenerateIDsCount, iDurationSeconds, ZDataType::DateTime::NowUTC(), this);
}

ClientThread* SQLTestAppImpl::CreateClientThread(int iThreadIndex, int iDurationSeconds)
{
    return new ClientThread(iThreadIndex, iDurationSeconds, ZDataType::DateTime::NowUTC(), this);
}

void SQLTestAppImpl::Run(bool iAutoConfirm, const char* ipcMode)
{
    // The threads of an earlier run on this object end first: its writers
    // still read the catalog that the selection rebuilds, and one waiting on
    // a full queue ends only while no reader is left, which this run resets.
    delete[] mThreadPtrs;
    mThreadPtrs = nullptr;

    SelectTestTables();
    if (gTableMetadata.empty())
    {
        std::wcout << L"No tables in TestTableList is about to test. Please check the config.json\n";
        std::wcout.flush();
        return;
    }
    const std::string lMode(ipcMode);
    if (lMode == "/d")
    {
        DeleteSimulatedData(iAutoConfirm);
        return;
    }

    int lServerThreadsCount = 0;
    int lClientThreadsCount = 0;
    std::int64_t lGenerateIDsCount = 0;
    mTestConfigPtr->GetThreadCounts(&lServerThreadsCount, &lClientThreadsCount, &lGenerateIDsCount);
    mGenerateIDsCount = lGenerateIDsCount;
    const int lDurationSeconds = mTestConfigPtr->GetTestDurationSeconds().ToInt();

    ODBCWrapper::SetCopyBatchSize(mTestConfigPtr->mCopyBatch.ToInt());
    ODBCWrapper::SetInsertBatchSize(mTestConfigPtr->mInsertBatchSize.ToInt());
    RecordInitialRowCounts();
    const std::int64_t lStartMs = ZBase::ProcessClockMs();

    // A negative count starts no thread of its kind.
    const int lServerSlots = lServerThreadsCount > 0 ? lServerThreadsCount : 0;
    const int lClientSlots = lClientThreadsCount > 0 ? lClientThreadsCount : 0;
    mRunningClientThreads = 0;
    mRunningServerThreads = 0;
    mSQLItemQueue.SetNoReaderLeft(false);
    mThreadPtrs = new ThreadPtr[lServerSlots + lClientSlots];

    std::wcout << L"\nTotal number of ServerThreads is: " << lServerThreadsCount
               << L".\nTotal number of ClientThreads is: " << lClientThreadsCount << L".\n\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter,
                   L"Total number of ServerThreads is: #%1.\nTotal number of ClientThreads is: #%2.",
                   lServerThreadsCount, lClientThreadsCount);
    if (lServerThreadsCount >= kMaxServerThreads)
    {
        std::wcout << L"\nexit:Total number of ServerThreads can't bigger than 10" << std::endl;
        YB_LOG_STRING(mYbImportInfoRouter, L"nexit:Total number of ServerThreads can't bigger than 10");
        return;
    }
    if (lGenerateIDsCount > 0)
    {
        std::wcout << L"Each server thread will work for " << lDurationSeconds << L" seconds, or generate "
                   << lGenerateIDsCount << L" Ids." << std::endl;
        YB_LOG_MESSAGE(mYbImportInfoRouter, L"Each server thread will work for %1 seconds, or generate %2 Ids",
                       lDurationSeconds, lGenerateIDsCount);
    }
    else
    {
        std::wcout << L"Each server thread will work for " << lDurationSeconds << L" seconds" << std::endl;
        YB_LOG_MESSAGE(mYbImportInfoRouter, L"Each server thread will work for %1 seconds", lDurationSeconds);
        std::wcout << L"Server threads will ignore GenerateIDsCount, only consider TestDurationSeconds." << std::endl;
        YB_LOG_STRING(mYbImportInfoRouter,
                      L"Server threads will ignore GenerateIDsCount, only consider TestDurationSeconds.");
    }

    // All writers are started and counted before the first reader exists,
    // so no reader can find the writer count at 0 while writers are to come.
    std::vector<ZBase::SmartPtrI<ServerThread>> lvServerThreadObjs;
    for (int i = 0; i < lServerThreadsCount; ++i)
    {
        try
        {
            ZBase::SmartPtrI<ServerThread> lThreadObjPtr(
                CreateServerThread(i, static_cast<int>(lGenerateIDsCount), lDurationSeconds));
            lvServerThreadObjs.push_back(lThreadObjPtr);
            ThreadPtr lThreadPtr(ZSynch::SpawnThread(lThreadObjPtr.Get()));
            mThreadPtrs[i] = lThreadPtr;
            ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
            ++mRunningServerThreads;
        }
        catch (YbExceptionImpl& irFailure)
        {
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"Thread creation failed due to %1", irFailure.GetMessage());
        }
    }
    std::vector<ZBase::SmartPtrI<ClientThread>> lvClientThreadObjs;
    for (int j = 0; j < lClientThreadsCount; ++j)
    {
        try
        {
            ZBase::SmartPtrI<ClientThread> lThreadObjPtr(CreateClientThread(j, lDurationSeconds));
            lvClientThreadObjs.push_back(lThreadObjPtr);
            ThreadPtr lThreadPtr(ZSynch::SpawnThread(lThreadObjPtr.Get()));
            mThreadPtrs[lServerSlots + j] = lThreadPtr;
            ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
            ++mRunningClientThreads;
        }
        catch (YbExceptionImpl& irFailure)
        {
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"Thread creation failed due to %1", irFailure.GetMessage());
        }
    }

    // A reader ends when the queue is empty and no writer runs, or when it
    // fails; the last one's stop wakes this wait, which otherwise looks
    // again after a bounded step.
    for (;;)
    {
        ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
        if (mRunningClientThreads <= 0) break;
        mSQLItemQueue.WaitForReaderStop(lLock);
    }
    // Writers still waiting on a full queue end instead of waiting for ever.
    mSQLItemQueue.SetNoReaderLeft(true);

    ODBCWrapper::FinalFlush();

    const int lInsertRowCount = mInsertRowCount;
    std::wcout << std::endl << L"Total Insert and copy rows: " << lInsertRowCount << std::endl;
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total Insert and copy rows:         %1 \n\n", lInsertRowCount);
    PrintRowsNotWritten();

    AppendResultFields({ResultDatabaseLabel(mDBType), ResultSQLTypesField(mQueueSQLTypes),
                        std::to_string(lServerThreadsCount), std::to_string(lClientThreadsCount),
                        std::to_string(gTableMetadata.size()), std::to_string(mTestConfigPtr->mCopyBatch.ToInt())});

    const std::uint32_t lTotalCostMs = ODBCWrapper::PrintOperationCosts();
    const double lTotalCostSeconds = lTotalCostMs * 1.0 / 1000.0;
    std::wcout << std::endl << L"Total DB Call Time: " << lTotalCostSeconds << L" s";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total DB Call Time:         %1 s\n\n", lTotalCostSeconds);

    const double lRunningSeconds = static_cast<std::int32_t>(ZBase::ProcessClockMs() - lStartMs) * 1.0 / 1000.0;
    std::wcout << std::endl << L"Total client threads running time: " << lRunningSeconds << L" s\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total client threads running time:         %1 s\n\n", lRunningSeconds);
    std::wcout.flush();

    ReportRowCounts();

    if (lMode == "/de" || lMode == "/tfde") DeleteSimulatedData(iAutoConfirm);
}
}  // namespace ZSQLTEST
