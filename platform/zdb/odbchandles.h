// RAII owners of the ODBC handles: the process's environment, one
// connection, and the statements allocated on it. Internal to the library.
//
// A connection and everything made from it (statements, results, cursors,
// catalogs) are used by one thread at a time, the one that holds the
// connection; nothing here is locked. The environment is shared by all
// connections and only read after it is made.
#pragma once

#include <memory>
#include <optional>
#include <set>

#include "zdb/answerwatch.h"
#include "zdb/odbccall.h"

namespace ZDb
{
class Environment
{
public:
    // The process's environment, made at first use (ODBC 3 behaviour).
    static std::shared_ptr<Environment> Instance();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV Get() const { return mHandle; }

private:
    Environment();
    SQLHENV mHandle = SQL_NULL_HENV;
};

class StatementHandle;

// Where the catalog functions look: the connection's current catalog and
// schema, each only where the driver has them.
struct CatalogScope_t
{
    std::optional<ZBase::SQLWString> mCatalog;
    std::optional<ZBase::SQLWString> mSchema;
    std::optional<ZBase::SQLWString> mSchemaPattern;  // mSchema with its wildcards escaped
};

class ConnectionCore
{
public:
    ConnectionCore();
    ~ConnectionCore();
    ConnectionCore(const ConnectionCore&) = delete;
    ConnectionCore& operator=(const ConnectionCore&) = delete;

    // Allocates the connection handle when there is none.
    bool EnsureHandle(Error& orError);
    SQLHDBC Get() const { return mHandle; }
    OdbcHandle_t Diagnostics() const { return OdbcHandle_t{SQL_HANDLE_DBC, mHandle, mHandle}; }

    bool IsConnected() const { return mConnected; }
    void SetConnected(bool iConnected) { mConnected = iConnected; }

    // The socket the driver talks to the server through (-1 unknown), and
    // how long a request may wait for its answer (seconds, 0 for ever);
    // see answerwatch.h. A socket is given up (-1) before it is closed.
    int Socket() const { return mSocket; }
    void SetSocket(int iSocket);
    int AnswerSeconds() const { return mAnswerSeconds; }
    void SetAnswerSeconds(int iSeconds) { mAnswerSeconds = iSeconds; }
    AnswerSlot_t& AnswerSlot() { return mAnswerSlot; }

    // Frees the handles of every statement made on this connection (their
    // owners find them empty) and forgets the catalog scope.
    void ReleaseStatements();
    // Frees the connection handle itself (after a failed disconnect).
    void FreeHandle();

    std::optional<CatalogScope_t>& Scope() { return mScope; }

private:
    friend class StatementHandle;
    std::shared_ptr<Environment> mEnvironmentPtr;
    SQLHDBC mHandle = SQL_NULL_HDBC;
    bool mConnected = false;
    int mSocket = -1;
    int mAnswerSeconds = 0;
    AnswerSlot_t mAnswerSlot;
    std::set<StatementHandle*> mStatements;  // allocated handles of this connection
    // A statement handle given back clean (closed, nothing bound, no
    // attribute changed), which the next statement takes instead of a new
    // one: most statements run once and go. Freed with the statements.
    SQLHSTMT mSpareStatement = SQL_NULL_HSTMT;
    std::optional<CatalogScope_t> mScope;
};

// One statement handle, allocated on demand and freed with its owner, or
// earlier when its connection is reset or disconnected.
class StatementHandle
{
public:
    explicit StatementHandle(std::shared_ptr<ConnectionCore> iConnectionPtr);
    ~StatementHandle();
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    // Allocates the handle when there is none; false (with orError) when the
    // connection cannot give one.
    bool Ensure(Error& orError);
    SQLHSTMT Get() const { return mHandle; }
    bool IsAllocated() const { return mHandle != SQL_NULL_HSTMT; }
    OdbcHandle_t Diagnostics() const;
    ConnectionCore& Connection() const { return *mConnectionPtr; }
    const std::shared_ptr<ConnectionCore>& ConnectionPtr() const { return mConnectionPtr; }

    void Free();
    // A handle whose attributes its owner has changed is freed at the end,
    // not kept for the next statement.
    void KeepFromReuse() { mReusable = false; }

private:
    std::shared_ptr<ConnectionCore> mConnectionPtr;
    bool mReusable = true;
    SQLHSTMT mHandle = SQL_NULL_HSTMT;
};
}  // namespace ZDb
