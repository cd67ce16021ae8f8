/*
 * Checks the path functions of ZFileSystem in two halves. The first works on text alone: a table
 * pairs calls with the text they must give, for Windows style, POSIX style and a style that is
 * neither. The second works in a private directory and covers full paths, attribute tests and
 * FindFiles, whose results must name the files really found. The halves differ in how they treat
 * "..": joining and normalising resolve it in the text, while full paths and searches leave it to
 * the file system, because a link can make the two answers differ.
 */
#include "filesystem/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "filesystem_test_support.h"

using namespace FileSystemTest;
using namespace ZFileSystem;

namespace
{
// The Text overloads bring the different result types to one wide string, so that one table can
// hold them all. Do not pass a plain wide-character pointer: it would convert to bool and choose
// this overload, giving "true" for any pointer that is not null.
std::wstring Text(bool iValue)
{
    return iValue ? L"true" : L"false";
}
std::wstring Text(const ZBase::ReturnWString& irText)
{
    return irText.str();
}
// Brackets and bars keep empty parts visible: the parts "", "a", "", "b" become "[|a||b]".
std::wstring Text(const std::vector<std::wstring>& irParts)
{
    std::wstring lText = L"[";
    for (std::size_t i = 0; i < irParts.size(); ++i) lText += (i ? L"|" : L"") + irParts[i];
    return lText + L"]";
}
// Takes the parts by value because NormalizePathParts changes the list it is given; the changed
// copy is what gets compared.
std::wstring Normalized(std::vector<std::wstring> iParts, bool iAbsolute, PathStyle iStyle)
{
    NormalizePathParts(iParts, iAbsolute, iStyle);
    return Text(iParts);
}

// A value the functions take for neither Windows nor POSIX. The cases with it show the fallback:
// nothing is split, no separator is put in when joining, and no path counts as absolute.
const PathStyle OTHER_STYLE = 7;

struct PathCase_t
{
    const char* mName;
    // Held as a function so that the call runs in the test's loop, next to its check, and not
    // while the table is being built.
    std::function<std::wstring()> mResult;
    std::wstring mExpected;
};
}  // namespace

