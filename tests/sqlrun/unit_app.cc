#include "tests/sqlrun/unit_app.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "sqltest/modulemain.h"
#include "tests/support/testcatalog.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace SqlRunTest
{
namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

std::wstring ConfigPath()
{
    return TestSupport::WriteAppConfiguration(kTestTableList, "1,0,0,0");
}
}  // namespace

const char* const kTestTableList = "Orders, items,t";

void UnitAppTest::SetUp()
{
    mAppPtr = new UnitApp(ConfigPath());
    mAppPtr->SetWaits({.mFullQueueWaitMs = 1, .mIdleReaderWaitMs = 1, .mRunWaitMs = 1});
    mConsole.emplace();
}

void UnitAppTest::TearDown()
{
    mConsole.reset();
}
}  // namespace SqlRunTest
