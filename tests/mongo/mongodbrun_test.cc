// The MongoDB run through the real executable against the test servers:
// the status files, the documents the workers leave, and how each failure
// ends a worker while the run carries on and exits 0.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/mongorun.h"
#include "tests/support/mongoservers.h"
#include "tests/support/temporaryfolder.h"

namespace
{
using namespace TestSupport;
using Samples = StatusSamples;

const char* const kKinds[] = {"select_i", "insert_i", "update_i", "insertjs_i"};

// A port on which nothing listens (the kernel's next free one, let go).
int UnusedPort()
{
    int lSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in lAddress{};
    lAddress.sin_family = AF_INET;
    lAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lLength = sizeof lAddress;
    ::bind(lSocket, reinterpret_cast<sockaddr*>(&lAddress), sizeof lAddress);
    ::getsockname(lSocket, reinterpret_cast<sockaddr*>(&lAddress), &lLength);
    ::close(lSocket);
    return ntohs(lAddress.sin_port);
}

class MongoRunTest : public testing::Test
{
protected:
    MongoRunSettings Settings(const std::string& irAddress, const std::string& irSQLTypes)
    {
        MongoRunSettings lSettings;
        lSettings.mAddress = irAddress;
        lSettings.mTestTableList = mNamespace;
        lSettings.mSQLTypes = irSQLTypes;
        return lSettings;
    }

    ProcessResult Run(const MongoRunSettings& irSettings)
    {
        ProcessResult lResult = RunMongoRun(irSettings, mFolder);
        EXPECT_EQ(lResult.mExitCode, 0) << lResult.Describe();
        return lResult;
    }

    // The samples of each kind's status file by prefix; every file exists.
    std::map<std::string, Samples> StatusFiles(const std::string& irNameSuffix)
    {
        std::map<std::string, Samples> lFiles;
        for (const char* lpcKind : kKinds)
        {
            const std::string lPath = mFolder.FilePath(lpcKind + irNameSuffix);
            EXPECT_TRUE(FileExists(lPath)) << lPath;
            lFiles[lpcKind] = ReadStatusFile(lPath);
        }
        return lFiles;
    }

