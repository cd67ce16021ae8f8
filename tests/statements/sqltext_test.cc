// How values go into SQL text, without a server: the placeholder filling,
// the escaping, the searches that skip quoted names, the UPDATE-text parser
// and the special-update registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codefromybimport/numberflags.h"
#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"
#include "codefromybimport/odbcwrapper_sqltext.h"
#include "tests/support/debugreports.h"
#include "tests/support/sqlservers.h"
#include "zbase/debugreport.h"

using TestSupport::Sql;
using TestSupport::Utf8;
using ZSQLTEST::ODBCWrapper;

namespace
{
struct FillCase_t
{
    const char* mName;
    const char* mText;
    std::vector<const char*> mValues;
    std::vector<bool> mNumberFlags;
    ZDb::DATABASE_TYPE mType;
    const char* mExpected;
};

std::string Fill(const FillCase_t& irCase)
{
    ZBase::SQLWString lText = Sql(irCase.mText);
    ZBase::SQLWString lSearch = ZSQLTEST::MakeSearchText(lText, irCase.mType);
    std::vector<ZBase::SQLWString> lValues;
    for (const char* lpcValue : irCase.mValues) lValues.push_back(Sql(lpcValue));
    ZSQLTEST::MarkedText lMarked(lText, lSearch, lValues.size());
    ZBase::SQLWString lFilled;
    lMarked.AppendFilled(
        lFilled, [&](std::size_t i) { return ZSQLTEST::SQLView(lValues[i]); },
        [&](std::size_t i) { return static_cast<bool>(irCase.mNumberFlags[i]); }, irCase.mType);
    return Utf8(lFilled);
}

constexpr ZDb::DATABASE_TYPE kParAccel = ZDb::DBTypeParAccel;
constexpr ZDb::DATABASE_TYPE kMySQL = ZDb::DBTypeMySQL;
}  // namespace

TEST(PlaceholderFilling, FillsTheMarksFromTheLastOneBackwards)
{
    const FillCase_t lCases[] = {
        {"right to left, empty number as NULL",
         "insert into t values (?,?)",
         {"5", ""},
         {true, true},
         kParAccel,
         "insert into t values (5,NULL)"},
        {"empty text under a false flag", "x = ?", {""}, {false}, kParAccel, "x = ''"},
        {"a mark inside a value is not filled again",
         "a=?, b=?",
         {"what?", "7"},
         {false, true},
         kParAccel,
         "a='what?', b=7"},
        {"surplus marks stay on the left", "? ? ?", {"1"}, {true}, kParAccel, "? ? 1"},
        {"no values leave the text as it is", "a=?", {}, {}, kParAccel, "a=?"},
        {"a quote is doubled", "b=?", {"it's"}, {false}, kParAccel, "b='it''s'"},
        {"a backslash stays for PostgreSQL", "b=?", {"a\\b"}, {false}, kParAccel, "b='a\\b'"},
        {"MySQL doubles backslashes too", "b=?", {"a\\'b"}, {false}, kMySQL, "b='a\\\\''b'"},
        {"a quote cannot end the literal",
         "b=?",
         {"x'; drop table t; --"},
         {false},
         kMySQL,
         "b='x''; drop table t; --'"},
        {"numbers stay unquoted",
         "v (?,?,?)",
         {"-1.5e+10", "+3", ".5"},
         {true, true, true},
         kParAccel,
         "v (-1.5e+10,+3,.5)"},
        {"a time under a number flag is quoted", "t=?", {"12:34:56"}, {true}, kParAccel, "t='12:34:56'"},
        {"text under a number flag cannot add a statement",
         "a=?",
         {"1; drop table t"},
         {true},
         kMySQL,
         "a='1; drop table t'"},
        {"a mark inside a quoted name is none",
         "update \"a?\" set b=? where \"c?\"=1",
         {"2"},
         {true},
         kParAccel,
         "update \"a?\" set b=2 where \"c?\"=1"},
        {"a mark inside a backquoted name is none",
         "update `a?` set `b`=? where `c?`=1",
         {"2"},
         {true},
         kMySQL,
         "update `a?` set `b`=2 where `c?`=1"},
        {"a mark inside a literal is none", "select 'it''s ?', ?", {"3"}, {true}, kParAccel, "select 'it''s ?', 3"},
        {"a MySQL literal with an escaped quote", "select 'a\\'?', ?", {"4"}, {true}, kMySQL, "select 'a\\'?', 4"},
    };
    for (const FillCase_t& lCase : lCases) EXPECT_EQ(Fill(lCase), lCase.mExpected) << lCase.mName;
}

TEST(PlaceholderFilling, ValuesWithoutAMarkAreLeftOut)
{
    TestSupport::CountedDebugReports lReports;
    EXPECT_EQ(Fill({"", "a=?", {"1", "2"}, {true, true}, kParAccel, ""}), "a=2");
    EXPECT_EQ(lReports.Count(), 1u);
}