// Calls without a style follow the Windows rules: both kinds of slash separate, and joined paths
// come out with backslashes. GetExtension does not split the path first, so "a.b/c" gives "b/c".
// GetDirectoryPart looks for a slash before it considers a backslash, so "a/b\c" gives "a".
TEST(Path, TextFunctions)
{
    // How far ".." climbs depends on the root. For "C:\a\b" with "..\..\..\c", two steps remove b
    // and a and the third is dropped at the drive, leaving "C:\c". For the relative "a" with
    // "..\..\b", the first step removes a and the second has to stay, leaving "..\b". On a network
    // path the server and the share both belong to the root, so neither can be climbed over.
    const PathCase_t lCases[] = {
        // Joining.
        {"join: .. climbs one level", [] { return Text(JoinPath(L"C:\\a\\b", L"..\\c")); }, L"C:\\a\\c"},
        {"join: .. stops at the drive root", [] { return Text(JoinPath(L"C:\\a\\b", L"..\\..\\..\\c")); }, L"C:\\c"},
        {"join: a rooted name keeps the base's drive", [] { return Text(JoinPath(L"C:\\a", L"\\x\\y")); }, L"C:\\x\\y"},
        {"join: a rooted name on a relative base", [] { return Text(JoinPath(L"a\\b", L"\\x")); }, L"\\x"},
        {"join: .. stops at the network share", [] { return Text(JoinPath(L"\\\\srv\\share\\d", L"..\\..\\e")); },
         L"\\\\srv\\share\\e"},
        {"join: . disappears", [] { return Text(JoinPath(L"C:\\a", L".\\b\\.\\c")); }, L"C:\\a\\b\\c"},
        {"join: onto .", [] { return Text(JoinPath(L".", L"x")); }, L"x"},
        {"join: relative .. stays when nothing is left to climb", [] { return Text(JoinPath(L"a", L"..\\..\\b")); },
         L"..\\b"},
        {"join: an absolute name replaces the base", [] { return Text(JoinPath(L"C:\\a", L"D:/x/../y")); }, L"D:\\y"},
        {"join: slashes become backslashes", [] { return Text(JoinPath(L"C:/a", L"b/c")); }, L"C:\\a\\b\\c"},
        {"join posix: ..", [] { return Text(JoinPath(L"/a/b", L"../c", PATH_STYLE_POSIX)); }, L"/a/c"},
        {"join posix: an absolute name", [] { return Text(JoinPath(L"/a", L"/x/./y", PATH_STYLE_POSIX)); }, L"/x/y"},
        {"join posix: .. stops at the root", [] { return Text(JoinPath(L"/a", L"../../..", PATH_STYLE_POSIX)); }, L"/"},
        {"join posix: doubled and trailing separators",
         [] { return Text(JoinPath(L"a/b", L"c//d/", PATH_STYLE_POSIX)); }, L"a/b/c/d"},
        {"join posix: a backslash is a plain character",
         [] { return Text(JoinPath(L"/a", L"b\\..\\c", PATH_STYLE_POSIX)); }, L"/a/b\\..\\c"},
        {"join: another style joins without a separator", [] { return Text(JoinPath(L"a", L"b", OTHER_STYLE)); },
         L"ab"},
        {"append: a rooted name is appended", [] { return Text(AppendPath(L"C:\\a", L"\\b")); }, L"C:\\a\\b"},
        // Normalising.
        {"normalise: a and .. leave .",
         [] {
             // The two parts cancel out, and a relative path with nothing left is written as "."
             // so that it still names a directory. A list that was empty from the start stays
             // empty, as a later case shows.
             return Normalized({L"a", L".."}, false, PATH_STYLE_WINDOWS);
         },
         L"[.]"},
        {"normalise: .. right after the network root",
         [] {
             // The two empty parts stand for the leading double backslash. Together with the
             // server and the share they form the root, so the ".." behind them is dropped.
             return Normalized({L"", L"", L"srv", L"share", L".."}, true, PATH_STYLE_WINDOWS);
         },
         L"[||srv|share]"},
        {"normalise: a leading .. of a relative path stays",
         [] {
             // A relative path has no root to stop at, so a leading ".." carries meaning and is
             // kept; the "." at the end goes.
             return Normalized({L"..", L"a", L"."}, false, PATH_STYLE_WINDOWS);
         },
         L"[..|a]"},
        {"normalise posix: .. right after the root",
         [] {
             // Here the single empty part at the front is the root and must survive, while the
             // empty part at the end is just a trailing slash and is removed.
             return Normalized({L"", L"..", L"a", L""}, true, PATH_STYLE_POSIX);
         },
         L"[|a]"},
        {"normalise: another style keeps empty components and ..",
         [] {
             // Only the "." is taken out for this style.
             return Normalized({L"a", L"", L"..", L"."}, false, OTHER_STYLE);
         },
         L"[a||..]"},
        {"normalise: an empty list stays empty", [] { return Normalized({}, false, PATH_STYLE_WINDOWS); }, L"[]"},
        // Concatenating.
        {"concatenate: a drive letter alone is the drive root", [] { return Text(ConcatenatePath({L"C:"})); }, L"C:\\"},
        {"concatenate: the network root alone",
         [] {
             // Two empty parts mean the network root and give two backslashes; under POSIX one
             // empty part is the root and gives "/".
             return Text(ConcatenatePath({L"", L""}));
         },
         L"\\\\"},
        {"concatenate posix: the root alone", [] { return Text(ConcatenatePath({L""}, PATH_STYLE_POSIX)); }, L"/"},
        {"concatenate: nothing", [] { return Text(ConcatenatePath({})); }, L""},
        // Splitting and roots.
        {"split: leading, doubled and trailing separators", [] { return Text(SplitPath(L"\\a\\\\b/")); }, L"[|a||b]"},
        {"split posix: only slashes", [] { return Text(SplitPath(L"a\\b/c", PATH_STYLE_POSIX)); }, L"[a\\b|c]"},
        {"split: another style splits nothing", [] { return Text(SplitPath(L"a/b", OTHER_STYLE)); }, L"[a/b]"},
        {"absolute: drive root with a slash", [] { return Text(IsAbsolutePath(L"C:/x")); }, L"true"},
        {"absolute: a drive letter alone", [] { return Text(IsAbsolutePath(L"c:")); }, L"false"},
        {"absolute: a digit is no drive", [] { return Text(IsAbsolutePath(L"1:\\x")); }, L"false"},
        {"absolute: network", [] { return Text(IsAbsolutePath(L"\\\\srv")); }, L"true"},
        {"absolute: a slash path is not a Windows one", [] { return Text(IsAbsolutePath(L"/x")); }, L"false"},
        {"absolute posix", [] { return Text(IsAbsolutePath(L"/x", PATH_STYLE_POSIX)); }, L"true"},
        {"absolute: another style", [] { return Text(IsAbsolutePath(L"/x", OTHER_STYLE)); }, L"false"},
        {"starts with a separator", [] { return Text(StartsWithSeparator(L"/x")); }, L"true"},
        {"root of a drive path", [] { return GetPathRoot(L"C:\\a\\b"); }, L"C:\\"},
        {"root of a network path", [] { return GetPathRoot(L"\\\\srv\\share\\d"); }, L"\\\\srv\\share"},
        {"root of a network path without a share", [] { return GetPathRoot(L"\\\\srv"); }, L"\\\\srv"},
        // Parts.
        {"extension", [] { return Text(GetExtension(L"C:\\d\\f.txt")); }, L"txt"},
        {"extension: none", [] { return Text(GetExtension(L"/d/f")); }, L""},
        {"extension: the last dot", [] { return Text(GetExtension(L"f.tar.gz")); }, L"gz"},
        {"extension: cut at whitespace", [] { return Text(GetExtension(L"f.txt extra")); }, L"txt"},
        {"extension: the last dot of the whole path", [] { return Text(GetExtension(L"a.b/c")); }, L"b/c"},
        {"directory part of a plain name", [] { return Text(GetDirectoryPart(L"f")); }, L"."},
        {"directory part", [] { return Text(GetDirectoryPart(L"/a/b")); }, L"/a"},
        {"directory part: backslashes", [] { return Text(GetDirectoryPart(L"a\\b\\c")); }, L"a\\b"},
        {"directory part: the last slash wins", [] { return Text(GetDirectoryPart(L"a/b\\c")); }, L"a"},
        {"name part of a plain name", [] { return Text(GetNamePart(L"f")); }, L"f"},
        {"name part", [] { return Text(GetNamePart(L"/a/b.c")); }, L"b.c"},
        {"name without extension", [] { return Text(GetNameWithoutExtension(L"/a.d/f.tar.gz")); }, L"f.tar"},
        {"name without extension: none", [] { return Text(GetNameWithoutExtension(L"/a.d/f")); }, L"f"},
        {"parent of a directory", [] { return Text(GetParentDirectory(L"C:\\a\\b\\")); }, L"C:\\a\\"},
        {"parent at the drive root", [] { return Text(GetParentDirectory(L"C:\\a")); }, L"C:\\"},
        {"parent of the drive root", [] { return Text(GetParentDirectory(L"C:\\")); }, L""},
        {"parent of a slash path", [] { return Text(GetParentDirectory(L"/a/b")); }, L"/a/"},
        {"parent of nothing", [] { return Text(GetParentDirectory(nullptr)); }, L""},
        {"unc form of a slash path", [] { return Text(ToUncPath(L"/srv/share/f")); }, L"\\\\srv\\share\\f"},
        {"unc form of a drive path", [] { return Text(ToUncPath(L"C:/x")); }, L"C:/x"},
        {"unc form of a relative path", [] { return Text(ToUncPath(L"a/b")); }, L"a/b"},
    };
    // EXPECT_EQ goes on after a failure, so one run lists each failing case by its name.
    for (const PathCase_t& lCase : lCases) EXPECT_EQ(lCase.mResult(), lCase.mExpected) << lCase.mName;
}

