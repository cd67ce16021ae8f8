// ZBase::Message: the maker's message value. A domain and an id, a text
// with "%1", "%2" placeholders filled by operator<<, an optional cause
// (WrapBy) and failures collected in front of it (PrependBy).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ZBase
{
enum MessageDomain
{
    MESSAGE_DOMAIN_UNKNOWN = 0,
    MESSAGE_DOMAIN_SERVER = 1,
    MESSAGE_DOMAIN_WIN32_API = 2,  // the operating system's error codes (errno here)
};

// The format with "%1" .. "%9" replaced by the arguments in order; a
// placeholder without an argument stays as it is.
std::wstring FillPlaceholders(const std::wstring& irFormat, const std::vector<std::wstring>& irArguments);

class Message
{
public:
    Message();
    // A null ipcFormat leaves the text empty; a system-domain message then
    // renders as the system's description of its id.
    Message(MessageDomain iDomain, unsigned iID, const char* ipcFormat);
    Message(MessageDomain iDomain, unsigned iID, const wchar_t* ipcFormat);
    virtual ~Message() = default;

    // The current message becomes the cause of a new one, which is returned.
    Message WrapBy(MessageDomain iDomain, unsigned iID, const char* ipcFormat) const;

    // Fill the next placeholder.
    Message& operator<<(const std::wstring& irText);
    Message& operator<<(const wchar_t* ipcText);
    Message& operator<<(unsigned long iNumber);

    // Put a failure in front of the ones collected here so far.
    void PrependBy(const Message& irFailure);

    void SetDomainAndID(MessageDomain iDomain, unsigned iID);
    void SetMessage(const std::wstring& irText);

    MessageDomain GetDomain() const { return mDomain; }
    unsigned GetID() const { return mID; }
    const Message* GetCause() const { return mpCause.get(); }
    const std::vector<Message>& GetPrepended() const { return mPrepended; }

    // This message's own text with its arguments, without cause or collected ones.
    std::wstring GetOwnText() const;
    // The full text: collected failures first (latest first), then the own
    // text, then the cause, one per line.
    std::wstring GetMessage() const;

private:
    MessageDomain mDomain;
    unsigned mID;
    std::wstring mFormat;
    std::vector<std::wstring> mArguments;
    std::shared_ptr<const Message> mpCause;
    std::vector<Message> mPrepended;
};
}  // namespace ZBase
