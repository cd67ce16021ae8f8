#include "zsynch/thread.h"

#include <system_error>

#include "common/base/defines/smartptri.h"
#include "zbase/message.h"
#include "zbase/textconversion.h"

namespace ZSynch
{
Thread::Thread(Runnable* ipRunnable)
{
    // The thread's own reference: taken here, before the start, so the
    // caller's release right after SpawnThread cannot free the body.
    ZBase::SmartPtrI<Runnable> lRunnablePtr(ipRunnable);
    mThread = std::thread(
        [lRunnablePtr]() mutable
        {
            lRunnablePtr->Run();
            lRunnablePtr.Clear();
        });
}

Thread::~Thread()
{
    if (!mThread.joinable()) return;
    if (mThread.get_id() == std::this_thread::get_id())
        mThread.detach();
    else
        mThread.join();
}

void Thread::Wait()
{
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

ThreadReturnPtr SpawnThread(Runnable* ipRunnable)
{
    try
    {
        return ThreadReturnPtr(new Thread(ipRunnable));
    }
    catch (const std::system_error& irError)
    {
        ZBase::Message lMessage(ZBase::MESSAGE_DOMAIN_WIN32_API, static_cast<unsigned>(irError.code().value()),
                                "Failed to start a thread: %1");
        lMessage << ZBase::UTF8ToWideChar(irError.what(), false).str();
        throw lMessage;
    }
}
}  // namespace ZSynch
