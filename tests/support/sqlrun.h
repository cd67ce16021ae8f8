// The SQL run of the real executable: its configuration, and the result
// file and console lines it leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/configuration.h"

namespace TestSupport
{
struct SqlRunSettings
{
    // Members without a value of their own are {}: tests name the ones they
    // set with designated initializers.
    std::string mDBType{};
    std::string mConnectionString{};
    std::string mTestTableList{};
    std::string mSQLTypes = "2,1,1,1";
    int mServerThreads = 2;
    int mClientThreads = 4;
    int mConnections = 4;
    int mGenerateIDsCount = 4;
    int mDurationSeconds = 0;
    int mRowsPerItem = 10;
    int mInsertBatchSize = 100;
    int mCopyBatch = 30;
    // The folder the server reads COPY files from, under the same name for
    // the program and the server (ends with "/"); empty: no ParaccelSetting.
    std::string mCopyFolder{};
};

Configuration SqlRunConfiguration(const SqlRunSettings& irSettings);

// The fields of every line of a result file.
std::vector<std::vector<std::string>> ReadResultLines(const std::string& irPath);
// The number after irPrefix on the last console line that starts with it.
std::optional<long long> NumberAfter(const std::string& irConsole, const std::string& irPrefix);
}  // namespace TestSupport
