// Runs a program in a child process with a time bound and collects what it
// left: exit code, standard output and error, and for kestrum its log.
// May be called from several threads at once.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
class TemporaryFolder;

// Longer than any run of these tests takes; a child past it is killed, so
// that a hanging run fails its test instead of the whole test run.
constexpr std::chrono::seconds kDefaultTimeLimit{100};

struct ProcessResult
{
    int mExitCode = -1;  // -1 when it did not exit by itself
    int mSignal = 0;     // the signal that ended it
    bool mTimedOut = false;
    std::string mStdout;
    std::string mStderr;
    std::string mLog;  // kestrum.log of its working folder (RunKestrum)

    std::string Output() const { return mStdout + mStderr; }
    // For failure messages: how it ended, its output and its log.
    std::string Describe() const;
};

struct Command
{
    // The program (a path, or a name looked up in PATH) and its arguments.
    std::vector<std::string> mArguments;
    // Where it runs; empty: this process's working directory.
    std::string mFolder;
    // Set on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> mEnvironment;
    std::chrono::seconds mTimeLimit = kDefaultTimeLimit;
    // Where its output is kept as well; empty: nowhere.
    std::string mStdoutPath;
    std::string mStderrPath;
};

ProcessResult RunProgram(const Command& irCommand);

// The kestrum executable of this build.
const char* KestrumExecutable();

// Runs kestrum with irArguments in irFolder, its output kept there as
// stdout.txt and stderr.txt, and reads its kestrum.log.
ProcessResult RunKestrum(const TemporaryFolder& irFolder, const std::vector<std::string>& irArguments,
                         std::chrono::seconds iTimeLimit = kDefaultTimeLimit,
                         const std::vector<std::pair<std::string, std::string>>& irEnvironment = {});
}  // namespace TestSupport
