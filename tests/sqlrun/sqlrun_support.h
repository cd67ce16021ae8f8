// Shared pieces of the SQL run's server tests: the configuration of a run
// on the fixture's server, and the test tables.
#pragma once

#include <string>
#include <vector>

#include "tests/support/configuration.h"
#include "tests/support/process.h"
#include "tests/support/sqlrun.h"
#include "tests/support/sqlservers.h"
#include "tests/support/temporaryfolder.h"

namespace SqlRunTest
{
// What a test sets of a run; the fixture adds its server's connection
// string and copy folder.
using RunConfig_t = TestSupport::SqlRunSettings;

class SqlRunServerTest : public TestSupport::ServerTest
{
protected:
    // The type the program runs the server with: "paraccel" or "mysql".
    std::string NativeDBType() const { return Server().mIsPostgres ? "paraccel" : "mysql"; }

    // Test tables of one shape (id bigint, qty integer, small smallint,
    // price double, note varchar), named irPrefix + "_" + a letter so that
    // their catalog order is their order here. Dropped when the test ends.
    std::string TablePrefix();
    void CreateRunTable(const std::string& irName);
    void CreateTable(const std::string& irName, const std::string& irColumns)
    {
        ServerTest::CreateTable(irName, irColumns);
    }
    long long CountRows(const std::string& irTable);
    // The values of one column in ascending order, as text.
    std::vector<std::string> ColumnValues(const std::string& irTable, const std::string& irColumn);

    // The configuration of this server (with the copy folder of the test
    // servers for "paraccel").
    TestSupport::Configuration Configuration(const RunConfig_t& irConfig) const;
    // Writes config.json into the directory and runs the program there.
    TestSupport::ProcessResult Run(const TestSupport::TemporaryFolder& irDirectory, const RunConfig_t& irConfig,
                                   const std::string& irMode = "");
};
}  // namespace SqlRunTest
