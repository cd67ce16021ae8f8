// The two failure styles of the file-system library. The system-call style
// names the failing library function and system call and carries the
// system's description of the error; the formatted style wraps the
// operating-system error with one of the library's narrow formats. Callers
// take the error code right after the failing call and pass it in, so that
// nothing done while the message is built can change it.
#pragma once

#include <string>

#include "zbase/message.h"

namespace ZFileSystem
{
// Every formatted message of the library carries this id.
constexpr unsigned FILE_SYSTEM_MESSAGE_ID = 0x12345678;

// Throws ZBase::ExceptionImpl<ZBase::Message> with the library's text, a
// line feed and the description of iError. The narrow form converts its
// UTF-8 text first.
[[noreturn]] void ThrowSystemCallFailure(const std::wstring& irText, unsigned iError);
[[noreturn]] void ThrowSystemCallFailure(const std::string& irText, unsigned iError);

// The formatted message whose cause is the operating-system error iError;
// the caller adds the arguments in placeholder order.
ZBase::Message FormattedFailure(unsigned iError, const char* ipcFormat);

// A transfer that moved fewer bytes than asked: no operating-system cause.
ZBase::Message ShortTransferFailure(const char* ipcFormat);

// Puts the failure in front of the collected ones; a null collector keeps nothing.
void CollectFailure(ZBase::Message* ipCollector, const ZBase::Message& irFailure);
}  // namespace ZFileSystem
