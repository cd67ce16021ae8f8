#include "filesystem/PrivateSource/failure.h"

#include "common/base/defines/exceptionimpl.h"

namespace ZFileSystem
{
void ThrowSystemCallFailure(const std::wstring& irText, unsigned iError)
{
    throw ZBase::ExceptionImpl<ZBase::Message>(irText.c_str(), iError);
}

void ThrowSystemCallFailure(const std::string& irText, unsigned iError)
{
    throw ZBase::ExceptionImpl<ZBase::Message>(irText.c_str(), iError);
}

ZBase::Message FormattedFailure(unsigned iError, const char* ipcFormat)
{
    const ZBase::Message lCause(ZBase::MESSAGE_DOMAIN_WIN32_API, iError, static_cast<const char*>(nullptr));
    return lCause.WrapBy(ZBase::MESSAGE_DOMAIN_SERVER, FILE_SYSTEM_MESSAGE_ID, ipcFormat);
}

ZBase::Message ShortTransferFailure(const char* ipcFormat)
{
    return ZBase::Message(ZBase::MESSAGE_DOMAIN_SERVER, FILE_SYSTEM_MESSAGE_ID, ipcFormat);
}

void CollectFailure(ZBase::Message* ipCollector, const ZBase::Message& irFailure)
{
    if (ipCollector) ipCollector->PrependBy(irFailure);
}
}  // namespace ZFileSystem
