/*
 * Takes and drops whole-file flock locks, both for File's descriptor calls and for a scoped guard
 * built on them. File::WriteLock and File::ReadLock check the descriptor through GetOSHandle and
 * then share LockWholeFile, which throws on failure. The guard locks on construction, waiting as
 * long as it must, and mLocked records whether a lock is left to drop. It borrows the descriptor
 * and does not close it.
 */
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/file.h"
#include "filesystem/filelockguards.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
// flock locks belong to the open file description, so closing some other
// descriptor of the same file keeps them (classic fcntl locks would go).
void LockWholeFile(int iDescriptor, int iOperation, bool iWait, const wchar_t* ipcFunction)
{
    const int lOperation = iOperation | (iWait ? 0 : LOCK_NB);
    int lResult;
    // A signal can break off the wait with EINTR; the call is then repeated.
    do lResult = ::flock(iDescriptor, lOperation);
    while (lResult != 0 && errno == EINTR);
    if (lResult == 0) return;

    // Without iWait a conflicting lock ends here too, as EWOULDBLOCK, so the caller learns of it
    // by the exception.
    const unsigned lError = ZBase::GetLastError();
    ThrowSystemCallFailure(std::wstring(ipcFunction) + L": Failed to lock file #" + std::to_wstring(iDescriptor) + L".",
                           lError);
}
}  // namespace

void File::WriteLock(int iDescriptor, bool iWait)
{
    const int lHandle = GetOSHandle(iDescriptor, "ZFileSystem::File::WriteLock");
    LockWholeFile(lHandle, LOCK_EX, iWait, L"ZFileSystem::File::WriteLock");
}

void File::ReadLock(int iDescriptor, bool iWait)
{
    const int lHandle = GetOSHandle(iDescriptor, "ZFileSystem::File::ReadLock");
    LockWholeFile(lHandle, LOCK_SH, iWait, L"ZFileSystem::File::ReadLock");
}

void File::Unlock(int iDescriptor)
{
    if (::flock(GetOSHandle(iDescriptor, "ZFileSystem::File::Unlock"), LOCK_UN) != 0) Z_DEBUG_REPORT();
}

template <bool EXCLUSIVE>
WholeFileLockGuard<EXCLUSIVE>::WholeFileLockGuard(int iDescriptor) : mDescriptor(iDescriptor), mLocked(false)
{
    Z_ASSERT_TEXT(iDescriptor > 2, "descriptor > 2");
    Lock();
}

template <bool EXCLUSIVE>
WholeFileLockGuard<EXCLUSIVE>::WholeFileLockGuard(FILE* ipStream)
    : mDescriptor(ipStream ? ::fileno(ipStream) : -1), mLocked(false)
{
    Z_ASSERT_TEXT(ipStream != nullptr, "stream != NULL");
    Lock();
}

template <bool EXCLUSIVE>
WholeFileLockGuard<EXCLUSIVE>::~WholeFileLockGuard()
{
    if (!mLocked) return;
    try
    {
        Unlock();
    }
    catch (const ZBase::Message&)
    {
        // The descriptor was closed under the guard; the lock went with it.
        Z_DEBUG_REPORT();
    }
}

template <bool EXCLUSIVE>
void WholeFileLockGuard<EXCLUSIVE>::Lock()
{
    if (mLocked)
    {
        Z_DEBUG_REPORT();
        return;
    }
    if (EXCLUSIVE)
        File::WriteLock(mDescriptor, true);
    else
        File::ReadLock(mDescriptor, true);
    // Set only once the lock call has returned: when it throws, nothing is left to drop.
    mLocked = true;
}

template <bool EXCLUSIVE>
void WholeFileLockGuard<EXCLUSIVE>::Unlock()
{
    if (!mLocked)
    {
        Z_DEBUG_REPORT();
        return;
    }
    // Cleared first, because File::Unlock throws for a closed descriptor; the destructor then does
    // not try again.
    mLocked = false;
    File::Unlock(mDescriptor);
}

template class WholeFileLockGuard<true>;
template class WholeFileLockGuard<false>;
}  // namespace ZFileSystem
