/*
 * Turns the settings of an SQL run into a Configuration, and parses what a run leaves behind: a
 * tab-separated result file and console lines. The functions share no state.
 */
#include "tests/support/sqlrun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestSupport
{
Configuration SqlRunConfiguration(const SqlRunSettings& irSettings)
{
    Configuration lConfig;
    lConfig.mServerThreadsCount = irSettings.mServerThreads;
    lConfig.mClientThreadsCount = irSettings.mClientThreads;
    lConfig.mConnectionCount = irSettings.mConnections;
    lConfig.mGenerateIDsCount = irSettings.mGenerateIDsCount;
    lConfig.mTestDurationSeconds = irSettings.mDurationSeconds;
    lConfig.mConnectionString = irSettings.mConnectionString;
    lConfig.mTestDataFile = "";
    lConfig.mDBType = irSettings.mDBType;
    // Without a copy folder, mParaccelSetting keeps the value a new Configuration has.
    if (!irSettings.mCopyFolder.empty())
        lConfig.mParaccelSetting = CopySettings{irSettings.mCopyFolder, irSettings.mCopyFolder, irSettings.mCopyBatch};
    lConfig.mInsertBatchSize = irSettings.mInsertBatchSize;
    lConfig.mTestTableList = irSettings.mTestTableList;
    lConfig.mEachInsertSQLTableSize = irSettings.mRowsPerItem;
    lConfig.mSQLTypes = irSettings.mSQLTypes;
    return lConfig;
}

std::vector<std::vector<std::string>> ReadResultLines(const std::string& irPath)
{
    std::vector<std::vector<std::string>> lLines;
    // A file that cannot be opened gives no lines, the same result as an empty file.
    std::ifstream lFile(irPath, std::ios::binary);
    std::string lLine;
    while (std::getline(lFile, lLine))
    {
        std::vector<std::string> lFields;
        std::size_t lStart = 0;
        for (std::size_t lTab = lLine.find('\t'); lTab != std::string::npos; lTab = lLine.find('\t', lStart))
        {
            lFields.push_back(lLine.substr(lStart, lTab - lStart));
            lStart = lTab + 1;
        }
        // What follows the last tab is a field even when it is empty: "a<tab>b<tab>" gives "a",
        // "b" and "", and an empty line gives one empty field.
        lFields.push_back(lLine.substr(lStart));
        lLines.push_back(lFields);
    }
    return lLines;
}

std::optional<long long> NumberAfter(const std::string& irConsole, const std::string& irPrefix)
{
    std::optional<long long> lNumber;
    std::istringstream lLines(irConsole);
    for (std::string lLine; std::getline(lLines, lLine);)
    {
        // rfind from position 0 can only match at the very start, so this skips lines that merely
        // contain the prefix.
        if (lLine.rfind(irPrefix, 0) != 0) continue;
        const std::string lRest = lLine.substr(irPrefix.size());
        char* lpcEnd = nullptr;
        const long long lValue = std::strtoll(lRest.c_str(), &lpcEnd, 10);
        // A later matching line replaces an earlier one even when no number follows the prefix:
        // "Rows: 12" and then "Rows: x" give nullopt for "Rows: ".
        lNumber = lpcEnd != lRest.c_str() ? std::optional<long long>(lValue) : std::nullopt;
    }
    return lNumber;
}
}  // namespace TestSupport