TEST(Path, ANullTextIsReportedAndTakenAsEmpty)
{
    TestSupport::CountedDebugReports lReports;
    // The null base counts as empty, so the name comes back alone and without a separator. The
    // number of reports is left open; there must be at least one.
    EXPECT_EQ(JoinPath(nullptr, L"x").str(), L"x");
    EXPECT_GE(lReports.Count(), 1u);
}

namespace
{
class PathOnDiskTest : public PrivateDirectoryTest
{
protected:
    std::vector<std::wstring> Found(const std::wstring& irPattern)
    {
        // The caller owns the collection that FindFiles returns; the holder frees it after the
        // names have been copied out.
        ZBase::StrongPtr<ZDataType::StringCollection> lFoundPtr(FindFiles(irPattern.c_str()));
        std::vector<std::wstring> lNames;
        for (std::size_t i = 0; i < lFoundPtr->GetCount(); ++i) lNames.push_back(lFoundPtr->Get(i));
        // Directory entries come in no fixed order, so the names are sorted to make whole lists
        // comparable.
        std::sort(lNames.begin(), lNames.end());
        return lNames;
    }
};
}  // namespace

// ".." is left to the file system: behind a link it leads elsewhere than
// its text says.
TEST_F(PathOnDiskTest, FullPathsCompleteRelativeNamesWithTheCurrentDirectory)
{
    ASSERT_EQ(::chdir(mDirectory.c_str()), 0);
    // "." and doubled slashes disappear, but "b/.." stays, since b could be a link.
    EXPECT_EQ(GetFullPath(L"a/./b/../c").str(), Wide(mDirectory) + L"/a/b/../c");
    EXPECT_EQ(GetFullPath(L"./a//b").str(), Wide(mDirectory) + L"/a/b");
    EXPECT_EQ(GetFullPath(L"/x/../y").str(), L"/x/../y");  // absolute paths stay as they are
}

