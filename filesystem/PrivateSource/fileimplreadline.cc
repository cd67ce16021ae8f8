#include <cstring>

#include "filesystem/PrivateSource/fileimpl.h"

namespace ZFileSystem
{
namespace FileImpl
{
namespace
{
// The length of the line at the start of the bytes: up to and including
// the first line feed; without one, the bytes before the first zero byte;
// with neither, all of them.
std::size_t LineLength(const unsigned char* ipData, std::size_t iSize)
{
    if (const void* lpLineFeed = std::memchr(ipData, '\n', iSize))
        return static_cast<const unsigned char*>(lpLineFeed) - ipData + 1;
    if (const void* lpZero = std::memchr(ipData, '\0', iSize))
    {
        const std::size_t lLength = static_cast<const unsigned char*>(lpZero) - ipData;
        // A zero byte right at the position comes as a line of its own, so
        // that the next call moves past it instead of stopping there again.
        return lLength > 0 ? lLength : 1;
    }
    return iSize;
}
}  // namespace

void ReadLine(const wchar_t* ipcPath, HANDLE iHandle, ZDataType::Binary& irBuffer)
{
    ReadBlock(ipcPath, iHandle, irBuffer, 0);
    const std::size_t lSize = irBuffer.GetSize();
    if (lSize == 0) return;  // the end of the file

    const std::size_t lRest = lSize - LineLength(irBuffer.GetData(), lSize);
    if (lRest == 0) return;
    // The next read starts right after the line.
    MovePosition(ipcPath, iHandle, -static_cast<std::int64_t>(lRest));
    irBuffer.ShrinkBy(lRest);
}
}  // namespace FileImpl
}  // namespace ZFileSystem
