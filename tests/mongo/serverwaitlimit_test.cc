// How long a worker's connection waits on the server at a time.
#include <gtest/gtest.h>

#include "sqltest/mongodbthread.h"

namespace
{
TEST(ServerWaitLimit, IsTheRunLengthBetweenTwoAndTenSeconds)
{
    const struct
    {
        double mRunSeconds;
        std::int32_t mWaitMs;
    } lCases[] = {{-5, 2000}, {0, 2000}, {1, 2000}, {2.5, 2500}, {3, 3000}, {10, 10000}, {3600, 10000}};
    for (const auto& lrCase : lCases)
        EXPECT_EQ(ZSQLTEST::MongoDBThread::ServerWaitLimitMs(lrCase.mRunSeconds), lrCase.mWaitMs) << lrCase.mRunSeconds;
}
}  // namespace
