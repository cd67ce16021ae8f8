/*
 * Turns table cells from UTF-16 into escaped UTF-8 lines, gathers them in one memory buffer and
 * writes that to a temporary file. WriteTable appends each cell and hands the buffer over at the
 * end of a row once a block is full, so several tables can follow each other in one file. The last
 * part reaches the file only through Close, which must be called for the file to stay. Until then
 * the destructor owns the file and deletes it.
 */
#include "codefromybimport/copyfilewriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/base/defines/exceptionimpl.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "zbase/process.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
namespace
{
// Text is handed to the file in blocks of about this size.
constexpr std::size_t kBlockSize = 1 << 20;
// Open type 6: read and write, created or emptied; binary, so a line feed
// stays one byte.
constexpr ZFileSystem::OpenType kOpenNewForWriting = 6;

// Every file writer passes "," and the backslash; "|" is escaped anyway.
constexpr char kEscape = '\\';
constexpr std::array<char, 128> MakeEscapeTable()
{
    std::array<char, 128> lTable{};
    for (char32_t lChar = 0; lChar < 128; ++lChar) lTable[lChar] = EscapedForm(lChar, ',', kEscape);
    return lTable;
}
// One table serves every writer: a zero entry means the character stands as it is, and a line feed
// maps to 'n'. It does not depend on mSeparator, so the separator has to be ',' or '|' to be
// escaped inside a cell.
constexpr std::array<char, 128> kEscapeTable = MakeEscapeTable();

// Writes the code point as UTF-8 and returns the end.
char* AppendUTF8(char* ipOut, char32_t iCodePoint)
{
    // Takes code points from 0x80 up; ASCII is handled by the caller. U+20AC becomes E2 82 AC: the
    // lead byte holds the top bits and each later byte six more.
    if (iCodePoint < 0x800)
    {
        *ipOut++ = static_cast<char>(0xC0 | (iCodePoint >> 6));
    }
    else if (iCodePoint < 0x10000)
    {
        *ipOut++ = static_cast<char>(0xE0 | (iCodePoint >> 12));
        *ipOut++ = static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F));
    }
    else
    {
        *ipOut++ = static_cast<char>(0xF0 | (iCodePoint >> 18));
        *ipOut++ = static_cast<char>(0x80 | ((iCodePoint >> 12) & 0x3F));
        *ipOut++ = static_cast<char>(0x80 | ((iCodePoint >> 6) & 0x3F));
    }
    *ipOut++ = static_cast<char>(0x80 | (iCodePoint & 0x3F));
    return ipOut;
}

std::wstring FilePrefix()
{
    return std::wstring(ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentProcessID())).str()) + L"_" +
           ZBase::ToDecimalWString(static_cast<int>(ZBase::GetCurrentThreadID())).str() + L"_";
}
}  // namespace

CopyFileWriter::CopyFileWriter(char iSeparator) : mSeparator(iSeparator)
{
    static_assert(EscapedForm(U'|', ',', kEscape) == '|', "both delimiters are always escaped");
    mPath = ZFileSystem::CreateTemporaryFile(FilePrefix().c_str()).str();
    // The destructor does not run for an object whose constructor throws, so the new file has to
    // be deleted here.
    try
    {
        mpStream = ZFileSystem::File::OpenStream(mPath.c_str(), kOpenNewForWriting, 0);
    }
    catch (...)
    {
        ZFileSystem::File::Delete(mPath.c_str(), nullptr);
        throw;
    }
    // The blocks are large already; each goes to the file at once, so a
    // failure shows in the write that caused it.
    std::setvbuf(mpStream, nullptr, _IONBF, 0);
    // Between rows fewer than 1048576 bytes are in use, so the extra 262144 bytes take a further
    // row without growing the buffer if its worst-case size fits in them.
    mCapacity = kBlockSize + kBlockSize / 4;
    mpBuffer = std::make_unique_for_overwrite<char[]>(mCapacity);
}

