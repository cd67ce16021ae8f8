/*
 * Repeats an operation on database connections, replacing the connection after each failure.
 * RunWithRetry checks a wrapper out and RunAttempts works on it; a failed wrapper is deleted and
 * the next attempt makes one outside the pool's lists. ReturnConnection then puts whichever
 * wrapper succeeded into the free list and releases one semaphore unit for it.
 */
#include "codefromybimport/odbcwrapper_retry.h"

#include <atomic>
#include <memory>

#include "codefromybimport/odbcwrapper_poolstate.h"
#include "zbase/process.h"

namespace ZSQLTEST
{
namespace
{
// Set by tests before any thread uses the pool; read by every retrying thread.
std::atomic<ODBCWrapper::RetryPauseFunction> gRetryPause{nullptr};
}  // namespace

ODBCWrapper* NewConnectedWrapper()
{
    ZBase::SQLWString lConnectionString;
    ZDb::DATABASE_TYPE lType;
    {
        ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
        lConnectionString = gConnectionString;
        lType = gDBType;
    }
    // The lock is already released, so a slow connect holds up no other pool user; unique_ptr
    // deletes the wrapper if Connect throws.
    std::unique_ptr<ODBCWrapper> lpConn(new ODBCWrapper());
    lpConn->Connect(lConnectionString, lType);
    return lpConn.release();
}

void PauseBeforeNextAttempt()
{
    ODBCWrapper::RetryPauseFunction lpPause = gRetryPause.load();
    if (lpPause)
        lpPause(ODBCWrapper::kRetryPauseMilliseconds);
    else
        ZBase::Sleep(ODBCWrapper::kRetryPauseMilliseconds);
}

namespace
{
// A wrapper whose work failed leaves the pool for good; its semaphore unit
// stays with the operation.
void Discard(ODBCWrapper*& iorpConn)
{
    {
        ZSynch::CriticalSection::SmartLock lLock(*gPoolLock);
        gCheckedOutConnectionPool.erase(iorpConn);
    }
    delete iorpConn;
    iorpConn = NULL;
}
}  // namespace

bool RunAttempts(ODBCWrapper*& iorpConn, const std::vector<bool>& irFlags,
                 const std::function<void(ODBCWrapper&)>& irOperation)
{
    for (int lAttempt = 0; lAttempt < ODBCWrapper::kRetryAttempts; ++lAttempt)
    {
        try
        {
            if (!iorpConn) iorpConn = NewConnectedWrapper();
            iorpConn->SetNumberFlags(irFlags);
            irOperation(*iorpConn);
            return true;
        }
        catch (...)
        {
            // Still null when NewConnectedWrapper threw, so there is nothing to discard.
            if (iorpConn) Discard(iorpConn);
            PauseBeforeNextAttempt();
        }
    }
    return false;
}

bool RunWithRetry(const std::vector<bool>& irFlags, const std::function<void(ODBCWrapper&)>& irOperation)
{
    ODBCWrapper* lpConn = ODBCWrapper::CheckOutConnection();
    // No unit is released after the last failure, matching the wrapper that is gone;
    // CheckOutConnection makes the pool anew once both lists are empty.
    if (!RunAttempts(lpConn, irFlags, irOperation)) return false;
    ODBCWrapper::ReturnConnection(lpConn);
    return true;
}

void ODBCWrapper::SetRetryPause(RetryPauseFunction ipPause)
{
    gRetryPause.store(ipPause);
}

}  // namespace ZSQLTEST
