#include "tests/sqlrun/sqlrun_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace SqlRunTest
{
namespace
{
std::string JsonString(const std::string& irText)
{
    std::string lOut = "\"";
    for (char lChar : irText)
    {
        if (lChar == '"' || lChar == '\\') lOut += '\\';
        lOut += lChar;
    }
    return lOut + "\"";
}

std::string Environment(const char* ipcName)
{
    const char* lpcValue = std::getenv(ipcName);
    return lpcValue ? lpcValue : "";
}
}  // namespace

std::vector<std::vector<std::string>> ReadResultLines(const std::string& irPath)
{
    std::vector<std::vector<std::string>> lLines;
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
        lFields.push_back(lLine.substr(lStart));
        lLines.push_back(lFields);
    }
    return lLines;
}

std::string SqlRunServerTest::TablePrefix()
{
    return UniqueName("run");
}

void SqlRunServerTest::CreateRunTable(const std::string& irName)
{
    CreateTable(irName, Server().mIsPostgres
                            ? "(id bigint, qty integer, small smallint, price double precision, note varchar(40))"
                            : "(id bigint, qty integer, small smallint, price double, note varchar(40))");
}

long long SqlRunServerTest::CountRows(const std::string& irTable)
{
    return std::stoll(Text(Query("select count(*) from " + Quoted(irTable)), 0, 0));
}

std::vector<std::string> SqlRunServerTest::ColumnValues(const std::string& irTable, const std::string& irColumn)
{
    ZBase::SmartPtrI<ZDb::Table> lTablePtr =
        Query("select " + Quoted(irColumn) + " from " + Quoted(irTable) + " order by " + Quoted(irColumn));
    std::vector<std::string> lValues;
    for (std::uint32_t lRow = 0; !lTablePtr.IsNull() && lRow < lTablePtr->GetRowCount(); ++lRow)
        lValues.push_back(Text(lTablePtr, 0, lRow));
    return lValues;
}

std::string SqlRunServerTest::ConfigJson(const RunConfig_t& irConfig) const
{
    std::ostringstream lJson;
    lJson << "{\"TestConfig\": {\"ServerThreadsCount\": " << irConfig.mServerThreads
          << ", \"ClientThreadsCount\": " << irConfig.mClientThreads
          << ", \"ConnectionCount\": " << irConfig.mConnections
          << ", \"GenerateIDsCount\": " << irConfig.mGenerateIDsCount
          << ", \"TestDurationSeconds\": " << irConfig.mDurationSeconds << "},\n"
          << " \"ODBCConfig\": {\"ConnectionString\": " << JsonString(ConnectionString())
          << ", \"TestDataFile\": \"\", \"DBType\": " << JsonString(irConfig.mDBType);
    if (Server().mIsPostgres)
    {
        // The folder the test server reads COPY files from, under the same
        // name for the program and the server.
        const std::string lCopyFolder = Environment("KESTRUM_COPY_DIR") + "/";
        lJson << ", \"ParaccelSetting\": {\"RemotePath\": " << JsonString(lCopyFolder)
              << ", \"CopyPath\": " << JsonString(lCopyFolder) << ", \"CopyBatch\": " << irConfig.mCopyBatch << "}";
    }
    lJson << ", \"InsertBatchSize\": " << irConfig.mInsertBatchSize
          << ", \"TestTableList\": " << JsonString(irConfig.mTestTableList) << "},\n"
          << " \"SQLSimulate\": {\"EachInsertSQLTableSize\": " << irConfig.mRowsPerItem
          << ", \"SQLTypes\": " << JsonString(irConfig.mSQLTypes) << "}}\n";
    return lJson.str();
}

ConfigTest::KestrumResult SqlRunServerTest::Run(const ConfigTest::PrivateDirectory& irDirectory,
                                                const RunConfig_t& irConfig, const std::string& irMode)
{
    irDirectory.WriteFile("config.json", ConfigJson(irConfig));
    std::vector<std::string> lArguments{"config.json"};
    if (!irMode.empty()) lArguments.push_back(irMode);
    return ConfigTest::RunKestrum(irDirectory, lArguments);
}

std::string Describe(const ConfigTest::KestrumResult& irResult)
{
    return "exit code " + std::to_string(irResult.mExitCode) + "\n--- stdout\n" + irResult.mStdout + "\n--- stderr\n" +
           irResult.mStderr + "\n--- kestrum.log\n" + irResult.mLog;
}

int CountOccurrences(const std::string& irText, const std::string& irNeedle)
{
    int lCount = 0;
    for (std::size_t lAt = irText.find(irNeedle); lAt != std::string::npos; lAt = irText.find(irNeedle, lAt + 1))
        ++lCount;
    return lCount;
}
}  // namespace SqlRunTest
