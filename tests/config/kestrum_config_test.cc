// One table of configurations, each run through the real executable (exit
// code, console, log); the rows that load also have their values checked
// by loading the same file in this process.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config_probe.h"
#include "sqltest/modulemain.h"
#include "tests/support/configuration.h"
#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/textconversion.h"

#ifndef KESTRUM_DEFAULT_REMOTE_PATH
#error "KESTRUM_DEFAULT_REMOTE_PATH must be the build's default folder for copy files"
#endif

namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

using ConfigTest::ConfigProbe;
using TestSupport::ProcessResult;
using TestSupport::TemporaryFolder;

const char* const kSecret = "Sup3rSecret";
const char* const kReadError = "Config file read error: Please check the file!!\n";
const char* const kLoaded = "Load Config file succeed\n\n";
const char* const kConfigArgument = "{config}";

enum class Outcome
{
    Usage,          // exit code 2 and the usage line on stderr
    ReadError,      // exit code 4 after the read error
    SQLBranch,      // loaded; the SQL branch connects (no database is there)
    MongoDBBranch,  // loaded; the MongoDB run starts
};

using Edit = std::function<void(Json::Value&)>;

struct ConfigCase
{
    std::string mName{};
    Edit mEdit{};                           // applied to the base document
    std::optional<std::string> mRawText{};  // written instead of the document
    bool mWriteFile = true;
    std::string mFileName = "config.json";
    std::vector<std::string> mArguments = {kConfigArgument};
    Outcome mOutcome = Outcome::SQLBranch;
    std::string mDetail{};                // the line printed right before the read error
    std::vector<std::string> mConsole{};  // more texts expected on stdout
    std::vector<std::string> mLog{};      // texts expected in kestrum.log
    std::vector<std::string> mLogLacks{};
    std::function<void(const ConfigProbe&)> mValues{};
};