namespace
{
// "lnk" leads to "real/sub", so "lnk/../x" is "real/x"; the folder "x"
// beside "lnk" is what the text "lnk/../x" would say.
class PathBehindALinkTest : public PathOnDiskTest
{
protected:
    // A fatal failure in here makes the test library skip the test body, so the tests can rely on
    // the whole layout.
    void SetUp() override
    {
        // mkdir makes one level at a time, so "real" has to come before the folders inside it.
        for (const char* lpcFolder : {"real", "real/sub", "real/x", "x"})
            ASSERT_EQ(::mkdir(PathOf(lpcFolder).c_str(), 0755), 0);
        TestSupport::WriteWholeFile(PathOf("real/x/behind.txt"), "behind the link");
        // The two folders named "x" hold files with different names, so a result shows at once
        // which of them was searched.
        TestSupport::WriteWholeFile(PathOf("x/beside.txt"), "beside the link");
        // A relative link target is resolved from the folder that holds the link, so it works
        // whatever the current directory is.
        ASSERT_EQ(::symlink("real/sub", PathOf("lnk").c_str()), 0);
    }
};
}  // namespace

TEST_F(PathBehindALinkTest, FindFilesNamesTheFilesOfTheFolderItSearched)
{
    const std::vector<std::wstring> lFound = Found(WidePathOf("lnk/../x/*"));
    // Stops the test on a mismatch, because the next line uses the first element. The name keeps
    // "lnk/.." as it was given; shortened to "x/behind.txt" it would name no file.
    ASSERT_EQ(lFound, std::vector<std::wstring>{WidePathOf("lnk/../x/behind.txt")});
    EXPECT_EQ(TestSupport::ReadWholeFile(Narrow(lFound[0])), "behind the link");
}

TEST_F(PathBehindALinkTest, AFullPathNamesTheFileThatTheRelativeNameNames)
{
    ASSERT_EQ(::chdir(mDirectory.c_str()), 0);
    const std::wstring lFullPath = GetFullPath(L"lnk/../x/behind.txt").str();
    EXPECT_EQ(lFullPath, WidePathOf("lnk/../x/behind.txt"));
    // The text alone could look right and still lead nowhere, so the path is also tried on the
    // disk.
    EXPECT_TRUE(IsFile(lFullPath.c_str()));
}

