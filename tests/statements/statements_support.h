// A server fixture with a connected wrapper of the server's database type,
// and tables of rows made from text (nullptr for a NULL cell).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "tests/support/sqlservers.h"

namespace statements_support
{
using Row_t = std::vector<const char*>;

// A table of text cells with the given rows; nullptr is a NULL cell.
ZBase::SmartPtrI<ZDb::Table> MakeRows(const std::vector<std::string>& irColumns, const std::vector<Row_t>& irRows);
// The same text as wide text for the wrapper's operations.
std::wstring Wide(const std::string& irUtf8);

class WrapperTest : public TestSupport::ServerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A wrapper connected with the server's type, or with iType.
    void ConnectWrapper(ZDb::DATABASE_TYPE iType);
    ZSQLTEST::ODBCWrapper& Wrapper() { return *mWrapperPtr; }
    ZDb::DATABASE_TYPE Type() const { return Server().mDBType; }

    // The rows of a query on the fixture's own connection, each row's cells
    // joined by "|" (NULL as <NULL>).
    std::vector<std::string> Rows(const std::string& irSQL);
    std::string Count(const std::string& irTable);
    // Once the server no longer lists the session, and a moment more: the
    // socket's close reaches the client a little after the session ends.
    void WaitUntilTheSessionHasEnded(const std::string& irSession);
    // "P<process id>_<thread id>": the procedure of this thread's UPDATE
    // batches, and whether the test database holds it.
    static std::string ProcedureName();
    bool ProcedureExists();

private:
    std::unique_ptr<ZSQLTEST::ODBCWrapper> mWrapperPtr;
};
}  // namespace statements_support
