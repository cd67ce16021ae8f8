// The program's exception: thrown by value when a connection cannot be
// made, caught by reference.
#pragma once

#include <string>

namespace Json
{
class Value;
}

namespace ZSQLTEST
{
class YbException
{
public:
    virtual const wchar_t* GetMessage() const = 0;

protected:
    ~YbException() = default;  // never deleted through the interface
};

class YbExceptionImpl : public YbException
{
public:
    explicit YbExceptionImpl(const wchar_t* ipcMessage) : mMessage(ipcMessage ? ipcMessage : L"") {}
    explicit YbExceptionImpl(std::wstring iMessage) : mMessage(std::move(iMessage)) {}
    YbExceptionImpl(const YbExceptionImpl& irOther) : mMessage(irOther.GetMessage()) {}
    YbExceptionImpl& operator=(const YbExceptionImpl&) = default;
    // From a service's JSON error reply: "<error.type>:<error.message>" when
    // the value has a member "error", "error_code" or "error_msg"; an empty
    // message otherwise.
    explicit YbExceptionImpl(const Json::Value& irValue);
    ~YbExceptionImpl() = default;

    const wchar_t* GetMessage() const override { return mMessage.c_str(); }

private:
    std::wstring mMessage;
};
}  // namespace ZSQLTEST
