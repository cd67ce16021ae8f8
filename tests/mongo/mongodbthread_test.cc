// The worker loop in this process against the old-server test server, with
// a scripted clock: each test decides how many passes a worker makes and
// when its status period comes round.
#include "sqltest/mongodbthread.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "sqltest/sqltestappimpl.h"
#include "tests/support/files.h"
#include "tests/support/mongorun.h"
#include "tests/support/mongoservers.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/textconversion.h"

namespace
{
using namespace TestSupport;
using ZSQLTEST::MongoDBThread;

// Lets the tests read and set the counters that the run samples.
class CountingApp : public ZSQLTEST::SQLTestAppImpl
{
public:
    using SQLTestAppImpl::SQLTestAppImpl;
    int Selects() const { return mSelectCount; }
    int Updates() const { return mUpdateCount; }
    int ScriptInserts() const { return mScriptInsertCount; }
    // The counter that a worker of the mode counts into.
    ZSynch::AtomicLong& CounterOf(ZSQLTEST::MongoDBThreadMode iMode)
    {
        switch (iMode)
        {
            case ZSQLTEST::MONGO_READ:
                return mSelectCount;
            case ZSQLTEST::MONGO_INSERT:
                return mInsertCount;
            case ZSQLTEST::MONGO_UPDATE:
                return mUpdateCount;
            default:
                return mScriptInsertCount;
        }
    }
};

// The clock readings of one run: the start, then the reading at the end of
// each pass. Past the script the clock jumps far ahead, which ends any run.
struct ClockScript
{
    std::vector<std::int64_t> mReadings;
    // Called with the number of the pass (from 1) whose reading is taken.
    std::function<void(int)> mAtReading;
    int mCalls = 0;
    std::vector<unsigned> mSleeps;
};

ZSQLTEST::MongoDBPassTiming ScriptedTiming(const std::shared_ptr<ClockScript>& irScriptPtr)
{
    return ZSQLTEST::MongoDBPassTiming{
        [irScriptPtr]()
        {
            const int lCall = irScriptPtr->mCalls++;
            if (lCall > 0 && irScriptPtr->mAtReading) irScriptPtr->mAtReading(lCall);
            return lCall < static_cast<int>(irScriptPtr->mReadings.size()) ? irScriptPtr->mReadings[lCall]
                                                                           : std::int64_t(1) << 40;
        },
        [irScriptPtr](unsigned iMilliseconds) { irScriptPtr->mSleeps.push_back(iMilliseconds); }};
}

// iPasses passes, the last one at the end of the 10-second run length.
std::shared_ptr<ClockScript> PassesScript(int iPasses)
{
    auto lScriptPtr = std::make_shared<ClockScript>();
    lScriptPtr->mReadings.assign(iPasses, 0);
    lScriptPtr->mReadings.push_back(10000);
    return lScriptPtr;
}

class MongoWorkerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        mAppPtr.Clear();
        // The next test loads its own configuration.
        ZSQLTEST::gSQLTestConfigPtr.Clear();
    }

    void MakeApp(const MongoRunSettings& irSettings)
    {
        const std::string lConfigPath = WriteMongoRunFiles(irSettings, mFolder.Path());
        mAppPtr = new CountingApp(ZBase::UTF8ToWideChar(lConfigPath.c_str(), false).str());
    }

    MongoRunSettings Settings(const std::string& irAddress, const std::string& irSQLTypes)
    {
        MongoRunSettings lSettings;
        lSettings.mAddress = irAddress;
        lSettings.mTestTableList = mNamespace;
        lSettings.mSQLTypes = irSQLTypes;
        lSettings.mFrequencyControlPeriod = 10;
        lSettings.mDeltaTimeForStatus = 100;
        return lSettings;
    }

    // Runs one worker in this thread.
    void RunWorker(ZSQLTEST::MongoDBThreadMode iMode, const std::shared_ptr<ClockScript>& irScriptPtr)
    {
        ZBase::SmartPtrI<MongoDBThread> lWorkerPtr(new MongoDBThread(iMode, iMode, mAppPtr.Get()));
        if (irScriptPtr) lWorkerPtr->SetPassTiming(ScriptedTiming(irScriptPtr));
        lWorkerPtr->Run();
    }

    std::string mNamespace = TestNamespace();
    TemporaryFolder mFolder;
    ZBase::SmartPtrI<CountingApp> mAppPtr;
};

