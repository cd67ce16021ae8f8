// The configuration file of a test run. Every member a test leaves unset is
// left out of the file; the three sections are always there.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>

namespace TestSupport
{
struct CopySettings
{
    std::string mRemotePath;
    std::string mCopyPath;
    int mCopyBatch = 10000;
};

struct Configuration
{
    // "TestConfig"
    std::optional<int> mServerThreadsCount;
    std::optional<int> mClientThreadsCount;
    std::optional<int> mConnectionCount;
    std::optional<int> mGenerateIDsCount;
    std::optional<int> mTestDurationSeconds;
    std::optional<double> mFrequencyControlPeriod;
    std::optional<double> mDeltaTimeForStatus;
    std::optional<double> mInterval;
    // "ODBCConfig"
    std::string mConnectionString;
    std::optional<std::string> mTestDataFile;
    std::string mDBType = "mongodb";
    std::optional<int> mInsertBatchSize;
    std::optional<std::string> mTestTableList;
    std::optional<CopySettings> mParaccelSetting;
    // "SQLSimulate"
    std::optional<int> mEachInsertSQLTableSize;
    std::string mSQLTypes = "1,1,1,1";

    Json::Value Document() const;
};

// One line, members in key order:
// {"ODBCConfig":{...},"SQLSimulate":{...},"TestConfig":{...}}.
std::string ConfigurationText(const Json::Value& irDocument);
void WriteConfiguration(const std::string& irPath, const Json::Value& irDocument);
inline void WriteConfiguration(const std::string& irPath, const Configuration& irConfiguration)
{
    WriteConfiguration(irPath, irConfiguration.Document());
}
}  // namespace TestSupport
