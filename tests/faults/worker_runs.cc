/*
 * Runs the executable three times in parallel, one thread per run, and checks the outcome of each.
 * The constructor seeds the data, Start writes each run's files and launches it, and Join must
 * return before the results are checked, because the threads fill in mResult.
 */
#include "worker_runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "tests/support/faultchecks.h"
#include "tests/support/files.h"
#include "tests/support/mongorun.h"
#include "tests/support/mongoservers.h"

namespace FaultTest
{
namespace
{
// Goes into the settings and also into the status file prefix checked later, so both have to use
// this constant.
const int kInsertBatchSize = 10;
// Far beyond what a run that ends by itself takes; a run past it is killed
// and fails the test.
const std::chrono::seconds kTimeLimit{60};
}  // namespace

// The seeds go to "_0" alone, the collection Start gives to the first run, which is the one that
// reads and updates.
WorkerRuns::WorkerRuns(const std::string& irAddress, const std::string& irNamespace, double iRunSeconds)
    : mAddress(irAddress),
      mNamespace(irNamespace),
      mRunSeconds(iRunSeconds),
      // Script inserts and inserts would meet on the same "_id" values, so
      // each writes its own collection.
      mRuns{{"1,1,1,0", {0, 1, 2}, {"select_i", "insert_i", "update_i"}},
            {"0,0,0,1", {3}, {"insertjs_i"}},
            {"0,0,0,2", {4}, {"insertjs_i"}}}
{
    // Text "_id" values leave the insert's numbers free.
    TestSupport::InsertDocuments(mAddress, mNamespace + "_0",
                                 {R"({"_id": "seed0"})", R"({"_id": "seed1"})", R"({"_id": "seed2"})"});
}

void WorkerRuns::Start()
{
    for (std::size_t i = 0; i < std::size(mRuns); ++i)
    {
        WorkerRun& lrRun = mRuns[i];
        TestSupport::MongoRunSettings lSettings;
        lSettings.mAddress = mAddress;
        lSettings.mTestTableList = mNamespace + "_" + std::to_string(i);
        lSettings.mSQLTypes = lrRun.mSQLTypes;
        lSettings.mFrequencyControlPeriod = mRunSeconds;
        lSettings.mInsertBatchSize = kInsertBatchSize;
        TestSupport::WriteMongoRunFiles(lSettings, lrRun.mDirectory.Path());
        // The lambda keeps a reference into mRuns, so this object must stay in place until Join.
        // Destroying it with threads still unjoined would terminate the test program.
        mThreads.emplace_back(
            [&lrRun] { lrRun.mResult = TestSupport::RunKestrum(lrRun.mDirectory, {"config.json"}, kTimeLimit); });
    }
}

void WorkerRuns::Join()
{
    for (std::thread& lrThread : mThreads) lrThread.join();
    mThreads.clear();
}

void WorkerRuns::ExpectEveryWorkerEndedAndTheRunExited0()
{
    for (WorkerRun& lrRun : mRuns)
    {
        const std::string lOutput = lrRun.mResult.Output();
        SCOPED_TRACE(std::string("SQLTypes ") + lrRun.mSQLTypes + ": " + lrRun.mResult.Describe().substr(0, 3000));
        EXPECT_EQ(lrRun.mResult.mExitCode, 0);
        TestSupport::ExpectNoCrashReport(lOutput);
        TestSupport::ExpectNoSecret(lOutput, "the output");
        TestSupport::ExpectNoSecretInFiles(lrRun.mDirectory.Path(), {"config.json"});
        // Either ending is accepted, but the two counts must add up to exactly one per worker.
        for (int lThread : lrRun.mThreads)
            EXPECT_EQ(TestSupport::CountOccurrences(lOutput, TestSupport::WorkerEnd(lThread)) +
                          TestSupport::CountOccurrences(lOutput, TestSupport::CatchAllEnd(lThread)),
                      1)
                << "thread " << lThread;
        // The total catches messages beyond those of the listed workers: the first run must show
        // 3, the others 1.
        EXPECT_EQ(TestSupport::CountOccurrences(lOutput, "Unrecoverable error in "),
                  static_cast<int>(lrRun.mThreads.size()));

        // "1,1,1,0" becomes "1110", giving the prefix "0_b10_tp_1110".
        std::string lTypes = lrRun.mSQLTypes;
        std::erase(lTypes, ',');
        std::map<std::string, TestSupport::StatusSamples> lFiles = TestSupport::ReadStatusFiles(
            lrRun.mDirectory.Path(), "0_b" + std::to_string(kInsertBatchSize) + "_tp_" + lTypes);
        // A kind without a file gets an empty entry from operator[], so the emptiness check has to
        // stop the method before back() is called.
        for (const char* lpcKind : lrRun.mKinds)
        {
            // Every worker got work done before the server went.
            ASSERT_FALSE(lFiles[lpcKind].empty()) << lpcKind;
            EXPECT_GT(lFiles[lpcKind].back().second, 0) << lpcKind;
        }
    }
}
}  // namespace FaultTest
