// Copy files and CSV files byte by byte, the COPY statement's text, and
// files that never stay behind. No server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "codefromybimport/copystatement.h"
#include "codefromybimport/odbcwrapper_copysettings.h"
#include "tests/buffers/buffers_support.h"
#include "zbase/message.h"
#include "zbase/process.h"

using namespace buffers_support;

namespace
{
class CopyFile : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedRemotePath = ZSQLTEST::gRemotePath;
        mRemote = mTemporary.FilePath("remote") + "/";
        std::filesystem::create_directories(mRemote);
        ZSQLTEST::gRemotePath = Wide(mRemote);
    }
    void TearDown() override { ZSQLTEST::gRemotePath = mSavedRemotePath; }

    // The copy file of the tables, read back from the remote folder.
    std::string CopyFileOf(std::vector<ZBase::SmartPtrI<ZDb::Table>> iTables)
    {
        std::wstring lPath;
        ODBCWrapper::WriteTablesToCopyFile(iTables, lPath);
        EXPECT_EQ(Narrow(lPath).rfind(mRemote, 0), 0u) << Narrow(lPath);
        std::string lContent = TestSupport::ReadWholeFile(Narrow(lPath));
        std::filesystem::remove(Narrow(lPath));
        return lContent;
    }

    std::string CsvFileOf(const ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
    {
        std::wstring lPath;
        ODBCWrapper::WriteTableToCSVFile(irTablePtr.Get(), lPath);
        std::string lContent = TestSupport::ReadWholeFile(Narrow(lPath));
        std::filesystem::remove(Narrow(lPath));
        return lContent;
    }

    PrivateTemporaryDirectory mTemporary;
    std::string mRemote;
    std::wstring mSavedRemotePath;
};

struct EscapeCase_t
{
    CellText mCell;
    std::string mWritten;  // in both kinds of file
};

const EscapeCase_t kEscapeCases[] = {
    {"plain", "plain"},
    {"a,b", "a\\,b"},
    {"a\\b", "a\\\\b"},
    {"a|b", "a\\|b"},
    {"line1\nline2", "line1\\nline2"},
    {"cr\r\n", "cr\\r\\n"},
    {"\\N", "\\\\N"},
    {"'quoted' \"twice\"\t", "'quoted' \"twice\"\t"},
    {"Grüße 漢字 \xF0\x9F\x98\x80", "Grüße 漢字 \xF0\x9F\x98\x80"},
    {"", ""},
    {std::nullopt, "\\N"},
};
}  // namespace

TEST_F(CopyFile, OneFieldPerColumnSeparatedByBarsAndEachRowEndedByALineFeed)
{
    ZBase::SmartPtrI<ZDb::Table> lFirstPtr = MakeTable(3, {{"1", "2", "3"}, {"4", "a|b", "6"}});
    ZBase::SmartPtrI<ZDb::Table> lSecondPtr = MakeTable(3, {{"7", "", std::nullopt}});
    EXPECT_EQ(CopyFileOf({lFirstPtr, lSecondPtr}), "1|2|3\n4|a\\|b|6\n7||\\N\n");
}

TEST_F(CopyFile, CsvCellsAreSeparatedByCommas)
{
    EXPECT_EQ(CsvFileOf(MakeTable(3, {{"1", "a,b", "x"}, {"", std::nullopt, "y|z"}})), "1,a\\,b,x\n,\\N,y\\|z\n");
}

TEST_F(CopyFile, EveryValueIsEscapedTheSameWayInBothFiles)
{
    for (const EscapeCase_t& lCase : kEscapeCases)
    {
        SCOPED_TRACE(lCase.mCell ? *lCase.mCell : "NULL");
        ZBase::SmartPtrI<ZDb::Table> lTablePtr = MakeTable(2, {{"1", lCase.mCell}});
        EXPECT_EQ(CopyFileOf({lTablePtr}), "1|" + lCase.mWritten + "\n");
        EXPECT_EQ(CsvFileOf(lTablePtr), "1," + lCase.mWritten + "\n");
        if (!lCase.mCell) continue;
        std::string lEscaped = "untouched";
        const bool lChanged = ODBCWrapper::EscapeField(*lCase.mCell, ',', '\\', lEscaped);
        EXPECT_EQ(lChanged, lCase.mWritten != *lCase.mCell);
        EXPECT_EQ(lEscaped, lChanged ? lCase.mWritten : "untouched") << "nothing to escape leaves the output as it was";
    }
}

