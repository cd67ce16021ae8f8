#include "codefromybimport/endprocess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "sqltest/modulemain.h"
#include "tests/support/captures.h"
#include "zlog/router.h"

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

// Says so on stderr if static destructors run at the end.
struct StaticWitness
{
    ~StaticWitness() { std::fputs("static destructor ran\n", stderr); }
} gStaticWitness;
}  // namespace

TEST(EndProcess, EndsFromAThreadWithTheCodeAndTheLogWrittenAndNoStaticDestructor)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TestSupport::LogCapture lLog;
    EXPECT_EXIT(
        {
            // Another thread still runs when the process ends.
            std::mutex lMutex;
            std::condition_variable lNever;
            std::thread lBusy(
                [&]
                {
                    std::unique_lock<std::mutex> lLock(lMutex);
                    lNever.wait(lLock, [] { return false; });
                });
            lBusy.detach();
            std::thread lEnding(
                []
                {
                    YB_LOG_STRING(mYbImportDatabaseInfoRouter, L"the last line before the end");
                    std::cerr << "unflushed text at the end";
                    ZSQLTEST::EndProcess(1);
                });
            lEnding.join();
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("unflushed text at the end"),
                       testing::Not(testing::HasSubstr("static destructor ran"))));
    const std::string lText = lLog.Text();
    const std::string lLine = lText.substr(0, lText.find('\n'));
    EXPECT_NE(lLine.find("YbImportDatabase/Info"), std::string::npos) << lLine;
    EXPECT_NE(lLine.find("the last line before the end"), std::string::npos) << lLine;
}
