#include "zbase/debugreport.h"

#include <atomic>
#include <cstdio>

namespace ZBase
{
namespace
{
#ifdef NDEBUG
const bool REPORTS_IN_THIS_BUILD = false;
#else
const bool REPORTS_IN_THIS_BUILD = true;
#endif

// Touched by any thread that fails a check; atomics, no lock.
std::atomic<bool> gReportsOn{REPORTS_IN_THIS_BUILD};
std::atomic<std::size_t> gReportCount{0};
std::atomic<bool> gQuiet{false};
}  // namespace

void DebugReport(const char* ipcFile, int iLine, const char* ipcCondition)
{
    if (!AreDebugReportsOn()) return;
    gReportCount.fetch_add(1, std::memory_order_relaxed);
    if (gQuiet.load(std::memory_order_relaxed)) return;
    // One fprintf call keeps the line whole when threads report at once.
    std::fprintf(stderr, "Debug assertion failed: %s(%d)%s%s\n", ipcFile, iLine, ipcCondition ? ": " : "",
                 ipcCondition ? ipcCondition : "");
}

bool AreDebugReportsOn()
{
    return gReportsOn.load(std::memory_order_relaxed);
}
void SetDebugReportsOn(bool iOn)
{
    gReportsOn.store(iOn);
}

std::size_t GetDebugReportCount()
{
    return gReportCount.load();
}
void ResetDebugReportCount()
{
    gReportCount.store(0);
}
void SetDebugReportQuiet(bool iQuiet)
{
    gQuiet.store(iQuiet);
}
}  // namespace ZBase
