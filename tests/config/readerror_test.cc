// The end of a configuration that cannot be read, in this process: the
// process ends the way every other fatal end does, with its code, the
// console and the log written out and no static destructor run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "config_probe.h"
#include "sqltest/modulemain.h"
#include "tests/support/configuration.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

// Says so on stderr if static destructors run at the end.
struct StaticWitness
{
    ~StaticWitness() { std::fputs("static destructor ran\n", stderr); }
} gStaticWitness;

TEST(ConfigurationReadError, EndsWithCode4TheLogWrittenAndNoStaticDestructor)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TestSupport::TemporaryFolder lFolder;
    lFolder.WriteFile("config.json", "{ not json");
    ZLog::SetLogFilePath(lFolder.FilePath("kestrum.log"));
    const std::wstring lPath = ZBase::UTF8ToWideChar(lFolder.FilePath("config.json")).str();
    EXPECT_EXIT({ ConfigTest::ConfigProbe lConfig(lPath); }, testing::ExitedWithCode(4),
                testing::Not(testing::HasSubstr("static destructor ran")));
    EXPECT_NE(lFolder.ReadFile("kestrum.log").find("Failed to parse configuration file; Reason: "), std::string::npos);
}

// A file of 4 GiB and some bytes whose first bytes are a whole configuration
// of their own (the rest is zero bytes, a hole): its size does not fit 32
// bits, and read as its low 32 bits it would load as that configuration.
TEST(ConfigurationReadError, AFileTooLargeToReadWholeIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TestSupport::TemporaryFolder lFolder;
    TestSupport::Configuration lConfiguration;
    lConfiguration.mTestDataFile = "testdata.json";
    lConfiguration.mSQLTypes = "0,0,0,0";
    const std::string lText = TestSupport::ConfigurationText(lConfiguration.Document());
    lFolder.WriteFile("config.json", lText);
    const std::uint64_t lSize = (std::uint64_t(1) << 32) + lText.size();
    ASSERT_EQ(::truncate(lFolder.FilePath("config.json").c_str(), static_cast<off_t>(lSize)), 0);
    ZLog::SetLogFilePath(lFolder.FilePath("kestrum.log"));
    const std::wstring lPath = ZBase::UTF8ToWideChar(lFolder.FilePath("config.json")).str();
    EXPECT_EXIT({ ConfigTest::ConfigProbe lConfig(lPath); }, testing::ExitedWithCode(4), "");
    EXPECT_NE(lFolder.ReadFile("kestrum.log")
                  .find("Failed to parse configuration file; Reason: the file holds " + std::to_string(lSize) +
                        " bytes, more than one read takes whole (2147479552)"),
              std::string::npos)
        << lFolder.ReadFile("kestrum.log");
}
}  // namespace
