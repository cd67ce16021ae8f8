/*
 * Finds the MongoDB test servers and prepares and reads their collections through libmongoc. An
 * address comes from the port file in the servers' folder and is given out only after a ping has
 * succeeded. The collection helpers take that address and a "database.collection" name, and each
 * opens its own client. Documents are compared as canonical extended JSON: ReadDocumentTexts
 * produces it from the server's documents and CanonicalText from a test's own JSON, so equal
 * documents give equal texts.
 */
#include "tests/support/mongoservers.h"

#include <gtest/gtest.h>
#include <mongoc/mongoc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sqltest/mongo/mongohandles.h"

namespace TestSupport
{
namespace
{
// Empty when the servers' variable is not set.
std::string ServersFolder()
{
    // std::getenv gives null for an unset variable, from which no std::string may be built. A
    // variable set to nothing counts as unset for the callers too.
    const char* lpcFolder = std::getenv("KESTRUM_MONGO_TEST_SERVERS");
    return lpcFolder ? lpcFolder : "";
}

const char* FolderName(MongoServerKind iKind)
{
    switch (iKind)
    {
        case MongoServerKind::OLD:
            return "old";
        case MongoServerKind::MODERN:
            return "modern";
        case MongoServerKind::CLOSING:
            return "closing";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "old";
}

using ClientPtr = ZSQLTEST::MongoClientPtr;
using CollectionPtr = ZSQLTEST::MongoCollectionPtr;

ClientPtr MakeClient(const std::string& irAddress)
{
    mongoc_init();
    // With retries off, a cut connection shows up as a failed call instead of being hidden by a
    // second attempt. The selection timeout limits the wait for a dead server to about 3 s, where
    // the driver's default is 30 s.
    std::string lUri = "mongodb://" + irAddress + "/?retryReads=false&retryWrites=false&serverSelectionTimeoutMS=3000";
    ClientPtr lClientPtr(mongoc_client_new(lUri.c_str()));
    // Under version 2 a server's error carries the server's own code, which DropCollection
    // examines.
    if (lClientPtr) mongoc_client_set_error_api(lClientPtr.get(), MONGOC_ERROR_API_VERSION_2);
    return lClientPtr;
}

CollectionPtr GetCollection(mongoc_client_t* ipClient, const std::string& irNamespace)
{
    // Only the first dot separates: "kestrum.a.b" is collection "a.b" in database "kestrum". The
    // name must contain a dot; without one, both parts would be the whole name.
    std::string::size_type lDot = irNamespace.find('.');
    return CollectionPtr(mongoc_client_get_collection(ipClient, irNamespace.substr(0, lDot).c_str(),
                                                      irNamespace.substr(lDot + 1).c_str()));
}

bool Answers(const std::string& irAddress)
{
    ClientPtr lClientPtr = MakeClient(irAddress);
    if (!lClientPtr) return false;
    // Creating a client does not connect yet, so it takes a command to learn whether the server is
    // there.
    bson_t* lpPing = BCON_NEW("ping", BCON_INT32(1));
    bson_error_t lError;
    bool lAnswered = mongoc_client_command_simple(lClientPtr.get(), "admin", lpPing, NULL, NULL, &lError);
    bson_destroy(lpPing);
    return lAnswered;
}
}  // namespace

std::string MongoServerAddress(MongoServerKind iKind)
{
    if (ServersFolder().empty()) return std::string();
    std::ifstream lPortFile(ServersFolder() + "/" + FolderName(iKind) + "/port");
    std::string lPort;
    // Extraction stops at white space, so a line end after the port does not get into the address.
    // It fails for a missing file as well as for an empty one.
    if (!(lPortFile >> lPort)) return std::string();
    std::string lAddress = "127.0.0.1:" + lPort;
    // The port file can outlive its server, so the ping decides, not the file.
    return Answers(lAddress) ? lAddress : std::string();
}

std::string HowToStartMongoServers()
{
    if (ServersFolder().empty())
        return "KESTRUM_MONGO_TEST_SERVERS is not set: start the servers with scripts/servers.sh up and source "
               "${KESTRUM_SERVERS_DIR:-/tmp/kestrum-servers}/env.sh";
    return "The MongoDB test servers in " + ServersFolder() +
           " do not answer: start them with scripts/servers.sh up (or scripts/mongo-server.sh start)";
}

std::string TestNamespace()
{
    // gtest has a current test only while one runs, so call this from a test or its fixture, not
    // from a static initializer.
    const testing::TestInfo* lpInfo = testing::UnitTest::GetInstance()->current_test_info();
    std::string lName = std::string(lpInfo->test_suite_name()) + "_" + lpInfo->name();
    // Suite "MongoRun" with test "Insert/0" gives "kestrum.mongorun_insert_0". Names that differ
    // only in case or punctuation end up in the same collection. The casts matter because
    // std::isalnum is undefined for negative char values.
    for (char& lrChar : lName)
        lrChar = std::isalnum(static_cast<unsigned char>(lrChar))
                     ? static_cast<char>(std::tolower(static_cast<unsigned char>(lrChar)))
                     : '_';
    return "kestrum." + lName;
}

void DropCollection(const std::string& irAddress, const std::string& irNamespace)
{
    ClientPtr lClientPtr = MakeClient(irAddress);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_TRUE(lClientPtr);
    // Declared after the client, so it is destroyed before it; a collection handle must not
    // outlive its client.
    CollectionPtr lCollectionPtr = GetCollection(lClientPtr.get(), irNamespace);
    bson_error_t lError;
    // Dropping a collection that does not exist is no failure here.
    if (!mongoc_collection_drop(lCollectionPtr.get(), &lError))
    {
        // Either sign is enough, so a reply with the message but another code passes too.
        ASSERT_TRUE(lError.code == 26 || std::string(lError.message).find("ns not found") != std::string::npos)
            << lError.message;
    }
}

std::int64_t CountDocuments(const std::string& irAddress, const std::string& irNamespace)
{
    ClientPtr lClientPtr = MakeClient(irAddress);
    EXPECT_TRUE(lClientPtr);
    // EXPECT_TRUE does not return, so the null client has to be stopped here. The result -1 cannot
    // be mistaken for a count and is also what the driver returns on an error.
    if (!lClientPtr) return -1;
    CollectionPtr lCollectionPtr = GetCollection(lClientPtr.get(), irNamespace);
    bson_error_t lError;
    const std::int64_t lCount =
        mongoc_collection_estimated_document_count(lCollectionPtr.get(), NULL, NULL, NULL, &lError);
    EXPECT_GE(lCount, 0) << lError.message;
    return lCount;
}

std::vector<std::string> ReadDocumentTexts(const std::string& irAddress, const std::string& irNamespace)
{
    std::vector<std::string> lTexts;
    ClientPtr lClientPtr = MakeClient(irAddress);
    EXPECT_TRUE(lClientPtr);
    if (!lClientPtr) return lTexts;
    CollectionPtr lCollectionPtr = GetCollection(lClientPtr.get(), irNamespace);
    bson_t lFilter = BSON_INITIALIZER;
    ZSQLTEST::MongoCursorPtr lCursorPtr(mongoc_collection_find_with_opts(lCollectionPtr.get(), &lFilter, NULL, NULL));
    const bson_t* lpDocument = NULL;
    // The cursor owns the document and may reuse it at the next step, so its text is copied out
    // within the loop.
    while (mongoc_cursor_next(lCursorPtr.get(), &lpDocument))
    {
        char* lpcJson = bson_as_canonical_extended_json(lpDocument, NULL);
        lTexts.push_back(lpcJson);
        bson_free(lpcJson);
    }
    bson_error_t lError;
    // mongoc_cursor_next returns false both at the end and on an error; only this check tells a
    // complete list from one that broke off.
    EXPECT_FALSE(mongoc_cursor_error(lCursorPtr.get(), &lError)) << lError.message;
    bson_destroy(&lFilter);
    return lTexts;
}

std::vector<Json::Value> ReadDocuments(const std::string& irAddress, const std::string& irNamespace)
{
    std::vector<Json::Value> lDocuments;
    for (const std::string& lrText : ReadDocumentTexts(irAddress, irNamespace))
    {
        Json::Value lValue;
        std::istringstream lJson(lrText);
        std::string lErrors;
        // A text that does not parse fails the test but still adds a value, so the result keeps
        // one element for each text.
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), lJson, &lValue, &lErrors)) << lErrors;
        lDocuments.push_back(lValue);
    }
    return lDocuments;
}

