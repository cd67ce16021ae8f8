/*
 * Keeps a value in one of a few wide forms (64-bit integer, double, UTF-8 text, bool) next to the
 * type code it was made with, and converts on reading. The narrower integer readings go through
 * ToInt64() and then saturate; texts are parsed anew at each numeric reading; wide text is made
 * from ToString(). The stored form decides how a value converts, and among the conversions the
 * type code matters only for printing a float.
 */
#include "zdatatype/variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "zbase/textconversion.h"

namespace ZDataType
{
namespace
{
// Parses the whole text (surrounding blanks allowed) as a number.
bool ParseNumber(const std::string& irText, std::int64_t& orInteger, double& orReal, bool& orIsInteger)
{
    std::size_t lBegin = irText.find_first_not_of(" \t\r\n");
    if (lBegin == std::string::npos) return false;
    std::size_t lEnd = irText.find_last_not_of(" \t\r\n") + 1;
    const char* lpcFirst = irText.data() + lBegin;
    const char* lpcLast = irText.data() + lEnd;
    // from_chars accepts a minus but no plus, so the plus is skipped here.
    if (*lpcFirst == '+') ++lpcFirst;

    // Integers are tried first so that large ones keep every digit. "12.5" stops at the dot and
    // "9223372036854775808" is out of range; both go on to be read as a real.
    auto lInteger = std::from_chars(lpcFirst, lpcLast, orInteger);
    if (lInteger.ec == std::errc() && lInteger.ptr == lpcLast)
    {
        orIsInteger = true;
        return true;
    }
    auto lReal = std::from_chars(lpcFirst, lpcLast, orReal);
    if ((lReal.ec == std::errc() || lReal.ec == std::errc::result_out_of_range) && lReal.ptr == lpcLast)
    {
        orIsInteger = false;
        return true;
    }
    return false;
}

// Compares in 64 bits before narrowing: 70000 as a short gives 32767, and -1 as an unsigned gives
// 0. The limits of T must themselves fit in std::int64_t.
template <class T>
T SaturatingCast(std::int64_t iValue)
{
    if (iValue < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (iValue > static_cast<std::int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(iValue);
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so those cases are
// answered before the cast.
std::int64_t RealToInt64(double iValue)
{
    if (std::isnan(iValue)) return 0;
    if (iValue <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    // As a double this literal rounds to 2^63, one past the largest std::int64_t, hence >= and not
    // >.
    if (iValue >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(iValue);  // truncates toward zero
}
}  // namespace

// Null becomes an empty text, not an empty Variant: IsEmpty() is false and IsText() is true.
Variant::Variant(const wchar_t* ipcText) : Variant(std::wstring(ipcText ? ipcText : L"")) {}
Variant::Variant(const std::wstring& irText)
    : mValue(std::string(ZBase::WideCharToUTF8(irText, false).c_str())), mType(DT_WSTRING)
{
}
Variant::Variant(const char* ipcText) : mValue(std::string(ipcText ? ipcText : "")), mType(DT_STRING) {}
Variant::Variant(const std::string& irText) : mValue(irText), mType(DT_STRING) {}
// The integer types share one 64-bit form; mType alone remembers the width.
Variant::Variant(int iValue) : mValue(std::int64_t{iValue}), mType(DT_INT32) {}
Variant::Variant(short iValue) : mValue(std::int64_t{iValue}), mType(DT_INT16) {}
Variant::Variant(float iValue) : mValue(double{iValue}), mType(DT_FLOAT) {}
Variant::Variant(double iValue) : mValue(iValue), mType(DT_DOUBLE) {}
Variant::Variant(std::int64_t iValue) : mValue(iValue), mType(DT_INT64) {}
Variant::Variant(bool iValue) : mValue(iValue), mType(DT_BOOL) {}

// Assigning replaces the type code along with the value, so a Variant that held text becomes
// DT_INT32 here.
Variant& Variant::operator=(int iValue)
{
    return *this = Variant(iValue);
}
Variant& Variant::operator=(double iValue)
{
    return *this = Variant(iValue);
}
Variant& Variant::operator=(const char* ipcText)
{
    return *this = Variant(ipcText);
}
Variant& Variant::operator=(const std::string& irText)
{
    return *this = Variant(irText);
}

Variant::DATA_TYPE Variant::GetType() const
{
    return mType;
}
bool Variant::IsText() const
{
    return std::holds_alternative<std::string>(mValue);
}

std::int64_t Variant::ToInt64() const
{
    if (auto lpInteger = std::get_if<std::int64_t>(&mValue)) return *lpInteger;
    if (auto lpReal = std::get_if<double>(&mValue)) return RealToInt64(*lpReal);
    if (auto lpBool = std::get_if<bool>(&mValue)) return *lpBool ? 1 : 0;
    if (auto lpText = std::get_if<std::string>(&mValue))
    {
        std::int64_t lInteger = 0;
        double lReal = 0;
        bool lIsInteger = false;
        // A text that is no number reads as 0, the same as an empty Variant.
        if (!ParseNumber(*lpText, lInteger, lReal, lIsInteger)) return 0;
        return lIsInteger ? lInteger : RealToInt64(lReal);
    }
    return 0;
}

double Variant::ToDouble() const
{
    // Integers beyond 2^53 can lose their last digits here.
    if (auto lpInteger = std::get_if<std::int64_t>(&mValue)) return static_cast<double>(*lpInteger);
    if (auto lpReal = std::get_if<double>(&mValue)) return *lpReal;
    if (auto lpBool = std::get_if<bool>(&mValue)) return *lpBool ? 1.0 : 0.0;
    if (auto lpText = std::get_if<std::string>(&mValue))
    {
        std::int64_t lInteger = 0;
        double lReal = 0;
        bool lIsInteger = false;
        if (!ParseNumber(*lpText, lInteger, lReal, lIsInteger)) return 0;
        return lIsInteger ? static_cast<double>(lInteger) : lReal;
    }
    return 0;
}

int Variant::ToInt() const
{
    // A real goes to 64 bits first: 3e9 becomes 3000000000 and then 2147483647.
    return SaturatingCast<int>(ToInt64());
}
short Variant::ToShort() const
{
    return SaturatingCast<short>(ToInt64());
}
unsigned Variant::ToUnsigned() const
{
    return SaturatingCast<unsigned>(ToInt64());
}
bool Variant::ToBool() const
{
    return ToInt64() != 0;
}

ZBase::ReturnString Variant::ToString() const
{
    if (auto lpText = std::get_if<std::string>(&mValue)) return ZBase::ReturnString(*lpText);
    if (auto lpInteger = std::get_if<std::int64_t>(&mValue)) return ZBase::ReturnString(std::to_string(*lpInteger));
    if (auto lpBool = std::get_if<bool>(&mValue)) return ZBase::ReturnString(*lpBool ? "true" : "false");
    if (auto lpReal = std::get_if<double>(&mValue))
    {
        // Plain decimal, never an exponent ("-100000", not "-1e+05"): generated
        // cells append digits to this text, and every numeric column reads
        // it. The shortest such text that reads back as the same number;
        // the longest (5e-324) has 327 characters.
        char lBuffer[400];
        // A float was widened to double when stored; narrowed back, 0.1f prints as "0.1" and not
        // as "0.10000000149011612".
        auto lResult = mType == DT_FLOAT
                           ? std::to_chars(lBuffer, lBuffer + sizeof lBuffer, static_cast<float>(*lpReal),
                                           std::chars_format::fixed)
                           : std::to_chars(lBuffer, lBuffer + sizeof lBuffer, *lpReal, std::chars_format::fixed);
        // to_chars writes no closing zero, so the text ends at the returned pointer.
        return ZBase::ReturnString(std::string(lBuffer, lResult.ptr));
    }
    return ZBase::ReturnString();
}

ZBase::ReturnWString Variant::ToWString() const
{
    return ZBase::UTF8ToWideChar(ToString().str(), false);
}
}  // namespace ZDataType
