#include "zbase/processclock.h"

#include <chrono>

namespace ZBase
{
namespace
{
using Clock = std::chrono::steady_clock;

// Read first during static initialisation, then by any thread; never written again.
const Clock::time_point& ProcessStart()
{
    static const Clock::time_point lStart = Clock::now();
    return lStart;
}
// Fixes the start at load time rather than at the first reading.
[[maybe_unused]] const Clock::time_point& gStartAtLoad = ProcessStart();
}  // namespace

std::int64_t ProcessClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ProcessStart()).count();
}
}  // namespace ZBase