TEST_F(CopyFile, EscapeFieldEscapesTheGivenSeparatorAndEscapeCharacter)
{
    std::string lEscaped;
    EXPECT_TRUE(ODBCWrapper::EscapeField("a;b#c", ';', '#', lEscaped));
    EXPECT_EQ(lEscaped, "a#;b##c");
    EXPECT_TRUE(ODBCWrapper::EscapeField("x\ny", ';', '#', lEscaped));
    EXPECT_EQ(lEscaped, "x#ny");
}

TEST_F(CopyFile, AnEmptyListGivesAnEmptyFile)
{
    EXPECT_EQ(CopyFileOf({}), "");
}

TEST_F(CopyFile, TheCopyIsReadableByOthersAndTheLocalFileIsGone)
{
    const mode_t lOldMask = ::umask(077);
    std::vector<ZBase::SmartPtrI<ZDb::Table>> lTables{MakeNumberedRows(1, 3)};
    std::wstring lPath;
    ODBCWrapper::WriteTablesToCopyFile(lTables, lPath);
    ::umask(lOldMask);

    const std::string lName = Narrow(ZSQLTEST::FileNameOf(lPath));
    const std::string lPrefix =
        std::to_string(ZBase::GetCurrentProcessID()) + "_" + std::to_string(ZBase::GetCurrentThreadID()) + "_";
    EXPECT_EQ(lName.rfind(lPrefix, 0), 0u) << lName;
    EXPECT_EQ(Narrow(lPath), mRemote + lName);
    struct stat lStat;
    ASSERT_EQ(::stat(Narrow(lPath).c_str(), &lStat), 0);
    EXPECT_EQ(lStat.st_mode & 0777, 0644u);
    EXPECT_EQ(mTemporary.FileNames(), std::vector<std::string>{"remote"}) << "the local file is deleted";
}

TEST_F(CopyFile, AFailedCopyLeavesNoFileBehind)
{
    ZSQLTEST::gRemotePath = Wide(mTemporary.FilePath("missing-folder") + "/");
    std::vector<ZBase::SmartPtrI<ZDb::Table>> lTables{MakeNumberedRows(1, 3)};
    std::wstring lPath = L"unchanged";
    EXPECT_THROW(ODBCWrapper::WriteTablesToCopyFile(lTables, lPath), ZBase::Message);
    EXPECT_EQ(lPath, L"unchanged");
    EXPECT_EQ(mTemporary.FileNames(), std::vector<std::string>{"remote"});
}

TEST(CopyStatement, NamesTheCopiedFileUnderTheServersFolderAsALiteral)
{
    EXPECT_EQ(ZSQLTEST::CopyStatement(L"t", L"/x/", L"123.tmp"), L"copy t from '/x/123.tmp' delimiter '|'");
    EXPECT_EQ(ZSQLTEST::CopyStatement(L"\"T 1\"", L"/it's/", L"a'b.tmp"),
              L"copy \"T 1\" from '/it''s/a''b.tmp' delimiter '|'");
    EXPECT_EQ(ZSQLTEST::FileNameOf(L"/tmp/remote/123.tmp"), L"123.tmp");
    EXPECT_EQ(ZSQLTEST::FileNameOf(L"123.tmp"), L"123.tmp");
    EXPECT_EQ(ZSQLTEST::FileNameOf(L"C:\\temp\\123.tmp"), L"C:\\temp\\123.tmp") << "names are split at \"/\"";
}

TEST_F(CopyFile, FilesLargerThanOneBlockAreWrittenWhole)
{
    const int lRowCount = 120000;
    std::string lExpected;
    for (int lValue = 1; lValue <= lRowCount; ++lValue)
        lExpected += std::to_string(lValue) + "|r" + std::to_string(lValue) + "\n";
    EXPECT_EQ(CopyFileOf({MakeNumberedRows(1, lRowCount)}), lExpected);
}

TEST_F(CopyFile, ACellLongerThanABlockIsWrittenWhole)
{
    std::string lLong;
    std::string lExpected = "1|";
    for (int i = 0; i < 700000; ++i)
    {
        lLong += "a|漢";
        lExpected += "a\\|漢";
    }
    EXPECT_EQ(CopyFileOf({MakeTable(2, {{"1", lLong}})}), lExpected + "\n");
}
