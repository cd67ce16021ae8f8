// Debug reports that a test provokes on purpose, while the object lives:
// switched on whatever the build type (only a debug build makes them by
// itself), counted from the object's creation, and not printed. Used on the
// test's own thread; the threads it starts may report meanwhile.
#pragma once

#include <cstddef>

#include "zbase/debugreport.h"

namespace TestSupport
{
class CountedDebugReports
{
public:
    CountedDebugReports() : mWereOn(ZBase::AreDebugReportsOn()), mStart(ZBase::GetDebugReportCount())
    {
        ZBase::SetDebugReportsOn(true);
        ZBase::SetDebugReportQuiet(true);
    }
    ~CountedDebugReports()
    {
        ZBase::SetDebugReportQuiet(false);
        ZBase::SetDebugReportsOn(mWereOn);
    }
    CountedDebugReports(const CountedDebugReports&) = delete;
    CountedDebugReports& operator=(const CountedDebugReports&) = delete;

    std::size_t Count() const { return ZBase::GetDebugReportCount() - mStart; }

private:
    bool mWereOn;
    std::size_t mStart;
};
}  // namespace TestSupport
