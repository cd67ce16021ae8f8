// Paths cross the library's interface as wide text and reach the system as
// UTF-8 bytes.
#pragma once

#include <string>

namespace ZFileSystem
{
// A null path gives the empty text.
std::string ToNativePath(const wchar_t* ipcPath);
std::wstring FromNativePath(const char* ipcPath);
}  // namespace ZFileSystem
