// The application object: the configuration, the state the worker threads
// share (operation counters, running-thread counts) and the two runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "sqltest/sqlitem.h"
#include "sqltest/sqlitemqueue.h"
#include "sqltest/sqltestapp.h"
#include "sqltest/sqltestconfig.h"
#include "zbase/returnstrings.h"
#include "zsynch/atomiclong.h"
#include "zsynch/locks.h"
#include "zsynch/thread.h"

namespace ZSQLTEST
{
class ServerThread;
class ClientThread;

// Built and destroyed on the main thread. Worker threads keep a plain
// pointer to it (no reference) and call the counting operations and the
// accessors; the runs must not return before their workers have stopped.
// The object counts its own references (mnReferenceCount).
class SQLTestAppImpl : public virtual SQLTestApp
{
public:
    explicit SQLTestAppImpl(const std::wstring& irConfigPath);
    ~SQLTestAppImpl() override;

    void AddRef() override;
    void Release() override;

    void Run(bool iAutoConfirm, const char* ipcMode) override;
    void RunMongoDBTest() override;
    void InitConnectionPool() override;

    // Called by the worker threads without a lock. The two counters of
    // CountInsert and CountCopy change one after the other, not as a unit.
    void CountInsert(int iRowCount);
    void CountSelect();
    void CountUpdate();
    void CountCopy(int iRowCount);
    void CountScriptInsert();
    int GetInsertCount() const;
    int GetSelectCount() const;
    int GetUpdateCount() const;
    int GetScriptInsertCount() const;

    // Settings for the MongoDB workers, read from the configuration at
    // every call.
    int GetInsertBatchSize() const;
    int GetFrequencyControlPeriod() const;
    int GetDeltaTimeForStatus() const;
    int GetInterval() const;
    ZBase::ReturnString GetConnectionString() const;
    // The first TestTableList name in byte order; empty when there is none.
    std::string GetFirstTestTable() const;
    // The whole TestDataFile; empty when it cannot be read.
    std::string GetTestDataFileContent() const;

    // The item queue's operations (sqltestappimpl_queue.cc), forwarded to
    // mSQLItemQueue. Writers add a generated batch, waiting while more than
    // 10000 items are queued; readers take the newest item. The stop
    // operations count the threads off under mThreadCountLock. AddSQLItems
    // returns false, adding nothing, when the queue is full and no reader is
    // left to take from it: the writer ends. TryStopClientThread stops a
    // reader only when, under the thread-count and queue locks, no writer
    // runs and the queue is empty; otherwise it waits for work at most
    // 1000 ms.
    bool IsSQLQueueFull();
    bool AddSQLItems(int iThreadIndex, std::int64_t iSequence);
    void FetchSQLItem(std::vector<ZSQLTEST::SQLItem>& irItems);
    void ServerThreadStopped(int iThreadIndex);
    void ClientThreadStopped(int iThreadIndex);
    bool TryStopClientThread(int iThreadIndex);

    // The test tables of the SQL run (testtables.cc), on the thread of the
    // run while no worker thread uses the catalog. SelectTestTables narrows
    // the catalog to TestTableList and numbers the tables; the counts run
    // through the retrying query of the connection layer.
    void SelectTestTables();
    void RecordInitialRowCounts();
    // Counts again, prints the rows and megabytes added and the verdict,
    // and ends the result line with the row totals.
    void ReportRowCounts();
    double GetInsertedMBytes();

    // Deleting generated rows (deletegenerated.cc): rows whose first column
    // of a 64-bit, 32-bit, decimal or floating-point type is below 0.
    // iAutoConfirm is not used. False when no test table is selected.
    bool DeleteSimulatedData(bool iAutoConfirm);
    // "delete from <table> where <column> < 0" with both names quoted;
    // false (and no column) when the table has no such column.
    bool GenerateDeleteStatement(const ZBase::SQLWString& irTableName, ZBase::SQLWString& orStatement);
    // Empties every test table after the answer y or yes (any case) read
    // from standard input, or without asking when iAutoConfirm is set.
    bool TruncateTestTables(bool iAutoConfirm);

protected:
    using ThreadPtr = ZBase::StrongPtr<ZSynch::Thread, ZBase::DeleteC<ZSynch::Thread>>;

    // Lowers the running-reader count and says so; under mThreadCountLock.
    void CountOffClientThread(int iThreadIndex);

    // The thread objects of the SQL run; tests put their own in.
    virtual ServerThread* CreateServerThread(int iThreadIndex, int iGenerateIDsCount, int iDurationSeconds);
    virtual ClientThread* CreateClientThread(int iThreadIndex, int iDurationSeconds);

    // Guards mRunningClientThreads and mRunningServerThreads wherever the
    // worker threads change or test them.
    ZBase::StrongPtr<ZSynch::CriticalSection, ZBase::DisposeC<ZSynch::CriticalSection>> mThreadCountLock;
    // Set by the constructor's SQL branch before any thread exists; read
    // by the SQL run's threads afterwards.
    std::int32_t mEachInsertSQLTableSize = 0;
    std::vector<std::uint32_t> mQueueSQLTypes;
    std::int32_t mDBType = 0;
    ZSynch::AtomicLong mnReferenceCount;
    ZBase::SmartPtrI<SQLTestConfig> mTestConfigPtr;
    // Set by the SQL run on the main thread before its threads start.
    std::int64_t mGenerateIDsCount = 0;
    // The handles of the SQL run's writer and reader threads (array new),
    // null before the first run. Written by the run on the main thread; the
    // destructor deletes the array, which waits for every thread, before
    // anything the threads use goes.
    ThreadPtr* mThreadPtrs = nullptr;
    // Lock-free counters, changed by the worker threads and read by the
    // main thread. The running-thread counts change under mThreadCountLock.
    ZSynch::AtomicLong mRunningClientThreads;
    ZSynch::AtomicLong mRunningServerThreads;
    ZSynch::AtomicLong mInsertRowCount;
    ZSynch::AtomicLong mInsertCount;
    ZSynch::AtomicLong mSelectCount;
    ZSynch::AtomicLong mUpdateCount;
    ZSynch::AtomicLong mScriptInsertCount;
    ZSynch::AtomicLong mCopyCount;
    // The SQL run's item queue with its own lock and waits
    // (sqlitemqueue.h); writer threads append, reader threads take, the run
    // waits there for its readers' end.
    SQLItemQueue mSQLItemQueue;
};
}  // namespace ZSQLTEST
