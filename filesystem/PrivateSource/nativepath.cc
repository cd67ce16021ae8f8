#include "filesystem/PrivateSource/nativepath.h"

#include "zbase/textconversion.h"

namespace ZFileSystem
{
std::string ToNativePath(const wchar_t* ipcPath)
{
    if (!ipcPath) return std::string();
    return ZBase::WideCharToUTF8(ipcPath, false).str();
}

std::wstring FromNativePath(const char* ipcPath)
{
    if (!ipcPath) return std::wstring();
    return ZBase::UTF8ToWideChar(ipcPath, false).str();
}
}  // namespace ZFileSystem
