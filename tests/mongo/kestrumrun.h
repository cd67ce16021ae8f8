// Runs the real executable on a configuration written for one test, in a
// fresh working folder, and reads back what it left there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KestrumMongoTest
{
// The test data of the runs: two "data" elements with more members than
// the data document takes, and top-level members besides "data".
extern const char* const kTestData;

struct RunSettings
{
    std::string mAddress;
    // Omitted from the configuration when empty.
    std::string mTestTableList;
    std::string mSQLTypes = "1,1,1,1";
    double mFrequencyControlPeriod = 3;
    double mDeltaTimeForStatus = 1;
    double mInterval = 0;
    int mInsertBatchSize = 0;
    std::string mTestData = kTestData;
};

struct RunResult
{
    int mExitCode = -1;
    // stdout and stderr together.
    std::string mOutput;
    std::string mFolder;
};

// A new folder under the test's temporary folder; kept for a look when the
// test fails.
std::string MakeRunFolder();
// Writes config.json and testdata.json into irFolder; returns the path of
// config.json.
std::string WriteRunFiles(const RunSettings& irSettings, const std::string& irFolder);
// Writes the files and runs the program in irFolder with "config.json".
RunResult RunKestrum(const RunSettings& irSettings, const std::string& irFolder);

// The status file's lines as (sample number, count); a line that is not
// "N\tcount" fails the test.
std::vector<std::pair<std::int32_t, std::int32_t>> ReadStatusFile(const std::string& irPath);
bool FileExists(const std::string& irPath);
// Number of times irNeedle occurs in irText.
int CountOccurrences(const std::string& irText, const std::string& irNeedle);
}  // namespace KestrumMongoTest
