// The message formatter: the argument list of one log message. Each call of
// ZLog::GetMessageFormatter hands the calling thread its own formatter with
// an empty list, so threads that log at once never share arguments.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ZResource
{
class MessageFormatter
{
public:
    MessageFormatter& operator<<(std::int64_t iValue);
    MessageFormatter& operator<<(int iValue);
    MessageFormatter& operator<<(unsigned iValue);
    MessageFormatter& operator<<(long long iValue) { return *this << static_cast<std::int64_t>(iValue); }
    MessageFormatter& operator<<(unsigned long iValue);
    MessageFormatter& operator<<(double iValue);
    MessageFormatter& operator<<(const char* ipcText);
    MessageFormatter& operator<<(const std::string& irText);
    MessageFormatter& operator<<(const wchar_t* ipcText);
    MessageFormatter& operator<<(const std::wstring& irText);

    void Clear() { mArguments.clear(); }
    // The format with "%1", "%2", ... replaced by the arguments in order.
    std::wstring Format(const std::wstring& irFormat) const;

private:
    std::vector<std::wstring> mArguments;
};
}  // namespace ZResource

namespace ZLog
{
ZResource::MessageFormatter& GetMessageFormatter();
// How many formatters were handed out so far (tests check that a disabled
// router takes none).
std::uint64_t GetMessageFormatterRequestCount();

// Adds the values of one message in placeholder order.
template <class... Args>
void AddArguments(ZResource::MessageFormatter& irFormatter, const Args&... iArgs)
{
    (irFormatter << ... << iArgs);
}
}  // namespace ZLog
