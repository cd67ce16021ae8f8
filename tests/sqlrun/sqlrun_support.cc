#include "tests/sqlrun/sqlrun_support.h"

#include <cstdlib>
#include <fstream>

namespace SqlRunTest
{
namespace
{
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

TestSupport::Configuration SqlRunServerTest::Configuration(const RunConfig_t& irConfig) const
{
    TestSupport::Configuration lConfig;
    lConfig.mServerThreadsCount = irConfig.mServerThreads;
    lConfig.mClientThreadsCount = irConfig.mClientThreads;
    lConfig.mConnectionCount = irConfig.mConnections;
    lConfig.mGenerateIDsCount = irConfig.mGenerateIDsCount;
    lConfig.mTestDurationSeconds = irConfig.mDurationSeconds;
    lConfig.mConnectionString = ConnectionString();
    lConfig.mTestDataFile = "";
    lConfig.mDBType = irConfig.mDBType;
    if (Server().mIsPostgres)
    {
        // The folder the test server reads COPY files from, under the same
        // name for the program and the server.
        const std::string lCopyFolder = Environment("KESTRUM_COPY_DIR") + "/";
        lConfig.mParaccelSetting = TestSupport::CopySettings{lCopyFolder, lCopyFolder, irConfig.mCopyBatch};
    }
    lConfig.mInsertBatchSize = irConfig.mInsertBatchSize;
    lConfig.mTestTableList = irConfig.mTestTableList;
    lConfig.mEachInsertSQLTableSize = irConfig.mRowsPerItem;
    lConfig.mSQLTypes = irConfig.mSQLTypes;
    return lConfig;
}

TestSupport::ProcessResult SqlRunServerTest::Run(const TestSupport::TemporaryFolder& irDirectory,
                                                 const RunConfig_t& irConfig, const std::string& irMode)
{
    TestSupport::WriteConfiguration(irDirectory.FilePath("config.json"), Configuration(irConfig));
    std::vector<std::string> lArguments{"config.json"};
    if (!irMode.empty()) lArguments.push_back(irMode);
    return TestSupport::RunKestrum(irDirectory, lArguments);
}
}  // namespace SqlRunTest
