// The data document that the insert and upsert workers build from the test
// data: {"data": [...]} with the four string members of each element.
#include <gtest/gtest.h>
#include <json/json.h>

#include <ostream>
#include <string>

#include "sqltest/mongodbthread.h"

namespace
{
using ZSQLTEST::MongoDBThread;
using ZSQLTEST::MongoDocument;

// The canonical text of a document given as JSON, for exact comparisons
// (member order included).
std::string Canonical(const std::string& irJson)
{
    return MongoDocument::FromJson(irJson).ToJson();
}

struct DataCase
{
    const char* mName;
    const char* mTestData;
    const char* mExpected;
};

// gtest shows the case by its name.
void PrintTo(const DataCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class BuildDataDocumentTest : public testing::TestWithParam<DataCase>
{
};

TEST_P(BuildDataDocumentTest, GivesTheFourStringMembersOfEachElement)
{
    EXPECT_EQ(MongoDBThread::BuildDataDocument(GetParam().mTestData).ToJson(), Canonical(GetParam().mExpected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildDataDocumentTest,
    testing::Values(DataCase{"TwoElementsInFileOrderWithOnlyTheFourMembers",
                             R"({"title": "t", "data": [
                     {"created_time": "c1", "id": "i1", "extra": 5, "category": "k1", "name": "n1"},
                     {"name": "n2", "category": "k2", "id": "i2", "created_time": "c2", "more": {"a": 1}}]})",
                             R"({"data": [{"name": "n1", "category": "k1", "id": "i1", "created_time": "c1"},
                              {"name": "n2", "category": "k2", "id": "i2", "created_time": "c2"}]})"},
                    DataCase{"AbsentAndNullMembersAreEmpty", R"({"data": [{"name": "n", "id": null}]})",
                             R"({"data": [{"name": "n", "category": "", "id": "", "created_time": ""}]})"},
                    DataCase{"TruthValuesAreTheirWords", R"({"data": [{"name": true, "category": false}]})",
                             R"({"data": [{"name": "true", "category": "false", "id": "", "created_time": ""}]})"},
                    DataCase{"NullElementGivesEmptyMembers", R"({"data": [null]})",
                             R"({"data": [{"name": "", "category": "", "id": "", "created_time": ""}]})"},
                    DataCase{"NoDataMemberGivesAnEmptyArray", R"({"title": "t"})", R"({"data": []})"},
                    DataCase{"DataStringGivesAnEmptyArray", R"({"data": "text"})", R"({"data": []})"},
                    DataCase{"DataNumberGivesAnEmptyArray", R"({"data": 12})", R"({"data": []})"},
                    DataCase{"EmptyTextGivesAnEmptyArray", "", R"({"data": []})"},
                    DataCase{"UnparsableTextGivesAnEmptyArray", "not json at all", R"({"data": []})"},
                    DataCase{"CommentsAreAccepted", "// test data\n{\"data\": [{\"name\": \"n\" /* first */}]}",
                             R"({"data": [{"name": "n", "category": "", "id": "", "created_time": ""}]})"}),
    [](const testing::TestParamInfo<DataCase>& irInfo) { return std::string(irInfo.param.mName); });

struct FailureCase
{
    const char* mName;
    const char* mTestData;
};

// gtest shows the case by its name.
void PrintTo(const FailureCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class BuildDataDocumentFailureTest : public testing::TestWithParam<FailureCase>
{
};

// The members must be texts: the worker ends on anything else.
TEST_P(BuildDataDocumentFailureTest, MemberThatIsNoTextThrows)
{
    try
    {
        MongoDBThread::BuildDataDocument(GetParam().mTestData);
        FAIL() << "no exception";
    }
    catch (const Json::LogicError& irError)
    {
        EXPECT_STREQ(irError.what(), "Type is not convertible to string");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildDataDocumentFailureTest,
                         testing::Values(FailureCase{"NumberId", R"({"data": [{"name": "n", "id": 5}]})"},
                                         FailureCase{"RealName", R"({"data": [{"name": 1.5}]})"},
                                         FailureCase{"ArrayCategory", R"({"data": [{"category": []}]})"},
                                         FailureCase{"ObjectCreatedTime", R"({"data": [{"created_time": {}}]})"},
                                         FailureCase{"SecondElement", R"({"data": [{"id": "ok"}, {"id": 7}]})"}),
                         [](const testing::TestParamInfo<FailureCase>& irInfo)
                         { return std::string(irInfo.param.mName); });
}  // namespace
