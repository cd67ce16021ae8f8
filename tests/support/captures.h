// What the program prints and logs while a test runs in this process. Made
// and read on the test's thread; threads that print or log end before the
// text is read, or print under a lock of their own.
#pragma once

#include <sstream>
#include <string>

namespace TestSupport
{
// What the wide console (std::wcout) receives while the object lives, in
// place of the terminal.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::wstring Wide() const { return mConsole.str(); }
    // As UTF-8.
    std::string Text() const;

private:
    std::wostringstream mConsole;
    std::wstreambuf* mpOldBuffer;
};

// The log records written while the object lives, in a file of their own.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The number of records that contain irText.
    int LinesWith(const std::string& irText) const;
    std::string Text() const;

private:
    std::string mPath;
};
}  // namespace TestSupport
