// Texts handed out by the base library. The caller copies them or uses
// c_str() within the same statement.
#pragma once

#include <string>

namespace ZBase
{
class ReturnWString
{
public:
    ReturnWString() = default;
    explicit ReturnWString(const wchar_t* ipcText) : mText(ipcText ? ipcText : L"") {}
    ReturnWString(std::size_t iCount, const wchar_t* ipcText) : mText(ipcText, iCount) {}
    explicit ReturnWString(std::wstring iText) : mText(std::move(iText)) {}

    const wchar_t* c_str() const { return mText.c_str(); }
    std::size_t length() const { return mText.length(); }
    const std::wstring& str() const { return mText; }

private:
    std::wstring mText;
};

class ReturnString
{
public:
    ReturnString() = default;
    explicit ReturnString(const char* ipcText) : mText(ipcText ? ipcText : "") {}
    explicit ReturnString(std::string iText) : mText(std::move(iText)) {}

    const char* c_str() const { return mText.c_str(); }
    std::size_t length() const { return mText.length(); }
    const std::string& str() const { return mText; }

private:
    std::string mText;
};
}  // namespace ZBase
