/*
 * Checks the functions that add an attribute to an ODBC connection string, and the lookup of an
 * attribute's value. Results are compared as whole strings, so the order, spelling and spaces of
 * what the user wrote must survive.
 */
#include "zdb/connectionstring.h"

#include <gtest/gtest.h>

#include "zbase/textconversion.h"

TEST(ConnectionString, MySQLConnectionsGetTheMultiStatementFlag)
{
    // The flag is one bit, merged into a number that is already there: 3 becomes 67108867, and a
    // value that has the bit stays as it is. Otherwise the attribute is appended, with a semicolon
    // before it unless the string is empty or ends in one.
    const struct
    {
        const char* mGiven;
        const char* mExpected;
    } lCases[] = {
        {"Driver={MariaDB Unicode};Server=h;Pwd=x", "Driver={MariaDB Unicode};Server=h;Pwd=x;OPTION=67108864"},
        {"Driver={MariaDB Unicode};Pwd=x;", "Driver={MariaDB Unicode};Pwd=x;OPTION=67108864"},
        {"Driver={MariaDB Unicode};OPTION=3;Pwd=x", "Driver={MariaDB Unicode};OPTION=67108867;Pwd=x"},
        {"Driver={MariaDB Unicode};options = 67108864", "Driver={MariaDB Unicode};options = 67108864"},
        {"Option=2", "Option=67108866"},
        // A braced value is no attribute boundary, and a braced OPTION is left alone.
        {"Pwd={a;OPTION=1;b}};c};Server=h", "Pwd={a;OPTION=1;b}};c};Server=h;OPTION=67108864"},
        {"OPTION={4}", "OPTION={4};OPTION=67108864"},
        {"OPTION=abc;Server=h", "OPTION=abc;Server=h;OPTION=67108864"},
        {"", "OPTION=67108864"},
    };
    for (const auto& lCase : lCases)
    {
        ZBase::SQLWString lResult = ZDb::WithMultiStatementOption(ZBase::UTF8ToUTF16<ZBase::SQLWString>(lCase.mGiven));
        EXPECT_EQ(ZBase::UTF16ToUTF8(lResult.data(), lResult.size()), lCase.mExpected) << lCase.mGiven;
    }
}

// "paraccel" connections roll a whole transaction back on an error instead
// of keeping psqlODBC's savepoints; a Protocol the user gave stays.
TEST(ConnectionString, ParAccelConnectionsRollTheTransactionBackOnAnError)
{
    const struct
    {
        const char* mGiven;
        const char* mExpected;
    } lCases[] = {
        {"Driver={PostgreSQL Unicode};Server=h", "Driver={PostgreSQL Unicode};Server=h;Protocol=7.4-1"},
        {"DSN=pg;", "DSN=pg;Protocol=7.4-1"},
        {"Server=h;protocol = 7.4-2", "Server=h;protocol = 7.4-2"},
        {"Pwd={a;Protocol=7.4;b};Server=h", "Pwd={a;Protocol=7.4;b};Server=h;Protocol=7.4-1"},
        {"", "Protocol=7.4-1"},
    };
    for (const auto& lCase : lCases)
    {
        ZBase::SQLWString lResult =
            ZDb::WithRollbackOfTheTransactionOnError(ZBase::UTF8ToUTF16<ZBase::SQLWString>(lCase.mGiven));
        EXPECT_EQ(ZBase::UTF16ToUTF8(lResult.data(), lResult.size()), lCase.mExpected) << lCase.mGiven;
    }
    // The name matches in whatever letter case, and the spaces around name and value are dropped.
    const std::optional<ZBase::SQLWString> lValue =
        ZDb::AttributeValue(ZBase::UTF8ToUTF16<ZBase::SQLWString>("Server=h; PROTOCOL = 7.4-0 ;Pwd=x"), "Protocol");
    ASSERT_TRUE(lValue);
    EXPECT_EQ(ZBase::UTF16ToUTF8(lValue->data(), lValue->size()), "7.4-0");
    // A missing attribute gives an empty optional, which callers can tell from an empty value.
    EXPECT_FALSE(ZDb::AttributeValue(ZBase::UTF8ToUTF16<ZBase::SQLWString>("Server=h"), "Protocol"));
}
