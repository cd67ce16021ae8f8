#include "zlog/router.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "zbase/process.h"
#include "zbase/textconversion.h"

namespace ZLog
{
namespace
{
// The process-wide log sink. gSinkMutex guards the file and its path; any
// thread that logs takes it for one whole line.
std::mutex gSinkMutex;
std::FILE* gpLogFile = nullptr;
bool gOpenFailed = false;
std::string gLogFilePath;

std::string DefaultLogFilePath()
{
    return std::string(program_invocation_short_name) + ".log";
}

std::string UtcTimestamp()
{
    using namespace std::chrono;
    const auto lNow = system_clock::now();
    const std::time_t lSeconds = system_clock::to_time_t(lNow);
    const int lMilliseconds = static_cast<int>(duration_cast<milliseconds>(lNow.time_since_epoch()).count() % 1000);
    std::tm lTime{};
    gmtime_r(&lSeconds, &lTime);
    char lBuffer[96];
    std::snprintf(lBuffer, sizeof lBuffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", lTime.tm_year + 1900,
                  lTime.tm_mon + 1, lTime.tm_mday, lTime.tm_hour, lTime.tm_min, lTime.tm_sec, lMilliseconds);
    return lBuffer;
}

void WriteLine(const std::string& irLine)
{
    std::lock_guard<std::mutex> lLock(gSinkMutex);
    if (!gpLogFile && !gOpenFailed)
    {
        if (gLogFilePath.empty()) gLogFilePath = DefaultLogFilePath();
        gpLogFile = std::fopen(gLogFilePath.c_str(), "a");
        if (!gpLogFile)
        {
            // Say it once; the program goes on without its log.
            gOpenFailed = true;
            std::fprintf(stderr, "Cannot open the log file '%s': %s\n", gLogFilePath.c_str(), std::strerror(errno));
        }
    }
    if (gpLogFile)
    {
        std::fwrite(irLine.data(), 1, irLine.size(), gpLogFile);
        std::fflush(gpLogFile);
    }
}
}  // namespace

Router::Router(std::string iName, std::string iChannel) : mName(std::move(iName)), mChannel(std::move(iChannel)) {}

void Router::Write(const std::wstring& irText) const
{
    std::string lLine = UtcTimestamp();
    lLine += ' ';
    lLine += mName;
    lLine += '/';
    lLine += mChannel;
    lLine += " [";
    lLine += std::to_string(ZBase::GetCurrentThreadID());
    lLine += "] ";
    lLine += ZBase::WideCharToUTF8(irText, false).str();
    lLine += '\n';
    WriteLine(lLine);
}

ZBase::ReturnPtrI<Router> CreateRouter(const char* ipcName, const char* ipcChannel, int)
{
    return ZBase::ReturnPtrI<Router>(new Router(ipcName ? ipcName : "", ipcChannel ? ipcChannel : ""));
}

void LogMessage(const Router& irRouter, const wchar_t* ipcFormat, const ZResource::MessageFormatter& irFormatter,
                const wchar_t*)
{
    irRouter.Write(irFormatter.Format(ipcFormat ? ipcFormat : L""));
}

void LogString(const Router& irRouter, const wchar_t* ipcText, const wchar_t*)
{
    irRouter.Write(ipcText ? ipcText : L"");
}

void LogString(const Router& irRouter, const std::wstring& irText, const wchar_t*)
{
    irRouter.Write(irText);
}

void SetLogFilePath(const std::string& irPath)
{
    std::lock_guard<std::mutex> lLock(gSinkMutex);
    if (gpLogFile) std::fclose(gpLogFile);
    gpLogFile = nullptr;
    gOpenFailed = false;
    gLogFilePath = irPath;
}

std::string GetLogFilePath()
{
    std::lock_guard<std::mutex> lLock(gSinkMutex);
    return gLogFilePath.empty() ? DefaultLogFilePath() : gLogFilePath;
}

void FlushLog()
{
    std::lock_guard<std::mutex> lLock(gSinkMutex);
    if (gpLogFile) std::fflush(gpLogFile);
}

Initializer::Initializer() = default;

Initializer::~Initializer()
{
    std::lock_guard<std::mutex> lLock(gSinkMutex);
    if (gpLogFile) std::fclose(gpLogFile);
    gpLogFile = nullptr;
}
}  // namespace ZLog
