// The attempt loop of the retry pattern, shared by the buffered writes, the
// retried statements and the final flush.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"

namespace ZSQLTEST
{
// Up to ODBCWrapper::kRetryAttempts attempts of irOperation on the wrapper
// in hand (a null one makes a new connection first), each after setting the
// flags. An attempt that throws anything is failed: its wrapper leaves the
// checked-out set (under gPoolLock) and is deleted, and the pause follows.
// True when an attempt ran to its end; the wrapper that ran it stays in
// iorpConn, not given back. False after the last failure, with iorpConn null.
// The caller holds no lock, or only a buffer lock.
bool RunAttempts(ODBCWrapper*& iorpConn, const std::vector<bool>& irFlags,
                 const std::function<void(ODBCWrapper&)>& irOperation);

// The whole pattern: a wrapper checked out of the pool, the attempts, and
// the wrapper that succeeded given back. Waits for a wrapper; hold no lock.
bool RunWithRetry(const std::vector<bool>& irFlags, const std::function<void(ODBCWrapper&)>& irOperation);

// A wrapper made with the pool's connection string and database type, not
// entered in the pool; throws YbExceptionImpl when it cannot connect.
ODBCWrapper* NewConnectedWrapper();

// The pause between two attempts: ODBCWrapper::kRetryPauseMilliseconds, or
// what a test set with ODBCWrapper::SetRetryPause.
void PauseBeforeNextAttempt();
}  // namespace ZSQLTEST
