// Connections, their definitions and the process-wide manager.
#include "common/base/defines/smartptri.h"
#include "common/synch/defines/referencecountedimpl.h"
#include "zdb/connection.h"
#include "zdb/connectionparts.h"
#include "zdb/connectionstring.h"

namespace ZDb
{
namespace
{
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
    ConnectionDefinitionFactoryImpl(const ZBase::SQLWString& irConnectionString, DATABASE_TYPE iType)
        : mConnectionString(iType == DBTypeMySQL ? WithMultiStatementOption(irConnectionString) : irConnectionString),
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

class ConnectionImpl : public Connection
{
public:
    ConnectionImpl(ZBase::SQLWString iConnectionString, DATABASE_TYPE iType)
        : mConnectionString(std::move(iConnectionString)), mType(iType), mCorePtr(std::make_shared<ConnectionCore>())
    {
    }
    ~ConnectionImpl() override { Disconnect(); }

    STATUS Connect(Error& orError) override
    {
        orError.Clear();
        if (mCorePtr->IsConnected()) return STATUS_SUCCESS;
        if (!mCorePtr->EnsureHandle(orError)) return STATUS_FAILURE;
        SQLRETURN lReturn = SQLDriverConnectW(mCorePtr->Get(), nullptr, OdbcText(mConnectionString),
                                              static_cast<SQLSMALLINT>(mConnectionString.size()), nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT);
        if (!OdbcSucceeded(lReturn, OdbcHandle_t{SQL_HANDLE_DBC, mCorePtr->Get(), SQL_NULL_HDBC}, "SQLDriverConnect",
                           orError))
            return STATUS_FAILURE;
        mCorePtr->SetConnected(true);
        return STATUS_SUCCESS;
    }

    void SetOption(int) override {}
    void ResetConnection() override { mCorePtr->ReleaseStatements(); }

    void Disconnect() override
    {
        mCorePtr->ReleaseStatements();
        if (!mCorePtr->IsConnected()) return;
        // A lost connection may refuse to close; a new handle is made for
        // the next Connect then.
        if (!SQL_SUCCEEDED(SQLDisconnect(mCorePtr->Get()))) mCorePtr->FreeHandle();
        mCorePtr->SetConnected(false);
    }

    bool IsConnected() const override { return mCorePtr->IsConnected(); }
    DATABASE_TYPE GetDatabaseType() const override { return mType; }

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

    Statement* CreateStatement() override { return NewStatement(mCorePtr); }
    PreparedStatement* CreatePreparedStatement(const ZBase::SQLWString& irSQL) override
    {
        return NewPreparedStatement(mCorePtr, irSQL);
    }
    ParamQuery* CreateParamQuery() override { return NewParamQuery(mCorePtr); }
    Catalog* CreateCatalog() override { return NewCatalog(mCorePtr); }

    void Delete() override { delete this; }

private:
    const ZBase::SQLWString mConnectionString;  // never shown: it holds the password
    const DATABASE_TYPE mType;
    std::shared_ptr<ConnectionCore> mCorePtr;  // shared with the statements made here
};

class ConnectionManagerImpl : public ConnectionManager, public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    void SetOption(int) override {}
    Connection* CreateConnection(ConnectionDefinition* ipDefinition) override
    {
        if (ipDefinition == nullptr) return nullptr;
        auto* lpDefinition = static_cast<ConnectionDefinitionImpl*>(ipDefinition);
        Connection* lpConnection =
            new ConnectionImpl(lpDefinition->GetConnectionString(), lpDefinition->GetDatabaseType());
        ipDefinition->Delete();
        return lpConnection;
    }
};
}  // namespace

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
    return ZBase::ReturnPtrI<ConnectionManager>(sManagerPtr.Get());
}
}  // namespace ZDb
