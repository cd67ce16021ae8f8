// A wrapper's own connection: connecting, reconnecting after a lost
// connection, and the error check of the statement operations.
#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_lockptrs.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/modulemain.h"

namespace ZSQLTEST
{
namespace
{
using DefinitionFactoryPtr =
    ZBase::StrongPtr<ZDb::ConnectionDefinitionFactory, ZBase::DisposeC<ZDb::ConnectionDefinitionFactory>>;
using DefinitionPtr = ZBase::StrongPtr<ZDb::ConnectionDefinition, ZBase::DisposeC<ZDb::ConnectionDefinition>>;

[[noreturn]] void ThrowConnectionError(const ZDb::Error& irError)
{
    std::wstring lText = irError.GetCompleteDisplayableError().str();
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Database connection error: %1", lText);
    throw YbExceptionImpl(lText);
}

// The PostgreSQL driver sets and restores the process locale while it
// connects, which is not safe while another thread does the same; one
// connect at a time. Taken by every thread that connects or reconnects a
// wrapper, and held for nothing else.
ZSynch::CriticalSection& ConnectLock()
{
    static CriticalSectionPtr sLockPtr(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT));
    return *sLockPtr;
}
}  // namespace

ODBCWrapper::ODBCWrapper()
    : mTotalRowCount(0),
      mCopyCost(0),
      mFileCost(0),
      mInsertCost(0),
      mSelectCost(0),
      mOtherCost(0),
      mDBType(static_cast<ZDb::DATABASE_TYPE>(0))
{
}

ODBCWrapper::~ODBCWrapper() = default;

void ODBCWrapper::Connect(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType)
{
    mDBType = iType;
    mSessionId = 0;
    mOpenTransaction.reset();
    ZDb::ConnectionManagerInstance()->SetOption(10);
    DefinitionFactoryPtr lDefinitionFactoryPtr(
        ZDb::CreateConnectionDefinitionFactory(irConnectionString, iType, ZDb::DB_DRIVER_EXECUTION_MODE_SYNCHRONOUS));
    lDefinitionFactoryPtr->SetOption(0);
    DefinitionPtr lDefinitionPtr(lDefinitionFactoryPtr->CreateConnectionDefinition());
    mConnectionPtr.Reset(ZDb::ConnectionManagerInstance()->CreateConnection(lDefinitionPtr.GiveUp()));

    ZDb::Error lError;
    ZDb::STATUS lStatus;
    {
        ZSynch::CriticalSection::SmartLock lLock(ConnectLock());
        lStatus = mConnectionPtr->Connect(lError);
    }
    if (lStatus == ZDb::STATUS_FAILURE) ThrowConnectionError(lError);
    mConnectionPtr->SetOption(300);
    LearnServer();
}

void ODBCWrapper::LearnServer()
{
    const ZDb::ServerInfo_t lInfo = mConnectionPtr->GetServerInfo();
    mCanAskTransactionStatus = lInfo.mDbmsName == "PostgreSQL" && lInfo.mDbmsMajorVersion >= 10;
    mWritesInKnownTransactions =
        mCanAskTransactionStatus && mDBType == ZDb::DBTypeParAccel && lInfo.mTextMayEndTransactions;
}

void ODBCWrapper::Reconnect()
{
    // Whatever the old session held ends with it.
    mSessionId = 0;
    mOpenTransaction.reset();
    ZDb::Error lError;
    ZDb::STATUS lStatus;
    {
        ZSynch::CriticalSection::SmartLock lLock(ConnectLock());
        mConnectionPtr->ResetConnection();
        mConnectionPtr->Disconnect();
        lStatus = mConnectionPtr->Connect(lError);
    }
    mConnectionPtr->SetOption(300);
    if (lStatus == ZDb::STATUS_FAILURE) ThrowConnectionError(lError);
    LearnServer();
}

ZDb::STATUS ODBCWrapper::ReconnectAndExecute(const ZBase::SQLWString& irSQL, StatementPtr& irStatementPtr,
                                             ZDb::Error& irError)
{
    // The old statement belongs to the lost connection; nothing else holds it.
    irStatementPtr.Reset(NULL);
    Reconnect();
    irStatementPtr.Reset(mConnectionPtr->CreateStatement());
    return irStatementPtr->ExecDirect(irError, irSQL);
}

void ODBCWrapper::CheckError(ZDb::STATUS iStatus, ZDb::Error& irError)
{
    if (iStatus != ZDb::STATUS_FAILURE) return;
    ZDb::Error::ERROR_TYPE lType = irError.GetErrorType();
    if (lType != ZDb::Error::ERROR_TYPE_TRANSIENT && lType != ZDb::Error::ERROR_TYPE_DRIVER) return;
    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"Data insertion failure: %1",
                   irError.GetCompleteDisplayableError().str());
    throw ZDb::Error(irError);
}

void ODBCWrapper::Disconnect()
{
    if (!mConnectionPtr.IsNull()) mConnectionPtr->Disconnect();
    mConnectionPtr.Reset(NULL);
}
}  // namespace ZSQLTEST
