#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/base/defines/strongptr.h"
#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
const std::size_t COPY_BLOCK_SIZE = 0x4000;

[[noreturn]] void ThrowCopyFailure(const char* ipcCall, int iDescriptor, unsigned iError)
{
    ThrowSystemCallFailure(std::wstring(L"ZFileSystem::File::Copy") + L": ::" + FromNativePath(ipcCall) +
                               L" failed for file #" + std::to_wstring(iDescriptor) + L".",
                           iError);
}

// Whether the path names the open file: copying onto it would empty the
// source before a byte is read.
bool NamesTheOpenFile(int iDescriptor, const wchar_t* ipcPath)
{
    struct stat lOpenFile;
    struct stat lPathFile;
    if (::fstat(iDescriptor, &lOpenFile) != 0 || ::stat(ToNativePath(ipcPath).c_str(), &lPathFile) != 0) return false;
    return lOpenFile.st_dev == lPathFile.st_dev && lOpenFile.st_ino == lPathFile.st_ino;
}

ZDataType::Binary* NewCopyBlock()
{
    return ZDataType::CreateBinary(COPY_BLOCK_SIZE, nullptr);
}
}  // namespace

void File::Copy(int iSourceDescriptor, int iDestinationDescriptor, ZDataType::Binary& irBuffer)
{
    Z_ASSERT_TEXT(iSourceDescriptor > 0, "source descriptor > 0");
    Z_ASSERT_TEXT(iDestinationDescriptor > 0, "destination descriptor > 0");
    irBuffer.RestoreFullSize();
    const std::size_t lBlockSize = irBuffer.GetSize();
    unsigned char* lpData = irBuffer.GetData();
    for (;;)
    {
        const ssize_t lRead = ::read(iSourceDescriptor, lpData, lBlockSize);
        if (lRead == 0) break;
        if (lRead < 0)
        {
            if (errno == EINTR) continue;
            ThrowCopyFailure("read", iSourceDescriptor, ZBase::GetLastError());
        }
        // A regular file takes every byte unless it fails; whatever a short
        // write leaves is written again, and the failure then tells why.
        for (ssize_t lWritten = 0; lWritten < lRead;)
        {
            const ssize_t lCount = ::write(iDestinationDescriptor, lpData + lWritten, lRead - lWritten);
            if (lCount < 0)
            {
                if (errno == EINTR) continue;
                ThrowCopyFailure("write", iDestinationDescriptor, ZBase::GetLastError());
            }
            lWritten += lCount;
        }
    }
    Flush(iDestinationDescriptor);
}

void File::Copy(FILE* ipSourceStream, FILE* ipDestinationStream, ZDataType::Binary& irBuffer)
{
    Z_ASSERT_TEXT(ipSourceStream != nullptr, "source stream != NULL");
    Z_ASSERT_TEXT(ipDestinationStream != nullptr, "destination stream != NULL");
    irBuffer.RestoreFullSize();
    const std::size_t lBlockSize = irBuffer.GetSize();
    std::size_t lCount;
    do
    {
        Read(ipSourceStream, irBuffer, 0);
        lCount = irBuffer.GetSize();
        if (lCount > 0)
            Write(ipDestinationStream, static_cast<const void*>(irBuffer.GetData()), static_cast<unsigned>(lCount));
    } while (lCount >= lBlockSize && lBlockSize > 0);
    Flush(ipDestinationStream);
}

void File::Copy(const wchar_t* ipcSourcePath, const wchar_t* ipcDestinationPath, ZDataType::Binary& irBuffer)
{
    Z_ASSERT_TEXT(ipcSourcePath != nullptr, "source != NULL");
    Z_ASSERT_TEXT(ipcDestinationPath != nullptr, "destination != NULL");
    StreamHolder lStreamFrom(OpenStream(ipcSourcePath, 0, 0));
    if (NamesTheOpenFile(::fileno(lStreamFrom.Get()), ipcDestinationPath)) return;
    // Declared second, closed first.
    StreamHolder lStreamTo(OpenStream(ipcDestinationPath, 1, 0));
    Copy(lStreamFrom.Get(), lStreamTo.Get(), irBuffer);
}

void File::Copy(const wchar_t* ipcSourcePath, const wchar_t* ipcDestinationPath)
{
    ZBase::StrongPtr<ZDataType::Binary> lBinaryPtr(NewCopyBlock());
    Copy(ipcSourcePath, ipcDestinationPath, *lBinaryPtr);
}

void File::Copy(int iSourceDescriptor, const wchar_t* ipcDestinationPath)
{
    if (NamesTheOpenFile(iSourceDescriptor, ipcDestinationPath)) return;
    DescriptorHolder lDescriptorTo(OpenDescriptor(ipcDestinationPath, 1, 0));
    ZBase::StrongPtr<ZDataType::Binary> lBinaryPtr(NewCopyBlock());
    Copy(iSourceDescriptor, lDescriptorTo.Get(), *lBinaryPtr);
}

void File::Copy(FILE* ipSourceStream, const wchar_t* ipcDestinationPath)
{
    if (ipSourceStream && NamesTheOpenFile(::fileno(ipSourceStream), ipcDestinationPath)) return;
    StreamHolder lStreamTo(OpenStream(ipcDestinationPath, 1, 0));
    ZBase::StrongPtr<ZDataType::Binary> lBinaryPtr(NewCopyBlock());
    Copy(ipSourceStream, lStreamTo.Get(), *lBinaryPtr);
}
}  // namespace ZFileSystem
