// The item queue between the writer threads, which add generated batches,
// and the reader threads, which take the newest item; and the operations by
// which both kinds of thread count themselves off.
#include <iostream>
#include <iterator>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "sqltest/sqlwarehouse.h"
#include "zbase/process.h"

namespace ZSQLTEST
{
namespace
{
// Writers wait while the queue holds more items than this.
constexpr std::size_t kQueueWaitThreshold = 10000;
}  // namespace

bool SQLTestAppImpl::IsSQLQueueFull()
{
    ZSynch::RWLock::ReadSmartLock lLock(*mSQLItemLock);
    return mSQLItemQueue.size() > kQueueWaitThreshold;
}

bool SQLTestAppImpl::AddSQLItems(int iThreadIndex, std::int64_t iSequence)
{
    // The test and the append are separate lock scopes: writers that pass
    // the test together each append their whole batch.
    while (IsSQLQueueFull())
    {
        if (mReadersEnded) return false;
        ZBase::Sleep(mFullQueueWaitMs);
    }

    std::vector<SQLItem> lSQLItemVect;
    GenerateSQLItems(iThreadIndex, iSequence, mEachInsertSQLTableSize, mQueueSQLTypes, lSQLItemVect);

    ZSynch::RWLock::WriteSmartLock lLock(*mSQLItemLock);
    mSQLItemQueue.insert(mSQLItemQueue.end(), std::make_move_iterator(lSQLItemVect.begin()),
                         std::make_move_iterator(lSQLItemVect.end()));
    return true;
}

void SQLTestAppImpl::FetchSQLItem(std::vector<SQLItem>& irItems)
{
    ZSynch::RWLock::WriteSmartLock lLock(*mSQLItemLock);
    if (mSQLItemQueue.empty()) return;
    // One item per call, the most recently added.
    irItems.push_back(std::move(mSQLItemQueue.back()));
    mSQLItemQueue.pop_back();
}

void SQLTestAppImpl::ServerThreadStopped(int iThreadIndex)
{
    ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
    --mRunningServerThreads;
    std::wcout << L"ServerThread: #" << iThreadIndex << L" stop running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ServerThread: #%1 stop running", iThreadIndex);
}

void SQLTestAppImpl::ClientThreadStopped(int iThreadIndex)
{
    ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
    --mRunningClientThreads;
    std::wcout << L"--ClientThread: #" << iThreadIndex << L" stop running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ClientThread: #%1  stop running", iThreadIndex);
}

bool SQLTestAppImpl::TryStopClientThread(int iThreadIndex)
{
    {
        ZSynch::CriticalSection::SmartLock lLock(*mThreadCountLock);
        if (mRunningServerThreads <= 0)
        {
            --mRunningClientThreads;
            std::wcout << L"--ClientThread: #" << iThreadIndex << L" stop running\n";
            YB_LOG_MESSAGE(mYbImportInfoRouter, L"ClientThread: #%1  stop running", iThreadIndex);
            return true;
        }
    }
    // A writer still runs. The pause comes after the lock is released: an
    // idle reader that paused under it would take it again at once, before
    // a woken waiter can, and so keep the writers from counting themselves
    // off and the SQL run from reading the counts.
    ZBase::Sleep(mIdleReaderPauseMs);
    return false;
}
}  // namespace ZSQLTEST