    std::string mNamespace = TestNamespace();
    TemporaryFolder mFolder;
};

// One line per sample, numbered from 0, the counter never falling; a run of
// 3 s sampled every second has up to three samples while it runs and one
// more once its workers have stopped.
void ExpectSampleLines(const Samples& irSamples, std::size_t iLines, const std::string& irKind)
{
    EXPECT_EQ(irSamples.size(), iLines) << irKind;
    for (std::size_t i = 0; i < irSamples.size(); ++i)
    {
        EXPECT_EQ(irSamples[i].first, static_cast<std::int32_t>(i)) << irKind;
        if (i > 0)
        {
            EXPECT_GE(irSamples[i].second, irSamples[i - 1].second) << irKind;
        }
    }
}

std::size_t SampleCount(const std::map<std::string, Samples>& irFiles)
{
    std::size_t lLines = 0;
    for (const auto& lrFile : irFiles) lLines = std::max(lLines, lrFile.second.size());
    EXPECT_GE(lLines, 2u);
    EXPECT_LE(lLines, 4u);
    return lLines;
}

std::int32_t LastCount(const Samples& irSamples)
{
    return irSamples.empty() ? -1 : irSamples.back().second;
}

// The documents with numeric "_id" hold the values 0 to n-1, each once;
// returns them by value, each document's canonical text.
std::map<long long, std::string> NumberedDocuments(const std::vector<std::string>& irTexts,
                                                   const std::vector<Json::Value>& irDocuments)
{
    std::map<long long, std::string> lNumbered;
    for (std::size_t i = 0; i < irDocuments.size(); ++i)
    {
        const Json::Value& lrId = irDocuments[i]["_id"];
        if (lrId.isString()) continue;
        const std::string lNumber =
            lrId.isMember("$numberInt") ? lrId["$numberInt"].asString() : lrId["$numberDouble"].asString();
        const long long lValue = std::stoll(lNumber);
        EXPECT_TRUE(lNumbered.emplace(lValue, irTexts[i]).second) << "two documents with _id " << lValue;
    }
    long long lExpected = 0;
    for (const auto& lrEntry : lNumbered) EXPECT_EQ(lrEntry.first, lExpected++) << "the _id values have a gap";
    return lNumbered;
}

bool IsReplacement(const Json::Value& irDocument)
{
    return irDocument.isMember("NumOfDoc") && irDocument["title"].asString() == "kestrum test data";
}

bool IsScriptDocument(const Json::Value& irDocument)
{
    return irDocument["_id"].isMember("$numberDouble") && !irDocument.isMember("NumOfDoc") &&
           irDocument["title"].asString() == "kestrum test data" && irDocument["data"].size() == 2;
}

TEST_F(MongoRunTest, ReadInsertUpdateAndScriptInsert)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "1,1,1,1");
    lSettings.mInsertBatchSize = 10;
    // A pause of 1 ms keeps the collection small enough to read back.
    lSettings.mInterval = 1;
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());

    std::map<std::string, Samples> lFiles = StatusFiles("1_b10_tp_1111");
    const std::size_t lLines = SampleCount(lFiles);
    for (const char* lpcKind : kKinds) ExpectSampleLines(lFiles[lpcKind], lLines, lpcKind);
    EXPECT_GT(LastCount(lFiles["select_i"]), 0);
    EXPECT_GT(LastCount(lFiles["update_i"]), 0);

    // The insert and script-insert workers write the same "_id" values, from
    // 0 up, into the same collection: whichever comes second to a value ends
    // with the duplicate-key error, the other goes on.
    const int lInsertEnded = CountOccurrences(lResult.Output(), WorkerEnd(1));
    const int lScriptEnded = CountOccurrences(lResult.Output(), WorkerEnd(3));
    EXPECT_EQ(lInsertEnded + lScriptEnded, 1);
    EXPECT_GT(LastCount(lFiles[lInsertEnded ? "insertjs_i" : "insert_i"]), 0);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "Unrecoverable error in client (mongo)"), 0);

    std::vector<std::string> lTexts = ReadDocumentTexts(lAddress, mNamespace);
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    std::map<long long, std::string> lNumbered = NumberedDocuments(lTexts, lDocuments);
    EXPECT_GE(static_cast<long long>(lNumbered.size()), LastCount(lFiles[lInsertEnded ? "insertjs_i" : "insert_i"]));
    for (std::size_t i = 0; i < lDocuments.size(); ++i)
    {
        const bool lInserted =
            !lInsertEnded && lDocuments[i]["_id"].isMember("$numberInt") &&
            lTexts[i] == InsertDocumentText(std::stoi(lDocuments[i]["_id"]["$numberInt"].asString()));
        const bool lScripted = lInsertEnded && IsScriptDocument(lDocuments[i]);
        EXPECT_TRUE(lInserted || lScripted || IsReplacement(lDocuments[i])) << lTexts[i];
    }
}

TEST_F(MongoRunTest, ReadInsertUpdateAndUpsert)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "1,1,1,2");
    lSettings.mInsertBatchSize = 10;
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());
    EXPECT_EQ(CountOccurrences(lResult.Output(), "Unrecoverable"), 0);

    std::map<std::string, Samples> lFiles = StatusFiles("0_b10_tp_1112");
    const std::size_t lLines = SampleCount(lFiles);
    for (const char* lpcKind : kKinds)
    {
        ExpectSampleLines(lFiles[lpcKind], lLines, lpcKind);
        EXPECT_GT(LastCount(lFiles[lpcKind]), 0) << lpcKind;
    }

    std::vector<std::string> lTexts = ReadDocumentTexts(lAddress, mNamespace);
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    // Every inserted document reached the server, the last partial batch
    // too, and the last sample, taken once the workers have stopped, counts
    // them all.
    EXPECT_EQ(static_cast<long long>(NumberedDocuments(lTexts, lDocuments).size()), LastCount(lFiles["insert_i"]));
    int lUpserted = 0;
    for (std::size_t i = 0; i < lDocuments.size(); ++i)
    {
        const Json::Value& lrId = lDocuments[i]["_id"];
        if (lrId.isString())
        {
            ++lUpserted;
            EXPECT_EQ(lTexts[i], InsertDocumentText("\"" + lrId.asString() + "\""));
            continue;
        }
        EXPECT_TRUE(lTexts[i] == InsertDocumentText(std::stoi(lrId["$numberInt"].asString())) ||
                    IsReplacement(lDocuments[i]))
            << lTexts[i];
    }
    EXPECT_GT(lUpserted, 0);
}