struct BatchCase
{
    const char* mName;
    int mBatchSize;
    int mPasses;
    int mInserted;
};

// gtest shows the case by its name.
void PrintTo(const BatchCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class MongoInsertBatchTest : public MongoWorkerTest, public testing::WithParamInterface<BatchCase>
{
};

TEST_P(MongoInsertBatchTest, SendsAFullBatchOnTheNextPassAndTheRestAtTheEnd)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mInsertBatchSize = GetParam().mBatchSize;
    lSettings.mInterval = 7;
    MakeApp(lSettings);
    std::shared_ptr<ClockScript> lScriptPtr = PassesScript(GetParam().mPasses);

    RunWorker(ZSQLTEST::MONGO_INSERT, lScriptPtr);

    EXPECT_EQ(lScriptPtr->mCalls, GetParam().mPasses + 1);
    EXPECT_EQ(lScriptPtr->mSleeps, std::vector<unsigned>(GetParam().mPasses, 7u));
    EXPECT_EQ(mAppPtr->GetInsertCount(), GetParam().mInserted);
    // Every counted document reached the server, in "_id" order.
    std::vector<std::string> lDocuments = ReadDocumentTexts(lAddress, mNamespace);
    ASSERT_EQ(static_cast<int>(lDocuments.size()), GetParam().mInserted);
    for (int i = 0; i < GetParam().mInserted; ++i) EXPECT_EQ(lDocuments[i], InsertDocumentText(i));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoInsertBatchTest,
    testing::Values(BatchCase{"BatchOfThreeGoesOnTheFourthPass", 3, 4, 3},
                    BatchCase{"PartialBatchGoesAtTheTimeLimit", 3, 5, 4},
                    BatchCase{"FullBatchAtTheTimeLimitGoesThere", 3, 3, 3}, BatchCase{"TwoBatchesOfThree", 3, 8, 6},
                    BatchCase{"BatchOfOneAlternates", 1, 4, 2}, BatchCase{"BatchSizeZeroInsertsOneByOne", 0, 4, 4},
                    BatchCase{"NegativeBatchSizeInsertsOneByOne", -2, 3, 3}),
    [](const testing::TestParamInfo<BatchCase>& irInfo) { return std::string(irInfo.param.mName); });

struct RefusedCase
{
    const char* mName;
    int mBatchSize;
    int mPasses;
    // Passes made before the worker ended.
    int mPassesMade;
};

