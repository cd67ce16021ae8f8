// Points in time (UTC, millisecond resolution) and their differences.
#pragma once

#include <cstdint>

namespace ZDataType
{
class TimeSpan
{
public:
    explicit TimeSpan(std::int64_t iMilliseconds = 0) : mMilliseconds(iMilliseconds) {}
    // Whole seconds, truncated toward zero.
    std::int64_t GetTotalSeconds() const { return mMilliseconds / 1000; }
    std::int64_t GetTotalMilliseconds() const { return mMilliseconds; }

private:
    std::int64_t mMilliseconds;
};

class DateTime
{
public:
    // A placeholder value: the number of days since 1970-01-01 (fractions allowed).
    explicit DateTime(double iDays = 0.0);
    DateTime(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond, int iMillisecond);

    static DateTime NowUTC();

    TimeSpan operator-(const DateTime& irOther) const
    {
        return TimeSpan(mMillisecondsSinceEpoch - irOther.mMillisecondsSinceEpoch);
    }
    std::int64_t GetMillisecondsSinceEpoch() const { return mMillisecondsSinceEpoch; }

private:
    std::int64_t mMillisecondsSinceEpoch = 0;
};
}  // namespace ZDataType
