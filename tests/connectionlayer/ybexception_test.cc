#include "codefromybimport/ybexception.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

namespace
{
Json::Value Parse(const char* ipcText)
{
    Json::Value lValue;
    Json::Reader().parse(ipcText, lValue);
    return lValue;
}
}  // namespace

TEST(YbException, CarriesItsTextAndIsCaughtByReference)
{
    try
    {
        throw ZSQLTEST::YbExceptionImpl(L"Connection refused: Grüße");
    }
    catch (ZSQLTEST::YbException& irCaught)
    {
        EXPECT_STREQ(irCaught.GetMessage(), L"Connection refused: Grüße");
        ZSQLTEST::YbExceptionImpl lCopy(static_cast<ZSQLTEST::YbExceptionImpl&>(irCaught));
        EXPECT_STREQ(lCopy.GetMessage(), L"Connection refused: Grüße");
    }
}

TEST(YbException, TakesTheTypeAndMessageOfAServiceErrorReply)
{
    const struct
    {
        const char* mJson;
        const wchar_t* mExpected;
    } lCases[] = {
        {R"({"error": {"type": "AuthError", "message": "bad token \u00e9"}})", L"AuthError:bad token é"},
        {R"({"error_code": 17, "error_msg": "x"})", L":"},
        {R"({"error": "plain"})", L":"},
        {R"({"result": 1})", L""},
        {R"([1, 2])", L""},
    };
    for (const auto& lCase : lCases)
        EXPECT_STREQ(ZSQLTEST::YbExceptionImpl(Parse(lCase.mJson)).GetMessage(), lCase.mExpected) << lCase.mJson;
}
