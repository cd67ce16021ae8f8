#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "filesystem/PrivateSource/failure.h"
#include "filesystem/PrivateSource/nativepath.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"

namespace ZFileSystem
{
namespace
{
const char MOVE_FAILED[] = "Failed to move file '%1' to '%2'.";
const char DELETE_FAILED[] = "Failed to delete file '%1'.";

ZBase::Message MoveFailure(ZBase::Message iFailure, const wchar_t* ipcSource, const wchar_t* ipcDestination)
{
    iFailure << ipcSource << ipcDestination;
    return iFailure;
}

// Across file systems a rename cannot work: the bytes and the permission
// bits are copied, committed, and the source removed.
void MoveByCopying(const wchar_t* ipcSource, const wchar_t* ipcDestination)
{
    try
    {
        File::Copy(ipcSource, ipcDestination);
        File::CopyAttributes(ipcSource, ipcDestination, nullptr);
    }
    catch (const ZBase::Message& irFailure)
    {
        throw MoveFailure(irFailure.WrapBy(ZBase::MESSAGE_DOMAIN_SERVER, FILE_SYSTEM_MESSAGE_ID, MOVE_FAILED),
                          ipcSource, ipcDestination);
    }
    if (::unlink(ToNativePath(ipcSource).c_str()) != 0)
        throw MoveFailure(FormattedFailure(ZBase::GetLastError(), MOVE_FAILED), ipcSource, ipcDestination);
}
}  // namespace

bool File::Delete(const wchar_t* ipcPath, ZBase::Message* ipCollector)
{
    Z_ASSERT_TEXT(ipcPath != nullptr, "path != NULL");
    const wchar_t* lpcPath = ipcPath ? ipcPath : L"";
    try
    {
        const std::wstring lTemporaryName = GetTemporaryDirectory().str() + ZBase::GUID().ToWString().str();
        const std::string lNativePath = ToNativePath(lpcPath);
        const std::string lNativeTemporaryName = ToNativePath(lTemporaryName.c_str());

        // A rename within one file system only; a move that would copy the
        // file has no use before deleting it.
        bool lMoved = std::rename(lNativePath.c_str(), lNativeTemporaryName.c_str()) == 0;
        if (!lMoved)
            CollectFailure(ipCollector, MoveFailure(FormattedFailure(ZBase::GetLastError(), MOVE_FAILED), lpcPath,
                                                    lTemporaryName.c_str()));

        const std::string& lFileToDelete = lMoved ? lNativeTemporaryName : lNativePath;
        if (::unlink(lFileToDelete.c_str()) == 0) return true;

        ZBase::Message lFailure = FormattedFailure(ZBase::GetLastError(), DELETE_FAILED);
        lFailure << (lMoved ? lTemporaryName : std::wstring(lpcPath));
        // What cannot be deleted (a directory) goes back where it was.
        if (lMoved && std::rename(lNativeTemporaryName.c_str(), lNativePath.c_str()) != 0) Z_DEBUG_REPORT();
        CollectFailure(ipCollector, lFailure);
        return false;
    }
    catch (const ZBase::Message& irFailure)
    {
        ZBase::Message lFailure = irFailure.WrapBy(ZBase::MESSAGE_DOMAIN_SERVER, FILE_SYSTEM_MESSAGE_ID, DELETE_FAILED);
        lFailure << lpcPath;
        CollectFailure(ipCollector, lFailure);
        return false;
    }
}

void File::Move(const wchar_t* ipcSource, const wchar_t* ipcDestination)
{
    Z_ASSERT_TEXT(ipcSource != nullptr, "source != NULL");
    Z_ASSERT_TEXT(ipcDestination != nullptr, "destination != NULL");
    const wchar_t* lpcSource = ipcSource ? ipcSource : L"";
    const wchar_t* lpcDestination = ipcDestination ? ipcDestination : L"";

    if (std::rename(ToNativePath(lpcSource).c_str(), ToNativePath(lpcDestination).c_str()) == 0) return;
    const unsigned lError = ZBase::GetLastError();
    if (lError == EXDEV)
    {
        MoveByCopying(lpcSource, lpcDestination);
        return;
    }
    throw MoveFailure(FormattedFailure(lError, MOVE_FAILED), lpcSource, lpcDestination);
}
}  // namespace ZFileSystem