std::string CanonicalText(const std::string& irJson)
{
    bson_error_t lError;
    // Parsing and printing again removes differences of spelling: a plain 5 becomes {"$numberInt":
    // "5"} and spacing is made uniform. Member order stays, so a comparison of texts also checks
    // the order.
    bson_t* lpDocument = bson_new_from_json(reinterpret_cast<const uint8_t*>(irJson.data()),
                                            static_cast<ssize_t>(irJson.size()), &lError);
    EXPECT_NE(lpDocument, nullptr) << lError.message << ": " << irJson;
    if (lpDocument == NULL) return std::string();
    char* lpcJson = bson_as_canonical_extended_json(lpDocument, NULL);
    std::string lText(lpcJson);
    bson_free(lpcJson);
    bson_destroy(lpDocument);
    return lText;
}

std::string InsertDocumentText(const std::string& irIdJson)
{
    // irIdJson is pasted in as it is, so a string id must bring its own quotes. The array repeats
    // the values of kTestData without "extra"; a change to either must be made in both.
    return CanonicalText(R"({"_id": )" + irIdJson + R"(, "data": [
        {"name": "alpha", "category": "first", "id": "A-1", "created_time": "2026-01-02 03:04:05"},
        {"name": "beta", "category": "second", "id": "B-2", "created_time": "2026-06-07 08:09:10"}]})");
}

std::string InsertDocumentText(int iId)
{
    return InsertDocumentText(R"({"$numberInt": ")" + std::to_string(iId) + R"("})");
}

void InsertDocuments(const std::string& irAddress, const std::string& irNamespace,
                     const std::vector<std::string>& irJsonDocuments)
{
    for (const std::string& lrJson : irJsonDocuments)
    {
        // The client is made inside the loop, so a long list does not add up operations on one
        // connection, which the closing server would cut.
        ClientPtr lClientPtr = MakeClient(irAddress);
        ASSERT_TRUE(lClientPtr);
        CollectionPtr lCollectionPtr = GetCollection(lClientPtr.get(), irNamespace);
        bson_error_t lError;
        bson_t* lpDocument = bson_new_from_json(reinterpret_cast<const uint8_t*>(lrJson.data()),
                                                static_cast<ssize_t>(lrJson.size()), &lError);
        ASSERT_NE(lpDocument, nullptr) << lError.message;
        bool lInserted = mongoc_collection_insert_one(lCollectionPtr.get(), lpDocument, NULL, NULL, &lError);
        // Freed before the assertion, because a failed ASSERT_TRUE returns at once and would leak
        // the document.
        bson_destroy(lpDocument);
        ASSERT_TRUE(lInserted) << lError.message;
    }
}
}  // namespace TestSupport
