// ExceptionImpl<Message>: the exception of the system-call style. Its text is
// the library's own text, a line feed, and the system's description of the
// error code; its domain is MESSAGE_DOMAIN_UNKNOWN and its id the code.
#pragma once

#include <string>

#include "zbase/debugreport.h"
#include "zbase/message.h"
#include "zbase/process.h"
#include "zbase/textconversion.h"

namespace ZBase
{
template <class M>
class ExceptionImpl : public M
{
public:
    ExceptionImpl(const wchar_t* ipcMessage, unsigned iCode) : M()
    {
        M::SetDomainAndID(MESSAGE_DOMAIN_UNKNOWN, iCode);
        ReturnWString lDescription = GetSystemErrorDescription(iCode);
        Init(ipcMessage, lDescription.c_str());
    }

    ExceptionImpl(const char* ipcText, unsigned iCode) : M()
    {
        M::SetDomainAndID(MESSAGE_DOMAIN_UNKNOWN, iCode);
        ReturnWString lDescription = GetSystemErrorDescription(iCode);
        ReturnWString lText = UTF8ToWideChar(ipcText ? ipcText : "", true);
        Init(lText.c_str(), lDescription.c_str());
    }

private:
    void Init(const wchar_t* ipcMessage, const wchar_t* ipcRelatedMessage)
    {
        try
        {
            Z_ASSERT_TEXT(std::wstring(ipcMessage).length() > 0, "std::wstring( ipcMessage ).length() > 0");
            Z_ASSERT_TEXT(std::wstring(ipcRelatedMessage).length() > 0,
                          "std::wstring( ipcRelatedMessage ).length() > 0");
            std::wstring lText(ipcMessage);
            lText += L"\n";
            lText += ipcRelatedMessage;
            M::SetMessage(lText);
        }
        catch (...)
        {
            // The message keeps its domain and id without the text.
            Z_DEBUG_REPORT();
        }
    }
};
}  // namespace ZBase
