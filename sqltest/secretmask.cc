#include "sqltest/secretmask.h"

#include <cstddef>

namespace ZSQLTEST
{
namespace
{
template <class C>
C LowerAscii(C iChar)
{
    return (iChar >= C('A') && iChar <= C('Z')) ? C(iChar - C('A') + C('a')) : iChar;
}

template <class C>
bool IsKeyChar(C iChar)
{
    return (iChar >= C('a') && iChar <= C('z')) || (iChar >= C('A') && iChar <= C('Z')) ||
           (iChar >= C('0') && iChar <= C('9')) || iChar == C('_');
}

template <class C>
bool IsBlank(C iChar)
{
    return iChar == C(' ') || iChar == C('\t');
}

template <class S>
bool MatchesKeyAt(const S& irText, std::size_t iPos, const char* ipcLowerKey)
{
    for (; *ipcLowerKey; ++ipcLowerKey, ++iPos)
        if (iPos >= irText.size() || LowerAscii(irText[iPos]) != typename S::value_type(*ipcLowerKey)) return false;
    return true;
}

template <class S>
void Replace(S& irText, std::size_t iBegin, std::size_t iEnd)
{
    static const typename S::value_type kMask[] = {'*', '*', '*', 0};
    irText.replace(iBegin, iEnd - iBegin, kMask);
}

// The end of an ODBC value starting at iPos: a braced value ends after its
// closing brace ("}}" is an escaped brace), a plain one at the next ';'.
// Anything between a closing brace and the next ';' is taken as well.
template <class S>
std::size_t OdbcValueEnd(const S& irText, std::size_t iPos)
{
    using C = typename S::value_type;
    if (iPos < irText.size() && irText[iPos] == C('{'))
    {
        std::size_t lPos = iPos + 1;
        for (;;)
        {
            lPos = irText.find(C('}'), lPos);
            if (lPos == S::npos) return irText.size();
            if (lPos + 1 < irText.size() && irText[lPos + 1] == C('}'))
            {
                lPos += 2;
                continue;
            }
            iPos = lPos + 1;
            break;
        }
    }
    std::size_t lSemicolon = irText.find(C(';'), iPos);
    return lSemicolon == S::npos ? irText.size() : lSemicolon;
}

template <class S>
void MaskOdbcPasswords(S& irText)
{
    using C = typename S::value_type;
    for (std::size_t lPos = 0; lPos < irText.size(); ++lPos)
    {
        if (lPos > 0 && IsKeyChar(irText[lPos - 1])) continue;
        for (const char* lpcKey : {"password", "pwd"})
        {
            if (!MatchesKeyAt(irText, lPos, lpcKey)) continue;
            std::size_t lValue = lPos + std::char_traits<char>::length(lpcKey);
            while (lValue < irText.size() && IsBlank(irText[lValue])) ++lValue;
            if (lValue >= irText.size() || irText[lValue] != C('=')) continue;
            ++lValue;
            Replace(irText, lValue, OdbcValueEnd(irText, lValue));
            lPos = lValue + 2;
            break;
        }
    }
}

// Masks the part between the first ':' and the last '@' of [iBegin, iEnd).
template <class S>
void MaskUserInfoPassword(S& irText, std::size_t iBegin, std::size_t iEnd)
{
    using C = typename S::value_type;
    if (iEnd <= iBegin) return;
    std::size_t lAt = irText.rfind(C('@'), iEnd - 1);
    if (lAt == S::npos || lAt < iBegin) return;
    std::size_t lColon = irText.find(C(':'), iBegin);
    if (lColon == S::npos || lColon >= lAt) return;
    Replace(irText, lColon + 1, lAt);
}

template <class S>
void MaskAddressPasswords(S& irText)
{
    using C = typename S::value_type;
    static const C kScheme[] = {':', '/', '/', 0};
    static const C kAddressEnd[] = {' ', '\t', '\r', '\n', '"', '\'', 0};
    std::size_t lScheme = irText.find(kScheme);
    if (lScheme == S::npos)
    {
        // A bare "user:password@host[:port]": the user part before the first
        // ':' has none of an ODBC string's '=' or ';'.
        std::size_t lColon = irText.find(C(':'));
        if (lColon == S::npos || irText.find_first_of(S{C('='), C(';')}) < lColon) return;
        MaskUserInfoPassword(irText, 0, irText.size());
        return;
    }
    for (; lScheme != S::npos; lScheme = irText.find(kScheme, lScheme + 1))
    {
        std::size_t lBegin = lScheme + 3;
        std::size_t lEnd = irText.find_first_of(kAddressEnd, lBegin);
        MaskUserInfoPassword(irText, lBegin, lEnd == S::npos ? irText.size() : lEnd);
    }
}

template <class S>
S Mask(S iText)
{
    MaskOdbcPasswords(iText);
    MaskAddressPasswords(iText);
    return iText;
}
}  // namespace

std::wstring MaskSecrets(const std::wstring& irText)
{
    return Mask(irText);
}
std::string MaskSecrets(const std::string& irText)
{
    return Mask(irText);
}
}  // namespace ZSQLTEST
