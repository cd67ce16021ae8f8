/*
 * Runs a script to start and stop a server process, and signals that process directly in between.
 * The constructor takes the port and process id from files the script leaves in the folder; the
 * other methods work from those two values, so callers check IsRunning before using them.
 */
#include "private_mongo_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#ifndef KESTRUM_MONGO_SERVER_SCRIPT
#error "KESTRUM_MONGO_SERVER_SCRIPT must name tests/mongo-server/run.sh"
#endif

namespace FaultTest
{
PrivateMongoServer::PrivateMongoServer(const std::string& irFolder, const std::vector<std::string>& irFlags)
    : mFolder(irFolder)
{
    // After a failed start or an unreadable pid file mPid stays 0, which IsRunning reports as not
    // running.
    if (Script("start", irFlags).mExitCode != 0) return;
    std::ifstream lPort(mFolder + "/port");
    std::ifstream lPid(mFolder + "/pid");
    lPort >> mPort;
    lPid >> mPid;
}

PrivateMongoServer::~PrivateMongoServer()
{
    // Runs even after Kill or a failed start, so "stop" has to exit 0 then too, or the test fails.
    const TestSupport::ProcessResult lStopped = Script("stop", {});
    if (lStopped.mExitCode != 0) ADD_FAILURE() << "stopping the server: " << lStopped.Describe();
}

std::string PrivateMongoServer::WhyNotRunning()
{
    return "No MongoDB test server could be started with " KESTRUM_MONGO_SERVER_SCRIPT
           " (it needs Node.js and npm: scripts/install-deps.sh node).";
}

void PrivateMongoServer::Kill() const
{
    ASSERT_EQ(::kill(mPid, SIGKILL), 0);
    struct stat lStat;
    const std::string lProc = "/proc/" + std::to_string(mPid);
    // A killed process keeps its /proc entry until its parent reaps it, so a zombie counts as
    // gone. The wait gives up after 500 rounds of 10 ms, about 5 s.
    for (int i = 0; i < 500 && ::stat(lProc.c_str(), &lStat) == 0 && !IsZombie(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void PrivateMongoServer::Freeze() const
{
    ASSERT_EQ(::kill(mPid, SIGUSR2), 0);
}

TestSupport::ProcessResult PrivateMongoServer::Script(const std::string& irAction,
                                                      const std::vector<std::string>& irFlags) const
{
    TestSupport::Command lCommand;
    lCommand.mArguments = {KESTRUM_MONGO_SERVER_SCRIPT, irAction};
    lCommand.mArguments.insert(lCommand.mArguments.end(), irFlags.begin(), irFlags.end());
    lCommand.mEnvironment = {{"KESTRUM_MONGO_DIR", mFolder}};
    lCommand.mTimeLimit = std::chrono::seconds(60);
    return TestSupport::RunProgram(lCommand);
}

bool PrivateMongoServer::IsZombie() const
{
    std::ifstream lStat("/proc/" + std::to_string(mPid) + "/stat");
    std::string lLine;
    std::getline(lStat, lLine);
    // The state letter follows the command name, as in "4321 (node) Z 1". Searching from the end
    // copes with a name that itself contains ") ".
    const std::string::size_type lEnd = lLine.rfind(") ");
    return lEnd != std::string::npos && lLine.compare(lEnd + 2, 1, "Z") == 0;
}
}  // namespace FaultTest
