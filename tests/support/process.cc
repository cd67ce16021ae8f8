/*
 * Starts a program with fork and exec, waits for it up to a deadline and gathers how it ended and
 * what it wrote. Output goes to files instead of pipes, so the child cannot block on a full pipe
 * and the parent need not read while it waits. RunProgram prepares arguments, environment and
 * descriptors before the fork, WaitUntil reaps the child or reports the deadline, and ReadAll then
 * collects the output. RunKestrum is a layer on top that fixes the executable, the output paths
 * and the log.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/temporaryfolder.h"

#ifndef KESTRUM_EXECUTABLE
#error "KESTRUM_EXECUTABLE must name the kestrum executable"
#endif

extern char** environ;

namespace TestSupport
{
namespace
{
// An output file of the child: the given path, or a file with no name that
// goes when it is closed.
int OpenOutput(const std::string& irPath)
{
    // O_RDWR because the parent reads the output back through this same descriptor. O_CLOEXEC
    // keeps it out of children that other threads start meanwhile; the copies dup2 makes for the
    // child do not carry the flag.
    if (!irPath.empty()) return ::open(irPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string lTemplate = (std::filesystem::temp_directory_path() / "kestrum-output-XXXXXX").string();
    const int lFile = ::mkostemp(lTemplate.data(), O_CLOEXEC);
    // The data stays reachable through the open descriptor, and nothing is left to clean up even
    // if the test process dies.
    if (lFile >= 0) ::unlink(lTemplate.c_str());
    return lFile;
}

std::string ReadAll(int iFile)
{
    std::string lText;
    // The child wrote through the same open file, so the shared offset stands behind its output
    // and must go back to 0 before reading.
    char lBuffer[65536];
    ::lseek(iFile, 0, SEEK_SET);
    for (ssize_t lRead; (lRead = ::read(iFile, lBuffer, sizeof lBuffer)) != 0;)
    {
        if (lRead < 0)
        {
            if (errno == EINTR) continue;
            break;
        }
        lText.append(lBuffer, static_cast<std::size_t>(lRead));
    }
    ::close(iFile);
    return lText;
}

// This process's environment with irChanges set on top.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& irChanges)
{
    std::vector<std::string> lEnvironment;
    for (char** lppEntry = environ; *lppEntry; ++lppEntry)
    {
        const std::string lEntry = *lppEntry;
        bool lChanged = false;
        // The "=" makes the whole name count: a change to HOME drops "HOME=/a" but keeps
        // "HOMEDIR=/b". Old entries must go, since with two of one name a lookup could find the
        // old value.
        for (const auto& [lName, lValue] : irChanges) lChanged |= lEntry.rfind(lName + "=", 0) == 0;
        if (!lChanged) lEnvironment.push_back(lEntry);
    }
    for (const auto& [lName, lValue] : irChanges) lEnvironment.push_back(lName + "=" + lValue);
    return lEnvironment;
}

// Waits for the child until the deadline; true when it ended.
bool WaitUntil(pid_t iChild, std::chrono::steady_clock::time_point iDeadline, int* opStatus)
{
    // This descriptor becomes readable when the child ends, so poll wakes at once. Where the
    // kernel lacks the call it is -1, and the loop looks every 5 ms instead.
    const int lPidFile = static_cast<int>(::syscall(SYS_pidfd_open, iChild, 0));
    for (;;)
    {
        // Asked before the clock is read, so a child that has ended counts as ended even past the
        // deadline. Waiting for this one pid leaves the children of other threads alone.
        const pid_t lEnded = ::waitpid(iChild, opStatus, WNOHANG);
        if (lEnded == iChild) break;
        if (lEnded < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        const auto lLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(iDeadline - std::chrono::steady_clock::now());
        if (lLeft.count() <= 0)
        {
            if (lPidFile >= 0) ::close(lPidFile);
            // The child is still running or not yet reaped here; the caller has to kill it and
            // wait for it.
            return false;
        }
        if (lPidFile >= 0)
        {
            // Each wait is capped at 1 s: with 2500 ms left it polls for up to 1000, then looks
            // again. The cap also keeps the value within int.
            pollfd lPoll{lPidFile, POLLIN, 0};
            ::poll(&lPoll, 1, static_cast<int>(std::min<long long>(lLeft.count(), 1000)));
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (lPidFile >= 0) ::close(lPidFile);
    return true;
}
}  // namespace

std::string ProcessResult::Describe() const
{
    // The time limit is tested first, because the kill that enforces it normally sets mSignal as
    // well.
    std::string lEnd = mTimedOut      ? "killed at its time limit"
                       : mSignal != 0 ? "ended by signal " + std::to_string(mSignal)
                                      : "exit code " + std::to_string(mExitCode);
    return lEnd + "\n--- stdout\n" + mStdout + "\n--- stderr\n" + mStderr + "\n--- kestrum.log\n" + mLog;
}

ProcessResult RunProgram(const Command& irCommand)
{
    if (irCommand.mArguments.empty()) throw std::invalid_argument("no program to run");
    // The pointers in lArgv and lEnvp lead into these string vectors, which must not change before
    // exec. They are built before the fork because allocating memory in the child of a
    // multithreaded process can deadlock.
    std::vector<std::string> lArguments = irCommand.mArguments;
    std::vector<char*> lArgv;
    for (std::string& lrArgument : lArguments) lArgv.push_back(lrArgument.data());
    lArgv.push_back(nullptr);
    std::vector<std::string> lEnvironment = Environment(irCommand.mEnvironment);
    std::vector<char*> lEnvp;
    for (std::string& lrEntry : lEnvironment) lEnvp.push_back(lrEntry.data());
    lEnvp.push_back(nullptr);

    const int lOut = OpenOutput(irCommand.mStdoutPath);
    const int lErr = OpenOutput(irCommand.mStderrPath);
    const int lNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lOut < 0 || lErr < 0 || lNull < 0)
    {
        for (int lFile : {lOut, lErr, lNull})
            if (lFile >= 0) ::close(lFile);
        throw std::runtime_error("cannot open the output files of " + lArguments[0]);
    }

    const auto lDeadline = std::chrono::steady_clock::now() + irCommand.mTimeLimit;
    const pid_t lChild = ::fork();
    if (lChild < 0) throw std::runtime_error("fork failed");
    if (lChild == 0)
    {
        // Only async-signal-safe calls from here to exec. A group of its
        // own, so that the time bound ends whatever it started as well.
        ::setpgid(0, 0);
        // The folder changes before exec, so a relative program path is resolved from mFolder. A
        // failure here or in exec does not throw in the parent: it arrives as exit code 126 or
        // 127. _exit keeps the child from running the parent's exit handlers or flushing its
        // copied buffers.
        if (!irCommand.mFolder.empty() && ::chdir(irCommand.mFolder.c_str()) != 0) ::_exit(126);
        ::dup2(lNull, 0);
        ::dup2(lOut, 1);
        ::dup2(lErr, 2);
        ::execvpe(lArgv[0], lArgv.data(), lEnvp.data());
        ::_exit(127);
    }
    ::close(lNull);

    ProcessResult lResult;
    int lStatus = 0;
    if (!WaitUntil(lChild, lDeadline, &lStatus))
    {
        // The negative pid kills the whole group; the second kill reaches a child that has not yet
        // made its group. The pid cannot belong to another process meanwhile, as the child has not
        // been reaped.
        lResult.mTimedOut = true;
        ::kill(-lChild, SIGKILL);
        ::kill(lChild, SIGKILL);
        while (::waitpid(lChild, &lStatus, 0) < 0 && errno == EINTR)
        {
        }
    }
    // A child can still exit by itself between the deadline and the kill; its code is then
    // dropped, so a timed-out run keeps -1.
    if (WIFEXITED(lStatus) && !lResult.mTimedOut) lResult.mExitCode = WEXITSTATUS(lStatus);
    if (WIFSIGNALED(lStatus)) lResult.mSignal = WTERMSIG(lStatus);
    // ReadAll also closes the descriptor, so each may be read only once.
    lResult.mStdout = ReadAll(lOut);
    lResult.mStderr = ReadAll(lErr);
    return lResult;
}

const char* KestrumExecutable()
{
    return KESTRUM_EXECUTABLE;
}

ProcessResult RunKestrum(const TemporaryFolder& irFolder, const std::vector<std::string>& irArguments,
                         std::chrono::seconds iTimeLimit,
                         const std::vector<std::pair<std::string, std::string>>& irEnvironment)
{
    Command lCommand;
    lCommand.mArguments.push_back(KestrumExecutable());
    lCommand.mArguments.insert(lCommand.mArguments.end(), irArguments.begin(), irArguments.end());
    lCommand.mFolder = irFolder.Path();
    lCommand.mTimeLimit = iTimeLimit;
    lCommand.mEnvironment = irEnvironment;
    lCommand.mStdoutPath = irFolder.FilePath("stdout.txt");
    lCommand.mStderrPath = irFolder.FilePath("stderr.txt");
    ProcessResult lResult = RunProgram(lCommand);
    // RunProgram returns after the child has ended or been killed, so the log is not read while
    // kestrum is still writing it.
    lResult.mLog = irFolder.ReadFile("kestrum.log");
    return lResult;
}
}  // namespace TestSupport
