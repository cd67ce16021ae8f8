// The pause of the connection layer's retry pattern, stood in for by a
// test: no sleep, the pauses counted, and an action at each one.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace TestSupport
{
// Stands in for the pause of the retry pattern while the object lives: no
// sleep, the pauses are counted, and a test may act at each one (on the
// thread that pauses). The buffers and thresholds of the connection layer
// are emptied and reset at both ends.
class RetryPauses
{
public:
    RetryPauses();
    ~RetryPauses();
    RetryPauses(const RetryPauses&) = delete;
    RetryPauses& operator=(const RetryPauses&) = delete;

    int Count() const { return mCount.load(); }
    // The milliseconds the last pause asked for.
    unsigned LastMilliseconds() const { return mLastMilliseconds.load(); }
    // Runs at every pause with its number, counted from 1.
    void OnPause(std::function<void(int)> iAction);

private:
    static void Pause(unsigned iMilliseconds);

    std::atomic<int> mCount{0};
    std::atomic<unsigned> mLastMilliseconds{0};
    std::mutex mActionMutex;  // guards mAction; pauses may come from any thread
    std::function<void(int)> mAction;
};

// Empties the four buffer maps and sets the thresholds back to 100 and 10000.
void ResetBuffers();
}  // namespace TestSupport
