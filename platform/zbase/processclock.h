// The process clock: elapsed real milliseconds since the process started.
// (clock() on this platform counts processor time, which is not what the
// run lengths and costs measure.)
#pragma once

#include <cstdint>

namespace ZBase
{
std::int64_t ProcessClockMs();
}  // namespace ZBase
