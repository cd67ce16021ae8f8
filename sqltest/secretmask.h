// Hides passwords in connection strings before they are shown or logged.
#pragma once

#include <string>

namespace ZSQLTEST
{
// The text with every secret replaced by "***":
// - ODBC: the value of each PWD= or Password= key (keys in any letter case,
//   a {braced} value with "}}" standing for "}", else up to the next ';');
// - MongoDB: the password of "user:password@host", with or without the
//   mongodb:// (or mongodb+srv://) scheme.
// Everything else is kept as it is.
std::wstring MaskSecrets(const std::wstring& irText);
std::string MaskSecrets(const std::string& irText);
}  // namespace ZSQLTEST
