// The connection pool: a free list handed out round robin, the set of
// checked-out wrappers and a counting semaphore with one unit per free
// wrapper. Locking rules: odbcwrapper_poolstate.h.
#include <memory>

#include "codefromybimport/endprocess.h"
#include "codefromybimport/odbcwrapper_poolstate.h"
#include "codefromybimport/odbcwrapper_rowsnotwritten.h"
#include "codefromybimport/ybexception.h"
#include "sqltest/identifierquote.h"
#include "sqltest/modulemain.h"
#include "zbase/debugreport.h"

namespace ZSQLTEST
{
namespace
{
// Called without gPoolLock: the report of the rows not written takes the
// buffer locks.
[[noreturn]] void EndWithoutConnection()
{
    YB_LOG_STRING(mYbImportDatabaseInfoRouter,
                  L"No connection to the OLTP system can be established. Have to shutdown crawler immediately.");
    ReportRowsLeftAtAnEnd();
    EndProcess(1);
}

// Under gPoolLock: when no wrapper exists any more (every holder lost its
// own), makes the pool anew and gives the semaphore a unit per wrapper.
// False when none could be made.
bool RecreateWhenEmpty()
{
    if (!gFreeConnectionPool.empty() || !gCheckedOutConnectionPool.empty()) return true;
    ODBCWrapper::CreateConnections(gPoolSize, gConnectionString, gDBType);
    for (std::size_t i = 0; i < gFreeConnectionPool.size(); ++i) gPoolSemaphore->ReleaseResource();
    return !gFreeConnectionPool.empty();
}
}  // namespace

void ODBCWrapper::InitConnectionPool(int iCount, const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType)
{
    ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
    gConnectionString = irConnectionString;
    gDBType = iType;
    CreateConnections(iCount, irConnectionString, iType);
    gPoolSize = static_cast<int>(gFreeConnectionPool.size());
    // The generated SQL quotes names with this database's own character.
    if (!gFreeConnectionPool.empty())
        SetIdentifierQuote(gFreeConnectionPool.front()->GetConnection()->GetIdentifierQuote());
    ZSynch::Semaphore* lpSem = ZSynch::CreateSemaphore(gPoolSize, gPoolSize);
    gPoolSemaphore.Acquire(lpSem);
}

void ODBCWrapper::CreateConnections(int iCount, const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType)
{
    for (int i = 0; i < iCount; ++i)
    {
        std::unique_ptr<ODBCWrapper> lpConn(new ODBCWrapper());
        try
        {
            lpConn->Connect(irConnectionString, iType);
            gFreeConnectionPool.push_back(lpConn.get());
            lpConn.release();
        }
        catch (YbExceptionImpl& e)
        {
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"Connection creation failed due to %1", e.GetMessage());
        }
    }
}

ODBCWrapper* ODBCWrapper::CheckOutConnection()
{
    if (gPoolSemaphore.IsNull()) EndWithoutConnection();  // no pool was made
    for (;;)
    {
        ZSynch::Semaphore::SmartLock lSemLokc(*gPoolSemaphore);
        bool lAny;
        {
            ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
            lAny = RecreateWhenEmpty();
        }
        if (!lAny) EndWithoutConnection();
        // A timed wait: the lists are looked at again when no unit comes.
        if (!lSemLokc.WaitForResource(gPoolRecheckMilliseconds)) continue;

        ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
        Z_ASSERT_TEXT(gFreeConnectionPool.size() > 0, "gFreeConnectionPool.size() > 0");
        if (gFreeConnectionPool.empty())
        {
            // A unit without a wrapper: dropped, so that it is not taken again.
            lSemLokc.Dismiss();
            continue;
        }
        ODBCWrapper* lpConn = gFreeConnectionPool.front();
        gCheckedOutConnectionPool.insert(lpConn);
        gFreeConnectionPool.pop_front();
        lSemLokc.Dismiss();
        return lpConn;
    }
}

void ODBCWrapper::ReturnConnection(ODBCWrapper*& irpConnection)
{
    ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
    gFreeConnectionPool.push_back(irpConnection);
    gCheckedOutConnectionPool.erase(irpConnection);
    irpConnection = NULL;
    gPoolSemaphore->ReleaseResource();
}

void ODBCWrapper::DestroyConnectionPool()
{
    for (auto lFreeIter = gFreeConnectionPool.begin(); lFreeIter != gFreeConnectionPool.end(); ++lFreeIter)
    {
        delete *lFreeIter;
        *lFreeIter = NULL;
    }
    gFreeConnectionPool.clear();
    Z_ASSERT_TEXT(gCheckedOutConnectionPool.size() == 0, "gCheckedOutConnectionPool.size() == 0");
    gConnectionManager.Clear();
}

void ODBCWrapper::InitConnectionManager()
{
    gConnectionManager = ZDb::ConnectionManagerInstance();
}
}  // namespace ZSQLTEST
