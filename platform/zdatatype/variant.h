// ZDataType::Variant: the value type of the maker's libraries. It holds
// nothing, an integer, a floating-point number or a text, and converts on
// every use: integers give their plain decimal text, texts of numbers give
// numbers, a text gives itself back.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "zbase/returnstrings.h"

namespace ZDataType
{
class Variant
{
public:
    // Column type codes of the database library (9 is text).
    enum DATA_TYPE
    {
        DT_EMPTY = 0,
        DT_INT16 = 1,
        DT_INT32 = 2,
        DT_INT64 = 3,
        DT_FLOAT = 4,
        DT_DOUBLE = 5,
        DT_BOOL = 6,
        DT_DATETIME = 7,
        DT_BINARY = 8,
        DT_WSTRING = 9,
        DT_STRING = 10,
    };

    Variant() = default;
    Variant(const wchar_t* ipcText);
    Variant(const std::wstring& irText);
    Variant(const char* ipcText);
    Variant(const std::string& irText);
    Variant(int iValue);
    Variant(short iValue);
    Variant(float iValue);
    Variant(double iValue);
    Variant(std::int64_t iValue);
    Variant(bool iValue);

    Variant& operator=(int iValue);
    Variant& operator=(double iValue);
    Variant& operator=(const char* ipcText);
    Variant& operator=(const std::string& irText);

    DATA_TYPE GetType() const;
    bool IsEmpty() const { return mValue.index() == 0; }
    bool IsText() const;

    // Numbers from texts are parsed as decimal (a leading sign, digits, an
    // optional fraction and exponent); a text that is no number gives 0.
    // Out-of-range values saturate at the limits of the target type.
    int ToInt() const;
    unsigned ToUnsigned() const;
    short ToShort() const;
    double ToDouble() const;
    std::int64_t ToInt64() const;
    bool ToBool() const;

    operator int() const { return ToInt(); }
    operator unsigned() const { return ToUnsigned(); }
    operator short() const { return ToShort(); }
    operator double() const { return ToDouble(); }
    operator std::int64_t() const { return ToInt64(); }

    ZBase::ReturnString ToString() const;
    ZBase::ReturnWString ToWString() const;

    bool operator==(const Variant& irOther) const { return mValue == irOther.mValue; }

private:
    // Texts are kept in UTF-8.
    std::variant<std::monostate, std::int64_t, double, std::string, bool> mValue;
    DATA_TYPE mType = DT_EMPTY;
};
}  // namespace ZDataType
