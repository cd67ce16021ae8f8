// The MongoDB run: one worker per enabled kind of work, and the main thread
// sampling the operation counters into the status files until the run
// length has passed.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "sqltest/mongodbthread.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/process.h"
#include "zbase/processclock.h"
#include "zsynch/thread.h"

namespace ZSQLTEST
{
namespace
{
using ThreadStrongPtr = ZBase::StrongPtr<ZSynch::Thread, ZBase::DeleteC<ZSynch::Thread>>;

// Builds the worker here, in the main thread (it connects in its
// constructor), and starts it; the started thread keeps the worker alive.
void StartWorker(MongoDBThreadMode iMode, SQLTestAppImpl* ipApp, ThreadStrongPtr& orThreadPtr)
{
    ZBase::SmartPtrI<MongoDBThread> lWorkerPtr(new MongoDBThread(iMode, iMode, ipApp));
    orThreadPtr = ZSynch::SpawnThread(lWorkerPtr.Get());
}

// "insert_i10_b100_tp_1102": the kind, Interval and InsertBatchSize as a
// stream writes a double, then the four SQLTypes counts.
std::string StatusFileName(const char* ipcPrefix, double iInterval, double iInsertBatchSize,
                           const std::vector<std::uint32_t>& irSQLTypes)
{
    std::ostringstream lName;
    lName << ipcPrefix << iInterval << "_b" << iInsertBatchSize << "_tp_";
    for (std::uint32_t lCount : irSQLTypes) lName << lCount;
    return lName.str();
}

void AppendSample(std::ofstream& irFile, std::int32_t iSampleNumber, std::int32_t iCount)
{
    irFile << iSampleNumber << '\t' << iCount << std::endl;
}

// The pause between samples. A negative period pauses not at all (rather
// than for weeks), and a very long one is capped at the longest sleep.
unsigned SamplingPauseMs(std::int32_t iSeconds)
{
    if (iSeconds <= 0) return 0;
    const std::int64_t lMilliseconds = static_cast<std::int64_t>(iSeconds) * 1000;
    return lMilliseconds > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<unsigned>(lMilliseconds);
}
}  // namespace

void SQLTestAppImpl::RunMongoDBTest()
{
    mQueueSQLTypes = mTestConfigPtr->GetQueueSQLTypes();
    const std::vector<std::uint32_t>& lTypes = mQueueSQLTypes;

    // Each handle joins its thread when released, so every worker has
    // stopped before this run returns and the application can go.
    ThreadStrongPtr lThreadPtrRead;
    if (lTypes[0] != 0) StartWorker(MONGO_READ, this, lThreadPtrRead);
    ThreadStrongPtr lThreadPtrInsert;
    if (lTypes[1] != 0) StartWorker(MONGO_INSERT, this, lThreadPtrInsert);
    ThreadStrongPtr lThreadUpdate;
    if (lTypes[2] != 0) StartWorker(MONGO_UPDATE, this, lThreadUpdate);
    ThreadStrongPtr lThreadPtrInsertjs;
    if (lTypes[3] == 1) StartWorker(MONGO_INSERTJS, this, lThreadPtrInsertjs);
    ThreadStrongPtr lThreadPtrUpsert;
    if (lTypes[3] == 2) StartWorker(MONGO_UPSERT, this, lThreadPtrUpsert);

    const double lInterval = mTestConfigPtr->GetInterval().ToDouble();
    const double lInsertBatchSize = mTestConfigPtr->mInsertBatchSize.ToDouble();
    const std::ios_base::openmode lAppend = std::ios_base::out | std::ios_base::app;
    std::ofstream out_file_insert(StatusFileName("insert_i", lInterval, lInsertBatchSize, lTypes), lAppend);
    std::ofstream out_file_select(StatusFileName("select_i", lInterval, lInsertBatchSize, lTypes), lAppend);
    std::ofstream out_file_update(StatusFileName("update_i", lInterval, lInsertBatchSize, lTypes), lAppend);
    std::ofstream out_file_insertjs(StatusFileName("insertjs_i", lInterval, lInsertBatchSize, lTypes), lAppend);

    std::int32_t lSampleNumber = 0;
    const auto lSample = [&]
    {
        if (lTypes[0] != 0) AppendSample(out_file_select, lSampleNumber, mSelectCount);
        if (lTypes[1] != 0) AppendSample(out_file_insert, lSampleNumber, mInsertCount);
        if (lTypes[2] != 0) AppendSample(out_file_update, lSampleNumber, mUpdateCount);
        if (lTypes[3] != 0) AppendSample(out_file_insertjs, lSampleNumber, mScriptInsertCount);
        ++lSampleNumber;
    };
    const std::int64_t lStartMs = ZBase::ProcessClockMs();
    const double lFrequencyControlPeriod = mTestConfigPtr->GetFrequencyControlPeriod().ToDouble();
    for (;;)
    {
        ZBase::Sleep(SamplingPauseMs(GetDeltaTimeForStatus()));
        lSample();
        if ((ZBase::ProcessClockMs() - lStartMs) * 1.0 / 1000.0 >= lFrequencyControlPeriod) break;
    }

    lThreadPtrUpsert.Clear();
    lThreadPtrInsertjs.Clear();
    lThreadUpdate.Clear();
    lThreadPtrInsert.Clear();
    lThreadPtrRead.Clear();
    // The workers' last passes (and the insert worker's last batch) end
    // after the sampling: one more sample, once every worker has stopped,
    // holds what the run did.
    lSample();
    out_file_insert.close();
    out_file_select.close();
    out_file_update.close();
    out_file_insertjs.close();
}
}  // namespace ZSQLTEST
