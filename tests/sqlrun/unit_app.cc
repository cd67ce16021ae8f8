#include "tests/sqlrun/unit_app.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "sqltest/modulemain.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace SqlRunTest
{
namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

// A private folder with the configuration, written once: the configuration
// is loaded once per process.
std::wstring ConfigPath()
{
    static const std::string sFolder = []
    {
        std::string lTemplate = "/tmp/kestrum-sqlrun-unit-XXXXXX";
        if (::mkdtemp(lTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        ZLog::SetLogFilePath(lTemplate + "/kestrum.log");
        std::ofstream(lTemplate + "/testdata.json") << "{\"data\": []}\n";
        std::ofstream(lTemplate + "/app.json")
            << "{\"TestConfig\": {}, \"ODBCConfig\": {\"ConnectionString\": \"127.0.0.1:1\", \"DBType\": \"mongodb\","
               " \"TestDataFile\": \"" +
                   lTemplate + "/testdata.json\", \"TestTableList\": \"" + kTestTableList +
                   "\"}, \"SQLSimulate\": {\"SQLTypes\": \"1,0,0,0\"}}";
        return lTemplate;
    }();
    return ZBase::UTF8ToWideChar(sFolder + "/app.json").str();
}
}  // namespace

const char* const kTestTableList = "Orders, items,t";

std::size_t UnitApp::QueueSize()
{
    ZSynch::RWLock::ReadSmartLock lLock(*mSQLItemLock);
    return mSQLItemQueue.size();
}

void UnitApp::Push(const ZSQLTEST::SQLItem& irItem)
{
    ZSynch::RWLock::WriteSmartLock lLock(*mSQLItemLock);
    mSQLItemQueue.push_back(irItem);
}

void UnitAppTest::SetUp()
{
    mAppPtr = new UnitApp(ConfigPath());
    mAppPtr->mFullQueueWaitMs = 1;
    mAppPtr->mIdleReaderPauseMs = 1;
    mpOldConsole = std::wcout.rdbuf(mConsole.rdbuf());
}

void UnitAppTest::TearDown() { std::wcout.rdbuf(mpOldConsole); }
}  // namespace SqlRunTest
