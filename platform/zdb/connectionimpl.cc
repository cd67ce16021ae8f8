// Connections, their definitions and the process-wide manager.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <optional>

#include "common/base/defines/smartptri.h"
#include "common/synch/defines/referencecountedimpl.h"
#include "zbase/textconversion.h"
#include "zdb/answerwatch.h"
#include "zdb/connection.h"
#include "zdb/connectionparts.h"
#include "zdb/connectionstring.h"

namespace ZDb
{
namespace
{
// Carries the adjusted connection string and the type from the factory to the manager, which reads
// them through this concrete class and then deletes the object.
class ConnectionDefinitionImpl : public ConnectionDefinition
{
public:
    ConnectionDefinitionImpl(ZBase::SQLWString iConnectionString, DATABASE_TYPE iType)
        : mConnectionString(std::move(iConnectionString)), mType(iType)
    {
    }
    DATABASE_TYPE GetDatabaseType() const override { return mType; }
    const ZBase::SQLWString& GetConnectionString() const { return mConnectionString; }
    void Delete() override { delete this; }

private:
    const ZBase::SQLWString mConnectionString;
    const DATABASE_TYPE mType;
};

class ConnectionDefinitionFactoryImpl : public ConnectionDefinitionFactory
{
public:
    // The string is adjusted once, here, so that each definition made by this factory carries the
    // same text. MySQL gets the multi-statement flag, ParAccel the rollback level, and other types
    // the string unchanged.
    ConnectionDefinitionFactoryImpl(const ZBase::SQLWString& irConnectionString, DATABASE_TYPE iType)
        : mConnectionString(iType == DBTypeMySQL      ? WithMultiStatementOption(irConnectionString)
                            : iType == DBTypeParAccel ? WithRollbackOfTheTransactionOnError(irConnectionString)
                                                      : irConnectionString),
          mType(iType)
    {
    }
    void SetOption(int) override {}
    ConnectionDefinition* CreateConnectionDefinition() override
    {
        return new ConnectionDefinitionImpl(mConnectionString, mType);
    }
    void Delete() override { delete this; }

private:
    const ZBase::SQLWString mConnectionString;
    const DATABASE_TYPE mType;
};

// The handle and the connected state are asked of the core instead of being kept here, so this
// object and the statements made from it work from the same state.
class ConnectionImpl : public Connection
{
public:
    ConnectionImpl(ZBase::SQLWString iConnectionString, DATABASE_TYPE iType, int iLoginSeconds)
        : mConnectionString(std::move(iConnectionString)),
          mType(iType),
          mLoginSeconds(iLoginSeconds),
          mCorePtr(std::make_shared<ConnectionCore>())
    {
    }
    // A virtual call in a destructor resolves to this class's own Disconnect. It needs mCorePtr,
    // which is destroyed only after this body.
    ~ConnectionImpl() override { Disconnect(); }

    STATUS Connect(Error& orError) override
    {
        orError.Clear();
        if (mCorePtr->IsConnected()) return STATUS_SUCCESS;
        // Needed on a reconnect as well as the first time, because Disconnect may have freed the
        // handle.
        if (!mCorePtr->EnsureHandle(orError)) return STATUS_FAILURE;
        const int lLoginSeconds = LoginTimeLimit(mLoginSeconds);
        // ODBC takes the login time-out before the connection is made. The result is not checked,
        // so a driver that refuses the attribute still gets its attempt to connect; with a limit
        // of 0 or less the attribute is not set at all.
        if (lLoginSeconds > 0)
            SQLSetConnectAttrW(mCorePtr->Get(), SQL_ATTR_LOGIN_TIMEOUT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(lLoginSeconds)), SQL_IS_UINTEGER);
        bool lConnected = false;
        // Success is judged by lConnected; the returned socket is stored only after a successful
        // connect.
        const int lSocket = ConnectAndFindSocket(
            [&]
            {
                // The length counts characters, not bytes. No output buffer is passed, as the
                // completed string that the driver could return is not wanted.
                SQLRETURN lReturn = SQLDriverConnectW(mCorePtr->Get(), nullptr, OdbcText(mConnectionString),
                                                      static_cast<SQLSMALLINT>(mConnectionString.size()), nullptr, 0,
                                                      nullptr, SQL_DRIVER_NOPROMPT);
                return OdbcSucceeded(lReturn, OdbcHandle_t{SQL_HANDLE_DBC, mCorePtr->Get(), SQL_NULL_HDBC},
                                     "SQLDriverConnect", orError);
            },
            lConnected);
        if (!lConnected) return STATUS_FAILURE;
        mCorePtr->SetSocket(lSocket);
        mCorePtr->SetConnected(true);
        return STATUS_SUCCESS;
    }

