#include "kestrumrun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace KestrumMongoTest
{
const char* const kTestData = R"({"title": "kestrum test data", "version": 3,
 "data": [
  {"name": "alpha", "category": "first", "id": "A-1", "created_time": "2026-01-02 03:04:05", "extra": 7},
  {"name": "beta", "category": "second", "id": "B-2", "created_time": "2026-06-07 08:09:10"}
 ]}
)";

std::string MakeRunFolder()
{
    std::string lTemplate = testing::TempDir() + "kestrum-mongo-XXXXXX";
    char* lpcFolder = ::mkdtemp(lTemplate.data());
    EXPECT_NE(lpcFolder, nullptr);
    return lTemplate;
}

namespace
{
void WriteFile(const std::string& irPath, const std::string& irContent)
{
    std::ofstream lFile(irPath, std::ios::binary);
    lFile << irContent;
    ASSERT_TRUE(lFile.good()) << irPath;
}

std::string ConfigText(const RunSettings& irSettings, const std::string& irTestDataPath)
{
    Json::Value lRoot;
    lRoot["TestConfig"]["FrequencyControlPeriod"] = irSettings.mFrequencyControlPeriod;
    lRoot["TestConfig"]["DeltaTimeForStatus"] = irSettings.mDeltaTimeForStatus;
    lRoot["TestConfig"]["Interval"] = irSettings.mInterval;
    lRoot["ODBCConfig"]["ConnectionString"] = irSettings.mAddress;
    lRoot["ODBCConfig"]["TestDataFile"] = irTestDataPath;
    lRoot["ODBCConfig"]["DBType"] = "mongodb";
    lRoot["ODBCConfig"]["InsertBatchSize"] = irSettings.mInsertBatchSize;
    if (!irSettings.mTestTableList.empty()) lRoot["ODBCConfig"]["TestTableList"] = irSettings.mTestTableList;
    lRoot["SQLSimulate"]["SQLTypes"] = irSettings.mSQLTypes;
    return Json::writeString(Json::StreamWriterBuilder(), lRoot);
}

std::string ReadWholeFile(const std::string& irPath)
{
    std::ifstream lFile(irPath, std::ios::binary);
    std::ostringstream lContent;
    lContent << lFile.rdbuf();
    return lContent.str();
}
}  // namespace

std::string WriteRunFiles(const RunSettings& irSettings, const std::string& irFolder)
{
    const std::string lTestDataPath = irFolder + "/testdata.json";
    const std::string lConfigPath = irFolder + "/config.json";
    WriteFile(lTestDataPath, irSettings.mTestData);
    WriteFile(lConfigPath, ConfigText(irSettings, lTestDataPath));
    return lConfigPath;
}

RunResult RunKestrum(const RunSettings& irSettings, const std::string& irFolder)
{
    RunResult lResult;
    lResult.mFolder = irFolder;
    WriteRunFiles(irSettings, irFolder);
    const std::string lOutputPath = irFolder + "/output.txt";

    pid_t lChild = ::fork();
    if (lChild == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        int lOutput = ::open(lOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (lOutput < 0 || ::chdir(irFolder.c_str()) != 0) ::_exit(126);
        ::dup2(lOutput, 1);
        ::dup2(lOutput, 2);
        ::execl(KESTRUM_EXECUTABLE, KESTRUM_EXECUTABLE, "config.json", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_GT(lChild, 0);
    int lStatus = 0;
    if (lChild > 0 && ::waitpid(lChild, &lStatus, 0) == lChild)
        lResult.mExitCode = WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : 128 + WTERMSIG(lStatus);
    lResult.mOutput = ReadWholeFile(lOutputPath);
    return lResult;
}

std::vector<std::pair<std::int32_t, std::int32_t>> ReadStatusFile(const std::string& irPath)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> lSamples;
    const std::string lContent = ReadWholeFile(irPath);
    EXPECT_TRUE(lContent.empty() || lContent.back() == '\n') << irPath << " does not end with a line end";
    std::istringstream lFile(lContent);
    std::string lLine;
    while (std::getline(lFile, lLine))
    {
        std::string::size_type lTab = lLine.find('\t');
        bool lWellFormed = lTab != std::string::npos && lTab > 0 && lTab + 1 < lLine.size() &&
                           lLine.find_first_not_of("0123456789") == lTab &&
                           lLine.find_first_not_of("0123456789", lTab + 1) == std::string::npos;
        EXPECT_TRUE(lWellFormed) << irPath << ": \"" << lLine << "\"";
        if (!lWellFormed) continue;
        lSamples.emplace_back(std::stoi(lLine.substr(0, lTab)), std::stoi(lLine.substr(lTab + 1)));
    }
    return lSamples;
}

bool FileExists(const std::string& irPath)
{
    struct stat lStat;
    return ::stat(irPath.c_str(), &lStat) == 0 && S_ISREG(lStat.st_mode);
}

int CountOccurrences(const std::string& irText, const std::string& irNeedle)
{
    int lCount = 0;
    for (std::string::size_type lPos = irText.find(irNeedle); lPos != std::string::npos;
         lPos = irText.find(irNeedle, lPos + irNeedle.size()))
        ++lCount;
    return lCount;
}
}  // namespace KestrumMongoTest
