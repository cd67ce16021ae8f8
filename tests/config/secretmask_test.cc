#include "sqltest/secretmask.h"

#include <gtest/gtest.h>

#include <string>

#include "zbase/textconversion.h"

namespace
{
struct MaskCase
{
    const char* mText;
    const char* mMasked;
};

const MaskCase kMaskCases[] = {
    {"DSN=pg;UID=tester;PWD=secret", "DSN=pg;UID=tester;PWD=***"},
    {"DSN=pg;pwd=secret;UID=tester", "DSN=pg;pwd=***;UID=tester"},
    {"Driver={PostgreSQL Unicode};Password=secret;Port=5432", "Driver={PostgreSQL Unicode};Password=***;Port=5432"},
    {"DSN=pg; PassWord = secret ;UID=u", "DSN=pg; PassWord =***;UID=u"},
    {"DSN=pg;PWD={se;cr}}et};UID=u", "DSN=pg;PWD=***;UID=u"},
    {"DSN=pg;PWD={unterminated;UID=u", "DSN=pg;PWD=***"},
    {"DSN=pg;PWD=", "DSN=pg;PWD=***"},
    {"PWD=a;PWD=b", "PWD=***;PWD=***"},
    // Keys that only end in PWD or start with it are other keys.
    {"DSN=pg;OLDPWD=keep;PWDX=keep", "DSN=pg;OLDPWD=keep;PWDX=keep"},
    {"DSN=pg;UID=me@corp;Server=db:5432", "DSN=pg;UID=me@corp;Server=db:5432"},
    {"tester:secret@localhost:27017", "tester:***@localhost:27017"},
    {"tester:p@ss:w@localhost", "tester:***@localhost"},
    {"mongodb://tester:secret@localhost:27017/db", "mongodb://tester:***@localhost:27017/db"},
    {"mongodb+srv://tester:secret@cluster/?x=1", "mongodb+srv://tester:***@cluster/?x=1"},
    {"connect to 'mongodb://u:secret@h' failed", "connect to 'mongodb://u:***@h' failed"},
    {"mongodb://tester@localhost", "mongodb://tester@localhost"},
    {"localhost:27017", "localhost:27017"},
    {"localhost", "localhost"},
    {"", ""},
};

TEST(MaskSecrets, HidesPasswordsAndKeepsTheRest)
{
    for (const MaskCase& lCase : kMaskCases)
    {
        EXPECT_EQ(ZSQLTEST::MaskSecrets(std::string(lCase.mText)), lCase.mMasked) << lCase.mText;
        std::wstring lWide = ZBase::UTF8ToWideChar(lCase.mText).str();
        EXPECT_EQ(ZSQLTEST::MaskSecrets(lWide), ZBase::UTF8ToWideChar(lCase.mMasked).str()) << lCase.mText;
    }
}

TEST(MaskSecrets, KeepsNonAsciiTextOutsideTheSecret)
{
    EXPECT_EQ(ZSQLTEST::MaskSecrets(std::wstring(L"DSN=b\u00e4r;PWD=g\u00e9heim;UID=\u00fc")),
              L"DSN=b\u00e4r;PWD=***;UID=\u00fc");
}
}  // namespace