// gtest shows the case by its name.
void PrintTo(const RefusedCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class MongoInsertRefusedTest : public MongoWorkerTest, public testing::WithParamInterface<RefusedCase>
{
};

// A taken "_id" fails the send: the last-error test ends the worker after a
// single insert, a full batch and the last partial batch alike.
TEST_P(MongoInsertRefusedTest, LastErrorTestFollowsEverySend)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    InsertDocuments(lAddress, mNamespace, {R"({"_id": 0, "taken": true})"});
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mInsertBatchSize = GetParam().mBatchSize;
    MakeApp(lSettings);
    std::shared_ptr<ClockScript> lScriptPtr = PassesScript(GetParam().mPasses);

    testing::internal::CaptureStdout();
    RunWorker(ZSQLTEST::MONGO_INSERT, lScriptPtr);
    const std::string lOutput = testing::internal::GetCapturedStdout();

    EXPECT_EQ(lScriptPtr->mCalls, GetParam().mPassesMade + 1);
    EXPECT_EQ(CountOccurrences(lOutput, "Unrecoverable error in MongoDB thread #1. Shut down the thread.\n"), 1)
        << lOutput;
    EXPECT_EQ(CountOccurrences(lOutput, "Unrecoverable error in client (mongo) thread"), 0) << lOutput;
    EXPECT_EQ(ReadDocuments(lAddress, mNamespace).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MongoInsertRefusedTest,
                         testing::Values(RefusedCase{"SingleInsert", 0, 3, 0}, RefusedCase{"FullBatch", 3, 6, 3},
                                         RefusedCase{"PartialBatchAtTheEnd", 3, 2, 2}),
                         [](const testing::TestParamInfo<RefusedCase>& irInfo)
                         { return std::string(irInfo.param.mName); });

// An Interval longer than what is left of the run ends at the run length.
TEST_F(MongoWorkerTest, PauseEndsAtTheRunLength)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mInterval = 30000;
    MakeApp(lSettings);
    auto lScriptPtr = std::make_shared<ClockScript>();
    // The start, then the ends of passes 1 to 3 of the 10-second run.
    lScriptPtr->mReadings = {0, 4000, 9500, 10000};

    RunWorker(ZSQLTEST::MONGO_INSERT, lScriptPtr);

    EXPECT_EQ(lScriptPtr->mSleeps, (std::vector<unsigned>{10000, 6000, 500}));
    EXPECT_EQ(mAppPtr->GetInsertCount(), 3);
}

struct FullCounterCase
{
    const char* mName;
    ZSQLTEST::MongoDBThreadMode mMode;
    int mBatchSize;
    std::int32_t mCountAtStart;
    // Passes made before the worker ended, and the documents it left.
    int mPassesMade;
    std::size_t mDocuments;
};

