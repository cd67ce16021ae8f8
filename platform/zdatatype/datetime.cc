/*
 * Turns day counts, calendar fields and the system clock into milliseconds since 1970-01-01, the
 * single number a DateTime holds.
 */
#include "zdatatype/datetime.h"

#include <chrono>

namespace ZDataType
{
// 1.5 days give 129600000; a part of a millisecond is cut off toward zero.
DateTime::DateTime(double iDays) : mMillisecondsSinceEpoch(static_cast<std::int64_t>(iDays * 86400000.0)) {}

DateTime::DateTime(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond, int iMillisecond)
{
    using namespace std::chrono;
    const sys_days lDays = year(iYear) / month(static_cast<unsigned>(iMonth)) / day(static_cast<unsigned>(iDay));
    // The hour is widened first so that the products are 64-bit; 01:02:03.004 adds 3723004.
    mMillisecondsSinceEpoch = duration_cast<milliseconds>(lDays.time_since_epoch()).count() +
                              ((static_cast<std::int64_t>(iHour) * 60 + iMinute) * 60 + iSecond) * 1000 + iMillisecond;
}

DateTime DateTime::NowUTC()
{
    using namespace std::chrono;
    DateTime lNow;
    lNow.mMillisecondsSinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return lNow;
}
}  // namespace ZDataType
