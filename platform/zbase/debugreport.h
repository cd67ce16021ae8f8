// Debug assertions of the maker's libraries: a failed check is reported on
// stderr with file, line and condition, and execution carries on. The check
// never changes program state; tests count the reports.
#pragma once

#include <cstddef>

namespace ZBase
{
// Reports one failed check. ipcCondition may be NULL for checks without text.
void DebugReport(const char* ipcFile, int iLine, const char* ipcCondition);

// Number of reports made since the process started (or since the last reset).
std::size_t GetDebugReportCount();
void ResetDebugReportCount();

// Tests silence the stderr line while they provoke reports on purpose.
void SetDebugReportQuiet(bool iQuiet);
}  // namespace ZBase

#define Z_ASSERT(cond)                                                  \
    do                                                                  \
    {                                                                   \
        if (!(cond)) ::ZBase::DebugReport(__FILE__, __LINE__, nullptr); \
    } while (0)

#define Z_ASSERT_TEXT(cond, text)                                    \
    do                                                               \
    {                                                                \
        if (!(cond)) ::ZBase::DebugReport(__FILE__, __LINE__, text); \
    } while (0)

// An unconditional report without text (a failure path the code gets past).
#define Z_DEBUG_REPORT() ::ZBase::DebugReport(__FILE__, __LINE__, nullptr)
