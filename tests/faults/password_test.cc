// A server address with a password, given to every kind of worker against a
// reachable test server. The test server knows no authentication, so the
// driver's login fails at each worker's first operation and every worker
// ends; the password must show nowhere: not on the console, not in the log
// (which names the address) and not in the status files.
#include <gtest/gtest.h>

#include <string>

#include "fault_checks.h"
#include "tests/config/kestrum_process.h"
#include "tests/mongo/kestrumrun.h"
#include "tests/mongo/testservers.h"

namespace
{
using ConfigTest::PrivateDirectory;
using KestrumMongoTest::ServerKind;

class PasswordInTheAddress : public testing::TestWithParam<const char*>
{
};

TEST_P(PasswordInTheAddress, IsShownNowhere)
{
    KESTRUM_REQUIRE_SERVER(lAddress, ServerKind::OLD);
    const std::string lScheme = GetParam();
    PrivateDirectory lDirectory;
    KestrumMongoTest::RunSettings lSettings;
    lSettings.mAddress = lScheme + "kestrum:" + FaultTest::kSecret + "@" + lAddress;
    lSettings.mTestTableList = KestrumMongoTest::TestNamespace();
    lSettings.mFrequencyControlPeriod = 1;
    KestrumMongoTest::WriteRunFiles(lSettings, lDirectory.GetPath());

    ConfigTest::KestrumResult lResult = ConfigTest::RunKestrum(lDirectory, {"config.json"});
    const std::string lOutput = lResult.mStdout + lResult.mStderr;
    SCOPED_TRACE("exit code " + std::to_string(lResult.mExitCode) + "\noutput:\n" + lOutput + "\nkestrum.log:\n" +
                 lResult.mLog);
    EXPECT_EQ(lResult.mExitCode, 0);
    FaultTest::ExpectNoCrashReport(lOutput);
    FaultTest::ExpectNoSecret(lResult.mStdout, "stdout");
    FaultTest::ExpectNoSecret(lResult.mStderr, "stderr");
    FaultTest::ExpectNoSecret(lResult.mLog, "kestrum.log");
    FaultTest::ExpectNoSecretInFiles(lDirectory.GetPath(), {"config.json"});
    EXPECT_NE(lResult.mLog.find("Start connect to the mongodb server..... " + lScheme + "kestrum:***@" + lAddress),
              std::string::npos);
    for (int lThread = 0; lThread < 4; ++lThread)
        EXPECT_EQ(KestrumMongoTest::CountOccurrences(lOutput, FaultTest::CatchAllEnd(lThread)), 1) << lThread;
    FaultTest::ReadStatusFiles(lDirectory.GetPath(), "0_b0_tp_1111");
    FaultTest::Report("the password of " + lScheme + "user:password@host given to four workers, refused by the server",
                      "every worker ended with its message, exit code 0, the password in neither console, log nor "
                      "status files");
}

INSTANTIATE_TEST_SUITE_P(Forms, PasswordInTheAddress, testing::Values("mongodb://", ""),
                         [](const testing::TestParamInfo<const char*>& irInfo)
                         { return std::string(*irInfo.param ? "Uri" : "HostAndPort"); });
}  // namespace
