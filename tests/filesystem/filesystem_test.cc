/*
 * Checks the process-wide directory calls and the temporary files of ZFileSystem, along with their
 * failures. The tests change two things that belong to the whole process, the current directory
 * and $TMPDIR; the base fixture puts back the first and TemporaryDirectoryOverride the second.
 * Failures are provoked with real conditions on disk, such as a removed or overlong current
 * directory, and compared by text and system error code. The last tests follow names that are not
 * valid UTF-8 through the wide strings and back to the same file.
 */
#include "filesystem/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem/path.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;

namespace
{
class WorkingDirectoryTest : public PrivateDirectoryTest
{
};

// ExpectSystemCallFailure adds the line feed and the system's description itself, so this holds
// just the library's part.
const wchar_t GET_FAILED[] = L"ZFileSystem::GetCurrentWorkingDirectory: ::GetCurrentDirectoryW failed.";
}  // namespace

TEST_F(WorkingDirectoryTest, SetAndGetTheCurrentDirectory)
{
    ZFileSystem::SetCurrentWorkingDirectory(Wide(mDirectory).c_str());
    EXPECT_EQ(ZFileSystem::GetCurrentWorkingDirectory().str(), Wide(mDirectory));

    TestSupport::WriteWholeFile(PathOf("plain"), "x");
    // A name that does not exist and a name that is a plain file fail with different codes.
    for (const auto& [lName, lCode] : {std::pair<std::string, unsigned>{"missing", ENOENT}, {"plain", ENOTDIR}})
    {
        const std::wstring lPath = WidePathOf(lName);
        ExpectSystemCallFailure(
            [&] { ZFileSystem::SetCurrentWorkingDirectory(lPath.c_str()); },
            L"ZFileSystem::SetCurrentWorkingDirectory: ::SetCurrentDirectoryW failed for '" + lPath + L"'.", lCode);
        // A failed change must leave the current directory where it was.
        EXPECT_EQ(ZFileSystem::GetCurrentWorkingDirectory().str(), Wide(mDirectory));
    }
}

TEST_F(WorkingDirectoryTest, ARemovedCurrentDirectoryRaises)
{
    ASSERT_EQ(::mkdir(PathOf("gone").c_str(), 0755), 0);
    ASSERT_EQ(::chdir(PathOf("gone").c_str()), 0);
    // Linux lets an empty directory be removed while a process stands in it; asking for its path
    // then fails with ENOENT.
    ASSERT_EQ(::rmdir(PathOf("gone").c_str()), 0);
    ExpectSystemCallFailure([] { ZFileSystem::GetCurrentWorkingDirectory(); }, GET_FAILED, ENOENT);
}

TEST_F(WorkingDirectoryTest, ACurrentDirectoryBeyondThePathLimitRaises)
{
    ASSERT_EQ(::chdir(mDirectory.c_str()), 0);
    const std::string lName(200, 'd');
    int lDepth = 0;
    // Each level adds 201 characters, a slash and 200 letters. With the 4096 of Linux the loop
    // stops at 21 levels, 4221 characters, so the path is too long even without the part above.
    while (lDepth * 201 <= PATH_MAX)
    {
        ASSERT_EQ(::mkdir(lName.c_str(), 0755), 0);
        // Stepping in by the short relative name works at a depth where the full path would be
        // refused.
        ASSERT_EQ(::chdir(lName.c_str()), 0);
        ++lDepth;
    }
    char lBuffer[PATH_MAX];
    errno = 0;
    ASSERT_EQ(::getcwd(lBuffer, sizeof lBuffer), nullptr);
    // The expected code comes from the system's own getcwd and is saved at once, before another
    // call can change errno.
    const unsigned lCode = static_cast<unsigned>(errno);
    ExpectSystemCallFailure([] { ZFileSystem::GetCurrentWorkingDirectory(); }, GET_FAILED, lCode);

    // Climb out one level at a time: the whole path is too long for one call.
    for (; lDepth > 0; --lDepth)
    {
        ASSERT_EQ(::chdir(".."), 0);
        // The directory just left is empty, because the round before removed its child. The loop
        // ends back in mDirectory.
        ASSERT_EQ(::rmdir(lName.c_str()), 0);
    }
}

TEST_F(WorkingDirectoryTest, TheTemporaryDirectoryEndsWithASlash)
{
    {
        // An empty value counts like an unset one. Each block ends its override before the next
        // begins, so the old value is put back in between.
        TemporaryDirectoryOverride lOverride("");
        EXPECT_EQ(ZFileSystem::GetTemporaryDirectory().str(), L"/tmp/");
    }
    {
        TemporaryDirectoryOverride lOverride(mDirectory);
        EXPECT_EQ(ZFileSystem::GetTemporaryDirectory().str(), Wide(mDirectory) + L"/");
    }
    {
        // A slash that is already there is not doubled.
        TemporaryDirectoryOverride lOverride(mDirectory + "/");
        EXPECT_EQ(ZFileSystem::GetTemporaryDirectory().str(), Wide(mDirectory) + L"/");
    }
    {
        TemporaryDirectoryOverride lOverride(mDirectory);  // puts back what was there
        ::unsetenv("TMPDIR");
        EXPECT_EQ(ZFileSystem::GetTemporaryDirectory().str(), L"/tmp/");
    }
}

