// The MongoDB test server frozen in the middle of a run: it stops answering
// anything, handshakes included, and closes no connection (a hung host).
// Three runs of the real executable that start all five kinds of worker
// share a private test server, which is frozen (SIGUSR2) 1.5 s in.
// Every operation then waits for the driver's time-out, which the workers
// take from the run length: each worker must end with its message, and each
// run must end with exit code 0 a few seconds after its run length, not
// after the driver's default of five minutes.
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

const int kRunSeconds = 3;
// A worker's connection waits on the server as long as the run lasts, 2 s
// at least and 10 s at most.
const int kServerWaitSeconds = 3;
const auto kFreezeAfter = std::chrono::milliseconds(1500);

TEST(MongoServerFrozen, EveryWorkerEndsWithItsMessageAndTheRunEndsSoonAfterItsLength)
{
    TestSupport::TemporaryFolder lServerFolder;
    PrivateMongoServer lServer(lServerFolder.FilePath("server"));
    if (!lServer.IsRunning()) GTEST_SKIP() << PrivateMongoServer::WhyNotRunning();

    FaultTest::WorkerRuns lRuns(lServer.Address(), TestSupport::TestNamespace(), kRunSeconds);
    const auto lStart = std::chrono::steady_clock::now();
    lRuns.Start();
    std::this_thread::sleep_for(kFreezeAfter);
    lServer.Freeze();
    lRuns.Join();
    const double lSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lStart).count();

    lRuns.ExpectEveryWorkerEndedAndTheRunExited0();
    // Not a speed check: a run that waits for the driver's default time-out
    // takes five minutes; one bounded by the run takes its length and one
    // wait at most, and a few seconds to spare.
    EXPECT_LT(lSeconds, kRunSeconds + kServerWaitSeconds + 5);
    TestSupport::Report("SIGUSR2 (it answers nothing from then on) to the MongoDB test server 1.5 s into three " +
                            std::to_string(kRunSeconds) +
                            " s runs of the read, insert, update, script-insert and upsert workers",
                        "each worker ended with its message, every run exited 0 within " +
                            std::to_string(static_cast<int>(lSeconds + 0.999)) +
                            " s, the status files hold only well-formed lines whose counts never fall, no crash");
}
}  // namespace
