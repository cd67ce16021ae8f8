// The COPY statement that loads a copied file, and the file name it names.
#pragma once

#include <string>

namespace ZSQLTEST
{
// The file's own name: the part of the path after its last "/".
inline std::wstring FileNameOf(const std::wstring& irPath)
{
    const std::size_t lSlash = irPath.rfind(L'/');
    return lSlash == std::wstring::npos ? irPath : irPath.substr(lSlash + 1);
}

// copy <table> from '<server folder><file>' delimiter '|'. The table name
// comes quoted from the work item; the path goes in as an SQL literal.
inline std::wstring CopyStatement(const wchar_t* ipTableName, const std::wstring& irServerFolder,
                                  const std::wstring& irFile)
{
    std::wstring lSingleSQL = L"copy ";
    lSingleSQL += ipTableName;
    lSingleSQL += L" from '";
    for (const std::wstring* lpPart : {&irServerFolder, &irFile})
        for (wchar_t lChar : *lpPart)
        {
            if (lChar == L'\'') lSingleSQL += L'\'';
            lSingleSQL += lChar;
        }
    lSingleSQL += L"' delimiter '|'";
    return lSingleSQL;
}
}  // namespace ZSQLTEST
