#include "zbase/debugreport.h"

#include <gtest/gtest.h>

TEST(DebugReport, FailedCheckIsCountedAndExecutionGoesOn)
{
    ZBase::SetDebugReportQuiet(true);
    std::size_t lBefore = ZBase::GetDebugReportCount();
    int lReached = 0;
    Z_ASSERT_TEXT(1 == 2, "1 == 2");
    ++lReached;
    Z_ASSERT(true);
    EXPECT_EQ(ZBase::GetDebugReportCount(), lBefore + 1);
    EXPECT_EQ(lReached, 1);
    ZBase::SetDebugReportQuiet(false);
}

TEST(DebugReport, ReportNamesFileLineAndCondition)
{
    testing::internal::CaptureStderr();
    Z_ASSERT_TEXT(false, "mpData!=NULL");
    std::string lText = testing::internal::GetCapturedStderr();
    EXPECT_NE(lText.find("debugreport_test.cc("), std::string::npos) << lText;
    EXPECT_NE(lText.find("mpData!=NULL"), std::string::npos) << lText;
}
