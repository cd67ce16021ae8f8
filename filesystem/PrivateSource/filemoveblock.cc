#include <cstdio>

#include "common/base/defines/strongptr.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"

namespace ZFileSystem
{
namespace
{
// Used when the caller's buffer holds no byte at all.
const std::size_t FALLBACK_BLOCK_SIZE = 0x4000;
}  // namespace

void File::MoveBlock(FILE* ipStream, ZDataType::Binary& irBuffer, std::int64_t iDestination, std::uint64_t iLength)
{
    const std::int64_t lSource = GetPosition(ipStream);
    if (iDestination == lSource) return;
    if (iLength == 0)
    {
        const std::uint64_t lSize = GetSize(::fileno(ipStream));
        if (lSize <= static_cast<std::uint64_t>(lSource)) return;
        iLength = lSize - static_cast<std::uint64_t>(lSource);
    }

    ZBase::StrongPtr<ZDataType::Binary> lFallbackPtr;
    ZDataType::Binary* lpBuffer = &irBuffer;
    lpBuffer->RestoreFullSize();
    if (lpBuffer->GetSize() == 0)
    {
        Z_ASSERT_TEXT(false, "buffer size > 0");
        lFallbackPtr.Reset(ZDataType::CreateBinary(FALLBACK_BLOCK_SIZE, nullptr));
        lpBuffer = lFallbackPtr.Get();
    }
    const std::uint64_t lBlockSize = lpBuffer->GetSize();

    // Each chunk goes from lSource + offset to iDestination + offset, with
    // absolute positions; only the bytes that were read are written, so a
    // range that runs past the end of the file moves what exists.
    auto lMoveChunk = [&](std::uint64_t iOffset, std::uint64_t iSize)
    {
        SetPosition(ipStream, lSource + static_cast<std::int64_t>(iOffset));
        Read(ipStream, *lpBuffer, static_cast<unsigned>(iSize));
        const std::size_t lRead = lpBuffer->GetSize();
        Z_ASSERT_TEXT(lRead == iSize, "all bytes of the chunk came");
        if (lRead == 0) return;
        SetPosition(ipStream, iDestination + static_cast<std::int64_t>(iOffset));
        Write(ipStream, static_cast<const void*>(lpBuffer->GetData()), static_cast<unsigned>(lRead));
    };

    const std::uint64_t lWholeChunks = iLength / lBlockSize;
    const std::uint64_t lRest = iLength % lBlockSize;
    if (lSource < iDestination)
    {
        // Towards the end: from the back, so that no byte is overwritten
        // before it is read. The rest is the first lRest bytes.
        for (std::uint64_t i = lWholeChunks; i-- > 0;) lMoveChunk(lRest + i * lBlockSize, lBlockSize);
        if (lRest > 0) lMoveChunk(0, lRest);
    }
    else
    {
        // Towards the start: from the front.
        for (std::uint64_t i = 0; i < lWholeChunks; ++i) lMoveChunk(i * lBlockSize, lBlockSize);
        if (lRest > 0) lMoveChunk(lWholeChunks * lBlockSize, lRest);
    }
}
}  // namespace ZFileSystem
