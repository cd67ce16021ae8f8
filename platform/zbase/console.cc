#include "zbase/console.h"

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "zbase/textconversion.h"

namespace ZBase
{
namespace
{
// No put area: every character reaches overflow/xsputn, so the buffer holds
// no state of its own that two threads could share. The C stream's own lock
// serialises the writes.
class Utf8StdioBuffer final : public std::wstreambuf
{
public:
    explicit Utf8StdioBuffer(std::FILE* ipStream) : mpStream(ipStream) {}

protected:
    int_type overflow(int_type iChar) override
    {
        if (traits_type::eq_int_type(iChar, traits_type::eof())) return traits_type::not_eof(iChar);
        std::string lBytes;
        AppendUTF8(lBytes, static_cast<char32_t>(traits_type::to_char_type(iChar)));
        return std::fwrite(lBytes.data(), 1, lBytes.size(), mpStream) == lBytes.size() ? iChar : traits_type::eof();
    }

    std::streamsize xsputn(const char_type* ipText, std::streamsize iCount) override
    {
        std::string lBytes = WideCharToUTF8(std::wstring_view(ipText, static_cast<std::size_t>(iCount))).str();
        if (std::fwrite(lBytes.data(), 1, lBytes.size(), mpStream) != lBytes.size()) return 0;
        return iCount;
    }

    int sync() override { return std::fflush(mpStream) == 0 ? 0 : -1; }

private:
    std::FILE* mpStream;
};
}  // namespace

void SetUpConsole()
{
    // Never destroyed: the standard streams flush through them at exit,
    // after the program's static objects are gone.
    static Utf8StdioBuffer* const lpOutBuffer = new Utf8StdioBuffer(stdout);
    static Utf8StdioBuffer* const lpErrorBuffer = new Utf8StdioBuffer(stderr);
    std::wcout.rdbuf(lpOutBuffer);
    std::wcerr.rdbuf(lpErrorBuffer);
    std::wclog.rdbuf(lpErrorBuffer);
}
}  // namespace ZBase