TEST_F(WorkingDirectoryTest, TemporaryFilesAreNewEmptyAndReadableByOthers)
{
    TemporaryDirectoryOverride lOverride(mDirectory);
    const std::wstring lPrefix = L"4242_17_";
    const std::wstring lFirst = ZFileSystem::CreateTemporaryFile(lPrefix.c_str()).str();
    // The first file still exists, so the same prefix has to lead to another name.
    const std::wstring lSecond = ZFileSystem::CreateTemporaryFile(lPrefix.c_str()).str();
    EXPECT_NE(lFirst, lSecond);
    for (const std::wstring& lName : {lFirst, lSecond})
    {
        // rfind with position 0 tests only the start of the name: directory, slash, prefix.
        EXPECT_EQ(lName.rfind(Wide(mDirectory) + L"/" + lPrefix, 0), 0u) << Narrow(lName);
        struct stat lStatus;
        ASSERT_EQ(::stat(Narrow(lName).c_str(), &lStatus), 0);
        EXPECT_EQ(lStatus.st_size, 0);
        // The mask drops the file type bits; 0644 lets the owner write and everybody read.
        EXPECT_EQ(lStatus.st_mode & 0777, 0644u);
    }
}

TEST_F(WorkingDirectoryTest, TemporaryFileFailures)
{
    {
        TemporaryDirectoryOverride lOverride(PathOf("missing"));
        // The failure text names the prefix, not the directory that is missing.
        ExpectSystemCallFailure([] { ZFileSystem::CreateTemporaryFile(L"pre"); },
                                L"ZFileSystem::CreateTemporaryFile: ::GetTempFileNameW failed for 'pre'.", ENOENT);
    }
    {
        // Too long for the system: nothing is made, after a debug report.
        TemporaryDirectoryOverride lOverride("/" + std::string(PATH_MAX, 't'));
        TestSupport::CountedDebugReports lReports;
        EXPECT_EQ(ZFileSystem::GetTemporaryDirectory().str(), L"");
        EXPECT_EQ(ZFileSystem::CreateTemporaryFile(L"pre").str(), L"");
        // Both calls return an empty text instead of throwing, and together they make two reports.
        EXPECT_EQ(lReports.Count(), 2u);
    }
}

// Names whose bytes are not UTF-8 (a byte 0xFF, a cut sequence): what the
// library hands out names the file the system gave it.
namespace
{
// 0xFF never occurs in UTF-8, 0xC3 lacks its second byte and 0xE2 0x82 its third. The hyphens also
// end the hex escapes before them.
const std::string kNotUtf8 = "t\xff-\xc3-\xe2\x82";
}  // namespace

TEST_F(WorkingDirectoryTest, ATemporaryFileInAFolderWhoseNameIsNotUtf8CanBeOpenedAndDeleted)
{
    ASSERT_EQ(::mkdir(PathOf(kNotUtf8).c_str(), 0755), 0);
    TemporaryDirectoryOverride lOverride(PathOf(kNotUtf8));
    const std::wstring lName = ZFileSystem::CreateTemporaryFile(L"pre").str();
    ASSERT_FALSE(lName.empty());
    EXPECT_EQ(lName.find(L'\uFFFD'), std::wstring::npos);
    EXPECT_TRUE(ZFileSystem::IsFile(lName.c_str()));
    {
        ZFileSystem::DescriptorHolder lFile(ZFileSystem::File::OpenDescriptor(lName.c_str(), 3, 0));
        EXPECT_GE(lFile.Get(), 0);
    }
    EXPECT_TRUE(ZFileSystem::File::Delete(lName.c_str(), nullptr));
    // An empty folder proves that the deletion hit the file that was created.
    EXPECT_EQ(TestSupport::FileNames(PathOf(kNotUtf8)), std::vector<std::string>{});
}

TEST_F(WorkingDirectoryTest, AWorkingDirectoryWhoseNameIsNotUtf8ComesBackAsItWas)
{
    ASSERT_EQ(::mkdir(PathOf(kNotUtf8).c_str(), 0755), 0);
    ASSERT_EQ(::chdir(PathOf(kNotUtf8).c_str()), 0);
    const std::wstring lDirectory = ZFileSystem::GetCurrentWorkingDirectory().str();
    // Leaving first makes the next call do real work; otherwise the check below would hold without
    // it.
    ASSERT_EQ(::chdir("/"), 0);
    ZFileSystem::SetCurrentWorkingDirectory(lDirectory.c_str());
    char lBuffer[PATH_MAX];
    ASSERT_NE(::getcwd(lBuffer, sizeof lBuffer), nullptr);
    // Compared as bytes from getcwd, so that no conversion can hide a difference.
    EXPECT_EQ(std::string(lBuffer), PathOf(kNotUtf8));
}

TEST_F(WorkingDirectoryTest, FoundNamesThatAreNotUtf8NameTheFilesFound)
{
    TestSupport::WriteWholeFile(PathOf(kNotUtf8 + ".txt"), "x");
    ZBase::StrongPtr<ZDataType::StringCollection> lFoundPtr(ZFileSystem::FindFiles(WidePathOf("*.txt").c_str()));
    ASSERT_EQ(lFoundPtr->GetCount(), 1u);
    const std::wstring lName = lFoundPtr->Get(0);
    EXPECT_TRUE(ZFileSystem::IsFile(lName.c_str()));
    EXPECT_EQ(ZFileSystem::File::GetSize(lName.c_str()), 1u);
    EXPECT_TRUE(ZFileSystem::File::Delete(lName.c_str(), nullptr));
    // The test library looks for the original byte name, independently of the wide one used for
    // deleting.
    EXPECT_FALSE(TestSupport::FileExists(PathOf(kNotUtf8 + ".txt")));
}
