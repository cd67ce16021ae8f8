/*
 * Checks the debug report macros in two ways: by counting reports and by reading what they write
 * to stderr. Reporting is switched for the whole process, so a test that changes the switch keeps
 * the old setting and puts it back for the tests after it.
 */
#include "zbase/debugreport.h"

#include <gtest/gtest.h>

#include "tests/support/debugreports.h"

namespace
{
// Rises with each call of CountedFalse and so shows whether a macro evaluated its condition.
int gEvaluations = 0;
bool CountedFalse()
{
    ++gEvaluations;
    return false;
}
}  // namespace

TEST(DebugReport, FailedCheckIsCountedAndExecutionGoesOn)
{
    TestSupport::CountedDebugReports lReports;
    int lReached = 0;
    Z_ASSERT_TEXT(1 == 2, "1 == 2");
    ++lReached;
    Z_ASSERT(true);
    Z_DEBUG_REPORT();
    // The failed check and the unconditional report make 2; the check that holds adds nothing.
    EXPECT_EQ(lReports.Count(), 2u);
    EXPECT_EQ(lReached, 1);
}

TEST(DebugReport, ReportNamesFileLineAndCondition)
{
    const bool lWereOn = ZBase::AreDebugReportsOn();
    ZBase::SetDebugReportsOn(true);
    testing::internal::CaptureStderr();
    Z_ASSERT_TEXT(false, "mpData!=NULL");
    std::string lText = testing::internal::GetCapturedStderr();
    ZBase::SetDebugReportsOn(lWereOn);
    EXPECT_NE(lText.find("debugreport_test.cc("), std::string::npos) << lText;
    EXPECT_NE(lText.find("mpData!=NULL"), std::string::npos) << lText;
}

// Only a debug build reports by itself; with reports off a check neither
// reports nor evaluates its condition.
TEST(DebugReport, OnlyADebugBuildReports)
{
#ifdef NDEBUG
    EXPECT_FALSE(ZBase::AreDebugReportsOn());
#else
    EXPECT_TRUE(ZBase::AreDebugReportsOn());
#endif
    const bool lWereOn = ZBase::AreDebugReportsOn();
    ZBase::SetDebugReportsOn(false);
    // The count runs on through the process, so the test compares it with this value and not with
    // 0.
    const std::size_t lBefore = ZBase::GetDebugReportCount();
    gEvaluations = 0;
    testing::internal::CaptureStderr();
    Z_ASSERT(CountedFalse());
    Z_ASSERT_TEXT(CountedFalse(), "CountedFalse()");
    Z_DEBUG_REPORT();
    const std::string lText = testing::internal::GetCapturedStderr();
    ZBase::SetDebugReportsOn(lWereOn);
    EXPECT_EQ(ZBase::GetDebugReportCount(), lBefore);
    EXPECT_EQ(gEvaluations, 0);
    EXPECT_EQ(lText, "");
}
