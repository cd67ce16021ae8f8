// ODBCWrapper: one pooled ODBC connection, the cost counters of the work
// done on it and the number flags of the statement in hand. Its static side
// is the process-wide connection layer: the pool (odbcwrapper_poolstate.h),
// the buffers (odbcwrapper_bufferstate.h), the special update's
// registrations (odbcwrapper_specialupdatestate.h) and the copy settings
// (odbcwrapper_copysettings.h). A wrapper is used by one thread at a time:
// the one that checked it out of the pool or made it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codefromybimport/odbcwrapper_writeprogress.h"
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
    // After a lost connection: opens the connection again (the statements
    // made on the old one are freed). Throws YbExceptionImpl, after logging
    // "Database connection error: %1", when it cannot be opened.
    void Reconnect();
    // The same, then irSQL runs once on a new statement, which the holder
    // receives (it is emptied first, and stays empty when Reconnect throws).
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
    // MySQL: the server's id of the connection's session once it has been
    // asked for (CONNECTION_ID()); 0 before, and again after every connect.
    std::int64_t GetSessionId() const { return mSessionId; }
    void SetSessionId(std::int64_t iSessionId) { mSessionId = iSessionId; }

    // What the connection's server can tell after a lost answer, found out at
    // every connect. txid_status: PostgreSQL 10 or later.
    bool CanAskTransactionStatus() const { return mCanAskTransactionStatus; }
    // "paraccel" writes end their transaction in their own text and open the
    // next one, whose id they return (odbcwrapper_knowntransaction.h): a
    // server that can tell, and a driver that lets the text do so.
    bool WritesInKnownTransactions() const { return mWritesInKnownTransactions; }
    // The empty transaction the last write opened on this connection, if any.
    struct KnownTransaction_t
    {
        std::int64_t mId = 0;          // txid_current()
        std::int64_t mBackendPid = 0;  // pg_backend_pid() of the session that holds it
    };
    const std::optional<KnownTransaction_t>& GetOpenTransaction() const { return mOpenTransaction; }
    void SetOpenTransaction(const KnownTransaction_t& irTransaction) { mOpenTransaction = irTransaction; }
    // After any failure the driver may have rolled it back: the next write opens another.
    void ForgetOpenTransaction() { mOpenTransaction.reset(); }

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
    // The same for the rows from ioProgress.mRowsDone on, after settling the
    // statement whose answer an earlier attempt lost (WriteProgress_t). Rows
    // the database refused or whose outcome stays unknown are reported as
    // not written; ioProgress says how far the write came when it throws.
    bool Insert(const wchar_t* ipSQL, ZBase::SmartPtrI<ZDb::Table>& iTablePtr, bool iForce,
                WriteProgress_t& ioProgress);

    // The cost counters, in milliseconds of the process clock.
    std::int32_t GetInsertCost() const { return mInsertCost; }
    std::int32_t GetSelectCost() const { return mSelectCost; }
    std::int32_t GetOtherCost() const { return mOtherCost; }

    // Copy files and COPY. A copy file holds one line per row: the cells in
    // column order separated by "|", the line ended by a line feed. Cells
    // are written in UTF-8 in the text format the server's COPY reads:
    // backslash, "|", "," and line ends are escaped with a backslash
    // ("\\", "\|", "\,", "\n", "\r") and a NULL cell is "\N", so every value
    // loads back as it was. CSV files are written the same way with ","
    // between the cells. Files are made in the temporary directory, readable
    // by the server, and never stay behind after a failure.

    // With any character to escape: the escaped text in orOut and true.
    // Otherwise false and orOut untouched. Escapes iEscape, iSeparator, ","
    // and "|"; a line feed or carriage return becomes iEscape and "n" or "r".
    static bool EscapeField(const std::string& irText, char iSeparator, char iEscape, std::string& orOut);
    // Writes all rows of the tables to a new copy file and moves it into the
    // remote folder (gRemotePath: a rename on one file system, else a copy
    // and the local file deleted); orPath is the copied file. Throws the
    // file library's failures.
    static void WriteTablesToCopyFile(std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables, std::wstring& orPath);
    // Loads all rows of the tables into the named table with one COPY of a
    // copy file, named through gCopyPath; the copied file is deleted in any
    // case. False when the COPY failed (logged as "Data copy failure: %1").
    // The time goes to mCopyCost, the part spent on files to mFileCost.
    bool CopyTables(const wchar_t* ipTableName, std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables);
    // The same over the attempts of one load: a COPY whose answer an earlier
    // attempt lost is settled first, and runs again only when it did not
    // take effect.
    bool CopyTables(const wchar_t* ipTableName, std::vector<ZBase::SmartPtrI<ZDb::Table>>& irTables,
                    WriteProgress_t& ioProgress);
    // A CSV file of the table in the temporary directory, for LOAD DATA;
    // the caller deletes it.
    static void WriteTableToCSVFile(ZDb::Table* ipTable, std::wstring& orPath);
    // The single-table forms: the file goes to the folder "P:/" and the COPY
    // names it under "/QOLV/".
    static void WriteTableToCopyFile(ZDb::Table* ipTable, std::wstring& orPath);
    bool CopySingleTable(const wchar_t* ipTableName, ZBase::SmartPtrI<ZDb::Table>& irTablePtr);
    // Rows at which the copy buffer loads; set before the reader threads start.
    static void SetCopyBatchSize(int iCopyBatchSize);

    std::int32_t GetCopyCost() const { return mCopyCost; }
    std::int32_t GetFileCost() const { return mFileCost; }

    // Buffered writes with retries, for the reader threads and the SQL run.
    // An operation runs on one pooled wrapper with up to kRetryAttempts
    // attempts; an exception is a failed attempt, after which the wrapper is
    // discarded, the pause passes and a new connection is made. A false
    // result is no failure and is not repeated. No buffer lock is held while
    // a connection is awaited or the database works.
    static constexpr int kRetryAttempts = 5;
    static constexpr unsigned kRetryPauseMilliseconds = 10000;
    using RetryPauseFunction = void (*)(unsigned iMilliseconds);
    // The pause after a failed attempt, called with kRetryPauseMilliseconds;
    // null restores ZBase::Sleep. Set before any thread uses the pool.
    static void SetRetryPause(RetryPauseFunction ipPause);

    // Gathers the rows of INSERT and UPDATE items per SQL text and writes
    // them with one Insert once gInsertBatchSize rows have gathered.
    static void InsertWithBuffer(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                 ZBase::SmartPtrI<ZDb::Table>& irTablePtr, bool iForce);
    // Gathers the tables of COPY items per table name and loads them with
    // one CopyTables once gCopyBatchSize rows have gathered.
    static void CopyWithBuffer(const wchar_t* ipTableName, const std::vector<bool>& irFlags,
                               ZBase::SmartPtrI<ZDb::Table>& irTablePtr);
    // Query and Execute under the retry pattern: the result of the attempt
    // that ran to its end, false when every attempt failed.
    static bool QueryWithRetry(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                               std::vector<ZDataType::Variant>& irParameters, ZBase::SmartPtrI<ZDb::Table>& irResultPtr,
                               int iColumnHintCount, bool iAsText);
    static bool ExecuteWithRetry(const wchar_t* ipSQL, const std::vector<bool>& irFlags,
                                 std::vector<ZDataType::Variant>& irParameters);
    // Rows at which the insertion buffer writes; set before the reader threads start.
    static void SetInsertBatchSize(int iInsertBatchSize);
    // The sum of mTotalRowCount over the pool (always 0: nothing counts it).
    static int GetTotalRowCount();
    // Rows handed over and not written since the program started; each loss
    // is reported with its rows and its statement or table where it happens.
    struct RowsNotWritten_t
    {
        // Of INSERT and COPY items: the rows "Total Insert and copy rows" counts.
        std::uint64_t mGivenUp = 0;         // every attempt failed
        std::uint64_t mRefused = 0;         // the database refused the statement
        std::uint64_t mOutcomeUnknown = 0;  // answer lost, the database could not be asked
        // Of UPDATE items, whatever the reason.
        std::uint64_t mUpdated = 0;
        std::uint64_t InsertedAndCopied() const { return mGivenUp + mRefused + mOutcomeUnknown; }
    };
    static RowsNotWritten_t GetRowsNotWritten();

    // Final flush and cost report, on the SQL run's thread once no reader runs.
    // Writes everything still buffered: the copy buffer, then the insertion buffer.
    static void FinalFlush();
    static void FlushCopyBuffer();
    static void FlushInsertionBuffer();

    // Milliseconds of the process clock, summed as unsigned 32-bit numbers.
    struct OperationCosts_t
    {
        std::uint32_t mCopy = 0;
        std::uint32_t mFile = 0;  // the part of mCopy spent on copy files
        std::uint32_t mInsert = 0;
        std::uint32_t mSelect = 0;
        std::uint32_t mOther = 0;
    };
    // Sums the costs of every pooled wrapper, prints them on the console,
    // appends them to "KestrumResult.xls" and returns insert + copy +
    // select + other.
    static std::uint32_t PrintOperationCosts();
    // The report of PrintOperationCosts for given sums: four lines on
    // irConsole and six tab-ended fields appended to the file ipcResultFile.
    static std::uint32_t ReportOperationCosts(const OperationCosts_t& irCosts, std::wostream& irConsole,
                                              const char* ipcResultFile);

