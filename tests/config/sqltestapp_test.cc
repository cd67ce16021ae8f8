// The application object in this process, on a MongoDB configuration
// (the branch that needs no database).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "config_probe.h"
#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "tests/support/configuration.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

int gDestroyedApps = 0;

class AppProbe : public ZSQLTEST::SQLTestAppImpl
{
public:
    using SQLTestAppImpl::SQLTestAppImpl;
    ~AppProbe() override { ++gDestroyedApps; }

    using SQLTestAppImpl::mCopyCount;
    using SQLTestAppImpl::mDBType;
    using SQLTestAppImpl::mInsertCount;
    using SQLTestAppImpl::mInsertRowCount;
    using SQLTestAppImpl::mnReferenceCount;
    using SQLTestAppImpl::mQueueSQLTypes;
    using SQLTestAppImpl::mScriptInsertCount;
    using SQLTestAppImpl::mSelectCount;
    using SQLTestAppImpl::mTestConfigPtr;
    using SQLTestAppImpl::mUpdateCount;
};

const char* const kTestData =
    "{\"data\": [{\"name\": \"n\", \"category\": \"c\", \"id\": 1, \"created_time\": \"t\"}]}\n";

// The process-wide configuration is loaded once; every test here shares it.
const TestSupport::TemporaryFolder& SharedDirectory()
{
    static TestSupport::TemporaryFolder sDirectory;
    static bool sWritten = false;
    if (!sWritten)
    {
        sWritten = true;
        ZLog::SetLogFilePath(sDirectory.FilePath("kestrum.log"));
        sDirectory.WriteFile("testdata.json", kTestData);
        TestSupport::Configuration lConfig;
        lConfig.mFrequencyControlPeriod = 2.9;
        lConfig.mDeltaTimeForStatus = 3;
        lConfig.mInterval = -1.5;
        lConfig.mConnectionString = "u:pw@127.0.0.1:1";
        lConfig.mTestDataFile = sDirectory.FilePath("testdata.json");
        lConfig.mInsertBatchSize = 25;
        lConfig.mTestTableList = "test.Orders, alpha";
        lConfig.mSQLTypes = "1,0,1,2";
        TestSupport::WriteConfiguration(sDirectory.FilePath("app.json"), lConfig);
    }
    return sDirectory;
}

std::wstring ConfigPath()
{
    return ZBase::UTF8ToWideChar(SharedDirectory().FilePath("app.json")).str();
}

TEST(SQLTestApp, OneHolderKeepsItAliveAndTheLastReleaseDeletesIt)
{
    int lDestroyedBefore = gDestroyedApps;
    AppProbe* lpApp = new AppProbe(ConfigPath());
    EXPECT_EQ(lpApp->mnReferenceCount, 0);
    {
        ZBase::SmartPtrI<ZSQLTEST::SQLTestApp> lAppPtr(lpApp);
        EXPECT_EQ(lpApp->mnReferenceCount, 1);
        {
            ZBase::SmartPtrI<ZSQLTEST::SQLTestApp> lSecondPtr(lAppPtr);
            EXPECT_EQ(lpApp->mnReferenceCount, 2);
        }
        EXPECT_EQ(lpApp->mnReferenceCount, 1);
        EXPECT_EQ(gDestroyedApps, lDestroyedBefore);
    }
    EXPECT_EQ(gDestroyedApps, lDestroyedBefore + 1);
}

TEST(SQLTestApp, FactoryHandsOverItsOnlyReference)
{
    ZBase::SmartPtrI<ZSQLTEST::SQLTestApp> lAppPtr(ZSQLTEST::CreateSQLTestApp(ConfigPath()));
    const auto* lpApp = dynamic_cast<const ZSQLTEST::SQLTestAppImpl*>(lAppPtr.Get());
    ASSERT_NE(lpApp, nullptr);
    // The count of the factory's own object: the member is named through
    // the probe, where it is public, and read on the object the factory made.
    const ZSynch::AtomicLong ZSQLTEST::SQLTestAppImpl::*lpReferenceCount = &AppProbe::mnReferenceCount;
    EXPECT_EQ(lpApp->*lpReferenceCount, 1) << "the holder is not the only owner";
}

