/*
 * Prepares tables for the SQL run tests, starts the program on them and reads back what it left.
 * Run passes its settings through Configuration, which fills in the server's connection, then
 * writes them to the run's folder and starts the program there.
 */
#include "tests/sqlrun/sqlrun_support.h"

#include <cstdlib>

namespace SqlRunTest
{
namespace
{
std::string Environment(const char* ipcName)
{
    // getenv gives null for an unset name, from which no std::string may be built; such a name
    // reads as empty.
    const char* lpcValue = std::getenv(ipcName);
    return lpcValue ? lpcValue : "";
}
}  // namespace

std::string SqlRunServerTest::TablePrefix()
{
    return UniqueName("run");
}

void SqlRunServerTest::CreateRunTable(const std::string& irName)
{
    // Tests insert by position, as in (5, 1, 1, 1.5, 'keep'), so the column order must stay.
    // PostgreSQL has no type named plain "double".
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
    // Sorted by the database, so callers can compare with a fixed list whatever the storage order.
    ZBase::SmartPtrI<ZDb::Table> lTablePtr =
        Query("select " + Quoted(irColumn) + " from " + Quoted(irTable) + " order by " + Quoted(irColumn));
    std::vector<std::string> lValues;
    for (std::uint32_t lRow = 0; !lTablePtr.IsNull() && lRow < lTablePtr->GetRowCount(); ++lRow)
        lValues.push_back(Text(lTablePtr, 0, lRow));
    return lValues;
}

TestSupport::Configuration SqlRunServerTest::Configuration(const RunConfig_t& irConfig) const
{
    // A copy, so the caller's settings stay unchanged for its later checks.
    RunConfig_t lConfig = irConfig;
    lConfig.mConnectionString = ConnectionString();
    // The folder the test server reads COPY files from, under the same name
    // for the program and the server.
    if (Server().mIsPostgres) lConfig.mCopyFolder = Environment("KESTRUM_COPY_DIR") + "/";
    return TestSupport::SqlRunConfiguration(lConfig);
}

TestSupport::ProcessResult SqlRunServerTest::Run(const TestSupport::TemporaryFolder& irDirectory,
                                                 const RunConfig_t& irConfig, const std::string& irMode)
{
    TestSupport::WriteConfiguration(irDirectory.FilePath("config.json"), Configuration(irConfig));
    std::vector<std::string> lArguments{"config.json"};
    // An empty mode adds no argument at all, not an empty one.
    if (!irMode.empty()) lArguments.push_back(irMode);
    return TestSupport::RunKestrum(irDirectory, lArguments);
}
}  // namespace SqlRunTest