TEST(PlaceholderFilling, PlainNumbers)
{
    for (const char* lpcNumber : {"0", "-5", "+7", "1.", ".5", "-1.25e-3", "12E+4", "9223372036854775807"})
        EXPECT_TRUE(ZSQLTEST::IsPlainNumber(Sql(lpcNumber))) << lpcNumber;
    for (const char* lpcOther : {"", "-", ".", "1e", "--1", "1-2", " 1", "1 ", "0x1F", "1,5", "NaN", "2024-01-02"})
        EXPECT_FALSE(ZSQLTEST::IsPlainNumber(Sql(lpcOther))) << lpcOther;
}

TEST(PlaceholderFilling, SearchTextIsLowerCaseOutsideQuotesAndKeepsItsLength)
{
    const ZBase::SQLWString lText = Sql("INSERT INTO \"On Duplicate\" (`Key `) Values('A''?')");
    const ZBase::SQLWString lSearch = ZSQLTEST::MakeSearchText(lText, kMySQL);
    ASSERT_EQ(lSearch.size(), lText.size());
    EXPECT_TRUE(lSearch.starts_with(u"insert into \""));
    EXPECT_EQ(lSearch.find(u"on "), ZBase::SQLWString::npos);
    EXPECT_EQ(lSearch.find(u"key "), ZBase::SQLWString::npos);
    EXPECT_EQ(lSearch.find(u'?'), ZBase::SQLWString::npos);
    EXPECT_NE(lSearch.find(u") values("), ZBase::SQLWString::npos);
}

TEST(PlaceholderFilling, EscapeSQLValueEscapesForTheDatabaseType)
{
    EXPECT_EQ(Utf8(ODBCWrapper::EscapeSQLValue(Sql("O'Neil \\ 'x'"), kParAccel)), "O''Neil \\ ''x''");
    EXPECT_EQ(Utf8(ODBCWrapper::EscapeSQLValue(Sql("O'Neil \\ 'x'"), kMySQL)), "O''Neil \\\\ ''x''");
    EXPECT_EQ(Utf8(ODBCWrapper::EscapeSQLValue(Sql("plain"), kMySQL)), "plain");
    EXPECT_EQ(Utf8(ODBCWrapper::EscapeSQLValue(Sql(""), kMySQL)), "");
}

TEST(UpdateTextParser, TakesTheTableAndTheNamesBeforeEachEqualsSign)
{
    struct Case_t
    {
        const wchar_t* mSQL;
        const wchar_t* mTable;
        std::vector<std::wstring> mColumns;
    };
    const Case_t lCases[] = {
        {L"UPDATE t Set a=?,b=? where k=-1000", L"t", {L"a", L"b", L"k"}},
        {L"UPDATE t Set a=?,b=?  where k=-10000", L"t", {L"a", L"b", L"k"}},
        {L"UPDATE   t  Set a = ?", L"t", {L"a"}},
        {L"UPDATE t", L"t", {}},
        {L"UPDATE \"my t\" Set \"a b\"=?,\"c,d\"=?  where \"k\"=-1", L"\"my t\"", {L"\"a b\"", L"\"c,d\"", L"\"k\""}},
    };
    for (const Case_t& lCase : lCases)
    {
        std::wstring lTable = L"old";
        std::vector<std::wstring> lColumns = {L"old"};
        ODBCWrapper::ParseUpdateSQL(lCase.mSQL, lTable, lColumns);
        EXPECT_EQ(lTable, lCase.mTable) << ZBase::WideCharToUTF8(lCase.mSQL).str();
        EXPECT_EQ(lColumns, lCase.mColumns) << ZBase::WideCharToUTF8(lCase.mSQL).str();
    }
}

TEST(SpecialUpdateRegistry, AFirstRegistrationStaysAndKeyCountsAreOverwritten)
{
    const wchar_t* lpcSQL = L"UPDATE registry_test Set a=? where k=?";
    ODBCWrapper::RegisterSpecialUpdate(lpcSQL, L"create ?", L"update ?");
    ODBCWrapper::RegisterSpecialUpdate(lpcSQL, L"create again ?", L"update again ?");
    ODBCWrapper::SetKeyColumnCount(lpcSQL, 1);
    ODBCWrapper::SetKeyColumnCount(lpcSQL, 2);
    ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gSpecialTableLock);
    EXPECT_EQ(ZSQLTEST::gCreateTableSQL[lpcSQL], L"create ?");
    EXPECT_EQ(ZSQLTEST::gSpecialUpdateSQL[lpcSQL], L"update ?");
    EXPECT_EQ(ZSQLTEST::gKeyColumnCount[lpcSQL], 2);
}
