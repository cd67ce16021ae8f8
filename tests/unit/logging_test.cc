/*
 * Checks the module's five log routers, the logging macros and the formatter behind them. A module
 * reference held for the life of the binary keeps gModuleMainPtr usable in every test. The tests
 * change state that belongs to the whole process, namely the routers' enabled flags and the log
 * file path, and set both again before they end. Log output is checked by reading the file back
 * after a flush, console output by capturing it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "sqltest/clientthread.h"
#include "sqltest/modulemain.h"
#include "tests/support/captures.h"
#include "zdatatype/datetime.h"

namespace
{
// The test binary holds the module reference the way the program does.
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

// Counts calls of ExpensiveValue, which tells whether a logging macro computed its arguments.
int gValueComputations = 0;
int ExpensiveValue()
{
    ++gValueComputations;
    return 42;
}

std::vector<ZLog::Router*> AllRouters()
{
    // The order matches the table of names in the BuildsTheFiveRoutersInOrder test, which compares
    // the two by index.
    return {gModuleMainPtr->mFennickErrorRouter.Get(), gModuleMainPtr->mFennickInfoRouter.Get(),
            gModuleMainPtr->mYbImportInfoRouter.Get(), gModuleMainPtr->mYbImportErrorRouter.Get(),
            gModuleMainPtr->mYbImportDatabaseInfoRouter.Get()};
}

std::string TempLogPath(const char* ipcName)
{
    return std::string(testing::TempDir()) + ipcName + std::to_string(::getpid()) + ".log";
}

// "2026-12-26T10:00:00.123Z YbImportDatabase/Info [1234] thread 3 message 17 \xc3\xa9"
bool IsWellFormedLine(const std::string& irLine)
{
    int lYear, lMonth, lDay, lHour, lMinute, lSecond, lMillisecond, lThreadId, lThread, lMessage, lConsumed = 0;
    char lZone = 0;
    // A full match stores 11 fields: seven numbers of the time, the zone letter, the thread id,
    // the thread and the message. %n adds nothing to that number; it stores how many characters
    // were read, and lConsumed stays 0 if matching stops earlier.
    int lFields = std::sscanf(
        irLine.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c YbImportDatabase/Info [%d] thread %d message %d %n", &lYear,
        &lMonth, &lDay, &lHour, &lMinute, &lSecond, &lMillisecond, &lZone, &lThreadId, &lThread, &lMessage, &lConsumed);
    // The rest must be exactly the two bytes of the accented letter, so text from another line
    // behind it is noticed.
    return lFields == 11 && lZone == 'Z' && lConsumed > 0 &&
           irLine.substr(static_cast<std::size_t>(lConsumed)) == "\xc3\xa9";
}

std::vector<std::string> ReadLines(const std::string& irPath)
{
    std::ifstream lFile(irPath);
    std::vector<std::string> lLines;
    for (std::string lLine; std::getline(lFile, lLine);) lLines.push_back(lLine);
    return lLines;
}
}  // namespace

TEST(ModuleMain, BuildsTheFiveRoutersInOrder)
{
    const char* lExpected[][2] = {{"Fennick", "Error"},
                                  {"Fennick", "Info"},
                                  {"YbImport", "Info"},
                                  {"YbImport", "Error"},
                                  {"YbImportDatabase", "Info"}};
    std::vector<ZLog::Router*> lRouters = AllRouters();
    ASSERT_EQ(lRouters.size(), 5u);
    for (std::size_t i = 0; i < lRouters.size(); ++i)
    {
        EXPECT_EQ(lRouters[i]->GetName(), lExpected[i][0]);
        EXPECT_EQ(lRouters[i]->GetChannel(), lExpected[i][1]);
        EXPECT_TRUE(lRouters[i]->IsEnabled());
    }
}

TEST(Logging, DisabledRoutersTakeNoFormatterButConsoleLinesStillPrint)
{
    // The routers belong to the module and not to this test, so they are enabled again at the end.
    for (ZLog::Router* lpRouter : AllRouters()) lpRouter->SetEnabled(false);
    gValueComputations = 0;
    std::uint64_t lFormattersBefore = ZLog::GetMessageFormatterRequestCount();

    std::wstring lPrinted;
    {
        TestSupport::ConsoleCapture lConsole;
        YB_LOG_MESSAGE(mYbImportInfoRouter, L"Total Insert rows: %1", ExpensiveValue());
        YB_LOG_STRING(mYbImportErrorRouter, L"plain text");
        // A reader thread says on the console and through a router that it
        // starts: the console line comes whether or not the router is enabled.
        ZBase::SmartPtrI<ZSQLTEST::ClientThread> lReaderPtr(
            new ZSQLTEST::ClientThread(7, 0, ZDataType::DateTime::NowUTC(), nullptr));
        // Read while lReaderPtr still holds the thread object, so nothing printed later can get
        // into the text.
        lPrinted = lConsole.Wide();
    }

    EXPECT_EQ(ZLog::GetMessageFormatterRequestCount(), lFormattersBefore);
    EXPECT_EQ(gValueComputations, 0);
    // The exact comparison also shows that neither of the two log calls above wrote to the
    // console.
    EXPECT_EQ(lPrinted, L"--ClientThread: #7 start running\n");
    for (ZLog::Router* lpRouter : AllRouters()) lpRouter->SetEnabled(true);
}

TEST(Logging, LinesCarryTimeRouterThreadAndTextAndStayWholeAcrossThreads)
{
    const std::string lPath = TempLogPath("kestrum_logging_");
    // A file of its own lets the test count on an exact number of lines.
    ZLog::SetLogFilePath(lPath);
    std::vector<std::thread> lThreads;
    for (int t = 0; t < 6; ++t)
        lThreads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    YB_LOG_MESSAGE(mYbImportDatabaseInfoRouter, L"thread %1 message %2 \u00e9", t, i);
            });
    for (auto& lThread : lThreads) lThread.join();
    // Written after all threads were joined, so it has to be the last line of the file.
    YB_LOG_STRING(mYbImportErrorRouter, L"done");
    ZLog::FlushLog();

    std::vector<std::string> lLines = ReadLines(lPath);
    // 6 threads with 200 lines each and the closing line make 1201.
    ASSERT_EQ(lLines.size(), 6u * 200 + 1);
    // The loop stops before the last line, which comes from another router and does not fit the
    // pattern.
    for (std::size_t i = 0; i + 1 < lLines.size(); ++i) ASSERT_TRUE(IsWellFormedLine(lLines[i])) << lLines[i];
    EXPECT_NE(lLines.back().find("YbImport/Error"), std::string::npos);
    EXPECT_NE(lLines.back().find("] done"), std::string::npos);
    ZLog::SetLogFilePath("");
    std::remove(lPath.c_str());
}

TEST(Logging, FormatterFillsPlaceholdersWithEachValueType)
{
    ZResource::MessageFormatter& lFormatter = ZLog::GetMessageFormatter();
    // The order of insertion gives the number: -5 becomes %1 and the final 3 becomes %5.
    lFormatter << std::int64_t{-5} << "narrow" << L"wide" << 0.125 << 3;
    EXPECT_EQ(lFormatter.Format(L"%1|%2|%3|%4|%5"), L"-5|narrow|wide|0.125|3");
    // Each request starts an empty argument list.
    EXPECT_EQ(ZLog::GetMessageFormatter().Format(L"%1"), L"%1");
}
