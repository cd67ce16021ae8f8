// Connections. The process-wide connection manager makes connections from
// definitions; a definition comes from a factory given the connection
// string, the database type and the execution mode. A connection is used by
// one thread at a time. Nothing here logs, returns or keeps in an error the
// connection string (it holds the password).
#pragma once

#include <string>
#include <string_view>

#include "common/base/defines/allocator.h"
#include "common/base/defines/referencecounted.h"
#include "common/base/defines/returnptri.h"
#include "zdb/catalog.h"
#include "zdb/databasetype.h"
#include "zdb/error.h"
#include "zdb/statement.h"
#include "zdb/status.h"

namespace ZDb
{
class ConnectionDefinition
{
public:
    virtual DATABASE_TYPE GetDatabaseType() const = 0;
    virtual void Delete() = 0;

protected:
    virtual ~ConnectionDefinition() = default;
};

class ConnectionDefinitionFactory
{
public:
    // Options tune the maker's driver layer; none to set here (0 is passed).
    virtual void SetOption(int iOption) = 0;
    virtual ConnectionDefinition* CreateConnectionDefinition() = 0;
    virtual void Delete() = 0;

protected:
    virtual ~ConnectionDefinitionFactory() = default;
};

// iMode is a DB_DRIVER_EXECUTION_MODE; the callers pass 3.
ConnectionDefinitionFactory* CreateConnectionDefinitionFactory(const ZBase::SQLWString& irConnectionString,
                                                               DATABASE_TYPE iType, int iMode);
inline ConnectionDefinitionFactory* CreateConnectionDefinitionFactory(std::wstring_view iConnectionString,
                                                                      DATABASE_TYPE iType, int iMode)
{
    return CreateConnectionDefinitionFactory(ZBase::WideToUTF16<ZBase::SQLWString>(iConnectionString), iType, iMode);
}

// What a connection is talking to, as its driver reports it.
struct ServerInfo_t
{
    std::string mDbmsName;      // SQL_DBMS_NAME: "PostgreSQL", "MariaDB", ...
    int mDbmsMajorVersion = 0;  // the leading number of SQL_DBMS_VER
    std::string mDriverName;    // SQL_DRIVER_NAME: the driver's library, e.g. "psqlodbcw.so"
    // A text may end its transaction and open the next one (COMMIT; BEGIN)
    // without confusing the driver: false for psqlODBC keeping savepoints
    // of its own in a transaction (see WithRollbackOfTheTransactionOnError).
    bool mTextMayEndTransactions = true;
};

class Connection
{
public:
    // Opens the connection (the driver's own dialog never shows).
    // Succeeds at once when it is open already.
    virtual STATUS Connect(Error& orError) = 0;
    // Options tune the maker's driver layer; none to set here (300 is passed).
    virtual void SetOption(int iOption) = 0;
    // Frees every statement handle made on the connection, so that
    // Disconnect and Connect can follow on a connection that was lost.
    virtual void ResetConnection() = 0;
    // Closes the connection; also when it was lost. Never fails.
    virtual void Disconnect() = 0;
    // True from a successful Connect until Disconnect.
    virtual bool IsConnected() const = 0;
    virtual DATABASE_TYPE GetDatabaseType() const = 0;
    // The character that quotes identifiers in this database's SQL
    // (SQL_IDENTIFIER_QUOTE_CHAR): '"' for PostgreSQL, '`' for MariaDB; a
    // blank when the driver quotes none or the connection is not open.
    virtual char16_t GetIdentifierQuote() = 0;
    // Empty names and version 0 when the connection is not open.
    virtual ServerInfo_t GetServerInfo() = 0;
    // Off: every statement joins one transaction until EndTransaction;
    // on (how a connection opens): each statement commits by itself.
    virtual STATUS SetAutoCommit(Error& orError, bool iOn) = 0;
    // Commits (or rolls back) the transaction of a connection whose
    // automatic commit is off.
    virtual STATUS EndTransaction(Error& orError, bool iCommit) = 0;

    virtual Statement* CreateStatement() = 0;
    virtual PreparedStatement* CreatePreparedStatement(const ZBase::SQLWString& irSQL) = 0;
    PreparedStatement* CreatePreparedStatement(std::wstring_view iSQL)
    {
        return CreatePreparedStatement(ZBase::WideToUTF16<ZBase::SQLWString>(iSQL));
    }
    virtual ParamQuery* CreateParamQuery() = 0;
    virtual Catalog* CreateCatalog() = 0;

    virtual void Delete() = 0;

protected:
    virtual ~Connection() = default;
};

class ConnectionManager : public virtual ZBase::ReferenceCounted
{
public:
    // Options tune the maker's driver layer; none to set here (10 is passed).
    virtual void SetOption(int iOption) = 0;
    // Takes the definition over and returns a new, not yet opened connection.
    virtual Connection* CreateConnection(ConnectionDefinition* ipDefinition) = 0;
};

// One reference to the process-wide manager. Safe from any thread.
ZBase::ReturnPtrI<ConnectionManager> ConnectionManagerInstance();
}  // namespace ZDb
