// COPY loads against PostgreSQL, the stand-in for the ParAccel type: the
// file is written, copied into the folder the server reads, loaded through
// CopyPath with COPY ... DELIMITER '|', and deleted whatever the result.
#include <filesystem>

#include "codefromybimport/odbcwrapper_copysettings.h"
#include "tests/buffers/buffers_server.h"
#include "zbase/process.h"

using namespace buffers_support;

namespace
{
class CopyLoadTest : public BufferServerTest
{
protected:
    bool CopyOnPooledWrapper(const std::string& irTable, std::vector<ZBase::SmartPtrI<ZDb::Table>> iTables,
                             ODBCWrapper::OperationCosts_t* opCosts = nullptr)
    {
        ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
        const bool lLoaded = lpConn->CopyTables(WideQuoted(irTable).c_str(), iTables);
        if (opCosts)
        {
            opCosts->mCopy = static_cast<std::uint32_t>(lpConn->GetCopyCost());
            opCosts->mFile = static_cast<std::uint32_t>(lpConn->GetFileCost());
        }
        ODBCWrapper::ReturnConnection(lpConn);
        return lLoaded;
    }
};
INSTANTIATE_TEST_SUITE_P(Postgres, CopyLoadTest, testing::Values(TestSupport::kPostgres),
                         [](const auto&) { return std::string("server"); });

const CellText kTrickyTexts[] = {
    "plain", "a,b|c\\d",   "line1\nline2\r\n",
    "",      std::nullopt, "Grüße 漢字 \xF0\x9F\x98\x80 'single' \"double\"\ttab",
    "\\N",   "\\.",        "|",
};
}  // namespace

TEST_P(CopyLoadTest, EveryValueLoadsBackAsItWas)
{
    const std::string lTable = UniqueName("copy");
    CreateTable(lTable, "(id integer, t text, n integer)");
    std::vector<std::vector<CellText>> lRows;
    for (std::size_t i = 0; i < std::size(kTrickyTexts); ++i)
        lRows.push_back({std::to_string(i), kTrickyTexts[i], i % 2 ? CellText() : CellText(std::to_string(i))});
    InitPool(1);

    ConsoleCapture lConsole;
    ASSERT_TRUE(CopyOnPooledWrapper(lTable, {MakeTable(3, lRows)}));
    const std::string lThread = std::to_string(ZBase::GetCurrentThreadID());
    EXPECT_EQ(lConsole.Text(), lThread + ". " + lThread + "! ");

    ZBase::SmartPtrI<ZDb::Table> lLoadedPtr = Query("select id, t, n from " + Quoted(lTable) + " order by id");
    ASSERT_EQ(lLoadedPtr->GetRowCount(), std::size(kTrickyTexts));
    for (std::size_t i = 0; i < std::size(kTrickyTexts); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(lLoadedPtr, 1, i), kTrickyTexts[i] ? *kTrickyTexts[i] : "<NULL>");
        EXPECT_EQ(Text(lLoadedPtr, 2, i), i % 2 ? "<NULL>" : std::to_string(i));
    }
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(CopyLoadTest, SeveralTablesGoInOneFileAndAnEmptyListLoadsNothing)
{
    const std::string lTable = UniqueName("copy");
    CreateTable(lTable, "(a integer, b text)");
    InitPool(1);
    EXPECT_TRUE(CopyOnPooledWrapper(lTable, {MakeNumberedRows(1, 3), MakeNumberedRows(4, 0), MakeNumberedRows(4, 2)}));
    EXPECT_TRUE(CopyOnPooledWrapper(lTable, {}));
    EXPECT_EQ(CountRows(lTable), 5);
    EXPECT_EQ(Text(Query("select count(distinct a) from " + Quoted(lTable)), 0, 0), "5");
}

TEST_P(CopyLoadTest, CopyPathNamesTheFolderAsTheServerSeesIt)
{
    const std::string lTable = UniqueName("copy");
    CreateTable(lTable, "(a integer, b text)");
    // Another name of the copy folder, with a quote in it.
    const std::string lView =
        std::filesystem::path(mCopyFolder).parent_path().parent_path().string() + "/" + UniqueName("it's");
    std::filesystem::create_directory_symlink(mCopyFolder, lView);
    ZSQLTEST::gCopyPath = Wide(lView + "/");
    InitPool(1);
    const bool lLoaded = CopyOnPooledWrapper(lTable, {MakeNumberedRows(1, 4)});
    std::filesystem::remove(lView);
    EXPECT_TRUE(lLoaded) << mLog.Text();
    EXPECT_EQ(CountRows(lTable), 4);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(CopyLoadTest, AFailedCopyReturnsFalseLogsDeletesItsFilesAndCountsItsCosts)
{
    const std::string lTable = UniqueName("copy");
    const std::string lCheck = UniqueName("slow_check");
    // The check takes its time on the refused row, so the statement's share
    // of the cost is at least that long.
    CreateFunction(lCheck,
                   "(v integer) returns boolean language plpgsql as $$ begin if v = 13 then "
                   "perform pg_sleep(0.05); return false; end if; return true; end $$");
    CreateTable(lTable, "(a integer check (" + Quoted(lCheck) + "(a)), b text)");
    InitPool(1);

    ODBCWrapper::OperationCosts_t lCosts;
    EXPECT_FALSE(CopyOnPooledWrapper(lTable, {MakeNumberedRows(10, 5)}, &lCosts));
    EXPECT_EQ(CountRows(lTable), 0);
    EXPECT_EQ(mLog.LinesWith("YbImportDatabase/Info [" + std::to_string(ZBase::GetCurrentThreadID()) +
                             "] Data copy failure: "),
              1);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
    EXPECT_GE(lCosts.mCopy - lCosts.mFile, 50u) << "the statement's time is part of the copy cost only";
    EXPECT_LE(lCosts.mFile, lCosts.mCopy);
}

TEST_P(CopyLoadTest, AFolderTheServerCannotReadFailsTheCopy)
{
    const std::string lTable = UniqueName("copy");
    CreateTable(lTable, "(a integer, b text)");
    ZSQLTEST::gCopyPath = L"/kestrum-no-such-folder/";
    InitPool(1);
    EXPECT_FALSE(CopyOnPooledWrapper(lTable, {MakeNumberedRows(1, 2)}));
    EXPECT_EQ(mLog.LinesWith("/kestrum-no-such-folder/" + std::to_string(::getpid()) + "_"), 1)
        << "the failure names the file under CopyPath";
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}

TEST_P(CopyLoadTest, ACopyThatEndsInAnExceptionLeavesNoFileEither)
{
    const std::string lTable = UniqueName("copy");
    const std::string lCheck = UniqueName("conflict");
    // A serialization failure: the kind of failure that is thrown so the
    // work is tried again on a new connection.
    CreateFunction(lCheck,
                   "(v integer) returns boolean language plpgsql as $$ begin "
                   "raise exception 'try again' using errcode = '40001'; end $$");
    CreateTable(lTable, "(a integer check (" + Quoted(lCheck) + "(a)), b text)");
    InitPool(1);
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    std::vector<ZBase::SmartPtrI<ZDb::Table>> lTables{MakeNumberedRows(1, 2)};
    EXPECT_THROW(lpConn->CopyTables(WideQuoted(lTable).c_str(), lTables), ZDb::Error);
    ODBCWrapper::ReturnConnection(lpConn);
    EXPECT_EQ(mLog.LinesWith("Data insertion failure: "), 1);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>());
}
