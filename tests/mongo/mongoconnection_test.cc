// Our layer over the MongoDB C driver against the test servers: what each
// operation does, what it throws and what it leaves as the last error text.
#include "sqltest/mongo/mongoconnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqltest/mongo/mongoerror.h"
#include "tests/support/mongoservers.h"

namespace
{
using namespace TestSupport;
using ZSQLTEST::MongoConnection;
using ZSQLTEST::MongoCursor;
using ZSQLTEST::MongoDocument;
using ZSQLTEST::MongoError;

MongoDocument IdDocument(std::int32_t iId)
{
    MongoDocument lDocument;
    lDocument.AppendInt32("_id", iId);
    return lDocument;
}

class MongoConnectionTest : public testing::Test
{
protected:
    void ConnectTo(const std::string& irAddress)
    {
        std::string lError;
        ASSERT_TRUE(mConnection.Connect(irAddress, 5000, lError)) << lError;
        mNamespace = TestNamespace();
        DropCollection(irAddress, mNamespace);
    }

    MongoConnection mConnection;
    std::string mNamespace;
};

TEST_F(MongoConnectionTest, LastErrorTextTellsTheLatestOperationOnly)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    mConnection.Insert(mNamespace, IdDocument(1));
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
    mConnection.Insert(mNamespace, IdDocument(1));
    EXPECT_NE(mConnection.GetLastErrorText().find("E11000"), std::string::npos) << mConnection.GetLastErrorText();
    EXPECT_EQ(mConnection.Count(mNamespace), 1);
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
}

TEST_F(MongoConnectionTest, BatchInsertStopsAtTheFirstRefusedDocument)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    std::vector<MongoDocument> lBatch;
    for (std::int32_t lId : {5, 6, 5, 7}) lBatch.push_back(IdDocument(lId));
    mConnection.Insert(mNamespace, lBatch);
    EXPECT_NE(mConnection.GetLastErrorText().find("E11000"), std::string::npos) << mConnection.GetLastErrorText();
    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    ASSERT_EQ(lDocuments.size(), 2u);
    EXPECT_EQ(lDocuments[0]["_id"]["$numberInt"].asString(), "5");
    EXPECT_EQ(lDocuments[1]["_id"]["$numberInt"].asString(), "6");
}

TEST_F(MongoConnectionTest, QueryReadsTheDocumentsOfItsFilter)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    InsertDocuments(lAddress, mNamespace, {R"({"_id": 1, "a": "x"})", R"({"_id": 2})"});
    for (std::int32_t lId : {1, 3})
    {
        MongoCursor lCursor = mConnection.Query(mNamespace, IdDocument(lId));
        EXPECT_EQ(mConnection.GetLastErrorText(), "");
        int lFound = 0;
        while (lCursor.More())
        {
            EXPECT_NE(lCursor.Next(), nullptr);
            ++lFound;
        }
        EXPECT_EQ(lFound, lId == 1 ? 1 : 0);
    }
}

TEST_F(MongoConnectionTest, UpdateReplacesAndUpsertInserts)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    InsertDocuments(lAddress, mNamespace, {R"({"_id": 1, "old": true})"});
    MongoDocument lReplacement = IdDocument(1);
    lReplacement.AppendString("new", "yes");
    mConnection.Update(mNamespace, IdDocument(1), lReplacement, false);
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
    // Without upsert a missing document stays missing.
    mConnection.Update(mNamespace, IdDocument(2), IdDocument(2), false);
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
    MongoDocument lQuery;
    lQuery.AppendString("_id", "text");
    mConnection.Update(mNamespace, lQuery, lQuery, true);
    EXPECT_EQ(mConnection.GetLastErrorText(), "");

    std::vector<Json::Value> lDocuments = ReadDocuments(lAddress, mNamespace);
    ASSERT_EQ(lDocuments.size(), 2u);
    EXPECT_FALSE(lDocuments[0].isMember("old"));
    EXPECT_EQ(lDocuments[0]["new"].asString(), "yes");
    EXPECT_EQ(lDocuments[1]["_id"].asString(), "text");
}

