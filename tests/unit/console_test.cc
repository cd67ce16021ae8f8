/*
 * Runs a child process that sends its stdout to a temporary file, sets up the console and writes
 * narrow and wide lines, first from one thread and then from four. The parent waits for the
 * child's exit code, reads the file back and compares bytes and line counts.
 */
#include "zbase/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Narrow and wide console output in one child process, several threads at
// once: every line must come out whole-charactered, in UTF-8, and in order
// within each thread.
TEST(Console, NarrowAndWideOutputShareStdoutInOrderAcrossThreads)
{
    // The process id keeps test processes that run at the same time from writing to one file.
    const std::string lPath = std::string(testing::TempDir()) + "kestrum_console_" + std::to_string(::getpid());
    testing::internal::CaptureStdout();
    EXPECT_EXIT(
        {
            if (!std::freopen(lPath.c_str(), "w", stdout)) std::_Exit(2);
            ZBase::SetUpConsole();
            std::cout << "narrow first" << std::endl;
            std::wcout << L"wide d\u00e9j\u00e0" << std::endl;
            std::cout << "narrow again" << std::endl;
            std::vector<std::thread> lThreads;
            for (int t = 0; t < 4; ++t)
                lThreads.emplace_back(
                    [t]
                    {
                        // The line is joined first and inserted in one call, newline included;
                        // separate insertions could mix with those of other threads.
                        for (int i = 0; i < 100; ++i) std::wcout << (L"t" + std::to_wstring(t) + L"\n");
                    });
            for (auto& lThread : lThreads) lThread.join();
            std::wcout.flush();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    testing::internal::GetCapturedStdout();

    std::ifstream lFile(lPath);
    std::vector<std::string> lLines;
    for (std::string lLine; std::getline(lFile, lLine);) lLines.push_back(lLine);
    std::remove(lPath.c_str());
    ASSERT_EQ(lLines.size(), 3u + 400u);
    EXPECT_EQ(lLines[0], "narrow first");
    EXPECT_EQ(lLines[1], "wide d\xc3\xa9j\xc3\xa0");
    EXPECT_EQ(lLines[2], "narrow again");
    int lCounts[4] = {};
    for (std::size_t i = 3; i < lLines.size(); ++i)
    {
        // A torn or merged line shows here as a length other than 2; "t2" then counts for thread
        // 2.
        ASSERT_EQ(lLines[i].size(), 2u) << lLines[i];
        ++lCounts[lLines[i][1] - '0'];
    }
    for (int lCount : lCounts) EXPECT_EQ(lCount, 100);
}
