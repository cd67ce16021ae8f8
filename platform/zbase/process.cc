/*
 * Wraps system calls and the standard library for process facts, pauses and random values. Bounded
 * numbers and GUIDs draw from the same per-thread generator, which is seeded at its first use in a
 * thread, so each draw moves on the sequence that the other sees.
 */
#include "zbase/process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "zbase/textconversion.h"

namespace ZBase
{
unsigned GetLastError()
{
    return static_cast<unsigned>(errno);
}

ReturnWString GetSystemErrorDescription(unsigned iCode)
{
    char lBuffer[256];
    // GNU strerror_r returns the text, which need not be in lBuffer.
    const char* lpcText = strerror_r(static_cast<int>(iCode), lBuffer, sizeof lBuffer);
    return UTF8ToWideChar(lpcText ? lpcText : "Unknown error", false);
}

ReturnWString ToDecimalWString(int iValue)
{
    return ReturnWString(std::to_wstring(iValue));
}

unsigned GetCurrentProcessID()
{
    return static_cast<unsigned>(::getpid());
}

unsigned GetCurrentThreadID()
{
    return static_cast<unsigned>(::syscall(SYS_gettid));
}

void Sleep(unsigned iMilliseconds)
{
    if (iMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

namespace
{
// Each thread has its own generator, so no lock is needed.
std::mt19937_64& ThreadGenerator()
{
    thread_local std::mt19937_64 lGenerator(
        []
        {
            std::random_device lDevice;
            // One device value fills the upper 32 bits, the other the lower; the thread id is
            // mixed in, so threads differ even if the device repeats itself.
            return (static_cast<std::uint64_t>(lDevice()) << 32) ^ lDevice() ^
                   static_cast<std::uint64_t>(GetCurrentThreadID());
        }());
    return lGenerator;
}
}  // namespace

std::uint32_t GetPseudoRandomInt32(std::uint32_t iBound)
{
    // Bound 0 must leave here, since iBound - 1 would wrap to the largest 32-bit value. The
    // distribution includes both ends: bound 6 gives 0 to 5.
    if (iBound <= 1) return 0;
    std::uniform_int_distribution<std::uint32_t> lDistribution(0, iBound - 1);
    return lDistribution(ThreadGenerator());
}

GUID::GUID()
{
    std::uint64_t lHigh = ThreadGenerator()();
    std::uint64_t lLow = ThreadGenerator()();
    std::memcpy(mBytes, &lHigh, 8);
    std::memcpy(mBytes + 8, &lLow, 8);
    // These two bytes give up random bits for the fixed marks: 0xAB in byte 6 becomes 0x4B, 0xFF
    // in byte 8 becomes 0xBF.
    mBytes[6] = static_cast<std::uint8_t>((mBytes[6] & 0x0F) | 0x40);  // version 4
    mBytes[8] = static_cast<std::uint8_t>((mBytes[8] & 0x3F) | 0x80);  // variant 1
}

ReturnWString GUID::ToWString() const
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring lText;
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before these bytes group the 32 digits as 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) lText += L'-';
        lText += kDigits[mBytes[i] >> 4];
        lText += kDigits[mBytes[i] & 0x0F];
    }
    return ReturnWString(std::move(lText));
}
}  // namespace ZBase