void PrintTo(const ConfigCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

Json::Value BaseDocument()
{
    TestSupport::Configuration lConfig;
    lConfig.mServerThreadsCount = 2;
    lConfig.mClientThreadsCount = 3;
    lConfig.mConnectionCount = 4;
    lConfig.mGenerateIDsCount = 5;
    lConfig.mTestDurationSeconds = 6;
    lConfig.mFrequencyControlPeriod = 0;
    lConfig.mDeltaTimeForStatus = 0;
    lConfig.mInterval = 1.5;
    lConfig.mConnectionString = std::string("DSN=kestrum-missing;UID=tester;PWD=") + kSecret;
    lConfig.mTestDataFile = "testdata.json";
    lConfig.mDBType = "postgres";
    lConfig.mInsertBatchSize = 100;
    lConfig.mTestTableList = "orders";
    lConfig.mEachInsertSQLTableSize = 10;
    lConfig.mSQLTypes = "1,2,3,4";
    return lConfig.Document();
}

std::string DocumentText(const Json::Value& irRoot)
{
    return "// kestrum test configuration\n" + Json::StyledWriter().write(irRoot);
}

Edit Set(const char* ipcSection, const char* ipcKey, Json::Value iValue)
{
    return [=](Json::Value& irRoot) { irRoot[ipcSection][ipcKey] = iValue; };
}
Edit SetSection(const char* ipcSection, Json::Value iValue)
{
    return [=](Json::Value& irRoot) { irRoot[ipcSection] = iValue; };
}
Edit Remove(const char* ipcSection, const char* ipcKey)
{
    return [=](Json::Value& irRoot) { irRoot[ipcSection].removeMember(ipcKey); };
}
Edit RemoveSection(const char* ipcSection)
{
    return [=](Json::Value& irRoot) { irRoot.removeMember(ipcSection); };
}
Edit SetCopySettings(Json::Value iSettings)
{
    return Set("ODBCConfig", "ParaccelSetting", iSettings);
}
Edit Both(Edit iFirst, Edit iSecond)
{
    return [=](Json::Value& irRoot)
    {
        iFirst(irRoot);
        iSecond(irRoot);
    };
}
// A MongoDB configuration that starts no worker and ends at once.
Edit MongoDB(const std::string& irAddress)
{
    return [=](Json::Value& irRoot)
    {
        irRoot["ODBCConfig"]["DBType"] = "mongodb";
        irRoot["ODBCConfig"]["ConnectionString"] = irAddress;
        irRoot["SQLSimulate"]["SQLTypes"] = "0,0,0,0";
    };
}
Edit SQLTypes(const std::string& irText)
{
    return Set("SQLSimulate", "SQLTypes", irText);
}
Edit ServerThreads(Json::Value iValue)
{
    return Set("TestConfig", "ServerThreadsCount", iValue);
}

Json::Value Object(std::initializer_list<std::pair<const char*, Json::Value>> iMembers)
{
    Json::Value lObject(Json::objectValue);
    for (const auto& [lpcKey, lValue] : iMembers) lObject[lpcKey] = lValue;
    return lObject;
}

std::string TrailingCommaText()
{
    std::string lText = DocumentText(BaseDocument());
    lText.insert(lText.rfind('}'), ",");
    return lText;
}

std::wstring Wide(const std::string& irText)
{
    return ZBase::UTF8ToWideChar(irText).str();
}

auto Counts(std::vector<std::uint32_t> iCounts)
{
    return [=](const ConfigProbe& irConfig) { EXPECT_EQ(irConfig.GetQueueSQLTypes(), iCounts); };
}
auto DBType(std::string iName, int iCode)
{
    return [=](const ConfigProbe& irConfig)
    {
        EXPECT_EQ(irConfig.GetDBType(), iName);
        EXPECT_EQ(irConfig.mnDBType, iCode);
    };
}
auto Tables(std::set<std::string> iNames)
{
    return [=](const ConfigProbe& irConfig) { EXPECT_EQ(irConfig.mTestTableList, iNames); };
}
struct ThreadCounts
{
    int mServer = -1;
    int mClient = -1;
    std::int64_t mGenerateIDs = -1;
};
ThreadCounts ReadThreadCounts(const ConfigProbe& irConfig)
{
    ThreadCounts lCounts;
    irConfig.GetThreadCounts(&lCounts.mServer, &lCounts.mClient, &lCounts.mGenerateIDs);
    return lCounts;
}
auto ServerThreadsRead(int iCount)
{
    return [=](const ConfigProbe& irConfig) { EXPECT_EQ(ReadThreadCounts(irConfig).mServer, iCount); };
}
auto CopySettings(std::string iRemote, std::string iCopy, int iBatch, bool iCopyBatchKept)
{
    return [=](const ConfigProbe& irConfig)
    {
        EXPECT_EQ(ZSQLTEST::gRemotePath, Wide(iRemote));
        EXPECT_EQ(ZSQLTEST::gCopyPath, Wide(iCopy));
        EXPECT_EQ(ZSQLTEST::gCopyBatchSize, iBatch);
        if (iCopyBatchKept)
        {
            EXPECT_EQ(irConfig.mRemotePath, iRemote);
            EXPECT_EQ(irConfig.mCopyPath, iCopy);
            EXPECT_EQ(irConfig.mnCopyBatch, iBatch);
            EXPECT_EQ(irConfig.mCopyBatch.ToInt(), iBatch);
            EXPECT_FALSE(irConfig.mCopyBatch.IsEmpty());
        }
        else
        {
            EXPECT_EQ(irConfig.mRemotePath, "");
            EXPECT_EQ(irConfig.mCopyPath, "");
            EXPECT_TRUE(irConfig.mCopyBatch.IsEmpty());
        }
    };
}

void CheckBaseValues(const ConfigProbe& irConfig)
{
    ThreadCounts lCounts = ReadThreadCounts(irConfig);
    EXPECT_EQ(lCounts.mServer, 2);
    EXPECT_EQ(lCounts.mClient, 3);
    EXPECT_EQ(lCounts.mGenerateIDs, 5);
    EXPECT_EQ(irConfig.GetConnectionCount().ToInt(), 4);
    EXPECT_EQ(irConfig.GetTestDurationSeconds().ToInt(), 6);
    EXPECT_EQ(irConfig.GetFrequencyControlPeriod().ToDouble(), 0.0);
    EXPECT_EQ(irConfig.GetDeltaTimeForStatus().ToDouble(), 0.0);
    EXPECT_EQ(irConfig.GetInterval().ToDouble(), 1.5);
    EXPECT_EQ(irConfig.GetConnectionString().ToString().str(),
              std::string("DSN=kestrum-missing;UID=tester;PWD=") + kSecret);
    EXPECT_EQ(irConfig.GetTestDataFile().ToString().str(), "testdata.json");
    EXPECT_EQ(irConfig.GetDBType(), "postgres");
    EXPECT_EQ(irConfig.mnDBType, 300);
    EXPECT_EQ(irConfig.mInsertBatchSize.ToInt(), 100);
    EXPECT_EQ(irConfig.mTestTableList, (std::set<std::string>{"orders"}));
    EXPECT_EQ(irConfig.GetEachInsertSQLTableSize().ToInt(), 10);
    EXPECT_EQ(irConfig.GetQueueSQLTypes(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    CopySettings(KESTRUM_DEFAULT_REMOTE_PATH, "/QOLV/", 10000, false)(irConfig);
}

void CheckAllZero(const ConfigProbe& irConfig)
{
    ThreadCounts lCounts = ReadThreadCounts(irConfig);
    EXPECT_EQ(lCounts.mServer, 0);
    EXPECT_EQ(lCounts.mClient, 0);
    EXPECT_EQ(lCounts.mGenerateIDs, 0);
    EXPECT_EQ(irConfig.GetConnectionCount().ToInt(), 0);
    EXPECT_EQ(irConfig.GetTestDurationSeconds().ToInt(), 0);
    EXPECT_EQ(irConfig.GetInterval().ToDouble(), 0.0);
}

std::vector<ConfigCase> Cases()
{
    using O = Outcome;
    const std::string lMissingConnection = "ODBCConfig.ConnectionString: missing";
    const std::string lWrongCount = "mQueueSQLTypes.size() != 4";
    return {
        // The command line.
        {.mName = "NoArgument", .mArguments = {}, .mOutcome = O::Usage},
        {.mName = "TooManyArguments", .mArguments = {kConfigArgument, "/de", "more"}, .mOutcome = O::Usage},
        {.mName = "ArgumentOf256Bytes", .mArguments = {std::string(256, 'a')}, .mOutcome = O::Usage},
        {.mName = "ArgumentOf255Bytes",
         .mFileName = std::string(250, 'a') + ".json",
         .mConsole = {"The Config file is " + std::string(250, 'a') + ".json\n"},
         .mValues = CheckBaseValues},
        {.mName = "ModeArgument", .mArguments = {kConfigArgument, "/de"}, .mValues = CheckBaseValues},
        {.mName = "EmptyArgument",
         .mArguments = {""},
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection,
         .mConsole = {"The Config file is \n"},
         .mLogLacks = {"Failed to parse configuration file"}},

        // Reading and parsing the file.
        {.mName = "FileMissing",
         .mWriteFile = false,
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection,
         .mLog = {"Failed to parse configuration file; Reason: ", "config.json"}},
        {.mName = "DirectoryAsFile",
         .mArguments = {"."},
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection,
         .mLog = {"Failed to parse configuration file; Reason: "}},
        {.mName = "EmptyFile",
         .mRawText = "",
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection,
         .mLog = {"Failed to parse configuration file; Reason: * Line 1, Column 1"}},
        {.mName = "UnparsableWithComments",
         .mRawText = "// settings\n{ /* open */ \"TestConfig\": { \"Interval\": 1\n",
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection,
         .mLog = {"Failed to parse configuration file; Reason: * Line"}},
        {.mName = "TrailingCommaKeepsWhatWasParsed",
         .mRawText = TrailingCommaText(),
         .mLog = {"Failed to parse configuration file; Reason: * Line"},
         .mValues = CheckBaseValues},
        {.mName = "NestedTooDeep",
         .mRawText = std::string(5000, '['),
         .mOutcome = O::ReadError,
         .mDetail = "The configuration: not an object",
         .mLog = {"Failed to parse configuration file; Reason: "}},
        {.mName = "RootNotObject",
         .mRawText = "[1, 2]",
         .mOutcome = O::ReadError,
         .mDetail = "The configuration: not an object"},

        // Sections.
        {.mName = "TestConfigNotObject",
         .mEdit = SetSection("TestConfig", 5),
         .mOutcome = O::ReadError,
         .mDetail = "TestConfig: not an object"},
        {.mName = "TestConfigMissing", .mEdit = RemoveSection("TestConfig"), .mValues = CheckAllZero},
        {.mName = "TestConfigNull", .mEdit = SetSection("TestConfig", Json::Value()), .mValues = CheckAllZero},
        {.mName = "ODBCConfigMissing",
         .mEdit = RemoveSection("ODBCConfig"),
         .mOutcome = O::ReadError,
         .mDetail = lMissingConnection},
        {.mName = "ODBCConfigArray",
         .mEdit = SetSection("ODBCConfig", Json::Value(Json::arrayValue)),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig: not an object"},
        {.mName = "SQLSimulateMissing",
         .mEdit = RemoveSection("SQLSimulate"),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: missing"},
        {.mName = "SQLSimulateText",
         .mEdit = SetSection("SQLSimulate", "1,2,3,4"),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate: not an object"},
        {.mName = "ParaccelSettingNumber",
         .mEdit = SetCopySettings(7),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig.ParaccelSetting: not an object"},

        // Text keys.
        {.mName = "ConnectionStringNumber",
         .mEdit = Set("ODBCConfig", "ConnectionString", 12),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig.ConnectionString: not a string"},
        {.mName = "ConnectionStringNull",
         .mEdit = Set("ODBCConfig", "ConnectionString", Json::Value()),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig.ConnectionString: not a string"},
        {.mName = "TestDataFileMissing",
         .mEdit = Remove("ODBCConfig", "TestDataFile"),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig.TestDataFile: missing"},
        {.mName = "TestTableListNumber",
         .mEdit = Set("ODBCConfig", "TestTableList", 3),
         .mOutcome = O::ReadError,
         .mDetail = "ODBCConfig.TestTableList: not a string"},
        {.mName = "SQLTypesArray",
         .mEdit = Set("SQLSimulate", "SQLTypes", Json::Value(Json::arrayValue)),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: not a string"},
        {.mName = "SQLTypesOf256Characters",
         .mEdit = SQLTypes(std::string(249, ' ') + "1,2,3,4"),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: longer than 255 characters"},
        {.mName = "SQLTypesOf255Characters",
         .mEdit = SQLTypes(std::string(248, ' ') + "1,2,3,4"),
         .mValues = Counts({1, 2, 3, 4})},

        // The SQLTypes counts.
        {.mName = "SQLTypesEmptyField", .mEdit = SQLTypes("1,,2,3"), .mValues = Counts({1, 0, 2, 3})},
        {.mName = "SQLTypesBlanksAfterCommas", .mEdit = SQLTypes("1, 2, 3, 4"), .mValues = Counts({1, 2, 3, 4})},
        {.mName = "SQLTypesBlanksOnly", .mEdit = SQLTypes("1 2 3 4"), .mValues = Counts({1, 2, 3, 4})},
        {.mName = "SQLTypesMinusOne", .mEdit = SQLTypes("-1,2,3,4"), .mValues = Counts({4294967295u, 2, 3, 4})},
        {.mName = "SQLTypesTooLarge",
         .mEdit = SQLTypes("99999999999,0,0,0"),
         .mValues = Counts({4294967295u, 0, 0, 0})},
        {.mName = "SQLTypesThreeCounts", .mEdit = SQLTypes("1,2,3"), .mOutcome = O::ReadError, .mDetail = lWrongCount},
        {.mName = "SQLTypesTrailingComma",
         .mEdit = SQLTypes("1,2,3,4,"),
         .mOutcome = O::ReadError,
         .mDetail = lWrongCount},
        {.mName = "SQLTypesEmpty", .mEdit = SQLTypes(""), .mOutcome = O::ReadError, .mDetail = lWrongCount},
        {.mName = "SQLTypesTrailingLetter",
         .mEdit = SQLTypes("1,2,3,4x"),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: no count at position 8"},
        {.mName = "SQLTypesTrailingBlank",
         .mEdit = SQLTypes("1,2,3,4 "),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: no count at position 8"},
        {.mName = "SQLTypesLetters",
         .mEdit = SQLTypes("a,b,c,d"),
         .mOutcome = O::ReadError,
         .mDetail = "SQLSimulate.SQLTypes: no count at position 1"},

        // DBType.
        {.mName = "MySQLCopyCorrected",
         .mEdit = Both(Set("ODBCConfig", "DBType", "mysql"), SQLTypes("1,1,1,5")),
         .mConsole =
             {"You can't do copy operation on mysql. Set the copy operatioins to 0\nLoad Config file succeed\n"},
         .mValues =
             [](const ConfigProbe& irConfig)
         {
             Counts({1, 1, 1, 0})(irConfig);
             DBType("mysql", 1700)(irConfig);
         }},
        {.mName = "MySQLWithoutCopy",
         .mEdit = Both(Set("ODBCConfig", "DBType", "mysql"), SQLTypes("1,1,1,0")),
         .mValues = Counts({1, 1, 1, 0})},
        {.mName = "DBTypeParAccel",
         .mEdit = Set("ODBCConfig", "DBType", "paraccel"),
         .mValues = DBType("paraccel", 2800)},
        {.mName = "DBTypeParAccelCapitals",
         .mEdit = Set("ODBCConfig", "DBType", "Paraccel"),
         .mValues = DBType("Paraccel", 300)},
        {.mName = "DBTypeMissing", .mEdit = Remove("ODBCConfig", "DBType"), .mValues = DBType("", 300)},
        {.mName = "DBTypeNull", .mEdit = Set("ODBCConfig", "DBType", Json::Value()), .mValues = DBType("", 300)},
        {.mName = "DBTypeTrue", .mEdit = Set("ODBCConfig", "DBType", true), .mValues = DBType("true", 300)},
        {.mName = "DBTypeNumber", .mEdit = Set("ODBCConfig", "DBType", 5), .mOutcome = O::ReadError},
        {.mName = "DBTypeMongoDB",
         .mEdit = MongoDB(std::string("tester:") + kSecret + "@127.0.0.1:1"),
         .mOutcome = O::MongoDBBranch,
         .mLog = {"Start connect to the mongodb server..... tester:***@127.0.0.1:1"},
         .mValues = DBType("mongodb", 300)},
        {.mName = "DBTypeMongoDBWithScheme",
         .mEdit = MongoDB(std::string("mongodb://tester:") + kSecret + "@127.0.0.1:1/"),
         .mOutcome = O::MongoDBBranch,
         .mLog = {"Start connect to the mongodb server..... mongodb://tester:***@127.0.0.1:1/"}},
        {.mName = "DBTypeMongoDBCapitals",
         .mEdit = Set("ODBCConfig", "DBType", "MongoDB"),
         .mValues = DBType("MongoDB", 300)},

        // TestTableList.
        {.mName = "TablesLoweredSplitOnce",
         .mEdit = Set("ODBCConfig", "TestTableList", "Orders, ITEMS,orders"),
         .mValues = Tables({"items", "orders"})},
        {.mName = "TablesBlanksAndCommasOnly",
         .mEdit = Set("ODBCConfig", "TestTableList", " , ,, "),
         .mValues = Tables({})},
        {.mName = "TablesMissing", .mEdit = Remove("ODBCConfig", "TestTableList"), .mValues = Tables({})},

        // ParaccelSetting.
        {.mName = "CopySettingsOnlyCopyPath",
         .mEdit = SetCopySettings(Object({{"CopyPath", "/srv/copy/"}})),
         .mValues = CopySettings("", "/srv/copy/", 0, true)},
        {.mName = "CopySettingsComplete",
         .mEdit = SetCopySettings(Object({{"RemotePath", "/mnt/remote/"}, {"CopyPath", "/srv/"}, {"CopyBatch", 500}})),
         .mValues = CopySettings("/mnt/remote/", "/srv/", 500, true)},
        {.mName = "CopySettingsNull",
         .mEdit = SetCopySettings(Json::Value()),
         .mValues = CopySettings("", "", 0, true)},
        {.mName = "CopySettingsNameTrue",
         .mEdit = SetCopySettings(Object({{"RemotePath", true}})),
         .mValues = CopySettings("true", "", 0, true)},
        {.mName = "CopySettingsNameNumber",
         .mEdit = SetCopySettings(Object({{"RemotePath", 5}})),
         .mOutcome = O::ReadError},
        {.mName = "CopySettingsMissing", .mValues = CheckBaseValues},

        // The kinds of int and double keys.
        {.mName = "IntFromReal", .mEdit = ServerThreads(2.9), .mValues = ServerThreadsRead(2)},
        {.mName = "IntFromNegativeReal", .mEdit = ServerThreads(-2.9), .mValues = ServerThreadsRead(-2)},
        {.mName = "IntFromTrue", .mEdit = ServerThreads(true), .mValues = ServerThreadsRead(1)},
        {.mName = "IntFromNull", .mEdit = ServerThreads(Json::Value()), .mValues = ServerThreadsRead(0)},
        {.mName = "IntSmallest",
         .mEdit = ServerThreads(Json::Int(-2147483647 - 1)),
         .mValues = ServerThreadsRead(-2147483647 - 1)},
        {.mName = "IntFromText", .mEdit = ServerThreads("5"), .mOutcome = O::ReadError},
        {.mName = "IntTooLarge", .mEdit = ServerThreads(Json::Int64(2147483648LL)), .mOutcome = O::ReadError},
        {.mName = "IntRealTooLarge", .mEdit = ServerThreads(1e10), .mOutcome = O::ReadError},
        {.mName = "IntFromObject", .mEdit = ServerThreads(Json::Value(Json::objectValue)), .mOutcome = O::ReadError},
        {.mName = "GenerateIDsCountNegative",
         .mEdit = Set("TestConfig", "GenerateIDsCount", -7),
         .mValues = [](const ConfigProbe& irConfig) { EXPECT_EQ(ReadThreadCounts(irConfig).mGenerateIDs, -7); }},
        {.mName = "DoubleFromTrue",
         .mEdit = Set("TestConfig", "Interval", true),
         .mValues = [](const ConfigProbe& irConfig) { EXPECT_EQ(irConfig.GetInterval().ToDouble(), 1.0); }},
        {.mName = "DoubleHuge",
         .mEdit = Set("TestConfig", "Interval", 1e300),
         .mValues = [](const ConfigProbe& irConfig) { EXPECT_EQ(irConfig.GetInterval().ToDouble(), 1e300); }},
        {.mName = "DoubleFromText", .mEdit = Set("TestConfig", "Interval", "1.5"), .mOutcome = O::ReadError},
    };
}

std::string ConsoleLineOf(const std::string& irArgument)
{
    return "The Config file is " + irArgument + "\n";
}

class KestrumConfiguration : public testing::TestWithParam<ConfigCase>
{
};

TEST_P(KestrumConfiguration, RunsAsTheTableSays)
{
    const ConfigCase& lCase = GetParam();
    TemporaryFolder lDirectory;
    Json::Value lDocument = BaseDocument();
    if (lCase.mEdit) lCase.mEdit(lDocument);
    const std::string lText = lCase.mRawText ? *lCase.mRawText : DocumentText(lDocument);
    if (lCase.mWriteFile) lDirectory.WriteFile(lCase.mFileName, lText);

    std::vector<std::string> lArguments = lCase.mArguments;
    for (std::string& lArgument : lArguments)
        if (lArgument == kConfigArgument) lArgument = lCase.mFileName;
    ProcessResult lResult = TestSupport::RunKestrum(lDirectory, lArguments);
    SCOPED_TRACE(lResult.Describe());

    EXPECT_EQ(lResult.mStderr.find("Sanitizer"), std::string::npos);
    EXPECT_EQ(lResult.mStderr.find("runtime error:"), std::string::npos);
    for (const std::string* lpOutput : {&lResult.mStdout, &lResult.mStderr, &lResult.mLog})
        EXPECT_EQ(lpOutput->find(kSecret), std::string::npos) << "the password was shown";
    for (const std::string& lText : lCase.mConsole) EXPECT_NE(lResult.mStdout.find(lText), std::string::npos) << lText;
    for (const std::string& lText : lCase.mLog) EXPECT_NE(lResult.mLog.find(lText), std::string::npos) << lText;
    for (const std::string& lText : lCase.mLogLacks) EXPECT_EQ(lResult.mLog.find(lText), std::string::npos) << lText;

    if (lCase.mOutcome == Outcome::Usage)
    {
        EXPECT_EQ(lResult.mExitCode, 2);
        EXPECT_EQ(lResult.mStdout, "");
        EXPECT_EQ(lResult.mStderr.rfind("Usage: kestrum ", 0), 0u);
        EXPECT_EQ(lResult.mStderr.find('\n'), lResult.mStderr.size() - 1) << "one line";
        return;
    }

    EXPECT_EQ(lResult.mStdout.rfind(ConsoleLineOf(lArguments.front()), 0), 0u);
    if (lCase.mOutcome == Outcome::ReadError)
    {
        EXPECT_EQ(lResult.mExitCode, 4);
        std::string lExpected = lCase.mDetail.empty() ? kReadError : lCase.mDetail + "\n" + kReadError;
        EXPECT_NE(lResult.mStdout.find(lExpected), std::string::npos) << lExpected;
        EXPECT_EQ(lResult.mStdout.find("Load Config file succeed"), std::string::npos);
        EXPECT_EQ(lResult.mStdout.find("Start connect"), std::string::npos);
        return;
    }

    EXPECT_NE(lResult.mStdout.find(kLoaded), std::string::npos);
    EXPECT_EQ(lResult.mStdout.find("Config file read error"), std::string::npos);
    if (lCase.mOutcome == Outcome::MongoDBBranch)
    {
        EXPECT_EQ(lResult.mStdout.find("Start connect to the DNS"), std::string::npos);
        EXPECT_NE(lResult.mLog.find("Start connect to the mongodb server..... "), std::string::npos);
        EXPECT_EQ(lResult.mExitCode, 0);
    }
    else
    {
        std::string lMasked = "DSN=kestrum-missing;UID=tester;PWD=***";
        EXPECT_NE(lResult.mStdout.find(kLoaded + std::string("Start connect to the DNS..... ") + lMasked + "\n"),
                  std::string::npos);
        EXPECT_NE(lResult.mLog.find("Start connect to the DNS..... " + lMasked), std::string::npos);
        EXPECT_EQ(lResult.mLog.find("Start connect to the mongodb server"), std::string::npos);
        // No database is there, so the SQL branch cannot complete a run.
        EXPECT_GT(lResult.mExitCode, 0);
        EXPECT_NE(lResult.mExitCode, 2);
    }

    if (lCase.mValues)
    {
        ZBase::SmartPtrI<ConfigProbe> lConfigPtr(new ConfigProbe(Wide(lDirectory.FilePath(lCase.mFileName))));
        lCase.mValues(*lConfigPtr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KestrumConfiguration, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ConfigCase>& irInfo) { return irInfo.param.mName; });
}  // namespace
