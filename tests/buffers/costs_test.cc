// The cost report: the four console lines, the six fields of the result
// file and the returned total. No server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/buffers/buffers_support.h"

using namespace buffers_support;

namespace
{
class OperationCosts : public testing::Test
{
protected:
    std::string ResultPath() const { return mTemporary.FilePath("KestrumResult.xls"); }

    std::uint32_t Report(const ODBCWrapper::OperationCosts_t& irCosts)
    {
        mConsole.str(L"");
        return ODBCWrapper::ReportOperationCosts(irCosts, mConsole, ResultPath().c_str());
    }

    PrivateTemporaryDirectory mTemporary;
    std::wostringstream mConsole;
};

ODBCWrapper::OperationCosts_t Costs(std::uint32_t iCopy, std::uint32_t iFile, std::uint32_t iInsert,
                                    std::uint32_t iSelect, std::uint32_t iOther)
{
    ODBCWrapper::OperationCosts_t lCosts;
    lCosts.mCopy = iCopy;
    lCosts.mFile = iFile;
    lCosts.mInsert = iInsert;
    lCosts.mSelect = iSelect;
    lCosts.mOther = iOther;
    return lCosts;
}
}  // namespace

TEST_F(OperationCosts, CopyAndFileCostsInSecondsAndMilliseconds)
{
    EXPECT_EQ(Report(Costs(125, 12, 0, 0, 0)), 125u);
    EXPECT_EQ(Narrow(mConsole.str()),
              "Insert and update operations cost:0 s.\n"
              "Copy operations cost:0.125 s. Include 0.012 s File operation cost.\n"
              "Select operations cost:0 s.\n"
              "Other operations cost:0 s.\n");
    EXPECT_EQ(TestSupport::ReadWholeFile(ResultPath()), "125\t12\t113\t0\t0\t0\t");
}

TEST_F(OperationCosts, FiguresAndFieldsOfEveryClass)
{
    struct Case_t
    {
        ODBCWrapper::OperationCosts_t mCosts;
        const char* mConsole;
        const char* mFields;
        std::uint32_t mTotal;
    };
    const Case_t kCases[] = {
        {Costs(0, 0, 0, 0, 0),
         "Insert and update operations cost:0 s.\nCopy operations cost:0 s. Include 0 s File operation cost.\n"
         "Select operations cost:0 s.\nOther operations cost:0 s.\n",
         "0\t0\t0\t0\t0\t0\t", 0},
        {Costs(2000, 1500, 1500, 7, 123456),
         "Insert and update operations cost:1.5 s.\nCopy operations cost:2 s. Include 1.5 s File operation cost.\n"
         "Select operations cost:0.007 s.\nOther operations cost:123.456 s.\n",
         "2000\t1500\t500\t1500\t7\t123456\t", 2000 + 1500 + 7 + 123456},
        // Unsigned arithmetic throughout, as the counters wrap.
        {Costs(5, 7, 4294967295u, 0, 2),
         "Insert and update operations cost:4.29497e+06 s.\nCopy operations cost:0.005 s. Include 0.007 s File "
         "operation cost.\nSelect operations cost:0 s.\nOther operations cost:0.002 s.\n",
         "5\t7\t4294967294\t4294967295\t0\t2\t", 6},
    };
    for (const Case_t& lCase : kCases)
    {
        std::filesystem::remove(ResultPath());
        EXPECT_EQ(Report(lCase.mCosts), lCase.mTotal);
        EXPECT_EQ(Narrow(mConsole.str()), lCase.mConsole);
        EXPECT_EQ(TestSupport::ReadWholeFile(ResultPath()), lCase.mFields);
    }
}

TEST_F(OperationCosts, TheFieldsAreAppendedToTheLine)
{
    std::ofstream(ResultPath()) << "mysql\t5:0:2:1:\t";
    Report(Costs(1, 1, 2, 3, 4));
    EXPECT_EQ(TestSupport::ReadWholeFile(ResultPath()), "mysql\t5:0:2:1:\t1\t1\t0\t2\t3\t4\t");
}

TEST_F(OperationCosts, AResultFileThatCannotBeOpenedLosesOnlyItsFields)
{
    mConsole.str(L"");
    const std::string lUnreachable = mTemporary.FilePath("missing/KestrumResult.xls");
    EXPECT_EQ(ODBCWrapper::ReportOperationCosts(Costs(125, 12, 1, 1, 1), mConsole, lUnreachable.c_str()), 128u);
    EXPECT_NE(Narrow(mConsole.str()).find("Copy operations cost:0.125 s."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(lUnreachable));
}

TEST_F(OperationCosts, AnEmptyPoolReportsZerosInTheWorkingDirectory)
{
    std::uint32_t lTotal;
    {
        TestSupport::ScopedWorkingDirectory lInTheFolder(mTemporary.Path());
        ConsoleCapture lConsole;
        lTotal = ODBCWrapper::PrintOperationCosts();
        EXPECT_NE(lConsole.Text().find("Other operations cost:0 s.\n"), std::string::npos);
    }
    EXPECT_EQ(lTotal, 0u);
    EXPECT_EQ(TestSupport::ReadWholeFile(ResultPath()), "0\t0\t0\t0\t0\t0\t");
}