TEST_F(MongoConnectionTest, EvalRunsTheScriptInTheDatabase)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    const std::string lCollection = mNamespace.substr(mNamespace.find('.') + 1);
    EXPECT_TRUE(mConnection.Eval("kestrum", "db." + lCollection + ".insert({_id:0, a:1})"));
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
    EXPECT_EQ(mConnection.Count(mNamespace), 1);
    EXPECT_FALSE(mConnection.Eval("kestrum", "throw new Error('no')"));
    EXPECT_NE(mConnection.GetLastErrorText().find("no"), std::string::npos);
}

// An old server runs a script whose insert is refused without failing the
// command; the WriteResult that the script returns tells of it.
TEST_F(MongoConnectionTest, EvalFailsWhenTheScriptsInsertIsRefused)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    const std::string lCollection = mNamespace.substr(mNamespace.find('.') + 1);
    ASSERT_TRUE(mConnection.Eval("kestrum", "db." + lCollection + ".insert({_id:0, a:1})"));
    for (const std::string lInsert : {"{_id:0, a:2}", "[{_id:1}, {_id:0}, {_id:2}]"})
    {
        EXPECT_FALSE(mConnection.Eval("kestrum", "db." + lCollection + ".insert(" + lInsert + ")")) << lInsert;
        EXPECT_NE(mConnection.GetLastErrorText().find("E11000"), std::string::npos) << mConnection.GetLastErrorText();
    }
    EXPECT_EQ(mConnection.Count(mNamespace), 2);
    // A script that returns anything else succeeds.
    EXPECT_TRUE(mConnection.Eval("kestrum", "({n: 1, writeErrors: 'not a list'})"));
    EXPECT_EQ(mConnection.GetLastErrorText(), "");
}

TEST_F(MongoConnectionTest, EvalFailsOnACurrentServer)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::MODERN);
    ConnectTo(lAddress);
    EXPECT_FALSE(mConnection.Eval("kestrum", "1"));
    EXPECT_NE(mConnection.GetLastErrorText().find("no such command"), std::string::npos)
        << mConnection.GetLastErrorText();
}

TEST_F(MongoConnectionTest, CountFailureThrows)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::OLD);
    ConnectTo(lAddress);
    // The server refuses an empty collection name; the part before the
    // first "." is the database.
    EXPECT_THROW(mConnection.Count("kestrum"), MongoError);
    EXPECT_THROW(mConnection.Count(".collection"), MongoError);
    EXPECT_THROW(mConnection.Count(""), MongoError);
}

TEST_F(MongoConnectionTest, LostConnectionThrows)
{
    KESTRUM_REQUIRE_MONGO_SERVER(lAddress, MongoServerKind::CLOSING);
    ConnectTo(lAddress);
    // The server serves five operations on this connection, then closes it.
    for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(mConnection.Count(mNamespace)) << i;
    EXPECT_THROW(mConnection.Insert(mNamespace, IdDocument(1)), MongoError);
}

TEST(MongoConnection, UnconnectedConnectionThrowsOnEveryOperation)
{
    MongoConnection lConnection;
    std::string lError;
    EXPECT_FALSE(lConnection.Connect("127.0.0.1:bad", 5000, lError));
    EXPECT_FALSE(lError.empty());
    EXPECT_FALSE(lConnection.IsConnected());
    EXPECT_THROW(lConnection.Count("a.b"), MongoError);
    EXPECT_THROW(lConnection.Query("a.b", IdDocument(1)), MongoError);
    EXPECT_THROW(lConnection.Insert("a.b", IdDocument(1)), MongoError);
    EXPECT_THROW(lConnection.Insert("a.b", std::vector<MongoDocument>(1)), MongoError);
    EXPECT_THROW(lConnection.Update("a.b", IdDocument(1), IdDocument(1), true), MongoError);
    EXPECT_THROW(lConnection.Eval("a", "1"), MongoError);
    EXPECT_FALSE(lConnection.GetLastErrorText().empty());
}
}  // namespace