CopyFileWriter::~CopyFileWriter()
{
    if (mClosed) return;
    if (mpStream) std::fclose(mpStream);
    ZFileSystem::File::Delete(mPath.c_str(), nullptr);
}

void CopyFileWriter::WriteTable(const ZDb::Table& irTable)
{
    const std::uint32_t lRowCount = irTable.GetRowCount();
    const std::uint32_t lColumnCount = irTable.GetColumnCount();
    for (std::uint32_t lRow = 0; lRow < lRowCount; ++lRow)
    {
        for (std::uint32_t lColumn = 0; lColumn < lColumnCount; ++lColumn)
            AppendCell(irTable.GetCell(lColumn, lRow), lColumn > 0);
        MakeRoom(1);
        mpBuffer[mUsed++] = '\n';
        if (mUsed >= kBlockSize) WriteBuffer();
    }
}

void CopyFileWriter::MakeRoom(std::size_t iBytes)
{
    if (mUsed + iBytes <= mCapacity) return;
    // Only a cell longer than a block gets here.
    const std::size_t lCapacity = std::max(mUsed + iBytes, 2 * mCapacity);
    // The new buffer is allocated before the old one is let go, so a failed allocation leaves the
    // gathered text intact.
    std::unique_ptr<char[]> lpBuffer = std::make_unique_for_overwrite<char[]>(lCapacity);
    std::memcpy(lpBuffer.get(), mpBuffer.get(), mUsed);
    mpBuffer = std::move(lpBuffer);
    mCapacity = lCapacity;
}

void CopyFileWriter::AppendCell(const ZDb::Cell& irCell, bool iAfterSeparator)
{
    const std::u16string_view lText = irCell.GetText();
    const char16_t* lpData = lText.data();
    const std::size_t lSize = lText.size();
    // A UTF-16 unit takes at most three bytes, escaped or encoded.
    MakeRoom(3 * lSize + 3);
    // Taken only after MakeRoom, which may move the buffer. The 3 bytes beyond the text cover the
    // separator and the two characters of "\N".
    char* lpOut = mpBuffer.get() + mUsed;
    if (iAfterSeparator) *lpOut++ = mSeparator;
    if (irCell.IsNull())
    {
        *lpOut++ = kEscape;
        *lpOut++ = 'N';
    }
    // An empty cell that is not NULL adds nothing here, so it stays distinct from "\N". The text
    // a,b is written as a\,b.
    for (std::size_t lPos = 0; lPos < lSize;)
    {
        const char16_t lUnit = lpData[lPos];
        if (lUnit < 0x80)
        {
            ++lPos;
            if (const char lEscaped = kEscapeTable[lUnit])
            {
                *lpOut++ = kEscape;
                *lpOut++ = lEscaped;
            }
            else
            {
                *lpOut++ = static_cast<char>(lUnit);
            }
            continue;
        }
        // DecodeUTF16 has to move lPos past the units it reads, as nothing else in this branch
        // does. A surrogate pair gives four bytes, within the six reserved for its two units.
        lpOut = AppendUTF8(lpOut, ZBase::DecodeUTF16(lpData, lSize, lPos));
    }
    mUsed = static_cast<std::size_t>(lpOut - mpBuffer.get());
}

void CopyFileWriter::WriteBuffer()
{
    ZFileSystem::File::Write(mpStream, static_cast<const void*>(mpBuffer.get()), static_cast<unsigned>(mUsed));
    mUsed = 0;
}

void CopyFileWriter::Close()
{
    WriteBuffer();
    std::FILE* lpStream = mpStream;
    // The stream is gone after fclose even when that fails, so the pointer is cleared first to
    // keep the destructor from closing it twice.
    mpStream = nullptr;
    if (std::fclose(lpStream) != 0)
        throw ZBase::ExceptionImpl<ZBase::Message>(
            (L"ZSQLTEST::CopyFileWriter::Close: ::fclose failed for '" + mPath + L"'.").c_str(), ZBase::GetLastError());
    // Set last: after a throw above, the destructor still deletes the file.
    mClosed = true;
}
}  // namespace ZSQLTEST