// The last sample comes once the workers have stopped: it counts every
// document the run wrote, the last partial batch included.
TEST_F(MongoRunTest, LastSampleCountsEveryDocumentTheRunWrote)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mFrequencyControlPeriod = 1;
    lSettings.mInsertBatchSize = 1000;
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());
    EXPECT_EQ(CountOccurrences(lResult.Output(), "Unrecoverable"), 0);

    Samples lSamples = ReadStatusFile(mFolder.FilePath("insert_i0_b1000_tp_0100"));
    ASSERT_EQ(lSamples.size(), 2u);
    EXPECT_GT(lSamples.back().second, 0);
    EXPECT_EQ(lSamples.back().second, CountDocuments(lAddress, mNamespace));
}

TEST_F(MongoRunTest, FourthCountThreeStartsNoWorkerButSamplesTheScriptCounter)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    ProcessResult lResult = Run(Settings(lAddress, "0,0,0,3"));
    SCOPED_TRACE(lResult.Output());

    std::map<std::string, Samples> lFiles = StatusFiles("0_b0_tp_0003");
    EXPECT_TRUE(lFiles["select_i"].empty());
    EXPECT_TRUE(lFiles["insert_i"].empty());
    EXPECT_TRUE(lFiles["update_i"].empty());
    ExpectSampleLines(lFiles["insertjs_i"], SampleCount(lFiles), "insertjs_i");
    for (const auto& lrSample : lFiles["insertjs_i"]) EXPECT_EQ(lrSample.second, 0);
    EXPECT_EQ(lResult.Output().find("MongoDB"), std::string::npos);
    EXPECT_TRUE(ReadDocumentTexts(lAddress, mNamespace).empty());
}

TEST_F(MongoRunTest, ScriptInsertWorksOnAnOldServer)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,0,0,1");
    lSettings.mInterval = 1.5;
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());
    EXPECT_EQ(CountOccurrences(lResult.Output(), "Unrecoverable"), 0);

    std::map<std::string, Samples> lFiles = StatusFiles("1.5_b0_tp_0001");
    ExpectSampleLines(lFiles["insertjs_i"], SampleCount(lFiles), "insertjs_i");
    EXPECT_GT(LastCount(lFiles["insertjs_i"]), 0);
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    EXPECT_EQ(static_cast<long long>(NumberedDocuments(ReadDocumentTexts(lAddress, mNamespace), lDocuments).size()),
              LastCount(lFiles["insertjs_i"]));
    for (const Json::Value& lrDocument : lDocuments) EXPECT_TRUE(IsScriptDocument(lrDocument)) << lrDocument;
}

TEST_F(MongoRunTest, ScriptInsertEndsOnACurrentServer)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::MODERN);
    MongoRunSettings lSettings = Settings(lAddress, "0,0,0,1");
    lSettings.mFrequencyControlPeriod = 1;
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());
    EXPECT_EQ(CountOccurrences(lResult.Output(), WorkerEnd(3)), 1);
    Samples lSamples = ReadStatusFile(mFolder.FilePath("insertjs_i0_b0_tp_0001"));
    EXPECT_EQ(lSamples, (Samples{{0, 0}, {1, 0}}));
}

TEST_F(MongoRunTest, EveryWorkerEndsWhenTheServerClosesItsConnection)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::CLOSING);
    DropCollection(lAddress, mNamespace);
    ProcessResult lResult = Run(Settings(lAddress, "1,1,1,2"));
    SCOPED_TRACE(lResult.Output());
    // Each connection serves five operations: the read and update workers
    // get there once their recount after a second finds the inserts.
    for (int lThread : {0, 1, 2, 4}) EXPECT_EQ(CountOccurrences(lResult.Output(), CatchAllEnd(lThread)), 1) << lThread;
    std::map<std::string, Samples> lFiles = StatusFiles("0_b0_tp_1112");
    EXPECT_EQ(LastCount(lFiles["insert_i"]), 4);
}

TEST_F(MongoRunTest, NoServerListening)
{
    MongoRunSettings lSettings = Settings("127.0.0.1:" + std::to_string(UnusedPort()), "0,1,0,0");
    lSettings.mFrequencyControlPeriod = 1;
    ProcessResult lResult = Run(lSettings);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "MongoDB connection error: No suitable servers found"), 1)
        << lResult.Output();
    EXPECT_EQ(CountOccurrences(lResult.Output(), CatchAllEnd(1)), 1) << lResult.Output();
}

struct AddressCase
{
    const char* mName;
    const char* mAddress;
};