// gtest shows the case by its name.
void PrintTo(const FullCounterCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class MongoFullCounterTest : public MongoWorkerTest, public testing::WithParamInterface<FullCounterCase>
{
};

// A counter that reaches the largest 32-bit number ends its worker, which
// would otherwise wrap it (and the insert "_id" values) to negative numbers.
TEST_P(MongoFullCounterTest, WorkerEndsWhenItsCounterIsFull)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    InsertDocuments(lAddress, mNamespace, {R"({"_id": "seed0"})", R"({"_id": "seed1"})", R"({"_id": "seed2"})"});
    MongoRunSettings lSettings = Settings(lAddress, "1,1,1,1");
    lSettings.mInsertBatchSize = GetParam().mBatchSize;
    MakeApp(lSettings);
    mAppPtr->CounterOf(GetParam().mMode) = GetParam().mCountAtStart;
    std::shared_ptr<ClockScript> lScriptPtr = PassesScript(6);

    testing::internal::CaptureStdout();
    RunWorker(GetParam().mMode, lScriptPtr);
    const std::string lOutput = testing::internal::GetCapturedStdout();

    const std::int32_t lFull = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(mAppPtr->CounterOf(GetParam().mMode), lFull);
    EXPECT_EQ(lScriptPtr->mCalls, GetParam().mPassesMade + 1);
    EXPECT_EQ(CountOccurrences(lOutput, "The counter of MongoDB thread #" + std::to_string(GetParam().mMode) +
                                            " has reached 2147483647, the most it can hold. Shut down the thread.\n"),
              1)
        << lOutput;
    EXPECT_EQ(CountOccurrences(lOutput, "Unrecoverable"), 0) << lOutput;
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    EXPECT_EQ(lDocuments.size(), GetParam().mDocuments);
    if (GetParam().mMode != ZSQLTEST::MONGO_INSERT) return;
    // The last "_id" is the one below the full counter.
    ASSERT_FALSE(lDocuments.empty());
    EXPECT_EQ(lDocuments.back()["_id"]["$numberInt"].asString(), std::to_string(lFull - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, MongoFullCounterTest,
                         testing::Values(FullCounterCase{"Read", ZSQLTEST::MONGO_READ, 0, 2147483646, 1, 3},
                                         FullCounterCase{"SingleInserts", ZSQLTEST::MONGO_INSERT, 0, 2147483645, 2, 5},
                                         // The batch that the counter filled goes before the end.
                                         FullCounterCase{"Batch", ZSQLTEST::MONGO_INSERT, 3, 2147483645, 2, 5},
                                         FullCounterCase{"Update", ZSQLTEST::MONGO_UPDATE, 0, 2147483646, 1, 3},
                                         FullCounterCase{"ScriptInsert", ZSQLTEST::MONGO_INSERTJS, 0, 2147483646, 1, 4},
                                         FullCounterCase{"Upsert", ZSQLTEST::MONGO_UPSERT, 0, 2147483646, 1, 4}),
                         [](const testing::TestParamInfo<FullCounterCase>& irInfo)
                         { return std::string(irInfo.param.mName); });

TEST_F(MongoWorkerTest, RunShorterThanOneSecondMakesOnePass)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mFrequencyControlPeriod = 0.5;
    lSettings.mInsertBatchSize = 5;
    MakeApp(lSettings);

    // The real clock: the run length is 0 whole seconds.
    RunWorker(ZSQLTEST::MONGO_INSERT, nullptr);

    EXPECT_EQ(mAppPtr->GetInsertCount(), 1);
    std::vector<std::string> lDocuments = ReadDocumentTexts(lAddress, mNamespace);
    ASSERT_EQ(lDocuments.size(), 1u);
    EXPECT_EQ(lDocuments[0], InsertDocumentText(0));
}

class MongoRecountTest : public MongoWorkerTest, public testing::WithParamInterface<ZSQLTEST::MongoDBThreadMode>
{
};

// On an empty collection the read and update workers only count again each
// status period, and start working once a count finds documents.
TEST_P(MongoRecountTest, WorkerStartsOnceARecountFindsDocuments)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "1,0,1,0");
    lSettings.mDeltaTimeForStatus = 1;
    MakeApp(lSettings);
    auto lScriptPtr = std::make_shared<ClockScript>();
    // Passes 1 and 2 at 0 s, passes 3 to 5 at 1 s (the count at the end of
    // pass 3 finds three documents), pass 6 at the end of the run.
    lScriptPtr->mReadings = {0, 0, 0, 1000, 1000, 1000, 10000};
    const std::string lNamespace = mNamespace;
    lScriptPtr->mAtReading = [lAddress, lNamespace](int iPass)
    {
        if (iPass == 3) InsertDocuments(lAddress, lNamespace, {R"({"_id": 0})", R"({"_id": 1})", R"({"_id": 2})"});
    };

    RunWorker(GetParam(), lScriptPtr);

    EXPECT_EQ(lScriptPtr->mCalls, 7);
    const int lDone = GetParam() == ZSQLTEST::MONGO_READ ? mAppPtr->Selects() : mAppPtr->Updates();
    EXPECT_EQ(lDone, 3);
    if (GetParam() != ZSQLTEST::MONGO_UPDATE) return;
    // The replacements: "_id", the test data's members, then the count the
    // worker made at its start.
    int lReplaced = 0;
    for (const Json::Value& lrDocument : ReadDocuments(lAddress, mNamespace))
    {
        if (!lrDocument.isMember("NumOfDoc")) continue;
        ++lReplaced;
        EXPECT_EQ(lrDocument["NumOfDoc"]["$numberInt"].asString(), "0");
        EXPECT_EQ(lrDocument["title"].asString(), "kestrum test data");
        EXPECT_EQ(lrDocument["version"]["$numberInt"].asString(), "3");
        EXPECT_EQ(lrDocument["data"][0]["extra"]["$numberInt"].asString(), "7");
    }
    EXPECT_GE(lReplaced, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, MongoRecountTest, testing::Values(ZSQLTEST::MONGO_READ, ZSQLTEST::MONGO_UPDATE),
                         [](const testing::TestParamInfo<ZSQLTEST::MongoDBThreadMode>& irInfo)
                         { return std::string(irInfo.param == ZSQLTEST::MONGO_READ ? "Read" : "Update"); });

