// CopyFileWriter: the rows of tables as an escaped text file for COPY and
// LOAD DATA, written in large blocks. One writer belongs to one thread.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "zdb/table.h"

namespace ZSQLTEST
{
// For a character that must not stand as it is in a copy or CSV file, the
// character written after the escape character; 0 for any other. Only ASCII
// characters are ever escaped, so UTF-8 text can be escaped byte by byte.
constexpr char EscapedForm(char32_t iChar, char iSeparator, char iEscape)
{
    if (iChar == U'\n') return 'n';
    if (iChar == U'\r') return 'r';
    if (iChar == U',' || iChar == U'|' || iChar == static_cast<unsigned char>(iSeparator) ||
        iChar == static_cast<unsigned char>(iEscape))
        return static_cast<char>(iChar);
    return 0;
}

class CopyFileWriter
{
public:
    // Creates a new empty file in the temporary directory, named after the
    // process and thread ids. Cells are separated by iSeparator.
    explicit CopyFileWriter(char iSeparator);
    // A file that was not closed with Close() is deleted.
    ~CopyFileWriter();
    CopyFileWriter(const CopyFileWriter&) = delete;
    CopyFileWriter& operator=(const CopyFileWriter&) = delete;

    // Every row of the table, one line each.
    void WriteTable(const ZDb::Table& irTable);
    // Writes the rest and closes the file, which stays. Throws when the
    // file cannot be written; the file is then deleted.
    void Close();
    const std::wstring& GetPath() const { return mPath; }

private:
    void MakeRoom(std::size_t iBytes);
    void AppendCell(const ZDb::Cell& irCell, bool iAfterSeparator);
    void WriteBuffer();

    std::wstring mPath;
    std::FILE* mpStream = nullptr;
    std::unique_ptr<char[]> mpBuffer;  // its first mUsed bytes: escaped text not yet written
    std::size_t mCapacity = 0;
    std::size_t mUsed = 0;
    char mSeparator;
    bool mClosed = false;
};
}  // namespace ZSQLTEST
