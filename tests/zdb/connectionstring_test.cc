#include "zdb/connectionstring.h"

#include <gtest/gtest.h>

#include "zbase/textconversion.h"

TEST(ConnectionString, MySQLConnectionsGetTheMultiStatementFlag)
{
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
