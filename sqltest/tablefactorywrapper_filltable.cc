// TableFactoryWrapper::FillTable: the generated rows of a work item. Each
// cell text comes from the sample values, chosen by the column's ODBC SQL
// data type; numbers and texts get the two-digit row number and the table
// suffix appended, so that every row of every table differs.
#include <algorithm>
#include <array>
#include <iostream>

#include "sqltest/tablefactorywrapper.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"

namespace
{
// FillTable never makes more rows than this per call.
constexpr int kMaxFillRows = 100;

enum class CellRule
{
    kValueRowAndSuffix,  // the sample value, the row number, the suffix
    kValueOnly,          // the sample value alone
    kFixedText,          // a constant date or timestamp
    kUnhandled,          // a type this generator has no value for
};

// The sample values that cells are made from, in the order of kSampleKeys.
enum SampleKey
{
    kBigint,
    kFloat,
    kInt,
    kChar,
    kTinyint,
    kSmall,
    kSampleKeyCount,
};
const std::array<const char*, kSampleKeyCount> kSampleKeys = {"bigint", "float", "int", "char", "tinyint", "small"};

const ZBase::SQLWString kDateText = u"2111-11-11";
const ZBase::SQLWString kTimestampText = u"2111-11-11 11:11:11";

struct CellPlan_t
{
    CellRule mRule = CellRule::kUnhandled;
    SampleKey mKey = kBigint;
    const ZBase::SQLWString* mpFixedText = nullptr;
};

// The rule for one column type.
CellPlan_t PlanFor(ZSQLTEST::DataType iType)
{
    using namespace ZSQLTEST;
    switch (iType)
    {
        case TYPE_WLONGVARCHAR:
        case TYPE_WVARCHAR:
        case TYPE_BIT:
        case TYPE_BIGINT:
        case TYPE_LONGVARCHAR:
        case TYPE_VARCHAR:
            return {CellRule::kValueRowAndSuffix, kBigint, nullptr};
        case TYPE_NUMERIC:
        case TYPE_DECIMAL:
        case TYPE_FLOAT:
        case TYPE_REAL:
        case TYPE_DOUBLE:
            return {CellRule::kValueRowAndSuffix, kFloat, nullptr};
        case TYPE_INTEGER:
            return {CellRule::kValueRowAndSuffix, kInt, nullptr};
        case TYPE_CHAR:
        case TYPE_WCHAR:
            return {CellRule::kValueOnly, kChar, nullptr};
        case TYPE_TINYINT:
            return {CellRule::kValueOnly, kTinyint, nullptr};
        case TYPE_SMALLINT:
            return {CellRule::kValueOnly, kSmall, nullptr};
        case TYPE_DATE:
        case TYPE_TYPE_DATE:
            return {CellRule::kFixedText, kBigint, &kDateText};
        case TYPE_TIME:
        case TYPE_TIMESTAMP:
        case TYPE_TYPE_TIME:
        case TYPE_TYPE_TIMESTAMP:
            return {CellRule::kFixedText, kBigint, &kTimestampText};
        default:
            return {};
    }
}

void ReportUnhandledType(const std::wstring& irColumnName)
{
    std::wcout << L"This type is not handle in the code, add it :" << irColumnName << L".\n\t"
               << L"Add in TableFactoryWrapper in function FillTable" << std::endl;
    Z_DEBUG_REPORT();
}
}  // namespace

void TableFactoryWrapper::FillTable(const std::vector<std::wstring>& irNames,
                                    const std::vector<ZSQLTEST::DataType>& irTypes, ZSQLTEST::SampleValues& irValues,
                                    int iRowCount, ZBase::SQLWString iSuffix)
{
    Z_ASSERT_TEXT(irNames.size() == irTypes.size(), "irNames.size() == irTypes.size()");
    const std::size_t lColumnCount = std::min(irNames.size(), irTypes.size());
    const int lRowCount = std::min(iRowCount, kMaxFillRows);

    // Everything that is the same in every row is worked out once: the rule
    // of each column, the column it fills (the first of that name) and the
    // text of each sample value used.
    std::vector<CellPlan_t> lPlans(lColumnCount);
    std::vector<std::size_t> lTargets(lColumnCount, mNames.size());
    std::array<ZBase::SQLWString, kSampleKeyCount> lSampleTexts;
    std::array<bool, kSampleKeyCount> lSampleTextReady{};
    for (std::size_t lColumn = 0; lColumn < lColumnCount; ++lColumn)
    {
        CellPlan_t& lPlan = lPlans[lColumn];
        lPlan = PlanFor(irTypes[lColumn]);
        auto lTarget = std::find(mNames.begin(), mNames.end(), irNames[lColumn]);
        lTargets[lColumn] = static_cast<std::size_t>(lTarget - mNames.begin());
        bool lUsesSample = lPlan.mRule == CellRule::kValueRowAndSuffix || lPlan.mRule == CellRule::kValueOnly;
        if (lUsesSample && !lSampleTextReady[lPlan.mKey] && lRowCount > 0)
        {
            // A missing key is added as an empty value, whose text is empty.
            const ZDataType::Variant& lValue = irValues[kSampleKeys[lPlan.mKey]];
            lSampleTexts[lPlan.mKey] = ZBase::WideToUTF16<ZBase::SQLWString>(lValue.ToWString().str());
            lSampleTextReady[lPlan.mKey] = true;
        }
    }

    for (int lRow = 0; lRow < lRowCount; ++lRow)
    {
        const char16_t lRowText[2] = {static_cast<char16_t>(u'0' + lRow / 10), static_cast<char16_t>(u'0' + lRow % 10)};
        for (std::size_t lColumn = 0; lColumn < lColumnCount; ++lColumn)
        {
            const CellPlan_t& lPlan = lPlans[lColumn];
            if (lPlan.mRule == CellRule::kUnhandled)
            {
                // The cell stays without a text and is stored as NULL.
                ReportUnhandledType(irNames[lColumn]);
                continue;
            }
            if (lTargets[lColumn] >= mValues.size()) continue;  // no column of that name

            CellText_t& lCell = mValues[lTargets[lColumn]];
            if (lPlan.mRule == CellRule::kFixedText)
                lCell.mText = *lPlan.mpFixedText;
            else
                lCell.mText = lSampleTexts[lPlan.mKey];
            if (lPlan.mRule == CellRule::kValueRowAndSuffix)
            {
                lCell.mText.append(lRowText, 2);
                lCell.mText += iSuffix;
            }
            lCell.mIsSet = true;
        }
        CommitRow();
    }
}