// gtest shows the case by its name.
void PrintTo(const AddressCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class MongoRejectedAddressTest : public MongoRunTest, public testing::WithParamInterface<AddressCase>
{
};

// The driver refuses these before any attempt to connect.
TEST_P(MongoRejectedAddressTest, WorkerReportsAndEnds)
{
    MongoRunSettings lSettings = Settings(GetParam().mAddress, "0,1,0,0");
    lSettings.mFrequencyControlPeriod = 1;
    ProcessResult lResult = Run(lSettings);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "MongoDB connection error: "), 1) << lResult.Output();
    EXPECT_EQ(CountOccurrences(lResult.Output(), CatchAllEnd(1)), 1) << lResult.Output();
    EXPECT_EQ(lResult.Output().find("s3cretpw"), std::string::npos) << lResult.Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, MongoRejectedAddressTest,
                         testing::Values(AddressCase{"Empty", ""}, AddressCase{"PortNotANumber", "127.0.0.1:port"},
                                         AddressCase{"TwoHosts", "127.0.0.1:1,127.0.0.1:2"},
                                         AddressCase{"PasswordAndBadPort", "kestrum:s3cretpw@127.0.0.1:port"}),
                         [](const testing::TestParamInfo<AddressCase>& irInfo)
                         { return std::string(irInfo.param.mName); });

TEST_F(MongoRunTest, PasswordOfTheAddressIsNotShown)
{
    MongoRunSettings lSettings = Settings(
        "mongodb://kestrum:s3cretpw@127.0.0.1:" + std::to_string(UnusedPort()) + "/?connectTimeoutMS=500", "0,1,0,0");
    lSettings.mFrequencyControlPeriod = 1;
    ProcessResult lResult = Run(lSettings);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "MongoDB connection error: "), 1) << lResult.Output();
    EXPECT_EQ(lResult.Output().find("s3cretpw"), std::string::npos) << lResult.Output();
}

TEST_F(MongoRunTest, NumberInADataIdEndsTheInsertWorkerOnly)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    DropCollection(lAddress, mNamespace);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,1");
    lSettings.mFrequencyControlPeriod = 1;
    lSettings.mTestData = R"({"data": [{"name": "n", "category": "c", "id": 5, "created_time": "t"}]})";
    ProcessResult lResult = Run(lSettings);
    SCOPED_TRACE(lResult.Output());
    EXPECT_EQ(CountOccurrences(lResult.Output(), CatchAllEnd(1)), 1);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "thread #3"), 0);
    Samples lInserts = ReadStatusFile(mFolder.FilePath("insert_i0_b0_tp_0101"));
    Samples lScripts = ReadStatusFile(mFolder.FilePath("insertjs_i0_b0_tp_0101"));
    EXPECT_EQ(lInserts, (Samples{{0, 0}, {1, 0}}));
    ASSERT_EQ(lScripts.size(), 2u);
    EXPECT_GT(lScripts[0].second, 0);
}

TEST_F(MongoRunTest, EmptyTestTableListLeavesTheWorkersWithoutACollection)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    MongoRunSettings lSettings = Settings(lAddress, "0,1,0,0");
    lSettings.mTestTableList.clear();
    lSettings.mFrequencyControlPeriod = 1;
    ProcessResult lResult = Run(lSettings);
    EXPECT_EQ(CountOccurrences(lResult.Output(), "MongoDB namespace error: "), 1) << lResult.Output();
    EXPECT_EQ(CountOccurrences(lResult.Output(), CatchAllEnd(1)), 1) << lResult.Output();
}

// FrequencyControlPeriod 0 samples once while it runs and once at its end;
// a second run with the same settings appends to the same files and numbers
// its samples from 0 again.
TEST_F(MongoRunTest, SecondRunAppendsToTheSameFiles)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    MongoRunSettings lSettings = Settings(lAddress, "0,0,0,3");
    lSettings.mFrequencyControlPeriod = 0;
    lSettings.mInterval = 1e7;
    lSettings.mInsertBatchSize = 100;
    Run(lSettings);
    Run(lSettings);
    Samples lSamples = ReadStatusFile(mFolder.FilePath("insertjs_i1e+07_b100_tp_0003"));
    EXPECT_EQ(lSamples, (Samples{{0, 0}, {1, 0}, {0, 0}, {1, 0}}));
    EXPECT_TRUE(FileExists(mFolder.FilePath("select_i1e+07_b100_tp_0003")));
}
}  // namespace