TEST_F(MongoWorkerTest, UpsertWritesTheDataDocumentUnderARandomTextId)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MakeApp(Settings(lAddress, "0,0,0,2"));

    RunWorker(ZSQLTEST::MONGO_UPSERT, PassesScript(3));

    EXPECT_EQ(mAppPtr->ScriptInserts(), 3);
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    std::vector<std::string> lTexts = ReadDocumentTexts(lAddress, mNamespace);
    ASSERT_GE(lDocuments.size(), 1u);
    ASSERT_EQ(lDocuments.size(), lTexts.size());
    for (std::size_t i = 0; i < lDocuments.size(); ++i)
    {
        ASSERT_TRUE(lDocuments[i]["_id"].isString());
        const std::string lId = lDocuments[i]["_id"].asString();
        // Two numbers below 2^32, one written after the other.
        EXPECT_TRUE(lId.size() >= 2 && lId.size() <= 20 && lId.find_first_not_of("0123456789") == std::string::npos)
            << lId;
        EXPECT_EQ(lTexts[i], InsertDocumentText("\"" + lId + "\""));
    }
}

TEST_F(MongoWorkerTest, ScriptInsertPutsTheNumberFirstInTheTestData)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MakeApp(Settings(lAddress, "0,0,0,1"));

    RunWorker(ZSQLTEST::MONGO_INSERTJS, PassesScript(2));

    EXPECT_EQ(mAppPtr->ScriptInserts(), 2);
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    ASSERT_EQ(lDocuments.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        // The old server's scripts store their numbers as doubles.
        EXPECT_EQ(lDocuments[i]["_id"]["$numberDouble"].asString(), std::to_string(i) + ".0");
        EXPECT_EQ(lDocuments[i]["title"].asString(), "kestrum test data");
        EXPECT_EQ(lDocuments[i]["data"][1]["name"].asString(), "beta");
    }
}

// An old server answers a script whose insert meets a taken "_id" with a
// WriteResult that carries the error: the worker ends as after a failed
// last-error test, and the refused insert is not counted.
TEST_F(MongoWorkerTest, ScriptInsertOfATakenIdEndsTheWorkerAndCountsNothing)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    InsertDocuments(lAddress, mNamespace, {R"({"_id": 1, "taken": true})"});
    MakeApp(Settings(lAddress, "0,0,0,1"));
    std::shared_ptr<ClockScript> lScriptPtr = PassesScript(5);

    testing::internal::CaptureStdout();
    RunWorker(ZSQLTEST::MONGO_INSERTJS, lScriptPtr);
    const std::string lOutput = testing::internal::GetCapturedStdout();

    EXPECT_EQ(mAppPtr->ScriptInserts(), 1);
    EXPECT_EQ(lScriptPtr->mCalls, 2) << "the worker ends in its second pass";
    EXPECT_EQ(CountOccurrences(lOutput, "Unrecoverable error in MongoDB thread #3. Shut down the thread.\n"), 1)
        << lOutput;
    EXPECT_EQ(ReadDocuments(lAddress, mNamespace).size(), 2u);
}

TEST_F(MongoWorkerTest, WorkerWithoutApplicationEndsAtOnce)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    ZBase::SmartPtrI<MongoDBThread> lWorkerPtr(
        new MongoDBThread(ZSQLTEST::MONGO_INSERT, 1, 10, lAddress, mNamespace, kTestData));
    lWorkerPtr->Run();
    EXPECT_TRUE(ReadDocuments(lAddress, mNamespace).empty());
}
}  // namespace
