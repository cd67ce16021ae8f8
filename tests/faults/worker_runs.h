// Three runs of the real executable that together start all five kinds of
// MongoDB worker against one server, each in a folder of its own: the
// fault tests do something to the server while they run, and then check
// what every run must show whatever was done to its server.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"

namespace FaultTest
{
struct WorkerRun
{
    const char* mSQLTypes;
    std::vector<int> mThreads;        // the workers it starts
    std::vector<const char*> mKinds;  // the status files that grow
    TestSupport::TemporaryFolder mDirectory{};
    TestSupport::ProcessResult mResult{};
};

class WorkerRuns
{
public:
    // The reads and updates have documents to work on from the start.
    WorkerRuns(const std::string& irAddress, const std::string& irNamespace, double iRunSeconds);
    // Starts the three runs; Join waits for them.
    void Start();
    void Join();
    // Each run exited 0 without a crash or a password shown, each worker
    // ended with its message once, and the status files are well-formed and
    // show work done by every worker.
    void ExpectEveryWorkerEndedAndTheRunExited0();

private:
    std::string mAddress;
    std::string mNamespace;
    double mRunSeconds;
    WorkerRun mRuns[3];
    std::vector<std::thread> mThreads;
};
}  // namespace FaultTest
