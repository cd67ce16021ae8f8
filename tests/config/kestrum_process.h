// Runs the real kestrum executable in a private working directory and
// collects what it left: exit code, stdout, stderr and kestrum.log.
#pragma once

#include <string>
#include <vector>

namespace ConfigTest
{
struct KestrumResult
{
    int mExitCode = -1;  // -1 when it did not exit normally
    std::string mStdout;
    std::string mStderr;
    std::string mLog;
};

// A fresh directory under the system's temporary directory; removed with
// everything in it when the object goes.
class PrivateDirectory
{
public:
    PrivateDirectory();
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::string& GetPath() const { return mPath; }
    std::string FilePath(const std::string& irName) const { return mPath + "/" + irName; }
    void WriteFile(const std::string& irName, const std::string& irContent) const;

private:
    std::string mPath;
};

std::string ReadWholeFile(const std::string& irPath);

// Starts kestrum with the arguments in irDirectory, waits for it and reads
// its output and log.
KestrumResult RunKestrum(const PrivateDirectory& irDirectory, const std::vector<std::string>& irArguments);
}  // namespace ConfigTest
