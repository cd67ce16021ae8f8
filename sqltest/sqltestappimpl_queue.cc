// The application's item-queue operations, which the writer and reader
// threads call, and the operations by which both kinds of thread count
// themselves off.
#include <iostream>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "sqltest/sqlwarehouse.h"

namespace ZSQLTEST
{
bool SQLTestAppImpl::IsSQLQueueFull()
{
    return mSQLItemQueue.IsFull();
}

bool SQLTestAppImpl::AddSQLItems(int iThreadIndex, std::int64_t iSequence)
{
    // The test and the append are separate lock scopes: writers that pass
    // the test together each append their whole batch.
    if (!mSQLItemQueue.WaitWhileFull()) return false;

    std::vector<SQLItem> lSQLItemVect;
    GenerateSQLItems(iThreadIndex, iSequence, mEachInsertSQLTableSize, mQueueSQLTypes, lSQLItemVect);
    mSQLItemQueue.Append(std::move(lSQLItemVect));
    return true;
}

void SQLTestAppImpl::FetchSQLItem(std::vector<SQLItem>& irItems)
{
    mSQLItemQueue.TakeNewest(irItems);
}

void SQLTestAppImpl::ServerThreadStopped(int iThreadIndex)
{
    ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
    --mRunningServerThreads;
    std::wcout << L"ServerThread: #" << iThreadIndex << L" stop running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ServerThread: #%1 stop running", iThreadIndex);
    if (mRunningServerThreads <= 0) mSQLItemQueue.WakeIdleReaders();
}

void SQLTestAppImpl::CountOffClientThread(int iThreadIndex)
{
    --mRunningClientThreads;
    std::wcout << L"--ClientThread: #" << iThreadIndex << L" stop running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ClientThread: #%1  stop running", iThreadIndex);
    if (mRunningClientThreads <= 0) mSQLItemQueue.WakeRun();
}

void SQLTestAppImpl::ClientThreadStopped(int iThreadIndex)
{
    ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
    CountOffClientThread(iThreadIndex);
}

bool SQLTestAppImpl::TryStopClientThread(int iThreadIndex)
{
    // The queue's test and the writers' test under both locks: a batch that
    // the last writer appended before it counted itself off is never left
    // behind. The wait releases the thread-count lock, so that writers can
    // count themselves off and the run read the counts meanwhile.
    ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
    if (!mSQLItemQueue.IdleReaderStep(lLock, mRunningServerThreads > 0)) return false;
    CountOffClientThread(iThreadIndex);
    return true;
}
}  // namespace ZSQLTEST