TEST_F(PathOnDiskTest, AttributeTests)
{
    TestSupport::WriteWholeFile(PathOf("file"), "x");
    TestSupport::WriteWholeFile(PathOf("read-only"), "x");
    ASSERT_EQ(::chmod(PathOf("read-only").c_str(), 0444), 0);
    const struct
    {
        // An empty name stands for the private directory itself. "file/below" goes through a plain
        // file as if it were a folder, and must give plain false answers like a missing name.
        std::string mName;
        bool mExists, mDirectory, mFile, mWritable;
    } lCases[] = {
        {"file", true, false, true, true},
        {"read-only", true, false, true, false},
        {"", true, true, false, true},
        {"missing", false, false, false, false},
        {"file/below", false, false, false, false},
    };
    for (const auto& lCase : lCases)
    {
        SCOPED_TRACE(lCase.mName);
        const std::wstring lPath = lCase.mName.empty() ? Wide(mDirectory) : WidePathOf(lCase.mName);
        EXPECT_EQ(Exists(lPath.c_str()), lCase.mExists);
        EXPECT_EQ(IsDirectory(lPath.c_str()), lCase.mDirectory);
        EXPECT_EQ(IsFile(lPath.c_str()), lCase.mFile);
        EXPECT_EQ(IsWritable(lPath.c_str()), lCase.mWritable);
    }
    // A null path is answered with false too.
    EXPECT_FALSE(Exists(nullptr));
}

TEST_F(PathOnDiskTest, FindFilesJoinsEachMatchToThePatternsDirectory)
{
    ASSERT_EQ(::mkdir(PathOf("d").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(PathOf("d/sub").c_str(), 0755), 0);
    // "d/sub/deeper.txt" appears in none of the expected lists: the search stays in one folder,
    // and "*" finds "sub" merely as an entry.
    for (const char* lpcName : {"d/a.txt", "d/b.txt", "d/c.log", "d/.hidden.txt", "d/sub/deeper.txt"})
        TestSupport::WriteWholeFile(PathOf(lpcName), "x");
    const std::wstring lDirectory = WidePathOf("d");

    const struct
    {
        std::wstring mPattern;
        // Written in the order Found sorts into, with ".hidden.txt" first because a dot comes
        // before the letters. Unlike in a shell, "*" also matches names that begin with a dot. A
        // pattern without a match gives an empty list, not a failure.
        std::vector<std::wstring> mFound;
    } lCases[] = {
        {lDirectory + L"/*.txt", {lDirectory + L"/.hidden.txt", lDirectory + L"/a.txt", lDirectory + L"/b.txt"}},
        {lDirectory + L"/*",
         {lDirectory + L"/.hidden.txt", lDirectory + L"/a.txt", lDirectory + L"/b.txt", lDirectory + L"/c.log",
          lDirectory + L"/sub"}},
        {lDirectory + L"/?.log", {lDirectory + L"/c.log"}},
        {lDirectory + L"/b.txt", {lDirectory + L"/b.txt"}},
        {lDirectory + L"/*.none", {}},
    };
    for (const auto& lCase : lCases) EXPECT_EQ(Found(lCase.mPattern), lCase.mFound) << Narrow(lCase.mPattern);

    // A pattern without a directory searches the current one and gives plain names.
    ASSERT_EQ(::chdir(PathOf("d").c_str()), 0);
    EXPECT_EQ(Found(L"*.log"), std::vector<std::wstring>{L"c.log"});
}

TEST_F(PathOnDiskTest, FindFilesInADirectoryThatCannotBeSearchedThrows)
{
    TestSupport::WriteWholeFile(PathOf("plain"), "x");
    // Unlike a pattern that matches nothing, a folder that is missing or is really a plain file
    // raises, each with its own system code.
    for (const auto& [lPattern, lCode] : {std::pair<std::string, unsigned>{"missing/*", ENOENT}, {"plain/*", ENOTDIR}})
    {
        const std::wstring lPath = WidePathOf(lPattern);
        // The delete matters if FindFiles returns after all: the list is freed, and the helper
        // then reports the absent exception. The expected text does not include the path.
        ExpectSystemCallFailure([&] { delete FindFiles(lPath.c_str()); }, L"Unable to find file", lCode);
    }
}
