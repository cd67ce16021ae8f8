#include "sqltest/configvalues.h"

#include <cctype>
#include <limits>

namespace ZSQLTEST
{
namespace
{
std::wstring Widen(const char* ipcAscii)
{
    return std::wstring(ipcAscii, ipcAscii + std::char_traits<char>::length(ipcAscii));
}

// One count as strtoul reads it on a platform whose unsigned long has 32
// bits. ioPos stays where it was when no digits follow.
std::uint32_t ReadCount(const std::string& irText, std::size_t& ioPos)
{
    std::size_t lPos = ioPos;
    while (lPos < irText.size() && std::isspace(static_cast<unsigned char>(irText[lPos]))) ++lPos;
    bool lNegative = false;
    if (lPos < irText.size() && (irText[lPos] == '+' || irText[lPos] == '-')) lNegative = irText[lPos++] == '-';
    if (lPos >= irText.size() || !std::isdigit(static_cast<unsigned char>(irText[lPos]))) return 0;

    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t lMagnitude = 0;
    for (; lPos < irText.size() && std::isdigit(static_cast<unsigned char>(irText[lPos])); ++lPos)
        if (lMagnitude <= kMax) lMagnitude = lMagnitude * 10 + static_cast<std::uint64_t>(irText[lPos] - '0');
    ioPos = lPos;
    if (lMagnitude > kMax) return static_cast<std::uint32_t>(kMax);
    std::uint32_t lValue = static_cast<std::uint32_t>(lMagnitude);
    return lNegative ? 0u - lValue : lValue;
}
}  // namespace

Json::Value ReadSection(const Json::Value& irParent, const char* ipcKey, const std::wstring& irName)
{
    const Json::Value& lValue = irParent[ipcKey];
    if (!lValue.isNull() && !lValue.isObject()) throw ConfigValueError{irName + L": not an object"};
    return lValue;
}

int ReadIntValue(const Json::Value& irSection, const char* ipcKey)
{
    const Json::Value& lValue = irSection[ipcKey];
    switch (lValue.type())
    {
        case Json::nullValue:
            return 0;
        case Json::booleanValue:
            return lValue.asBool() ? 1 : 0;
        case Json::intValue:
        case Json::uintValue:
            if (lValue.isInt()) return lValue.asInt();
            break;
        case Json::realValue:
        {
            double lReal = lValue.asDouble();
            if (lReal >= std::numeric_limits<int>::min() && lReal <= std::numeric_limits<int>::max())
                return static_cast<int>(lReal);
            break;
        }
        default:
            break;
    }
    throw ConfigValueError{};
}

double ReadDoubleValue(const Json::Value& irSection, const char* ipcKey)
{
    const Json::Value& lValue = irSection[ipcKey];
    switch (lValue.type())
    {
        case Json::nullValue:
            return 0.0;
        case Json::booleanValue:
            return lValue.asBool() ? 1.0 : 0.0;
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return lValue.asDouble();
        default:
            throw ConfigValueError{};
    }
}

std::string ReadNameValue(const Json::Value& irSection, const char* ipcKey)
{
    const Json::Value& lValue = irSection[ipcKey];
    switch (lValue.type())
    {
        case Json::nullValue:
            return std::string();
        case Json::booleanValue:
            return lValue.asBool() ? "true" : "false";
        case Json::stringValue:
            return lValue.asCString();
        default:
            throw ConfigValueError{};
    }
}

std::string ReadTextValue(const Json::Value& irSection, const char* ipcSectionName, const char* ipcKey)
{
    std::wstring lName = Widen(ipcSectionName) + L"." + Widen(ipcKey);
    if (!irSection.isMember(ipcKey)) throw ConfigValueError{lName + L": missing"};
    const Json::Value& lValue = irSection[ipcKey];
    if (!lValue.isString()) throw ConfigValueError{lName + L": not a string"};
    return lValue.asCString();
}

std::vector<std::uint32_t> ParseSQLTypes(const std::string& irText)
{
    std::vector<std::uint32_t> lCounts;
    std::size_t lPos = 0;
    while (lPos < irText.size())
    {
        if (irText[lPos] == ',') ++lPos;
        std::size_t lStart = lPos;
        lCounts.push_back(ReadCount(irText, lPos));
        // Reading nothing is an empty field only before a comma or at the end.
        if (lPos == lStart && lPos < irText.size() && irText[lPos] != ',')
            throw ConfigValueError{L"SQLSimulate.SQLTypes: no count at position " + std::to_wstring(lPos + 1)};
    }
    return lCounts;
}
}  // namespace ZSQLTEST
