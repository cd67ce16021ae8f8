/*
 * Builds message texts out of a format, its arguments and other messages. Arguments are only
 * stored as they arrive; placeholders are filled each time the text is asked for, so format and
 * arguments may still change until then. A message holds copies of its cause and of the failures
 * put before it, and rendering walks that tree recursively.
 */
#include "zbase/message.h"

#include "zbase/process.h"
#include "zbase/textconversion.h"

namespace ZBase
{
std::wstring FillPlaceholders(const std::wstring& irFormat, const std::vector<std::wstring>& irArguments)
{
    std::wstring lText;
    lText.reserve(irFormat.size() + 32);
    // One pass over the format: inserted text is not scanned again, so a "%1" inside an argument
    // stays as it is. Only one digit counts, so "%10" with the argument "x" gives "x0".
    for (std::size_t i = 0; i < irFormat.size(); ++i)
    {
        if (irFormat[i] == L'%' && i + 1 < irFormat.size() && irFormat[i + 1] >= L'1' && irFormat[i + 1] <= L'9')
        {
            std::size_t lIndex = static_cast<std::size_t>(irFormat[i + 1] - L'1');
            if (lIndex < irArguments.size())
            {
                lText += irArguments[lIndex];
                ++i;
                continue;
            }
        }
        lText += irFormat[i];
    }
    return lText;
}

Message::Message() : mDomain(MESSAGE_DOMAIN_UNKNOWN), mID(0) {}

Message::Message(MessageDomain iDomain, unsigned iID, const char* ipcFormat) : mDomain(iDomain), mID(iID)
{
    if (ipcFormat) mFormat = UTF8ToWideChar(ipcFormat, false).c_str();
}

Message::Message(MessageDomain iDomain, unsigned iID, const wchar_t* ipcFormat) : mDomain(iDomain), mID(iID)
{
    if (ipcFormat) mFormat = ipcFormat;
}

Message Message::WrapBy(MessageDomain iDomain, unsigned iID, const char* ipcFormat) const
{
    Message lWrapper(iDomain, iID, ipcFormat);
    // The cause is a copy, so later changes to this message do not reach the wrapper.
    lWrapper.mpCause = std::make_shared<const Message>(*this);
    return lWrapper;
}

Message& Message::operator<<(const std::wstring& irText)
{
    mArguments.push_back(irText);
    return *this;
}

Message& Message::operator<<(const wchar_t* ipcText)
{
    // Null still takes up a place, which keeps the numbers of the arguments after it.
    mArguments.emplace_back(ipcText ? ipcText : L"");
    return *this;
}

Message& Message::operator<<(unsigned long iNumber)
{
    mArguments.push_back(std::to_wstring(iNumber));
    return *this;
}

void Message::PrependBy(const Message& irFailure)
{
    mPrepended.insert(mPrepended.begin(), irFailure);
}

void Message::SetDomainAndID(MessageDomain iDomain, unsigned iID)
{
    mDomain = iDomain;
    mID = iID;
}

void Message::SetMessage(const std::wstring& irText)
{
    mFormat = irText;
    // Old arguments would otherwise fill the placeholders of the new text. Cause and collected
    // failures stay.
    mArguments.clear();
}

std::wstring Message::GetOwnText() const
{
    if (mFormat.empty() && mDomain == MESSAGE_DOMAIN_WIN32_API) return GetSystemErrorDescription(mID).c_str();

    return FillPlaceholders(mFormat, mArguments);
}

std::wstring Message::GetMessage() const
{
    std::wstring lText;
    auto lAppendLine = [&lText](const std::wstring& irLine)
    {
        // Empty parts add no blank line.
        if (irLine.empty()) return;
        if (!lText.empty()) lText += L'\n';
        lText += irLine;
    };
    for (const Message& lFailure : mPrepended) lAppendLine(lFailure.GetMessage());
    lAppendLine(GetOwnText());
    if (mpCause) lAppendLine(mpCause->GetMessage());
    return lText;
}
}  // namespace ZBase
