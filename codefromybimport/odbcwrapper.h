// ODBCWrapper: one pooled ODBC connection, the cost counters of the work
// done on it and the number flags of the statement in hand. Its static side
// is the process-wide connection layer (pool, buffers, copy settings; see
// odbcwrapper_state.h). A wrapper is used by one thread at a time: the one
// that checked it out of the pool or made it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/defines/allocator.h"
#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "zbase/textconversion.h"
#include "zdatatype/variant.h"
#include "zdb/connection.h"
#include "zdb/databasetype.h"
#include "zdb/error.h"
#include "zdb/statement.h"
#include "zdb/status.h"
#include "zdb/table.h"

namespace ZSQLTEST
{
class ODBCWrapper
{
public:
    using ConnectionPtr = ZBase::StrongPtr<ZDb::Connection, ZBase::DisposeC<ZDb::Connection>>;
    using StatementPtr = ZBase::StrongPtr<ZDb::Statement, ZBase::DisposeC<ZDb::Statement>>;

    ODBCWrapper();
    ~ODBCWrapper();
    ODBCWrapper(const ODBCWrapper&) = delete;
    ODBCWrapper& operator=(const ODBCWrapper&) = delete;

    // Opens a new connection (a connection held before is disposed of);
    // throws YbExceptionImpl with the driver's text when it fails, after
    // logging "Database connection error: %1".
    void Connect(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType);
    // After a lost connection: disposes of the caller's statement, opens the
    // connection again and runs irSQL once on a new statement, which the
    // holder receives. Throws YbExceptionImpl when the connection cannot be
    // opened; the holder stays empty then.
    ZDb::STATUS ReconnectAndExecute(const ZBase::SQLWString& irSQL, StatementPtr& irStatementPtr, ZDb::Error& irError);
    ZDb::STATUS ReconnectAndExecute(std::wstring_view iSQL, StatementPtr& irStatementPtr, ZDb::Error& irError)
    {
        return ReconnectAndExecute(ZBase::WideToUTF16<ZBase::SQLWString>(iSQL), irStatementPtr, irError);
    }
    // Status 4 with an error of type 1 or 4 is logged as "Data insertion
    // failure: %1" and thrown as a copy of the ZDb::Error; anything else
    // returns.
    void CheckError(ZDb::STATUS iStatus, ZDb::Error& irError);
    // Closes and disposes of the connection.
    void Disconnect();

    ZDb::Connection* GetConnection() const { return mConnectionPtr.Get(); }
    ZDb::DATABASE_TYPE GetDBType() const { return mDBType; }

    // Copy-file settings, from the configuration load (main thread, before
    // any worker exists).
    static void SetCopyPaths(const std::string& irRemotePath, const std::string& irCopyPath, const int& irCopyBatch);

    // The pool of up to iCount connections; called once by the application.
    static void InitConnectionPool(int iCount, const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType);
    // Adds up to iCount connected wrappers to the free list; a connection that
    // cannot be made is logged ("Connection creation failed due to %1") and
    // skipped. The caller holds gPoolLock.
    static void CreateConnections(int iCount, const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType);
    // The longest-idle wrapper, never null. Waits for a free one; when no
    // wrapper exists any more it makes the pool anew, and when it can make
    // none it ends the process with exit code 1.
    static ODBCWrapper* CheckOutConnection();
    // Gives the wrapper (also one made outside the pool) to the pool and sets
    // the caller's pointer to null.
    static void ReturnConnection(ODBCWrapper*& irpConnection);
    // Deletes the free wrappers; called by the application's destructor when
    // no other thread uses the pool.
    static void DestroyConnectionPool();
    static void InitConnectionManager();

    // Statements and queries. Values go into SQL text in place of the "?"
    // marks, from the last mark backwards, steered by the number flags: a
    // true flag writes a number as it is (an empty value as NULL), a false
    // flag writes the value between single quotes, escaped.

    // The number flags of the next operation, one per parameter or column.
    void SetNumberFlags(const std::vector<bool>& irFlags) { mNumberFlags = irFlags; }
    // Runs ipcSQL once with the parameters put in; true unless it failed.
    // The time goes to mOtherCost (not when CheckError throws).
    bool Execute(const wchar_t* ipcSQL, std::vector<ZDataType::Variant>& irParameters);
    // Runs ipcSQL once and hands all its rows to irResultPtr, which a
    // failure leaves untouched. iColumnHintCount columns are announced
    // first; iAsText takes the text path whatever the database type. The
    // time goes to mSelectCost (not when CheckError throws).
    bool Query(const wchar_t* ipcSQL, std::vector<ZDataType::Variant>& irParameters,
               ZBase::SmartPtrI<ZDb::Table>& irResultPtr, int iColumnHintCount, bool iAsText);
    // Appends irText as it goes between single quotes in SQL of the given
    // database type: quotes doubled, and for MySQL backslashes too.
    static void EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType, ZBase::SQLWString& orSQL);
    static ZBase::SQLWString EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType);
    // MySQL: applies every row of irTablePtr through the two texts
    // registered for irSQL (a temporary table loaded from a CSV file, then
    // the registered update). The temporary table and the file never stay.
    ZDb::STATUS SpecialUpdate(const std::wstring& irSQL, ZDb::Error& irError, ZBase::SmartPtrI<ZDb::Table>& irTablePtr);
    // Registers an UPDATE text for the special update: the create text has
    // one "?" for the temporary table's name, every "?" of the update text
    // stands for it. A text keeps its first registration.
    static void RegisterSpecialUpdate(const wchar_t* ipOriginalSQL, const wchar_t* ipCreateTableSQL,
                                      const wchar_t* ipSpecialUpdateSQL);
    // The number of key columns at the end of an UPDATE text: their values
    // are inserted (INSERT IGNORE) before the update runs (MySQL).
    static void SetKeyColumnCount(const wchar_t* ipOriginalSQL, int iKeyColumnCount);
    // The table name of an UPDATE text and the names before its "=" signs.
    static void ParseUpdateSQL(const wchar_t* ipcSQL, std::wstring& orTable, std::vector<std::wstring>& orColumns);

    // Insert statements. Writes every row of iTablePtr with the INSERT or
    // UPDATE text ipSQL: multi-row INSERTs of at most 100 rows or a batch of
    // UPDATEs for ParAccel and MySQL, a prepared statement (one row, iForce
    // not set) or a parameter query for the other types. False when any
    // statement failed; the time goes to mInsertCost (not when CheckError
    // throws). Exceptions of CheckError and ReconnectAndExecute pass through.
    bool Insert(const wchar_t* ipSQL, ZBase::SmartPtrI<ZDb::Table>& iTablePtr, bool iForce);

    // The cost counters, in milliseconds of the process clock.
    std::int32_t GetInsertCost() const { return mInsertCost; }
    std::int32_t GetSelectCost() const { return mSelectCost; }
    std::int32_t GetOtherCost() const { return mOtherCost; }

private:
    ConnectionPtr mConnectionPtr;  // empty until Connect
    std::int32_t mTotalRowCount;
    std::int32_t mCopyCost;    // ms spent copying tables
    std::int32_t mFileCost;    // the part of mCopyCost spent on copy files
    std::int32_t mInsertCost;  // ms spent in inserts
    std::int32_t mSelectCost;  // ms spent in queries
    std::int32_t mOtherCost;   // ms spent in other statements
    ZDb::DATABASE_TYPE mDBType;
    std::vector<bool> mNumberFlags;  // of the statement in hand
};
}  // namespace ZSQLTEST
