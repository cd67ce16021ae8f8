// Formatted failures of the handle functions: the file is named by its full
// path.
#pragma once

#include "zbase/message.h"

namespace ZFileSystem
{
// The message with the operating-system error iError as its cause and the
// full path as its only argument.
ZBase::Message FileFailure(unsigned iError, const char* ipcFormat, const wchar_t* ipcPath);

[[noreturn]] void ThrowFileFailure(unsigned iError, const char* ipcFormat, const wchar_t* ipcPath);
// For the transfer formats: the byte count, then the full path.
[[noreturn]] void ThrowTransferFailure(unsigned iError, const char* ipcFormat, unsigned long iCount,
                                       const wchar_t* ipcPath);
// A transfer that moved fewer bytes than asked, without an operating-system cause.
[[noreturn]] void ThrowShortTransfer(const char* ipcFormat, unsigned long iMissing, const wchar_t* ipcPath);
}  // namespace ZFileSystem
