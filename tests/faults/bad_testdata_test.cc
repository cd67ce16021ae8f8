// Malformed test-data files, each given to every kind of MongoDB worker
// through the real executable against the test server: each worker either
// works or ends with its own message, the run exits 0, and nothing crashes.
// Every worker makes one pass (FrequencyControlPeriod 0); three runs keep
// the workers whose "_id" values would meet in one collection apart.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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

enum class FileKind
{
    Written,    // the text, in testdata.json
    Missing,    // no testdata.json
    Directory,  // testdata.json is a directory
};

// How one worker ends: '.' it works, 'C' through its catch-all, 'L' on an
// error the server reported. A row's five marks are for the workers in the
// order read, insert, update, script insert, upsert (thread numbers 0 to 4).
struct TestDataCase
{
    std::string mName;
    std::string mText;
    std::string mEnds;
    FileKind mKind = FileKind::Written;
};

void PrintTo(const TestDataCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

std::string NestedArrays(int iDepth)
{
    return "{\"data\": [], \"x\": " + std::string(static_cast<std::size_t>(iDepth), '[') +
           std::string(static_cast<std::size_t>(iDepth), ']') + "}";
}

// A "data" array of iCount elements of about 160 bytes each.
std::string ManyElements(int iCount)
{
    std::string lText = "{\"title\": \"many\", \"data\": [";
    for (int i = 0; i < iCount; ++i)
        lText += std::string(i ? "," : "") + "{\"name\": \"" + std::string(80, 'n') +
                 "\", \"category\": \"c\", \"id\": \"" + std::to_string(i) +
                 "\", \"created_time\": \"2026-01-02 03:04:05\"}";
    return lText + "]}";
}

std::vector<TestDataCase> Cases()
{
    using namespace std::string_literals;
    return {
        {"NotJson", "not json at all", "CCCCC"},
        {"EmptyFile", "", "...C."},
        {"MissingFile", "", "...C.", FileKind::Missing},
        {"DirectoryInsteadOfAFile", "", "...C.", FileKind::Directory},
        {"TopLevelArray", R"([{"data": []}])", ".C.LC"},
        {"DataIsAnObject", R"({"data": {"first": {"name": "n"}}})", ".C..C"},
        {"DataIsAnEmptyObject", R"({"data": {}})", "....."},
        {"DataIsAString", R"({"data": "text"})", "....."},
        {"DataIsANumber", R"({"data": 12.5})", "....."},
        {"ElementsOfWrongKinds", R"({"data": [1, "x", [2]]})", ".C..C"},
        {"MemberIsAnObject", R"({"data": [{"name": {"first": "n"}}]})", ".C..C"},
        {"Nested50Deep", NestedArrays(50), "....."},
        {"Nested150DeepBeyondTheDriversParser", NestedArrays(150), "CCCCC"},
        {"Nested1100Deep", NestedArrays(1100), "CCCCC"},
        {"BytesNotUtf8InAText", "{\"data\": [{\"name\": \"\xff\xfe\"}]}", "CCCCC"},
        {"BytesNotUtf8InAKey", "{\"data\": [], \"\xc0\xaf\": 1}", "CCCCC"},
        {"ZeroByteInAText", "{\"data\": [{\"name\": \"a\0b\"}]}"s, "CCCCC"},
        {"EscapedZeroInAText", R"({"data": [{"name": "a\u0000b"}]})", "....."},
        {"BadExtendedJson", R"({"n": {"$numberLong": "twelve"}, "data": []})", "CCCCC"},
        {"OperatorAsTopLevelKey", R"({"$set": {"a": 1}, "data": []})", "..L.."},
        {"IdAmongTheMembers", R"({"_id": 5, "data": []})", "..L.."},
        {"FirstCharacterNotABrace", R"( {"data": [{"name": "n"}]})", "...L."},
        {"TwoMegabytes", ManyElements(12000), "....."},
        {"SeventeenMegabytesBeyondTheDocumentLimit", ManyElements(110000), ".LLLL"},
    };
}

struct WorkerRun
{
    const char* mSQLTypes;
    const char* mNamespaceSuffix;
    std::vector<int> mThreads;  // the workers it starts
};

// Read and update meet a document with "_id" 0; insert (0, 1, ...) and
// upsert (texts) share a collection; the script insert's numbers would
// meet the insert's, so it runs alone.
const WorkerRun kRuns[] = {{"1,0,1,0", "_a", {0, 2}}, {"0,1,0,2", "_b", {1, 4}}, {"0,0,0,1", "_c", {3}}};

// Writes config.json and testdata.json as the case has them.
void WriteRunFiles(const std::string& irAddress, const std::string& irNamespace, const TestDataCase& irCase,
                   const WorkerRun& irRun, const TemporaryFolder& irDirectory)
{
    TestSupport::MongoRunSettings lSettings;
    lSettings.mAddress = irAddress;
    lSettings.mTestTableList = irNamespace;
    lSettings.mSQLTypes = irRun.mSQLTypes;
    lSettings.mFrequencyControlPeriod = 0;
    lSettings.mDeltaTimeForStatus = 0;
    lSettings.mTestData = irCase.mText;
    const std::string lTestDataPath = irDirectory.FilePath("testdata.json");
    std::filesystem::remove_all(lTestDataPath);  // a directory the run before made
    TestSupport::WriteMongoRunFiles(lSettings, irDirectory.Path());
    if (irCase.mKind != FileKind::Written) std::filesystem::remove(lTestDataPath);
    if (irCase.mKind == FileKind::Directory) std::filesystem::create_directory(lTestDataPath);
}

class BadTestData : public testing::TestWithParam<TestDataCase>
{
};

TEST_P(BadTestData, EveryWorkerWorksOrEndsWithItsMessage)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    const TestDataCase& lCase = GetParam();
    ASSERT_EQ(lCase.mEnds.size(), 5u);
    TemporaryFolder lDirectory;
    const std::string lNamespace = TestSupport::TestNamespace();
    for (const WorkerRun& lrRun : kRuns) TestSupport::DropCollection(lAddress, lNamespace + lrRun.mNamespaceSuffix);
    TestSupport::InsertDocuments(lAddress, lNamespace + "_a", {R"({"_id": 0, "seed": true})"});

    for (const WorkerRun& lrRun : kRuns)
    {
        SCOPED_TRACE(std::string("SQLTypes ") + lrRun.mSQLTypes);
        WriteRunFiles(lAddress, lNamespace + lrRun.mNamespaceSuffix, lCase, lrRun, lDirectory);
        TestSupport::ProcessResult lResult = TestSupport::RunKestrum(lDirectory, {"config.json"});
        const std::string lOutput = lResult.mStdout + lResult.mStderr;
        SCOPED_TRACE("exit code " + std::to_string(lResult.mExitCode) + "\noutput:\n" + lOutput.substr(0, 3000));

        EXPECT_EQ(lResult.mExitCode, 0);
        TestSupport::ExpectNoCrashReport(lOutput);
        int lEnded = 0;
        for (int lThread : lrRun.mThreads)
        {
            const char lEnd = lCase.mEnds[static_cast<std::size_t>(lThread)];
            EXPECT_EQ(TestSupport::CountOccurrences(lOutput, TestSupport::WorkerEnd(lThread)), lEnd == 'L' ? 1 : 0)
                << "thread " << lThread;
            EXPECT_EQ(TestSupport::CountOccurrences(lOutput, TestSupport::CatchAllEnd(lThread)), lEnd == 'C' ? 1 : 0)
                << "thread " << lThread;
            lEnded += lEnd != '.';
        }
        EXPECT_EQ(TestSupport::CountOccurrences(lOutput, "Unrecoverable error in "), lEnded);
        std::string lTypes = lrRun.mSQLTypes;
        std::erase(lTypes, ',');
        TestSupport::ReadStatusFiles(lDirectory.Path(), "0_b0_tp_" + lTypes);
    }

    // What the workers that work left on the server.
    std::vector<Json::Value> lRead = TestSupport::ReadDocuments(lAddress, lNamespace + "_a");
    ASSERT_EQ(lRead.size(), 1u);
    EXPECT_EQ(lRead[0].isMember("NumOfDoc"), lCase.mEnds[2] == '.') << "the update";
    int lInserted = 0;
    int lUpserted = 0;
    for (const Json::Value& lrDocument : TestSupport::ReadDocuments(lAddress, lNamespace + "_b"))
        ++(lrDocument["_id"].isString() ? lUpserted : lInserted);
    EXPECT_EQ(lInserted, lCase.mEnds[1] == '.' ? 1 : 0) << "the insert";
    EXPECT_EQ(lUpserted, lCase.mEnds[4] == '.' ? 1 : 0) << "the upsert";
    EXPECT_EQ(TestSupport::ReadDocuments(lAddress, lNamespace + "_c").size(), lCase.mEnds[3] == '.' ? 1u : 0u)
        << "the script insert";
    for (const WorkerRun& lrRun : kRuns) TestSupport::DropCollection(lAddress, lNamespace + lrRun.mNamespaceSuffix);

    TestSupport::Report(
        "test data " + lCase.mName + " for the read, insert, update, script-insert and upsert workers",
        "each worker " + lCase.mEnds + " ('.' works, 'C'/'L' ends with its message), exit code 0, no crash");
}

INSTANTIATE_TEST_SUITE_P(Table, BadTestData, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TestDataCase>& irInfo) { return irInfo.param.mName; });
}  // namespace
