// A bound for a test step that a fault would leave waiting on one of the
// program's long pauses. The step must finish within a bound that is short
// against the pause the test injects (say 20 s against 60 s), and long
// against any real run of the step, so the bound tells a wake-up from a
// waited-out pause without timing the step. A step that does not finish
// cannot be abandoned safely (its thread still uses the test's objects):
// the test process ends with a failure.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace TestSupport
{
// The pauses the tests inject into the program, and the bound they give a
// step that a wake-up should end.
constexpr int kInjectedPauseMs = 60000;
constexpr std::chrono::seconds kWakeUpBound{20};

inline void FinishWithin(std::chrono::seconds iBound, const char* ipcWhat, const std::function<void()>& irStep)
{
    std::mutex lMutex;
    std::condition_variable lDone;
    bool lFinished = false;
    std::thread lThread(
        [&]
        {
            irStep();
            std::lock_guard<std::mutex> lLock(lMutex);
            lFinished = true;
            lDone.notify_all();
        });
    std::unique_lock<std::mutex> lLock(lMutex);
    if (!lDone.wait_for(lLock, iBound, [&] { return lFinished; }))
    {
        std::fprintf(stderr, "FAILED: %s did not finish within %lld s\n", ipcWhat,
                     static_cast<long long>(iBound.count()));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    lLock.unlock();
    lThread.join();
}
}  // namespace TestSupport
