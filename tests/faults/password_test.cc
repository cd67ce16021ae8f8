// A server address with a password, given to every kind of worker against a
// reachable test server. The test server knows no authentication, so the
// driver's login fails at each worker's first operation and every worker
// ends; the password must show nowhere: not on the console, not in the log
// (which names the address) and not in the status files.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/faultchecks.h"
#include "tests/support/files.h"
#include "tests/support/mongorun.h"
#include "tests/support/mongoservers.h"
#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"

namespace
{
using TestSupport::MongoServerKind;
using TestSupport::TemporaryFolder;

class PasswordInTheAddress : public testing::TestWithParam<const char*>
{
};

TEST_P(PasswordInTheAddress, IsShownNowhere)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    const std::string lScheme = GetParam();
    TemporaryFolder lDirectory;
    TestSupport::MongoRunSettings lSettings;
    lSettings.mAddress = lScheme + "kestrum:" + TestSupport::kSecret + "@" + lAddress;
    lSettings.mTestTableList = TestSupport::TestNamespace();
    lSettings.mFrequencyControlPeriod = 1;
    TestSupport::WriteMongoRunFiles(lSettings, lDirectory.Path());

    TestSupport::ProcessResult lResult = TestSupport::RunKestrum(lDirectory, {"config.json"});
    const std::string lOutput = lResult.mStdout + lResult.mStderr;
    SCOPED_TRACE("exit code " + std::to_string(lResult.mExitCode) + "\noutput:\n" + lOutput + "\nkestrum.log:\n" +
                 lResult.mLog);
    EXPECT_EQ(lResult.mExitCode, 0);
    TestSupport::ExpectNoCrashReport(lOutput);
    TestSupport::ExpectNoSecret(lResult.mStdout, "stdout");
    TestSupport::ExpectNoSecret(lResult.mStderr, "stderr");
    TestSupport::ExpectNoSecret(lResult.mLog, "kestrum.log");
    TestSupport::ExpectNoSecretInFiles(lDirectory.Path(), {"config.json"});
    EXPECT_NE(lResult.mLog.find("Start connect to the mongodb server..... " + lScheme + "kestrum:***@" + lAddress),
              std::string::npos);
    for (int lThread = 0; lThread < 4; ++lThread)
        EXPECT_EQ(TestSupport::CountOccurrences(lOutput, TestSupport::CatchAllEnd(lThread)), 1) << lThread;
    TestSupport::ReadStatusFiles(lDirectory.Path(), "0_b0_tp_1111");
    TestSupport::Report(
        "the password of " + lScheme + "user:password@host given to four workers, refused by the server",
        "every worker ended with its message, exit code 0, the password in neither console, log nor "
        "status files");
}

INSTANTIATE_TEST_SUITE_P(Forms, PasswordInTheAddress, testing::Values("mongodb://", ""),
                         [](const testing::TestParamInfo<const char*>& irInfo)
                         { return std::string(*irInfo.param ? "Uri" : "HostAndPort"); });
}  // namespace
