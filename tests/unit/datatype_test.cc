/*
 * Checks the value types and the small base services they stand beside: conversions of a variant
 * between numbers and texts, the size handling of a binary block, date arithmetic, random numbers
 * and GUID texts. Most conversions are tested in both directions, because a text made from a value
 * has to give the same value when it is read again. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "common/base/defines/strongptr.h"
#include "zbase/process.h"
#include "zdatatype/binary.h"
#include "zdatatype/datetime.h"
#include "zdatatype/variant.h"

using ZDataType::Variant;

TEST(Variant, IntegersGivePlainDecimalTextAndBack)
{
    struct Case
    {
        Variant mValue;
        const char* mText;
        std::int64_t mInt64;
    };
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 alone does
    // not fit a signed 64-bit literal.
    const Case lCases[] = {
        {Variant(0), "0", 0},
        {Variant(-42), "-42", -42},
        {Variant(static_cast<short>(-7)), "-7", -7},
        {Variant(std::int64_t{-9223372036854775807LL - 1}), "-9223372036854775808",
         std::numeric_limits<std::int64_t>::min()},
        {Variant(2147483647), "2147483647", 2147483647},
    };
    for (const Case& lCase : lCases)
    {
        EXPECT_STREQ(lCase.mValue.ToString().c_str(), lCase.mText);
        EXPECT_EQ(Variant(lCase.mText).ToInt64(), lCase.mInt64) << lCase.mText;
        EXPECT_EQ(lCase.mValue.ToInt64(), lCase.mInt64);
    }
}

TEST(Variant, TextsOfNumbersConvertAndOtherTextsGiveZero)
{
    // Blanks around a number and a leading plus sign are accepted, and ToInt cuts a fraction off:
    // "2.75" gives 2.
    EXPECT_EQ(Variant("  17 ").ToInt(), 17);
    EXPECT_EQ(Variant("+5").ToInt(), 5);
    EXPECT_EQ(Variant("2.75").ToInt(), 2);
    EXPECT_DOUBLE_EQ(Variant("2.75").ToDouble(), 2.75);
    EXPECT_DOUBLE_EQ(Variant("-1e3").ToDouble(), -1000.0);
    EXPECT_EQ(Variant("abc").ToInt(), 0);
    EXPECT_EQ(Variant("").ToInt(), 0);
    // Trailing letters spoil the whole text, so the leading 12 is not used.
    EXPECT_EQ(Variant("12abc").ToInt(), 0);
    // Out of range saturates instead of wrapping.
    EXPECT_EQ(Variant("99999999999").ToInt(), std::numeric_limits<int>::max());
    // 70000 lies above the short maximum of 32767; a plain cast to 16 bits would give 4464.
    EXPECT_EQ(Variant(std::int64_t{70000}).ToShort(), std::numeric_limits<short>::max());
    // Saturation works at the lower end too: a negative value becomes 0, not 4294967295.
    EXPECT_EQ(Variant(-1).ToUnsigned(), 0u);
    EXPECT_EQ(Variant(1e300).ToInt64(), std::numeric_limits<std::int64_t>::max());
}

TEST(Variant, TextGivesItselfBackInBothWidths)
{
    Variant lWide(L"d\u00e9j\u00e0 vu");
    EXPECT_EQ(std::wstring(lWide.ToWString().c_str()), L"d\u00e9j\u00e0 vu");
    // The narrow form is UTF-8, so each accented letter becomes two bytes.
    EXPECT_STREQ(lWide.ToString().c_str(), "d\xc3\xa9j\xc3\xa0 vu");
    Variant lNarrow(std::string("paraccel"));
    EXPECT_STREQ(lNarrow.ToString().c_str(), "paraccel");
    EXPECT_TRUE(lNarrow.IsText());
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_STREQ(Variant().ToString().c_str(), "");
}

TEST(Variant, FloatingPointTextReadsBackAsTheSameNumber)
{
    EXPECT_STREQ(Variant(0.1).ToString().c_str(), "0.1");
    EXPECT_STREQ(Variant(-2.5f).ToString().c_str(), "-2.5");
    // A third has no finite binary or decimal form, so the text must carry enough digits to lead
    // back to the same double.
    EXPECT_DOUBLE_EQ(Variant(Variant(1.0 / 3).ToString().c_str()).ToDouble(), 1.0 / 3);
}

// Generated cells are a value's text with digits appended: "-1e+05" would
// become "-1e+0500", which no numeric column takes.
TEST(Variant, FloatingPointTextIsPlainDecimal)
{
    const struct
    {
        Variant mValue;
        const char* mpcText;
    } kCases[] = {
        {Variant(-100000.0f), "-100000"},
        {Variant(-214747.0f), "-214747"},
        {Variant(1e20), "100000000000000000000"},
        {Variant(-0.00001), "-0.00001"},
    };
    for (const auto& lCase : kCases) EXPECT_STREQ(lCase.mValue.ToString().c_str(), lCase.mpcText);
    // A 1 followed by 300 digits, with no exponent and no decimal point.
    EXPECT_EQ(Variant(1e300).ToString().str().size(), 301u);
    EXPECT_EQ(Variant(Variant(3.0e38f).ToString().c_str()).ToDouble(), static_cast<double>(3.0e38f));
    EXPECT_DOUBLE_EQ(Variant(Variant(5e-324).ToString().c_str()).ToDouble(), 5e-324);
}

TEST(Binary, ShrinkRestoreAndTheZeroAfterTheData)
{
    ZBase::StrongPtr<ZDataType::Binary> lBlock(ZDataType::CreateBinary(5, nullptr));
    EXPECT_EQ(lBlock->GetSize(), 5u);
    // Copies five letters without a terminator, so the zero that ends the comparison below has to
    // come from the block itself.
    std::memcpy(lBlock->GetData(), "hello", 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(lBlock->GetData()), "hello");
    lBlock->ShrinkBy(2);
    EXPECT_EQ(lBlock->GetSize(), 3u);
    // Only 3 bytes are left; shrinking by more stops at 0 instead of wrapping around to a huge
    // unsigned size.
    lBlock->ShrinkBy(10);
    EXPECT_EQ(lBlock->GetSize(), 0u);
    // Shrinking changes the reported size only, so the full 5 can be brought back.
    lBlock->RestoreFullSize();
    EXPECT_EQ(lBlock->GetSize(), 5u);

    // Even a block of size 0 has one readable byte, the zero after its data.
    ZBase::StrongPtr<ZDataType::Binary> lEmpty(ZDataType::CreateBinary(0, nullptr));
    EXPECT_EQ(lEmpty->GetData()[0], 0);
}

TEST(DateTime, DifferenceInWholeSeconds)
{
    ZDataType::DateTime lStart(2026, 12, 26, 10, 0, 0, 0);
    ZDataType::DateTime lEnd(2026, 12, 26, 10, 1, 1, 900);
    // The difference is 61.9 seconds; the 900 milliseconds are dropped, not rounded up.
    EXPECT_EQ((lEnd - lStart).GetTotalSeconds(), 61);
    EXPECT_EQ(ZDataType::DateTime(1970, 1, 2, 0, 0, 0, 0).GetMillisecondsSinceEpoch(), 86400000);
    // The LL keeps the product in 64 bits: 365 days are 31536000000 milliseconds, too many for 32.
    EXPECT_GT(ZDataType::DateTime::NowUTC().GetMillisecondsSinceEpoch(),
              lStart.GetMillisecondsSinceEpoch() - 86400000LL * 365);
}

TEST(BaseServices, RandomStaysBelowTheBoundAndZeroBoundIsSafe)
{
    EXPECT_EQ(ZBase::GetPseudoRandomInt32(0), 0u);
    EXPECT_EQ(ZBase::GetPseudoRandomInt32(1), 0u);
    bool lSeen[7] = {};
    // With 2000 draws, an even generator practically cannot miss one of seven values.
    for (int i = 0; i < 2000; ++i)
    {
        std::uint32_t lValue = ZBase::GetPseudoRandomInt32(7);
        ASSERT_LT(lValue, 7u);
        lSeen[lValue] = true;
    }
    for (bool lWasSeen : lSeen) EXPECT_TRUE(lWasSeen);
    EXPECT_LE(ZBase::GetPseudoRandomInt32(0xFFFFFFFF), 0xFFFFFFFEu);
}

TEST(BaseServices, GuidTextsAreUniqueAndWellFormed)
{
    std::wstring lFirst = ZBase::GUID().ToWString().c_str();
    std::wstring lSecond = ZBase::GUID().ToWString().c_str();
    EXPECT_EQ(lFirst.size(), 36u);
    EXPECT_NE(lFirst, lSecond);
    EXPECT_EQ(lFirst[8], L'-');
    EXPECT_EQ(std::wstring(ZBase::ToDecimalWString(-12).c_str()), L"-12");
    EXPECT_NE(ZBase::GetCurrentThreadID(), 0u);
}