    // The option is the answer time limit in seconds (answerwatch.h).
    void SetOption(int iOption) override { mCorePtr->SetAnswerSeconds(AnswerTimeLimit(iOption)); }
    // Does not close the connection: Connect returns early while the core counts as connected, so
    // Disconnect has to come between this call and a new Connect.
    void ResetConnection() override { mCorePtr->ReleaseStatements(); }

    void Disconnect() override
    {
        // Runs before the connected check, so statement handles are released even when the
        // connection is already closed.
        mCorePtr->ReleaseStatements();
        if (!mCorePtr->IsConnected()) return;
        // The socket is withdrawn before the close, since the system may give a closed socket's
        // number to something else.
        mCorePtr->SetSocket(-1);
        // A lost connection may refuse to close; a new handle is made for
        // the next Connect then.
        if (!SQL_SUCCEEDED(SQLDisconnect(mCorePtr->Get()))) mCorePtr->FreeHandle();
        mCorePtr->SetConnected(false);
    }

    bool IsConnected() const override { return mCorePtr->IsConnected(); }
    DATABASE_TYPE GetDatabaseType() const override { return mType; }

    // Takes just the first character of the driver's answer. A failed call or an empty answer
    // yields the same blank that ODBC uses for a driver without identifier quotes.
    char16_t GetIdentifierQuote() override
    {
        if (!mCorePtr->IsConnected()) return u' ';
        SQLWCHAR lQuote[8] = {};
        SQLSMALLINT lBytes = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(mCorePtr->Get(), SQL_IDENTIFIER_QUOTE_CHAR, lQuote, sizeof(lQuote), &lBytes)) ||
            lBytes <= 0 || lQuote[0] == 0)
            return u' ';
        return static_cast<char16_t>(lQuote[0]);
    }

    ServerInfo_t GetServerInfo() override
    {
        ServerInfo_t lInfo;
        if (!mCorePtr->IsConnected()) return lInfo;
        lInfo.mDbmsName = InfoText(SQL_DBMS_NAME);
        const std::string lVersion = InfoText(SQL_DBMS_VER);
        // Parsing stops at the first character that is not a digit, so "08.01.0300" gives 8. Text
        // that does not begin with a digit leaves the version at 0.
        std::from_chars(lVersion.data(), lVersion.data() + lVersion.size(), lInfo.mDbmsMajorVersion);
        lInfo.mDriverName = InfoText(SQL_DRIVER_NAME);
        // For other driver names the default, true, stays.
        if (lInfo.mDriverName.starts_with("psqlodbc"))
        {
            // The rollback level is the digit after "7.4-" of Protocol; the
            // driver's default keeps savepoints.
            const std::optional<ZBase::SQLWString> lProtocol = AttributeValue(mConnectionString, "Protocol");
            // "7.4-1" has '-' before a final '1' and gives true; "7.4-2", "7.4" and a missing
            // attribute give false. The size test must come first, because the index would wrap
            // around on a shorter value.
            lInfo.mTextMayEndTransactions = lProtocol && lProtocol->size() >= 2 &&
                                            (*lProtocol)[lProtocol->size() - 2] == u'-' &&
                                            (lProtocol->back() == u'0' || lProtocol->back() == u'1');
        }
        return lInfo;
    }

    // In ODBC, switching automatic commit back on commits a transaction that is still open, so a
    // caller that wants it undone must call EndTransaction with false first.
    STATUS SetAutoCommit(Error& orError, bool iOn) override
    {
        orError.Clear();
        const SQLULEN lValue = iOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        // Lives until the return expression has been evaluated, so it spans both the driver call
        // and the reading of its diagnostics.
        AwaitingAnswer lAwaiting(*mCorePtr);
        return OdbcSucceeded(SQLSetConnectAttrW(mCorePtr->Get(), SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(lValue), SQL_IS_UINTEGER),
                             mCorePtr->Diagnostics(), "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)", orError)
                   ? STATUS_SUCCESS
                   : STATUS_FAILURE;
    }

    STATUS EndTransaction(Error& orError, bool iCommit) override
    {
        orError.Clear();
        AwaitingAnswer lAwaiting(*mCorePtr);
        // Given the connection handle, SQLEndTran ends the work of all statements on this
        // connection and leaves other connections alone.
        return OdbcSucceeded(SQLEndTran(SQL_HANDLE_DBC, mCorePtr->Get(), iCommit ? SQL_COMMIT : SQL_ROLLBACK),
                             mCorePtr->Diagnostics(), "SQLEndTran", orError)
                   ? STATUS_SUCCESS
                   : STATUS_FAILURE;
    }

    Statement* CreateStatement() override { return NewStatement(mCorePtr); }
    PreparedStatement* CreatePreparedStatement(const ZBase::SQLWString& irSQL) override
    {
        return NewPreparedStatement(mCorePtr, irSQL);
    }
    ParamQuery* CreateParamQuery() override { return NewParamQuery(mCorePtr); }
    Catalog* CreateCatalog() override { return NewCatalog(mCorePtr); }

    void Delete() override { delete this; }

