// Malformed configuration files and paths, each run through the real
// executable: the load ends with the read error (exit code 4) or loads and
// runs, never crashes, and never shows the password of the connection
// string. The configuration that loads is a MongoDB run that starts no
// worker and ends at once, so no server is needed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/configuration.h"
#include "tests/support/faultchecks.h"
#include "tests/support/mongorun.h"
#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"

namespace
{
using TestSupport::kSecret;
using TestSupport::TemporaryFolder;

const char* const kReadError = "Config file read error: Please check the file!!\n";
const char* const kParseFailure = "Failed to parse configuration file; Reason: ";

enum class Outcome
{
    Loaded,     // exit code 0 after the (empty) MongoDB run
    ReadError,  // exit code 4 after the read error
};

struct BadConfigCase
{
    std::string mName;
    // Writes what the program is given.
    std::function<void(const TemporaryFolder&)> mWrite;
    Outcome mOutcome;
    std::string mDetail{};            // the line printed right before the read error
    std::vector<std::string> mLog{};  // texts expected in kestrum.log
    std::string mArgument = "config.json";
    bool mParseFailureLogged = true;  // for a read error: whether the log tells why
};

void PrintTo(const BadConfigCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

std::string ServerAddress()
{
    return std::string("mongodb://kestrum:") + kSecret + "@127.0.0.1:1";
}
std::string MaskedServerAddress()
{
    return "mongodb://kestrum:***@127.0.0.1:1";
}

Json::Value BaseDocument()
{
    TestSupport::MongoRunSettings lSettings;
    lSettings.mAddress = ServerAddress();
    lSettings.mTestTableList = "kestrum.faults";
    lSettings.mSQLTypes = "0,0,0,0";
    lSettings.mFrequencyControlPeriod = 0;
    lSettings.mDeltaTimeForStatus = 0;
    return TestSupport::MongoRunConfiguration(lSettings, "testdata.json").Document();
}

// One line, members in key order: {"ODBCConfig":{...},"SQLSimulate":{...},"TestConfig":{...}}.
std::string BaseText()
{
    return TestSupport::ConfigurationText(BaseDocument());
}

// The base text with one piece replaced; the piece must be there.
std::string Replaced(const std::string& irFrom, const std::string& irTo)
{
    std::string lText = BaseText();
    const std::string::size_type lPos = lText.find(irFrom);
    if (lPos == std::string::npos) throw std::logic_error("\"" + irFrom + "\" is not in " + lText);
    return lText.replace(lPos, irFrom.size(), irTo);
}

std::function<void(const TemporaryFolder&)> File(std::string iContent)
{
    return [=](const TemporaryFolder& irDirectory) { irDirectory.WriteFile("config.json", iContent); };
}

std::function<void(const TemporaryFolder&)> Edited(std::function<void(Json::Value&)> iEdit)
{
    return [=](const TemporaryFolder& irDirectory)
    {
        Json::Value lRoot = BaseDocument();
        iEdit(lRoot);
        irDirectory.WriteFile("config.json", TestSupport::ConfigurationText(lRoot));
    };
}

std::string Nested(int iDepth)
{
    std::string lText;
    for (int i = 0; i < iDepth; ++i) lText += "{\"a\":";
    lText += "1";
    lText.append(static_cast<std::size_t>(iDepth), '}');
    return lText;
}

std::string Utf16(const std::string& irAscii)
{
    std::string lText = "\xff\xfe";
    for (char lChar : irAscii) lText += std::string{lChar, '\0'};
    return lText;
}

std::vector<BadConfigCase> Cases()
{
    using O = Outcome;
    using namespace std::string_literals;
    const std::string lNoAddress = "ODBCConfig.ConnectionString: missing";
    const std::string lFirstCharacter = std::string(kParseFailure) + "* Line 1, Column 1\n";
    return {
        // Bytes of the file.
        {"ZeroByteEndsTheText", File(BaseText() + "\0{{ not read"s), O::Loaded},
        {"ZeroByteInsideAText",
         File(Replaced("kestrum.faults", "kestrum\0faults"s)),
         O::ReadError,
         "ODBCConfig.TestTableList: not a string",
         {kParseFailure}},
        {"Utf16Text", File(Utf16(BaseText())), O::ReadError, lNoAddress, {lFirstCharacter}},
        {"Utf8ByteOrderMark", File("\xef\xbb\xbf" + BaseText()), O::ReadError, lNoAddress, {lFirstCharacter}},
        {"BytesNotUtf8InTheServerAddress",
         File(Replaced("127.0.0.1:1", "127.0.0.1:1/\xff\xfe\xc0\xaf")),
         O::Loaded,
         "",
         {"Start connect to the mongodb server..... " + MaskedServerAddress() + "/"}},
        {"BytesNotUtf8InNamesKeysAndComments",
         File("// \xff\xfe\n" + Replaced("kestrum.faults\"", "kestrum.\xc3(faults\",\"\xed\xa0\x80\":1")), O::Loaded},
        {"BytesNotUtf8InSQLTypes",
         File(Replaced("0,0,0,0", "0,0,\xff,0")),
         O::ReadError,
         "SQLSimulate.SQLTypes: no count at position 5",
         {},
         "config.json",
         false},
        {"LoneHighSurrogate",
         File(Replaced("127.0.0.1:1", "127.0.0.1:1\\ud800x")),
         O::ReadError,
         "ODBCConfig.ConnectionString: not a string",
         {"additional six characters expected to parse unicode surrogate pair."}},
        {"LoneLowSurrogate", File(Replaced("127.0.0.1:1", "127.0.0.1:1\\udc00")), O::Loaded},
        {"EscapedZeroEndsSQLTypes", File(Replaced("0,0,0,0", "0,0,0,0\\u0000,9")), O::Loaded},
        {"RawControlCharactersInTexts", File(Replaced("kestrum.faults", "kestrum\tfa\nults\x01")), O::Loaded},
        {"DuplicateKeysTheLastCounts", File(Replaced("\"SQLTypes\":", "\"SQLTypes\":\"1,2,3\",\"SQLTypes\":")),
         O::Loaded},

        // Numbers.
        {"NumberBeyondTheDoubleRange",
         File(Replaced("\"InsertBatchSize\":0", "\"InsertBatchSize\":1e400")),
         O::ReadError,
         "ODBCConfig.TestDataFile: missing",
         {"'1e400' is not a number."}},
        {"IntegerOf400Digits",
         File(Replaced("\"SQLSimulate\":{",
                       "\"SQLSimulate\":{\"EachInsertSQLTableSize\":" + std::string(400, '9') + ",")),
         O::ReadError,
         "SQLSimulate.SQLTypes: missing",
         {"' is not a number."}},

        // Long texts and big files.
        {"ServerAddressOfOneMegabyte",
         Edited(
             [](Json::Value& irRoot) {
                 irRoot["ODBCConfig"]["ConnectionString"] = ServerAddress() + "/?appname=" + std::string(1 << 20, 'x');
             }),
         O::Loaded,
         "",
         {"Start connect to the mongodb server..... " + MaskedServerAddress() + "/?appname=xxxx"}},
        {"TableListOf100000Names",
         Edited(
             [](Json::Value& irRoot)
             {
                 std::string lList = "kestrum.faults";
                 for (int i = 0; i < 100000; ++i) lList += ", Table" + std::to_string(i);
                 irRoot["ODBCConfig"]["TestTableList"] = lList;
             }),
         O::Loaded},
        {"KeyOfOneMegabyte", Edited([](Json::Value& irRoot) { irRoot["TestConfig"][std::string(1 << 20, 'k')] = 1; }),
         O::Loaded},
        {"FileOf50Megabytes", Edited([](Json::Value& irRoot) { irRoot["Padding"] = std::string(50 << 20, 'x'); }),
         O::Loaded},

        // Nesting.
        {"Objects900DeepAreRead",
         File(Replaced("\"SQLSimulate\":{", "\"Extra\":" + Nested(900) + ",\"SQLSimulate\":{")), O::Loaded},
        {"Objects1100DeepEndTheParse",
         File(Replaced("\"DBType\":\"mongodb\",", "\"DBType\":\"mongodb\",\"Extra\":" + Nested(1100) + ",")),
         O::ReadError,
         "ODBCConfig.TestDataFile: missing",
         {std::string(kParseFailure) + "Exceeded stackLimit"}},
        {"RootNullLiteral", File("null"), O::ReadError, lNoAddress, {}, "config.json", false},

        // What the path names.
        {"SpecialFileWithoutContent", nullptr, O::ReadError, lNoAddress, {lFirstCharacter}, "/dev/null"},
        {"SymbolicLinkToItself",
         [](const TemporaryFolder& irDirectory)
         { std::filesystem::create_symlink("config.json", irDirectory.FilePath("config.json")); },
         O::ReadError,
         lNoAddress,
         {"Too many levels of symbolic links"}},
        {"PathNotUtf8",
         [](const TemporaryFolder& irDirectory) { irDirectory.WriteFile("config\xff.json", BaseText()); },
         O::ReadError,
         lNoAddress,
         {"No such file or directory"},
         "config\xff.json"},
    };
}

class BadConfiguration : public testing::TestWithParam<BadConfigCase>
{
};

TEST_P(BadConfiguration, EndsWithTheReadErrorOrLoadsNeverCrashes)
{
    const BadConfigCase& lCase = GetParam();
    TemporaryFolder lDirectory;
    if (lCase.mWrite) lCase.mWrite(lDirectory);
    TestSupport::ProcessResult lResult = TestSupport::RunKestrum(lDirectory, {lCase.mArgument});
    SCOPED_TRACE("exit code " + std::to_string(lResult.mExitCode) + "\nstdout:\n" + lResult.mStdout.substr(0, 2000) +
                 "\nstderr:\n" + lResult.mStderr.substr(0, 2000) + "\nkestrum.log:\n" + lResult.mLog.substr(0, 2000));

    TestSupport::ExpectNoCrashReport(lResult.mStdout + lResult.mStderr);
    TestSupport::ExpectNoSecret(lResult.mStdout, "stdout");
    TestSupport::ExpectNoSecret(lResult.mStderr, "stderr");
    TestSupport::ExpectNoSecret(lResult.mLog, "kestrum.log");
    TestSupport::ExpectNoSecretInFiles(lDirectory.Path(), {"config.json", "config\xff.json"});
    for (const std::string& lText : lCase.mLog) EXPECT_NE(lResult.mLog.find(lText), std::string::npos) << lText;

    std::string lVerified;
    if (lCase.mOutcome == Outcome::ReadError)
    {
        EXPECT_EQ(lResult.mExitCode, 4);
        const std::string lExpected = (lCase.mDetail.empty() ? "" : lCase.mDetail + "\n") + kReadError;
        EXPECT_NE(lResult.mStdout.find(lExpected), std::string::npos) << lExpected;
        EXPECT_EQ(lResult.mStdout.find("Load Config file succeed"), std::string::npos);
        EXPECT_EQ(lResult.mLog.find(kParseFailure) != std::string::npos, lCase.mParseFailureLogged);
        lVerified = "exit code 4 after \"" + (lCase.mDetail.empty() ? "" : lCase.mDetail + "\" and \"") +
                    "Config file read error\"";
    }
    else
    {
        EXPECT_EQ(lResult.mExitCode, 0);
        EXPECT_NE(lResult.mStdout.find("Load Config file succeed\n\n"), std::string::npos);
        EXPECT_EQ(lResult.mStdout.find("Config file read error"), std::string::npos);
        EXPECT_EQ(lResult.mLog.find(kParseFailure), std::string::npos);
        EXPECT_NE(lResult.mLog.find("Start connect to the mongodb server..... " + MaskedServerAddress()),
                  std::string::npos);
        // No worker starts, so the four status files are there and empty.
        for (const auto& [lKind, lSamples] : TestSupport::ReadStatusFiles(lDirectory.Path(), "0_b0_tp_0000"))
            EXPECT_TRUE(lSamples.empty()) << lKind;
        lVerified = "loaded, exit code 0";
    }
    TestSupport::Report("configuration " + lCase.mName, lVerified + ", no crash, no password shown");
}

INSTANTIATE_TEST_SUITE_P(Table, BadConfiguration, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadConfigCase>& irInfo) { return irInfo.param.mName; });
}  // namespace
