/*
 * Replaces the retry pause of ODBCWrapper with a static function that finds the current
 * RetryPauses object through a global pointer, records the call and runs the test's action. The
 * constructor publishes the pointer before it installs the hook, and the destructor undoes both in
 * reverse order. The pointer holds one object, so two must not live at the same time.
 */
#include "tests/support/retrypauses.h"

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_bufferstate.h"

namespace TestSupport
{
namespace
{
// The pauses being recorded; set and cleared on the test's main thread.
std::atomic<RetryPauses*> gpRetryPauses{nullptr};
}  // namespace

RetryPauses::RetryPauses()
{
    ResetBuffers();
    gpRetryPauses = this;
    ZSQLTEST::ODBCWrapper::SetRetryPause(&RetryPauses::Pause);
}

RetryPauses::~RetryPauses()
{
    ZSQLTEST::ODBCWrapper::SetRetryPause(nullptr);
    gpRetryPauses = nullptr;
    ResetBuffers();
}

void RetryPauses::OnPause(std::function<void(int)> iAction)
{
    std::lock_guard<std::mutex> lLock(mActionMutex);
    mAction = std::move(iAction);
}

void RetryPauses::Pause(unsigned iMilliseconds)
{
    RetryPauses* lpThis = gpRetryPauses.load();
    if (!lpThis) return;
    lpThis->mLastMilliseconds = iMilliseconds;
    const int lNumber = ++lpThis->mCount;
    std::function<void(int)> lAction;
    {
        // The action is copied under the lock and run after its release, so an action may call
        // OnPause itself without deadlocking on the mutex.
        std::lock_guard<std::mutex> lLock(lpThis->mActionMutex);
        lAction = lpThis->mAction;
    }
    if (lAction) lAction(lNumber);
}

void ResetBuffers()
{
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gInsertionBufferLock);
        ZSQLTEST::gInsertionBuffer.clear();
        ZSQLTEST::gInsertionFlags.clear();
    }
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gCopyBufferLock);
        ZSQLTEST::gCopyBuffer.clear();
        ZSQLTEST::gCopyFlags.clear();
    }
    ZSQLTEST::ODBCWrapper::SetInsertBatchSize(100);
    ZSQLTEST::ODBCWrapper::SetCopyBatchSize(10000);
}
}  // namespace TestSupport
