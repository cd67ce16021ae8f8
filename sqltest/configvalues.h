// How the configuration takes each kind of value from its JSON document,
// and how it reads the SQLTypes counts.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZSQLTEST
{
// A value the load cannot take. mDetail names the key and what was wrong;
// it is empty where the read error alone is reported.
struct ConfigValueError
{
    std::wstring mDetail;
};

// A member object. Absent or null reads as an object without members;
// any other kind fails with "<name>: not an object".
Json::Value ReadSection(const Json::Value& irParent, const char* ipcKey, const std::wstring& irName);

// int: an integer or a real within the signed 32-bit range (a real is
// truncated toward zero), true 1, false 0, null or absent 0.
int ReadIntValue(const Json::Value& irSection, const char* ipcKey);
// double: any number, true 1.0, false 0.0, null or absent 0.0.
double ReadDoubleValue(const Json::Value& irSection, const char* ipcKey);
// name: a string, null or absent the empty text, true "true", false "false".
std::string ReadNameValue(const Json::Value& irSection, const char* ipcKey);
// text: a string and nothing else; fails with "<section>.<key>: missing"
// or "<section>.<key>: not a string". The text ends at its first NUL.
std::string ReadTextValue(const Json::Value& irSection, const char* ipcSectionName, const char* ipcKey);

// Reads counts separated by commas: an empty field gives 0, blanks before
// a number are skipped, a sign is taken as strtoul takes it with a 32-bit
// unsigned long (so -1 gives 4294967295) and a number too large for 32 bits
// gives 4294967295. A character that starts no count and is no comma
// fails with "SQLSimulate.SQLTypes: no count at position <n>".
std::vector<std::uint32_t> ParseSQLTypes(const std::string& irText);
}  // namespace ZSQLTEST
