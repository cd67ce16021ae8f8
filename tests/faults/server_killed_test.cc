// The MongoDB test server killed in the middle of a run: three runs of the
// real executable that start all five kinds of worker share a private test
// server, which is killed (SIGKILL) two seconds in. Every worker must end
// with its message, the status files must stay well-formed, and each run
// must end by itself with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/faultchecks.h"
#include "tests/support/files.h"
#include "tests/support/mongorun.h"
#include "tests/support/mongoservers.h"
#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"

#ifndef KESTRUM_MONGO_SERVER_SCRIPT
#error "KESTRUM_MONGO_SERVER_SCRIPT must name tests/mongo-server/run.sh"
#endif

namespace
{
using TestSupport::TemporaryFolder;

const int kRunSeconds = 6;
const auto kKillAfter = std::chrono::seconds(2);

// One test server of this test alone, stopped (if still there) at the end.
class PrivateServer
{
public:
    explicit PrivateServer(const std::string& irFolder) : mFolder(irFolder)
    {
        if (Script("start").mExitCode != 0) return;
        std::ifstream lPort(mFolder + "/port");
        std::ifstream lPid(mFolder + "/pid");
        lPort >> mPort;
        lPid >> mPid;
    }
    ~PrivateServer()
    {
        const TestSupport::ProcessResult lStopped = Script("stop");
        if (lStopped.mExitCode != 0) ADD_FAILURE() << "stopping the server: " << lStopped.Describe();
    }

    bool IsRunning() const { return mPid > 0 && !mPort.empty(); }
    std::string Address() const { return "127.0.0.1:" + mPort; }

    // SIGKILL, then wait until the process is gone.
    void Kill() const
    {
        ASSERT_EQ(::kill(mPid, SIGKILL), 0);
        struct stat lStat;
        const std::string lProc = "/proc/" + std::to_string(mPid);
        for (int i = 0; i < 500 && ::stat(lProc.c_str(), &lStat) == 0 && !IsZombie(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    TestSupport::ProcessResult Script(const char* ipcAction) const
    {
        TestSupport::Command lCommand;
        lCommand.mArguments = {KESTRUM_MONGO_SERVER_SCRIPT, ipcAction};
        lCommand.mEnvironment = {{"KESTRUM_MONGO_DIR", mFolder}};
        lCommand.mTimeLimit = std::chrono::seconds(60);
        return TestSupport::RunProgram(lCommand);
    }

    bool IsZombie() const
    {
        std::ifstream lStat("/proc/" + std::to_string(mPid) + "/stat");
        std::string lLine;
        std::getline(lStat, lLine);
        const std::string::size_type lEnd = lLine.rfind(") ");
        return lEnd != std::string::npos && lLine.compare(lEnd + 2, 1, "Z") == 0;
    }

    std::string mFolder;
    std::string mPort;
    pid_t mPid = 0;
};

struct KilledRun
{
    const char* mSQLTypes;
    std::vector<int> mThreads;        // the workers it starts
    std::vector<const char*> mKinds;  // the status files that grow
    TemporaryFolder mDirectory{};
    TestSupport::ProcessResult mResult{};
};

TEST(MongoServerKilled, EveryWorkerEndsWithItsMessageAndTheRunEndsWithExitCode0)
{
    TemporaryFolder lServerFolder;
    PrivateServer lServer(lServerFolder.FilePath("server"));
    if (!lServer.IsRunning())
        GTEST_SKIP() << "No MongoDB test server could be started with " KESTRUM_MONGO_SERVER_SCRIPT
                        " (it needs Node.js and npm: scripts/install-deps.sh node).";

    // Script inserts and inserts would meet on the same "_id" values, so
    // each writes its own collection.
    KilledRun lRuns[] = {{"1,1,1,0", {0, 1, 2}, {"select_i", "insert_i", "update_i"}},
                         {"0,0,0,1", {3}, {"insertjs_i"}},
                         {"0,0,0,2", {4}, {"insertjs_i"}}};
    const std::string lNamespace = TestSupport::TestNamespace();
    // The read and update workers have documents to work on from the start;
    // text "_id" values leave the insert's numbers free.
    TestSupport::InsertDocuments(lServer.Address(), lNamespace + "_0",
                                 {R"({"_id": "seed0"})", R"({"_id": "seed1"})", R"({"_id": "seed2"})"});

    std::vector<std::thread> lThreads;
    for (std::size_t i = 0; i < std::size(lRuns); ++i)
    {
        KilledRun& lrRun = lRuns[i];
        TestSupport::MongoRunSettings lSettings;
        lSettings.mAddress = lServer.Address();
        lSettings.mTestTableList = lNamespace + "_" + std::to_string(i);
        lSettings.mSQLTypes = lrRun.mSQLTypes;
        lSettings.mFrequencyControlPeriod = kRunSeconds;
        lSettings.mInsertBatchSize = 10;
        TestSupport::WriteMongoRunFiles(lSettings, lrRun.mDirectory.Path());
        lThreads.emplace_back([&lrRun] { lrRun.mResult = TestSupport::RunKestrum(lrRun.mDirectory, {"config.json"}); });
    }
    std::this_thread::sleep_for(kKillAfter);
    lServer.Kill();
    for (std::thread& lrThread : lThreads) lrThread.join();

    for (KilledRun& lrRun : lRuns)
    {
        const std::string lOutput = lrRun.mResult.mStdout + lrRun.mResult.mStderr;
        SCOPED_TRACE(std::string("SQLTypes ") + lrRun.mSQLTypes + ", exit code " +
                     std::to_string(lrRun.mResult.mExitCode) + "\noutput:\n" + lOutput.substr(0, 3000));
        EXPECT_EQ(lrRun.mResult.mExitCode, 0);
        TestSupport::ExpectNoCrashReport(lOutput);
        TestSupport::ExpectNoSecret(lOutput, "the output");
        TestSupport::ExpectNoSecretInFiles(lrRun.mDirectory.Path(), {"config.json"});
        for (int lThread : lrRun.mThreads)
            EXPECT_EQ(TestSupport::CountOccurrences(lOutput, TestSupport::WorkerEnd(lThread)) +
                          TestSupport::CountOccurrences(lOutput, TestSupport::CatchAllEnd(lThread)),
                      1)
                << "thread " << lThread;
        EXPECT_EQ(TestSupport::CountOccurrences(lOutput, "Unrecoverable error in "),
                  static_cast<int>(lrRun.mThreads.size()));

        std::string lTypes = lrRun.mSQLTypes;
        std::erase(lTypes, ',');
        std::map<std::string, TestSupport::StatusSamples> lFiles =
            TestSupport::ReadStatusFiles(lrRun.mDirectory.Path(), "0_b10_tp_" + lTypes);
        for (const char* lpcKind : lrRun.mKinds)
        {
            // Every worker got work done before the server went.
            ASSERT_FALSE(lFiles[lpcKind].empty()) << lpcKind;
            EXPECT_GT(lFiles[lpcKind].back().second, 0) << lpcKind;
        }
    }
    TestSupport::Report("SIGKILL of the MongoDB test server 2 s into three " + std::to_string(kRunSeconds) +
                            " s runs of the read, insert, update, script-insert and upsert workers",
                        "each worker ended with its message, the status files hold only well-formed lines whose "
                        "counts never fall, every run exited 0, no crash");
}
}  // namespace
