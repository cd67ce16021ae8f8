// The end of a configuration that cannot be read, in this process: the
// process ends the way every other fatal end does, with its code, the
// console and the log written out and no static destructor run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "config_probe.h"
#include "sqltest/modulemain.h"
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
}  // namespace
