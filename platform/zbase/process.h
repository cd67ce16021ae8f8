// Process facts and small services of the base library: ids, sleeping,
// pseudo-random numbers, GUID text, the last system error.
#pragma once

#include <cstdint>
#include <string>

#include "zbase/returnstrings.h"

namespace ZBase
{
// The calling thread's last system error (errno); callers read it right
// after the failing call.
unsigned GetLastError();
ReturnWString GetSystemErrorDescription(unsigned iCode);

ReturnWString ToDecimalWString(int iValue);

unsigned GetCurrentProcessID();
// A small number that names the calling thread (the kernel's thread id).
unsigned GetCurrentThreadID();

void Sleep(unsigned iMilliseconds);

// A pseudo-random number from 0 to iBound - 1; 0 for a bound of 0 or 1.
// Safe to call from several threads at once.
std::uint32_t GetPseudoRandomInt32(std::uint32_t iBound);

// A new unique identifier; ToWString gives its usual 36-character text.
class GUID
{
public:
    GUID();
    ReturnWString ToWString() const;

private:
    std::uint8_t mBytes[16];
};

// The maker's timer of whole operations; constructed only.
class TotalTimer
{
public:
    TotalTimer() = default;
};
}  // namespace ZBase
