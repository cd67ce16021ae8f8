// Named log routers. Each router writes whole lines to the program's log
// file in the working directory ("<program>.log"): UTC timestamp, router
// name and channel, thread id, and the message. Routers start enabled;
// callers test IsEnabled before they format a message.
#pragma once

#include <atomic>
#include <string>

#include "common/base/defines/returnptri.h"
#include "common/synch/defines/referencecountedimpl.h"
#include "zlog/messageformatter.h"

namespace ZLog
{
class Router : public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
{
public:
    Router(std::string iName, std::string iChannel);

    bool IsEnabled() const { return mEnabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool iEnabled) { mEnabled.store(iEnabled, std::memory_order_relaxed); }
    const std::string& GetName() const { return mName; }
    const std::string& GetChannel() const { return mChannel; }

    // Writes one line; several threads may write at once.
    void Write(const std::wstring& irText) const;

private:
    const std::string mName;
    const std::string mChannel;
    std::atomic<bool> mEnabled{true};
};

ZBase::ReturnPtrI<Router> CreateRouter(const char* ipcName, const char* ipcChannel, int iCategory);

// The format with its placeholders filled from the formatter.
void LogMessage(const Router& irRouter, const wchar_t* ipcFormat, const ZResource::MessageFormatter& irFormatter,
                const wchar_t* ipcQuotedFormat);
// A plain text.
void LogString(const Router& irRouter, const wchar_t* ipcText, const wchar_t* ipcQuotedText);
void LogString(const Router& irRouter, const std::wstring& irText, const wchar_t* ipcQuotedText);

// Where the log lines go; "<program>.log" in the working directory unless set.
// The file is opened at the first line written.
void SetLogFilePath(const std::string& irPath);
std::string GetLogFilePath();

// Start-up object of the logging library: constructed before any router and
// destroyed after the last one; the log file is closed with it.
class Initializer
{
public:
    Initializer();
    ~Initializer();
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;
};

// Writes what the log holds to its file; safe to call at any time.
void FlushLog();
}  // namespace ZLog
