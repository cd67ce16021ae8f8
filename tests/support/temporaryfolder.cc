/*
 * Creates a uniquely named folder for a test and scopes changes to the environment and the working
 * directory. Each constructor stores what its destructor needs: the folder's path, the earlier
 * value or the earlier directory. Environment and working directory belong to the whole process,
 * so nested objects must go in reverse order of creation to restore the right state.
 */
#include "tests/support/temporaryfolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "tests/support/files.h"

namespace TestSupport
{
namespace
{
// "kestrum-<suite>.<test>-" with every other character than a letter, a
// digit, "." and "-" made "_"; "kestrum-test-" outside a test.
std::string FolderPrefix()
{
    const testing::TestInfo* lpInfo = testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterized tests contain "/", which must not reach the path: suite
    // "Postgres/Load" with test "Runs/server" gives "kestrum-Postgres_Load.Runs_server-".
    std::string lName = lpInfo ? std::string(lpInfo->test_suite_name()) + "." + lpInfo->name() : "test";
    for (char& lrChar : lName)
        if (!std::isalnum(static_cast<unsigned char>(lrChar)) && lrChar != '.' && lrChar != '-') lrChar = '_';
    // A file name has room for 255 bytes.
    return "kestrum-" + lName.substr(0, 120) + "-";
}
}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& irBase)
{
    const std::filesystem::path lBase =
        irBase.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(irBase);
    std::string lTemplate = (lBase / (FolderPrefix() + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X characters, so lTemplate holds the real path
    // afterwards.
    if (::mkdtemp(lTemplate.data()) == nullptr) throw std::runtime_error("cannot make a folder " + lTemplate);
    // The temporary folder may be reached through a link; resolving it lets tests compare Path()
    // with real paths.
    mPath = std::filesystem::canonical(lTemplate).string();
}

TemporaryFolder::~TemporaryFolder()
{
    if (testing::Test::HasFailure())
    {
        std::cerr << "kept for a look: " << mPath << std::endl;
        return;
    }
    // A test may have taken away the rights that removing needs.
    std::error_code lIgnored;
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 lIgnored);
    // A directory gets its rights before increment descends into it, so locked subfolders are
    // opened on the way down. Links are left out because permissions() follows them and would
    // change a target that may lie outside the folder. Errors go to lIgnored, as a destructor must
    // not throw.
    for (auto lEntry = std::filesystem::recursive_directory_iterator(mPath, lIgnored);
         lEntry != std::filesystem::recursive_directory_iterator(); lEntry.increment(lIgnored))
        if (lEntry->is_directory(lIgnored) && !lEntry->is_symlink(lIgnored))
            std::filesystem::permissions(lEntry->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, lIgnored);
    std::filesystem::remove_all(mPath, lIgnored);
}

void TemporaryFolder::WriteFile(const std::string& irName, const std::string& irContent) const
{
    WriteWholeFile(FilePath(irName), irContent);
}

std::string TemporaryFolder::ReadFile(const std::string& irName) const
{
    return ReadWholeFile(FilePath(irName));
}

bool TemporaryFolder::Has(const std::string& irName) const
{
    // With an error code, a failed lookup gives false instead of an exception.
    std::error_code lNoEntry;
    return std::filesystem::exists(FilePath(irName), lNoEntry);
}

std::vector<std::string> TemporaryFolder::FileNames() const
{
    // The qualifier is needed: a plain FileNames would find this member and not the free function.
    return TestSupport::FileNames(mPath);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const std::string& irName, const std::string& irValue)
    : mName(irName)
{
    // mSaved stays nullopt for an unset variable, which keeps "unset" apart from "set to an empty
    // value" when the destructor restores it.
    if (const char* lpcValue = std::getenv(irName.c_str())) mSaved = lpcValue;
    ::setenv(irName.c_str(), irValue.c_str(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (mSaved)
        ::setenv(mName.c_str(), mSaved->c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& irFolder)
    : mSaved(std::filesystem::current_path().string())
{
    // Throws when the folder cannot be entered; the working directory is then unchanged and no
    // destructor runs.
    std::filesystem::current_path(irFolder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // The saved folder may be gone by now; the error code keeps that from throwing out of the
    // destructor.
    std::error_code lIgnored;
    std::filesystem::current_path(mSaved, lIgnored);
}
}  // namespace TestSupport
