// A fresh folder of one test under the system's temporary folder, and the
// scoped changes a test makes around it (an environment variable such as
// TMPDIR, the working directory). Used on the test's own thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
// Created under irBase (default: $TMPDIR, else /tmp) with a name after the
// running test; removed with everything in it when the object goes, or
// kept and named on stderr when the test has failed, for a look.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& irBase = "");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The real path (no link in it), without a "/" at the end.
    const std::string& Path() const { return mPath; }
    std::string FilePath(const std::string& irName) const { return mPath + "/" + irName; }
    void WriteFile(const std::string& irName, const std::string& irContent) const;
    std::string ReadFile(const std::string& irName) const;
    bool Has(const std::string& irName) const;
    // The names of the entries, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::string mPath;
};

// Sets an environment variable while the object lives, then puts back what
// was there (or unsets it).
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const std::string& irName, const std::string& irValue);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string mName;
    std::optional<std::string> mSaved;
};

// Makes a folder the working directory while the object lives.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::string& irFolder);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string mSaved;
};
}  // namespace TestSupport
