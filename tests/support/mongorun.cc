/*
 * Turns the settings of one test into the files the program reads, runs it on them, and parses the
 * status files it writes. The settings become a Configuration, which is written next to the test
 * data before the child process starts. The status reader works on the finished text and reports
 * malformed lines as test failures without stopping. The last two functions build the exact
 * console lines that tests compare with.
 */
#include "tests/support/mongorun.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/files.h"

namespace TestSupport
{
const char* const kTestData = R"({"title": "kestrum test data", "version": 3,
 "data": [
  {"name": "alpha", "category": "first", "id": "A-1", "created_time": "2026-01-02 03:04:05", "extra": 7},
  {"name": "beta", "category": "second", "id": "B-2", "created_time": "2026-06-07 08:09:10"}
 ]}
)";

Configuration MongoRunConfiguration(const MongoRunSettings& irSettings, const std::string& irTestDataPath)
{
    Configuration lConfig;
    lConfig.mFrequencyControlPeriod = irSettings.mFrequencyControlPeriod;
    lConfig.mDeltaTimeForStatus = irSettings.mDeltaTimeForStatus;
    lConfig.mInterval = irSettings.mInterval;
    lConfig.mConnectionString = irSettings.mAddress;
    lConfig.mTestDataFile = irTestDataPath;
    lConfig.mDBType = "mongodb";
    lConfig.mInsertBatchSize = irSettings.mInsertBatchSize;
    // An empty list leaves the default of Configuration in place instead of overwriting it with an
    // empty text.
    if (!irSettings.mTestTableList.empty()) lConfig.mTestTableList = irSettings.mTestTableList;
    lConfig.mSQLTypes = irSettings.mSQLTypes;
    return lConfig;
}

std::string WriteMongoRunFiles(const MongoRunSettings& irSettings, const std::string& irFolder)
{
    const std::string lTestDataPath = irFolder + "/testdata.json";
    const std::string lConfigPath = irFolder + "/config.json";
    WriteWholeFile(lTestDataPath, irSettings.mTestData);
    WriteConfiguration(lConfigPath, MongoRunConfiguration(irSettings, lTestDataPath));
    return lConfigPath;
}

ProcessResult RunMongoRun(const MongoRunSettings& irSettings, const TemporaryFolder& irFolder,
                          std::chrono::seconds iTimeLimit)
{
    // The returned path is not needed: the child runs in this same folder, so the relative name
    // "config.json" leads to the file just written.
    WriteMongoRunFiles(irSettings, irFolder.Path());
    return RunKestrum(irFolder, {"config.json"}, iTimeLimit);
}

StatusSamples ReadStatusFile(const std::string& irPath)
{
    StatusSamples lSamples;
    const std::string lContent = ReadWholeFile(irPath);
    // std::getline accepts a last line without a line end, so a line cut short after a digit would
    // pass the loop; this check catches it.
    EXPECT_TRUE(lContent.empty() || lContent.back() == '\n') << irPath << " does not end with a line end";
    std::istringstream lFile(lContent);
    std::string lLine;
    while (std::getline(lFile, lLine))
    {
        std::string::size_type lTab = lLine.find('\t');
        // For "12\t340" the tab is at 2, the first non-digit is also at 2, and none follows from 3
        // on. "\t5" and "12\t" fail on the length tests, "1\t2\t3" on its second tab.
        bool lWellFormed = lTab != std::string::npos && lTab > 0 && lTab + 1 < lLine.size() &&
                           lLine.find_first_not_of("0123456789") == lTab &&
                           lLine.find_first_not_of("0123456789", lTab + 1) == std::string::npos;
        EXPECT_TRUE(lWellFormed) << irPath << ": \"" << lLine << "\"";
        // A bad line is left out, so std::stoi below sees digits only; a number too large for int
        // still makes it throw std::out_of_range.
        if (!lWellFormed) continue;
        lSamples.emplace_back(std::stoi(lLine.substr(0, lTab)), std::stoi(lLine.substr(lTab + 1)));
    }
    return lSamples;
}

std::string WorkerEnd(int iThread)
{
    return "Unrecoverable error in MongoDB thread #" + std::to_string(iThread) + ". Shut down the thread.\n";
}

std::string CatchAllEnd(int iThread)
{
    return "Unrecoverable error in client (mongo) thread #" + std::to_string(iThread) + ". Shut down the thread.\n";
}
}  // namespace TestSupport
