// Debug assertions of the maker's libraries: a failed check is reported on
// stderr with file, line and condition, and execution carries on. The check
// never changes program state. Checks report in a debug build (NDEBUG not
// defined) and in no other, where their conditions are not even evaluated;
// tests that count reports switch them on in any build.
#pragma once

#include <cstddef>

namespace ZBase
{
// Reports one failed check, when reports are on. ipcCondition may be NULL
// for checks without text.
void DebugReport(const char* ipcFile, int iLine, const char* ipcCondition);

// Whether checks report: from the start in a debug build only.
bool AreDebugReportsOn();
void SetDebugReportsOn(bool iOn);

// Number of reports made since the process started (or since the last reset).
std::size_t GetDebugReportCount();
void ResetDebugReportCount();

// Tests silence the stderr line while they provoke reports on purpose.
void SetDebugReportQuiet(bool iQuiet);
}  // namespace ZBase

#define Z_ASSERT(cond)                                                                                  \
    do                                                                                                  \
    {                                                                                                   \
        if (::ZBase::AreDebugReportsOn() && !(cond)) ::ZBase::DebugReport(__FILE__, __LINE__, nullptr); \
    } while (0)

#define Z_ASSERT_TEXT(cond, text)                                                                    \
    do                                                                                               \
    {                                                                                                \
        if (::ZBase::AreDebugReportsOn() && !(cond)) ::ZBase::DebugReport(__FILE__, __LINE__, text); \
    } while (0)

// An unconditional report without text (a failure path the code gets past).
#define Z_DEBUG_REPORT() ::ZBase::DebugReport(__FILE__, __LINE__, nullptr)
