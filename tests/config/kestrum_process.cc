#include "kestrum_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef KESTRUM_EXECUTABLE
#error "KESTRUM_EXECUTABLE must name the kestrum executable"
#endif

namespace ConfigTest
{
PrivateDirectory::PrivateDirectory()
{
    std::string lTemplate = (std::filesystem::temp_directory_path() / "kestrum-config-XXXXXX").string();
    if (::mkdtemp(lTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mPath = lTemplate;
}

PrivateDirectory::~PrivateDirectory()
{
    std::error_code lIgnored;
    std::filesystem::remove_all(mPath, lIgnored);
}

void PrivateDirectory::WriteFile(const std::string& irName, const std::string& irContent) const
{
    std::ofstream lFile(FilePath(irName), std::ios::binary | std::ios::trunc);
    lFile << irContent;
    if (!lFile) throw std::runtime_error("cannot write " + FilePath(irName));
}

std::string ReadWholeFile(const std::string& irPath)
{
    std::ifstream lFile(irPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(lFile), std::istreambuf_iterator<char>());
}

KestrumResult RunKestrum(const PrivateDirectory& irDirectory, const std::vector<std::string>& irArguments)
{
    const std::string lStdoutPath = irDirectory.FilePath("stdout.txt");
    const std::string lStderrPath = irDirectory.FilePath("stderr.txt");
    std::vector<char*> lArgv;
    std::string lProgram = KESTRUM_EXECUTABLE;
    lArgv.push_back(lProgram.data());
    std::vector<std::string> lArguments = irArguments;
    for (std::string& lArgument : lArguments) lArgv.push_back(lArgument.data());
    lArgv.push_back(nullptr);

    pid_t lChild = ::fork();
    if (lChild < 0) throw std::runtime_error("fork failed");
    if (lChild == 0)
    {
        // Only async-signal-safe calls from here to exec.
        int lOut = ::open(lStdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int lErr = ::open(lStderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (lOut < 0 || lErr < 0 || ::chdir(irDirectory.GetPath().c_str()) != 0) ::_exit(126);
        ::dup2(lOut, 1);
        ::dup2(lErr, 2);
        ::execv(lArgv[0], lArgv.data());
        ::_exit(127);
    }
    int lStatus = 0;
    while (::waitpid(lChild, &lStatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");

    KestrumResult lResult;
    lResult.mExitCode = WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
    lResult.mStdout = ReadWholeFile(lStdoutPath);
    lResult.mStderr = ReadWholeFile(lStderrPath);
    lResult.mLog = ReadWholeFile(irDirectory.FilePath("kestrum.log"));
    return lResult;
}
}  // namespace ConfigTest
