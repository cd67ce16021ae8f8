#include "codefromybimport/copyfilewriter.h"

#include <array>
#include <cerrno>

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
constexpr std::array<char, 128> kEscapeTable = MakeEscapeTable();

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
    mBuffer.reserve(kBlockSize + kBlockSize / 4);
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
        {
            if (lColumn > 0) mBuffer += mSeparator;
            AppendCell(irTable.GetCell(lColumn, lRow));
        }
        mBuffer += '\n';
        if (mBuffer.size() >= kBlockSize) WriteBuffer();
    }
}

void CopyFileWriter::AppendCell(const ZDb::Cell& irCell)
{
    if (irCell.IsNull())
    {
        mBuffer += "\\N";
        return;
    }
    const ZBase::SQLWString& lText = irCell.GetText();
    const char16_t* lpData = lText.data();
    const std::size_t lSize = lText.size();
    for (std::size_t lPos = 0; lPos < lSize;)
    {
        const char16_t lUnit = lpData[lPos];
        if (lUnit < 0x80)
        {
            ++lPos;
            if (const char lEscaped = kEscapeTable[lUnit])
            {
                mBuffer += kEscape;
                mBuffer += lEscaped;
            }
            else
            {
                mBuffer += static_cast<char>(lUnit);
            }
            continue;
        }
        ZBase::AppendUTF8(mBuffer, ZBase::DecodeUTF16(lpData, lSize, lPos));
    }
}

void CopyFileWriter::WriteBuffer()
{
    ZFileSystem::File::Write(mpStream, static_cast<const void*>(mBuffer.data()), static_cast<unsigned>(mBuffer.size()));
    mBuffer.clear();
}

void CopyFileWriter::Close()
{
    WriteBuffer();
    std::FILE* lpStream = mpStream;
    mpStream = nullptr;
    if (std::fclose(lpStream) != 0)
        throw ZBase::ExceptionImpl<ZBase::Message>(
            (L"ZSQLTEST::CopyFileWriter::Close: ::fclose failed for '" + mPath + L"'.").c_str(), ZBase::GetLastError());
    mClosed = true;
}
}  // namespace ZSQLTEST