private:
    ConnectionPtr mConnectionPtr;  // empty until Connect
    std::int32_t mTotalRowCount;
    std::int32_t mCopyCost;    // ms spent copying tables
    std::int32_t mFileCost;    // the part of mCopyCost spent on copy files
    std::int32_t mInsertCost;  // ms spent in inserts
    std::int32_t mSelectCost;  // ms spent in queries
    std::int32_t mOtherCost;   // ms spent in other statements
    ZDb::DATABASE_TYPE mDBType;
    std::int64_t mSessionId = 0;     // of the connection in hand; 0 unknown
    std::vector<bool> mNumberFlags;  // of the statement in hand
    bool mCanAskTransactionStatus = false;
    bool mWritesInKnownTransactions = false;
    std::optional<KnownTransaction_t> mOpenTransaction;

    // What the server can tell, after a connect.
    void LearnServer();
    // The COPY of a file in the remote folder, named to the server under
    // irServerFolder, with the costs counted from iStart (process clock).
    // The file is deleted whatever happens; a COPY that took effect without
    // an answer gives success, one whose outcome stays unknown is reported.
    ZDb::STATUS LoadCopiedFile(const wchar_t* ipTableName, const std::wstring& irCopiedPath,
                               const std::wstring& irServerFolder, std::int64_t iStart, WriteProgress_t& ioProgress,
                               std::uint32_t iRowCount, ZDb::Error& orError);
};
}  // namespace ZSQLTEST