private:
    std::string InfoText(SQLUSMALLINT iInfo)
    {
        SQLWCHAR lText[128] = {};
        SQLSMALLINT lBytes = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(mCorePtr->Get(), iInfo, lText, sizeof(lText), &lBytes)) || lBytes <= 0)
            return std::string();
        // ODBC reports the length in bytes, and the full length even when the text was cut to fit.
        // With two-byte characters 20 bytes give 10 characters, while 400 would give 200 and are
        // limited to the 127 that fit before the terminator.
        const std::size_t lLength = std::min<std::size_t>(static_cast<std::size_t>(lBytes) / sizeof(SQLWCHAR), 127);
        return ZBase::UTF16ToUTF8(lText, lLength);
    }

    const ZBase::SQLWString mConnectionString;  // never shown: it holds the password
    const DATABASE_TYPE mType;
    const int mLoginSeconds;                   // the manager's option when the connection was made
    std::shared_ptr<ConnectionCore> mCorePtr;  // shared with the statements made here
};

class ConnectionManagerImpl : public ConnectionManager, public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    // The option is the login time-out in seconds of the connections made
    // from then on (answerwatch.h). Any thread may set it.
    void SetOption(int iOption) override { mLoginSeconds = iOption; }
    // The definition must come from this file's factory, because the cast below is unchecked. It
    // is deleted here, so the caller must not use or delete it afterwards; null gives null.
    Connection* CreateConnection(ConnectionDefinition* ipDefinition) override
    {
        if (ipDefinition == nullptr) return nullptr;
        auto* lpDefinition = static_cast<ConnectionDefinitionImpl*>(ipDefinition);
        // The constructor takes the string by value, so the connection has its own copy before the
        // definition is deleted.
        Connection* lpConnection = new ConnectionImpl(lpDefinition->GetConnectionString(),
                                                      lpDefinition->GetDatabaseType(), mLoginSeconds.load());
        ipDefinition->Delete();
        return lpConnection;
    }

private:
    std::atomic<int> mLoginSeconds{0};
};
}  // namespace

// The execution mode is ignored: each value gives the same kind of factory. The caller ends the
// factory with Delete.
ConnectionDefinitionFactory* CreateConnectionDefinitionFactory(const ZBase::SQLWString& irConnectionString,
                                                               DATABASE_TYPE iType, int)
{
    return new ConnectionDefinitionFactoryImpl(irConnectionString, iType);
}

ZBase::ReturnPtrI<ConnectionManager> ConnectionManagerInstance()
{
    // Made at first use under the function-local static's lock; any thread
    // may ask for it. The manager holds no state of its own.
    static const ZBase::SmartPtrI<ConnectionManager> sManagerPtr(new ConnectionManagerImpl());
    // The static pointer keeps a reference of its own, so the manager survives when callers
    // release theirs.
    return ZBase::ReturnPtrI<ConnectionManager>(sManagerPtr.Get());
}
}  // namespace ZDb
