/*
 * Owns the ODBC handles and keeps the order in which they must go: statements, disconnect,
 * connection, environment. A ConnectionCore registers each StatementHandle that holds a handle, so
 * that it can empty them all when it is reset, and each StatementHandle keeps its ConnectionCore
 * alive in turn. One cleaned statement handle may be parked on the connection, where the next
 * Ensure picks it up.
 */
#include "zdb/odbchandles.h"

#include <mutex>

#include "zbase/debugreport.h"

namespace ZDb
{
std::shared_ptr<Environment> Environment::Instance()
{
    // Made once, under the lock of the function-local static; every
    // connection keeps it alive, so it goes after the last of them.
    static const std::shared_ptr<Environment> sEnvironmentPtr(new Environment());
    return sEnvironmentPtr;
}

Environment::Environment()
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mHandle)))
    {
        mHandle = SQL_NULL_HENV;
        return;
    }
    // ODBC wants the version declared before a connection handle is allocated on the environment.
    SQLSetEnvAttr(mHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Environment::~Environment()
{
    if (mHandle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, mHandle);
}

ConnectionCore::ConnectionCore() : mEnvironmentPtr(Environment::Instance()) {}

ConnectionCore::~ConnectionCore()
{
    // A registered statement shares ownership of this core, so none can be left once the last
    // reference is gone.
    Z_ASSERT_TEXT(mStatements.empty(), "mStatements.empty()");
    SetSocket(-1);
    ReleaseStatements();
    if (mConnected) SQLDisconnect(mHandle);
    FreeHandle();
}

void ConnectionCore::SetSocket(int iSocket)
{
    // Setting the same socket again leaves its watch alone; a different one ends the watch before
    // the number is replaced.
    if (iSocket != mSocket) StopWatching(mAnswerSlot);
    mSocket = iSocket;
}

bool ConnectionCore::EnsureHandle(Error& orError)
{
    if (mHandle != SQL_NULL_HDBC) return true;
    if (mEnvironmentPtr->Get() == SQL_NULL_HENV)
    {
        orError.SetOwn("SQLAllocHandle(SQL_HANDLE_ENV)", L"the ODBC driver manager gave no environment",
                       Error::ERROR_TYPE_DRIVER, Error::INTERPRETED_ERROR_NONE);
        return false;
    }
    SQLHDBC lHandle = SQL_NULL_HDBC;
    SQLRETURN lReturn = SQLAllocHandle(SQL_HANDLE_DBC, mEnvironmentPtr->Get(), &lHandle);
    // The connection handle does not exist yet, so its failure is explained by the environment's
    // diagnostics.
    if (!OdbcSucceeded(lReturn, OdbcHandle_t{SQL_HANDLE_ENV, mEnvironmentPtr->Get(), SQL_NULL_HDBC},
                       "SQLAllocHandle(SQL_HANDLE_DBC)", orError))
        return false;
    mHandle = lHandle;
    return true;
}

void ConnectionCore::ReleaseStatements()
{
    // Free() unregisters, so walk a copy.
    std::set<StatementHandle*> lStatements;
    lStatements.swap(mStatements);
    for (StatementHandle* lpStatement : lStatements) lpStatement->Free();
    // Must follow the loop: on an open connection Free may just have parked one of these handles
    // as the spare.
    if (mSpareStatement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, mSpareStatement);
    mSpareStatement = SQL_NULL_HSTMT;
    mScope.reset();
}

void ConnectionCore::FreeHandle()
{
    if (mHandle == SQL_NULL_HDBC) return;
    SetSocket(-1);
    ReleaseStatements();
    SQLFreeHandle(SQL_HANDLE_DBC, mHandle);
    mHandle = SQL_NULL_HDBC;
    mConnected = false;
}

StatementHandle::StatementHandle(std::shared_ptr<ConnectionCore> iConnectionPtr)
    : mConnectionPtr(std::move(iConnectionPtr))
{
}

StatementHandle::~StatementHandle()
{
    Free();
}

bool StatementHandle::Ensure(Error& orError)
{
    if (mHandle != SQL_NULL_HSTMT) return true;
    ConnectionCore& lConnection = *mConnectionPtr;
    if (!lConnection.IsConnected())
    {
        orError.SetOwn("SQLAllocHandle(SQL_HANDLE_STMT)", L"the connection is not open", Error::ERROR_TYPE_CONNECTION,
                       Error::INTERPRETED_ERROR_CONNECTION_LOST);
        return false;
    }
    // The slot is emptied as the handle is taken, so two statements can never share the spare.
    SQLHSTMT lHandle = lConnection.mSpareStatement;
    lConnection.mSpareStatement = SQL_NULL_HSTMT;
    if (lHandle == SQL_NULL_HSTMT)
    {
        SQLRETURN lReturn = SQLAllocHandle(SQL_HANDLE_STMT, lConnection.Get(), &lHandle);
        if (!OdbcSucceeded(lReturn, lConnection.Diagnostics(), "SQLAllocHandle(SQL_HANDLE_STMT)", orError))
            return false;
    }
    mHandle = lHandle;
    // KeepFromReuse concerns one handle, not its owner, so a newly taken handle starts out
    // reusable again.
    mReusable = true;
    lConnection.mStatements.insert(this);
    return true;
}

OdbcHandle_t StatementHandle::Diagnostics() const
{
    return OdbcHandle_t{SQL_HANDLE_STMT, mHandle, mConnectionPtr->Get()};
}

void StatementHandle::Free()
{
    // Makes a second call harmless: the destructor still runs after ReleaseStatements has emptied
    // this owner.
    if (mHandle == SQL_NULL_HSTMT) return;
    ConnectionCore& lConnection = *mConnectionPtr;
    // Closed, unbound and reset, a handle is as good as a new one.
    if (mReusable && lConnection.IsConnected() && lConnection.mSpareStatement == SQL_NULL_HSTMT &&
        SQL_SUCCEEDED(SQLFreeStmt(mHandle, SQL_CLOSE)) && SQL_SUCCEEDED(SQLFreeStmt(mHandle, SQL_UNBIND)) &&
        SQL_SUCCEEDED(SQLFreeStmt(mHandle, SQL_RESET_PARAMS)))
        lConnection.mSpareStatement = mHandle;
    else
        SQLFreeHandle(SQL_HANDLE_STMT, mHandle);
    mHandle = SQL_NULL_HSTMT;
    lConnection.mStatements.erase(this);
}
}  // namespace ZDb
