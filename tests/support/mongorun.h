// The MongoDB run of the real executable: its configuration and test data
// written for one test, and the status files and console ends it leaves.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/configuration.h"
#include "tests/support/process.h"
#include "tests/support/temporaryfolder.h"

namespace TestSupport
{
// The test data of the runs: two "data" elements with more members than
// the data document takes, and top-level members besides "data".
extern const char* const kTestData;

struct MongoRunSettings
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

// The configuration of the run, its test data in irTestDataPath.
Configuration MongoRunConfiguration(const MongoRunSettings& irSettings, const std::string& irTestDataPath);
// Writes config.json and testdata.json into irFolder; returns the path of
// config.json.
std::string WriteMongoRunFiles(const MongoRunSettings& irSettings, const std::string& irFolder);
// Writes the files and runs the program in irFolder with "config.json".
ProcessResult RunMongoRun(const MongoRunSettings& irSettings, const TemporaryFolder& irFolder,
                          std::chrono::seconds iTimeLimit = kDefaultTimeLimit);

// A status file's lines as (sample number, count); a line that is not
// "N\tcount" fails the test.
using StatusSamples = std::vector<std::pair<std::int32_t, std::int32_t>>;
StatusSamples ReadStatusFile(const std::string& irPath);

// "Unrecoverable error in MongoDB thread #N. Shut down the thread.\n": a
// failed operation the server reported.
std::string WorkerEnd(int iThread);
// "Unrecoverable error in client (mongo) thread #N. Shut down the thread.\n":
// anything thrown inside the worker.
std::string CatchAllEnd(int iThread);
}  // namespace TestSupport
