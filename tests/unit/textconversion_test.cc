/*
 * Checks the conversions between UTF-8, wide and UTF-16 text from two sides: valid text must
 * survive the tested routes unchanged, and malformed text must turn into U+FFFD instead of
 * failing. The wide checks count one element per code point, so they need a 32-bit wchar_t.
 */
#include "zbase/textconversion.h"

#include <gtest/gtest.h>

#include "common/base/defines/allocator.h"

using ZBase::SQLWString;

TEST(TextConversion, RoundTripsBetweenUtf8WideAndUtf16)
{
    const std::string lUtf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a é € 😀
    std::wstring lWide = ZBase::UTF8ToWideChar(lUtf8).str();
    ASSERT_EQ(lWide.size(), 4u);
    EXPECT_EQ(lWide[3], static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(ZBase::WideCharToUTF8(lWide).str(), lUtf8);

    SQLWString lSql = ZBase::WideToUTF16<SQLWString>(lWide);
    ASSERT_EQ(lSql.size(), 5u);  // the emoji takes a surrogate pair
    EXPECT_EQ(lSql[3], 0xD83D);
    EXPECT_EQ(lSql[4], 0xDE00);
    EXPECT_EQ(ZBase::UTF16ToWide(lSql.data(), lSql.size()), lWide);
    EXPECT_EQ(ZBase::UTF16ToUTF8(lSql.data(), lSql.size()), lUtf8);
    EXPECT_EQ(ZBase::UTF8ToUTF16<SQLWString>(lUtf8), lSql);
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters)
{
    struct Case
    {
        std::string mInput;
        std::wstring mExpected;
    };
    // A whole malformed sequence gives one U+FFFD, not one per byte: the four bytes f4 90 80 80
    // become a single character.
    const Case lCases[] = {
        {"\xff", L"\uFFFD"},
        {"a\xc3", L"a\uFFFD"},            // cut short
        {"\xc0\xaf", L"\uFFFD"},          // over-long form
        {"\xed\xa0\x80", L"\uFFFD"},      // encoded surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD"},  // past U+10FFFF
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& lCase : lCases) EXPECT_EQ(ZBase::UTF8ToWideChar(lCase.mInput).str(), lCase.mExpected);

    // The low surrogate comes before the high one, so the two form no pair and each is replaced on
    // its own.
    const char16_t lLoneSurrogate[] = {u'x', 0xDC00, 0xD800};
    EXPECT_EQ(ZBase::UTF16ToWide(lLoneSurrogate, 3), L"x\uFFFD\uFFFD");
    EXPECT_EQ(ZBase::WideCharToUTF8(std::wstring(1, static_cast<wchar_t>(0x110000))).str(), "\xef\xbf\xbd");
}
