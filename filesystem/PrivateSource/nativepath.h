// Paths cross the library's interface as wide text and reach the system as
// bytes, UTF-8 where they are text. Bytes that are not UTF-8 (a name made
// elsewhere in another encoding) travel as the code points U+DC80 to U+DCFF,
// one per byte, which UTF-8 never decodes to: every name the system gives
// comes back to it as the same bytes.
#pragma once

#include <string>

namespace ZFileSystem
{
// A null path gives the empty text.
std::string ToNativePath(const wchar_t* ipcPath);
std::wstring FromNativePath(const char* ipcPath);
}  // namespace ZFileSystem
