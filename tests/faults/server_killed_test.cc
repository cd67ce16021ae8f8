// The MongoDB test server killed in the middle of a run: three runs of the
// real executable that start all five kinds of worker share a private test
// server, which is killed (SIGKILL) two seconds in. Every worker must end
// with its message, the status files must stay well-formed, and each run
// must end by itself with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "private_mongo_server.h"
#include "tests/support/faultchecks.h"
#include "tests/support/mongoservers.h"
#include "tests/support/temporaryfolder.h"
#include "worker_runs.h"

namespace
{
using FaultTest::PrivateMongoServer;

const int kRunSeconds = 6;
const auto kKillAfter = std::chrono::seconds(2);

TEST(MongoServerKilled, EveryWorkerEndsWithItsMessageAndTheRunEndsWithExitCode0)
{
    TestSupport::TemporaryFolder lServerFolder;
    PrivateMongoServer lServer(lServerFolder.FilePath("server"));
    if (!lServer.IsRunning()) GTEST_SKIP() << PrivateMongoServer::WhyNotRunning();

    FaultTest::WorkerRuns lRuns(lServer.Address(), TestSupport::TestNamespace(), kRunSeconds);
    lRuns.Start();
    std::this_thread::sleep_for(kKillAfter);
    lServer.Kill();
    lRuns.Join();

    lRuns.ExpectEveryWorkerEndedAndTheRunExited0();
    TestSupport::Report("SIGKILL of the MongoDB test server 2 s into three " + std::to_string(kRunSeconds) +
                            " s runs of the read, insert, update, script-insert and upsert workers",
                        "each worker ended with its message, the status files hold only well-formed lines whose "
                        "counts never fall, every run exited 0, no crash");
}
}  // namespace
