// The MongoDB test servers of these tests and a plain libmongoc client to
// look into them. scripts/servers.sh starts the servers with the SQL ones
// and names their folder in env.sh (KESTRUM_MONGO_TEST_SERVERS); each one
// writes its port to <folder>/<name>/port. A test skips when its server
// does not answer.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
enum class MongoServerKind
{
    OLD,      // a server before 4.2: $eval works
    MODERN,   // a current server: $eval is an unknown command
    CLOSING,  // closes each connection at its sixth operation
};

// "127.0.0.1:PORT", or empty when that server does not answer.
std::string MongoServerAddress(MongoServerKind iKind);
// What a skipped test says.
std::string HowToStartMongoServers();

// A namespace of its own for each test: "kestrum.<test name>", lower case.
std::string TestNamespace();

// Plain driver calls, each over a fresh connection (so the closing server
// never cuts one short). Failures are reported as test failures.
void DropCollection(const std::string& irAddress, const std::string& irNamespace);
// The number of documents (the driver's estimated count).
std::int64_t CountDocuments(const std::string& irAddress, const std::string& irNamespace);
// The collection's documents in the server's order as the driver's
// canonical extended JSON ({"$numberInt": "5"} for a 32-bit 5), member
// order kept.
std::vector<std::string> ReadDocumentTexts(const std::string& irAddress, const std::string& irNamespace);
// The same, parsed (member order lost).
std::vector<Json::Value> ReadDocuments(const std::string& irAddress, const std::string& irNamespace);
// The canonical text of a document given as JSON.
std::string CanonicalText(const std::string& irJson);
// The canonical text of a document of the insert worker (and of the upsert
// worker): "_id" (given as JSON) and the "data" array of kTestData.
std::string InsertDocumentText(const std::string& irIdJson);
std::string InsertDocumentText(int iId);

void InsertDocuments(const std::string& irAddress, const std::string& irNamespace,
                     const std::vector<std::string>& irJsonDocuments);
}  // namespace TestSupport

// Skips the test when the server does not answer; sets lAddress otherwise.
#define KESTRUM_REQUIRE_MONGO_SERVER(lAddress, iKind)                    \
    const std::string lAddress = TestSupport::MongoServerAddress(iKind); \
    if (lAddress.empty()) GTEST_SKIP() << TestSupport::HowToStartMongoServers()
