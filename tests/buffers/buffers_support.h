// Shared pieces of the copy, buffer and flush tests: tables of given cells,
// a private temporary directory, and captures of the console and the log.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/defines/smartptri.h"
#include "zdb/table.h"

namespace buffers_support
{
// A cell of a test table; nullopt is NULL.
using CellText = std::optional<std::string>;

// A table with the given UTF-8 cells, one vector per row.
ZBase::SmartPtrI<ZDb::Table> MakeTable(std::uint32_t iColumnCount, const std::vector<std::vector<CellText>>& irRows);
// iRowCount rows of two columns: a counting up from iFirst, and "r" followed by a.
ZBase::SmartPtrI<ZDb::Table> MakeNumberedRows(int iFirst, int iRowCount);

std::string Narrow(const std::wstring& irText);
std::wstring Wide(const std::string& irText);
std::string ReadWholeFile(const std::string& irPath);
// The names of the files in a directory, sorted.
std::vector<std::string> FilesIn(const std::string& irDirectory);

// A new directory, set as TMPDIR while the object lives, removed with
// everything in it at the end.
class PrivateTemporaryDirectory
{
public:
    PrivateTemporaryDirectory();
    ~PrivateTemporaryDirectory();
    PrivateTemporaryDirectory(const PrivateTemporaryDirectory&) = delete;
    PrivateTemporaryDirectory& operator=(const PrivateTemporaryDirectory&) = delete;
    // Ends with "/".
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    std::optional<std::string> mSavedTmpDir;
};

// What the wide console receives while the object lives (single-threaded tests,
// or threads that end before Text is read).
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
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
    // The number of records that contain irText.
    int LinesWith(const std::string& irText) const;
    std::string Text() const;

private:
    std::string mPath;
};
// Stands in for the pause of the retry pattern while the object lives: no
// sleep, the pauses are counted, and a test may act at each one (on the
// thread that pauses). The buffers and thresholds of the connection layer
// are emptied and reset at both ends.
class RetryPauses
{
public:
    RetryPauses();
    ~RetryPauses();
    RetryPauses(const RetryPauses&) = delete;
    RetryPauses& operator=(const RetryPauses&) = delete;

    int Count() const { return mCount.load(); }
    // The milliseconds the last pause asked for.
    unsigned LastMilliseconds() const { return mLastMilliseconds.load(); }
    // Runs at every pause with its number, counted from 1.
    void OnPause(std::function<void(int)> iAction);

private:
    static void Pause(unsigned iMilliseconds);

    std::atomic<int> mCount{0};
    std::atomic<unsigned> mLastMilliseconds{0};
    std::mutex mActionMutex;  // guards mAction; pauses may come from any thread
    std::function<void(int)> mAction;
};

// Empties the four buffer maps and sets the thresholds back to 100 and 10000.
void ResetBuffers();
}  // namespace buffers_support
