#include "tests/support/captures.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/support/files.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace TestSupport
{
namespace
{
std::atomic<int> gLogCounter{0};
}  // namespace

ConsoleCapture::ConsoleCapture() : mpOldBuffer(std::wcout.rdbuf(mConsole.rdbuf())) {}

ConsoleCapture::~ConsoleCapture()
{
    std::wcout.rdbuf(mpOldBuffer);
}

std::string ConsoleCapture::Text() const
{
    return ZBase::WideCharToUTF8(mConsole.str()).str();
}

LogCapture::LogCapture()
    : mPath(std::filesystem::temp_directory_path().string() + "/kestrum-log-" + std::to_string(::getpid()) + "-" +
            std::to_string(++gLogCounter) + ".log")
{
    std::remove(mPath.c_str());
    ZLog::SetLogFilePath(mPath);
}

LogCapture::~LogCapture()
{
    std::remove(mPath.c_str());
}

int LogCapture::LinesWith(const std::string& irText) const
{
    ZLog::FlushLog();
    std::ifstream lFile(mPath);
    int lCount = 0;
    for (std::string lLine; std::getline(lFile, lLine);) lCount += lLine.find(irText) != std::string::npos;
    return lCount;
}

std::string LogCapture::Text() const
{
    ZLog::FlushLog();
    return ReadWholeFile(mPath);
}
}  // namespace TestSupport