TEST(SQLTestApp, MongoDBBranchPreparesNothingForSQL)
{
    ZBase::SmartPtrI<AppProbe> lAppPtr(new AppProbe(ConfigPath()));
    EXPECT_EQ(lAppPtr->mDBType, 0);
    EXPECT_TRUE(lAppPtr->mQueueSQLTypes.empty());
    EXPECT_EQ(lAppPtr->mTestConfigPtr->GetDBType(), "mongodb");
    ZLog::FlushLog();
    std::string lLog = SharedDirectory().ReadFile("kestrum.log");
    EXPECT_NE(lLog.find("Start connect to the mongodb server..... u:***@127.0.0.1:1"), std::string::npos) << lLog;
    EXPECT_EQ(lLog.find("u:pw@"), std::string::npos) << lLog;
}

TEST(SQLTestApp, CountsEachOperation)
{
    ZBase::SmartPtrI<AppProbe> lAppPtr(new AppProbe(ConfigPath()));
    lAppPtr->CountInsert(5);
    lAppPtr->CountCopy(3);
    EXPECT_EQ(lAppPtr->mInsertRowCount, 8);
    EXPECT_EQ(lAppPtr->mInsertCount, 1);
    EXPECT_EQ(lAppPtr->mCopyCount, 1);
    EXPECT_EQ(lAppPtr->GetInsertCount(), 1);

    lAppPtr->CountSelect();
    lAppPtr->CountUpdate();
    lAppPtr->CountUpdate();
    lAppPtr->CountScriptInsert();
    EXPECT_EQ(lAppPtr->mSelectCount, 1);
    EXPECT_EQ(lAppPtr->mUpdateCount, 2);
    EXPECT_EQ(lAppPtr->GetScriptInsertCount(), 1);
}

TEST(SQLTestApp, CountsFromManyThreadsAddUp)
{
    ZBase::SmartPtrI<AppProbe> lAppPtr(new AppProbe(ConfigPath()));
    const int kThreads = 4, kRounds = 10000;
    std::vector<std::thread> lThreads;
    for (int lThread = 0; lThread < kThreads; ++lThread)
        lThreads.emplace_back(
            [&]
            {
                for (int lRound = 0; lRound < kRounds; ++lRound)
                {
                    lAppPtr->CountInsert(2);
                    lAppPtr->CountSelect();
                }
            });
    for (std::thread& lThread : lThreads) lThread.join();
    EXPECT_EQ(lAppPtr->mInsertRowCount, 2 * kThreads * kRounds);
    EXPECT_EQ(lAppPtr->mInsertCount, kThreads * kRounds);
    EXPECT_EQ(lAppPtr->mSelectCount, kThreads * kRounds);
}

TEST(SQLTestApp, GivesTheWorkersTheirSettings)
{
    ZBase::SmartPtrI<AppProbe> lAppPtr(new AppProbe(ConfigPath()));
    EXPECT_EQ(lAppPtr->GetFrequencyControlPeriod(), 2);
    EXPECT_EQ(lAppPtr->GetDeltaTimeForStatus(), 3);
    EXPECT_EQ(lAppPtr->GetInterval(), -1);
    EXPECT_EQ(lAppPtr->GetInsertBatchSize(), 25);
    EXPECT_EQ(lAppPtr->GetConnectionString().str(), "u:pw@127.0.0.1:1");
    EXPECT_EQ(lAppPtr->GetFirstTestTable(), "alpha");
    EXPECT_EQ(lAppPtr->GetTestDataFileContent(), kTestData);
}

TEST(SQLTestApp, TheConfigurationIsLoadedOnce)
{
    ZBase::SmartPtrI<AppProbe> lAppPtr(new AppProbe(ConfigPath()));
    ZBase::SmartPtrI<ZSQLTEST::SQLTestConfig> lOtherPtr(ZSQLTEST::GetSQLTestConfig(L"/no/such/file.json"));
    EXPECT_EQ(lOtherPtr.Get(), lAppPtr->mTestConfigPtr.Get());
    EXPECT_EQ(lOtherPtr->GetQueueSQLTypes(), (std::vector<std::uint32_t>{1, 0, 1, 2}));
}
}  // namespace
