#include "zlog/messageformatter.h"

#include <atomic>
#include <charconv>

#include "zbase/message.h"
#include "zbase/textconversion.h"

namespace ZResource
{
MessageFormatter& MessageFormatter::operator<<(std::int64_t iValue)
{
    mArguments.push_back(std::to_wstring(iValue));
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(int iValue)
{
    return *this << static_cast<std::int64_t>(iValue);
}
MessageFormatter& MessageFormatter::operator<<(unsigned iValue)
{
    return *this << static_cast<std::int64_t>(iValue);
}
MessageFormatter& MessageFormatter::operator<<(unsigned long iValue)
{
    mArguments.push_back(std::to_wstring(iValue));
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(double iValue)
{
    char lBuffer[64];
    auto lResult = std::to_chars(lBuffer, lBuffer + sizeof lBuffer, iValue);
    mArguments.push_back(std::wstring(lBuffer, lResult.ptr));
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(const char* ipcText)
{
    mArguments.push_back(ZBase::UTF8ToWideChar(ipcText ? ipcText : "", false).str());
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(const std::string& irText)
{
    mArguments.push_back(ZBase::UTF8ToWideChar(irText, false).str());
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(const wchar_t* ipcText)
{
    mArguments.emplace_back(ipcText ? ipcText : L"");
    return *this;
}
MessageFormatter& MessageFormatter::operator<<(const std::wstring& irText)
{
    mArguments.push_back(irText);
    return *this;
}

std::wstring MessageFormatter::Format(const std::wstring& irFormat) const
{
    return ZBase::FillPlaceholders(irFormat, mArguments);
}
}  // namespace ZResource

namespace ZLog
{
namespace
{
std::atomic<std::uint64_t> gFormatterRequests{0};  // any logging thread; atomic
}

std::uint64_t GetMessageFormatterRequestCount()
{
    return gFormatterRequests.load();
}

ZResource::MessageFormatter& GetMessageFormatter()
{
    gFormatterRequests.fetch_add(1, std::memory_order_relaxed);
    thread_local ZResource::MessageFormatter lFormatter;
    lFormatter.Clear();
    return lFormatter;
}
}  // namespace ZLog
