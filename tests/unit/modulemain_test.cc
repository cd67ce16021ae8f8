/*
 * Checks the counted pointer that builds its module on the first reference and destroys it on the
 * last. A probe module counts its constructions and destructions and can be told to fail. Both
 * tests use the same static pointer, so each has to bring its count back to 0 before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/base/defines/modulemainptr.h"

namespace
{
std::atomic<int> gConstructions{0};
std::atomic<int> gDestructions{0};
std::atomic<bool> gThrowOnConstruction{false};

struct ProbeModule
{
    ProbeModule()
    {
        // Throws before the counter rises, so a failed start is not counted as a construction.
        if (gThrowOnConstruction) throw std::runtime_error("start-up failed");
        ++gConstructions;
        // Widen the window in which a second thread could build another one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ProbeModule() { ++gDestructions; }
};

// Static storage, as in the program: zero-initialised.
ModuleMainPtrT<ProbeModule> gProbePtr;
}  // namespace

TEST(ModuleMainPtr, ConcurrentFirstUseBuildsOneObjectAndLastReleaseDestroysIt)
{
    gConstructions = 0;
    gDestructions = 0;
    std::vector<std::thread> lThreads;
    // Each thread leaves its reference in place, which makes the count 8 once all are joined.
    for (int i = 0; i < 8; ++i) lThreads.emplace_back([] { gProbePtr.AddRef(); });
    for (auto& lThread : lThreads) lThread.join();
    EXPECT_EQ(gConstructions, 1);
    EXPECT_EQ(gProbePtr.GetCount(), 8u);
    ProbeModule* lpModule = gProbePtr.operator->();
    EXPECT_NE(lpModule, nullptr);

    for (int i = 0; i < 7; ++i) gProbePtr.Release();
    EXPECT_EQ(gDestructions, 0);
    gProbePtr.Release();
    EXPECT_EQ(gDestructions, 1);
    EXPECT_EQ(gProbePtr.Get(), nullptr);
}

TEST(ModuleMainPtr, ThrowingConstructorRestoresTheCountAndPassesTheFailureOn)
{
    ZBase::SetDebugReportQuiet(true);
    gThrowOnConstruction = true;
    EXPECT_THROW(gProbePtr.AddRef(), std::runtime_error);
    // Switched off before the last AddRef, which has to build a module again.
    gThrowOnConstruction = false;
    ZBase::SetDebugReportQuiet(false);
    EXPECT_EQ(gProbePtr.GetCount(), 0u);
    EXPECT_EQ(gProbePtr.Get(), nullptr);

    // The lock was released: the next reference succeeds.
    gProbePtr.AddRef();
    EXPECT_NE(gProbePtr.Get(), nullptr);
    gProbePtr.Release();
}
