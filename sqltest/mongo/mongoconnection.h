// MongoConnection: one client connection to a MongoDB server, owned by one
// worker (made in the main thread, then used only by the worker's thread).
// The operations are those of the old client: count, query, insert one or
// many, replace with or without upsert, and a server-side script.
//
// Two kinds of failure, as the old client had them:
// - the operation could not be carried out (never connected, connection
//   lost, a namespace without database): MongoError is thrown;
// - the server answered with an error (a duplicate key, an unknown command,
//   a failed script): nothing is thrown, and GetLastErrorText tells it.
// The last error text belongs to the latest operation: empty after one that
// succeeded.
#pragma once

#include <mongoc/mongoc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sqltest/mongo/mongocursor.h"
#include "sqltest/mongo/mongodocument.h"
#include "sqltest/mongo/mongohandles.h"

namespace ZSQLTEST
{
class MongoConnection
{
public:
    MongoConnection();
    MongoConnection(const MongoConnection&) = delete;
    MongoConnection& operator=(const MongoConnection&) = delete;
    ~MongoConnection() = default;

    // Connects to "host[:port]" or a mongodb:// URI and waits for the
    // server's handshake. On failure returns false with the reason in
    // orError and stays unconnected. iWaitLimitMs bounds every wait of this
    // connection on the server, unless the address sets its own time-outs
    // (MakeMongoUri); a wait that runs out throws MongoError.
    bool Connect(const std::string& irAddress, std::int32_t iWaitLimitMs, std::string& orError);
    bool IsConnected() const { return mClientPtr != nullptr; }

    // The namespace is "database.collection", split at its first ".".
    // The collection's document count (the server's count command).
    // Throws MongoError for every failure, the server's included.
    std::int64_t Count(const std::string& irNamespace);
    // Runs the query and fetches its first batch.
    MongoCursor Query(const std::string& irNamespace, const MongoDocument& irFilter);
    void Insert(const std::string& irNamespace, const MongoDocument& irDocument);
    // All documents in one call, in their order; stops at the first refused.
    void Insert(const std::string& irNamespace, const std::vector<MongoDocument>& irDocuments);
    // Replaces the one document that irQuery finds by irReplacement; with
    // iUpsert, inserts irReplacement when there is none.
    void Update(const std::string& irNamespace, const MongoDocument& irQuery, const MongoDocument& irReplacement,
                bool iUpsert);
    // Runs a server-side script in a database ($eval); false when the
    // server reports a failure, or when the script returns a WriteResult
    // with a write error (a refused insert of the script).
    bool Eval(const std::string& irDatabase, const std::string& irScript);

    const std::string& GetLastErrorText() const { return mLastErrorText; }

private:
    mongoc_client_t* RequireClient();
    mongoc_collection_t* GetCollection(const std::string& irNamespace);
    // Records the outcome of an operation; throws for a failure of the
    // connection itself.
    void Settle(bool iSucceeded, const bson_error_t& irError, const bson_t* ipReply);

    // Drops the collection handle before the client it came from.
    void Disconnect();

    MongoClientPtr mClientPtr;
    // The collection handle of the namespace used last; declared after the
    // client, so that it goes first.
    MongoCollectionPtr mCollectionPtr;
    std::string mCollectionNamespace;
    // Kept between batches.
    MongoBatchPointers mBatchPointers;
    MongoDocument mUpsertOptions;
    std::string mLastErrorText;
};
}  // namespace ZSQLTEST
