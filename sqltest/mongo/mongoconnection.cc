#include "sqltest/mongo/mongoconnection.h"

#include "sqltest/mongo/mongoaddress.h"
#include "sqltest/mongo/mongodriver.h"
#include "sqltest/mongo/mongoerror.h"

namespace ZSQLTEST
{
namespace
{
// A reply document that the driver initialises; destroyed on every path.
class Reply
{
public:
    Reply() { bson_init(&mReply); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { bson_destroy(&mReply); }
    bson_t* Get() { return &mReply; }

private:
    bson_t mReply;
};

// Failures of the connection or the client rather than answers of the
// server: the old client threw for these.
bool IsConnectionFailure(const bson_error_t& irError)
{
    switch (irError.domain)
    {
        case MONGOC_ERROR_CLIENT:
        case MONGOC_ERROR_STREAM:
        case MONGOC_ERROR_PROTOCOL:
        case MONGOC_ERROR_SERVER_SELECTION:
        case MONGOC_ERROR_SASL:
        case MONGOC_ERROR_SCRAM:
            return true;
        default:
            return false;
    }
}

// The error's message, then the messages of the reply's write errors that
// it does not already carry.
std::string ComposeErrorText(const bson_error_t& irError, const bson_t* ipReply)
{
    std::string lText = irError.message;
    bson_iter_t lIter;
    bson_iter_t lErrors;
    for (const char* lpcList : {"writeErrors", "writeConcernErrors"})
    {
        if (ipReply == NULL || !bson_iter_init_find(&lIter, ipReply, lpcList) || !BSON_ITER_HOLDS_ARRAY(&lIter) ||
            !bson_iter_recurse(&lIter, &lErrors))
            continue;
        while (bson_iter_next(&lErrors))
        {
            bson_iter_t lMessage;
            if (!BSON_ITER_HOLDS_DOCUMENT(&lErrors) || !bson_iter_recurse(&lErrors, &lMessage) ||
                !bson_iter_find(&lMessage, "errmsg") || !BSON_ITER_HOLDS_UTF8(&lMessage))
                continue;
            const char* lpcMessage = bson_iter_utf8(&lMessage, NULL);
            if (lText.find(lpcMessage) != std::string::npos) continue;
            lText += lText.empty() ? "" : "; ";
            lText += lpcMessage;
        }
    }
    return lText.empty() ? "the server reported a failure without a message" : lText;
}
}  // namespace

MongoConnection::MongoConnection() : mpClient(NULL), mpCollection(NULL), mpBatchPointers(NULL), mBatchCapacity(0)
{
    StartMongoDriver();
    mUpsertOptions.AppendBool("upsert", true);
}

MongoConnection::~MongoConnection()
{
    if (mpCollection) mongoc_collection_destroy(mpCollection);
    if (mpClient) mongoc_client_destroy(mpClient);
    delete[] mpBatchPointers;
}

bool MongoConnection::Connect(const std::string& irAddress, std::string& orError)
{
    if (mpCollection) mongoc_collection_destroy(mpCollection);
    if (mpClient) mongoc_client_destroy(mpClient);
    mpCollection = NULL;
    mpClient = NULL;
    mCollectionNamespace.clear();

    MongoUriPtr lUriPtr = MakeMongoUri(irAddress, orError);
    if (!lUriPtr) return false;
    mongoc_client_t* lpClient = mongoc_client_new_from_uri(lUriPtr.get());
    if (lpClient == NULL)
    {
        orError = "the driver cannot make a client for this server address";
        return false;
    }
    mongoc_client_set_error_api(lpClient, MONGOC_ERROR_API_VERSION_2);
    // Server selection opens the connection and runs the handshake.
    bson_error_t lError;
    mongoc_server_description_t* lpServer = mongoc_client_select_server(lpClient, true, NULL, &lError);
    if (lpServer == NULL)
    {
        orError = lError.message;
        mongoc_client_destroy(lpClient);
        return false;
    }
    mongoc_server_description_destroy(lpServer);
    mpClient = lpClient;
    return true;
}

mongoc_client_t* MongoConnection::RequireClient()
{
    if (mpClient == NULL)
    {
        mLastErrorText = "not connected to a MongoDB server";
        throw MongoError(mLastErrorText);
    }
    return mpClient;
}

mongoc_collection_t* MongoConnection::GetCollection(const std::string& irNamespace)
{
    mongoc_client_t* lpClient = RequireClient();
    if (mpCollection && irNamespace == mCollectionNamespace) return mpCollection;
    std::string::size_type lDot = irNamespace.find('.');
    std::string lDatabase = irNamespace.substr(0, lDot);
    std::string lCollection = lDot == std::string::npos ? std::string() : irNamespace.substr(lDot + 1);
    if (lDatabase.empty())
    {
        mLastErrorText = irNamespace.empty() ? "no namespace (database.collection) to work on"
                                             : "the namespace '" + irNamespace + "' names no database";
        throw MongoError(mLastErrorText);
    }
    if (mpCollection) mongoc_collection_destroy(mpCollection);
    mpCollection = mongoc_client_get_collection(lpClient, lDatabase.c_str(), lCollection.c_str());
    mCollectionNamespace = irNamespace;
    return mpCollection;
}

void MongoConnection::Settle(bool iSucceeded, const bson_error_t& irError, const bson_t* ipReply)
{
    if (iSucceeded)
    {
        mLastErrorText.clear();
        return;
    }
    mLastErrorText = ComposeErrorText(irError, ipReply);
    if (IsConnectionFailure(irError)) throw MongoError(mLastErrorText);
}

std::int64_t MongoConnection::Count(const std::string& irNamespace)
{
    mongoc_collection_t* lpCollection = GetCollection(irNamespace);
    bson_error_t lError;
    std::int64_t lCount = mongoc_collection_estimated_document_count(lpCollection, NULL, NULL, NULL, &lError);
    Settle(lCount >= 0, lError, NULL);
    if (lCount < 0) throw MongoError("count fails: " + mLastErrorText);
    return lCount;
}

MongoCursor MongoConnection::Query(const std::string& irNamespace, const MongoDocument& irFilter)
{
    MongoCursor lCursor(mongoc_collection_find_with_opts(GetCollection(irNamespace), irFilter.Get(), NULL, NULL));
    if (mongoc_cursor_next(lCursor.mpCursor, &lCursor.mpWaiting))
    {
        Settle(true, bson_error_t(), NULL);
        return lCursor;
    }
    lCursor.mpWaiting = NULL;
    lCursor.mEnded = true;
    bson_error_t lError;
    const bson_t* lpReply = NULL;
    if (mongoc_cursor_error_document(lCursor.mpCursor, &lError, &lpReply))
        Settle(false, lError, lpReply);
    else
        Settle(true, lError, NULL);
    return lCursor;
}

void MongoConnection::Insert(const std::string& irNamespace, const MongoDocument& irDocument)
{
    mongoc_collection_t* lpCollection = GetCollection(irNamespace);
    Reply lReply;
    bson_error_t lError;
    bool lSucceeded = mongoc_collection_insert_one(lpCollection, irDocument.Get(), NULL, lReply.Get(), &lError);
    Settle(lSucceeded, lError, lReply.Get());
}

void MongoConnection::Insert(const std::string& irNamespace, const std::vector<MongoDocument>& irDocuments)
{
    mongoc_collection_t* lpCollection = GetCollection(irNamespace);
    if (irDocuments.size() > mBatchCapacity)
    {
        delete[] mpBatchPointers;
        mpBatchPointers = NULL;
        mpBatchPointers = new const bson_t*[irDocuments.size()];
        mBatchCapacity = irDocuments.size();
    }
    for (std::size_t i = 0; i < irDocuments.size(); ++i) mpBatchPointers[i] = irDocuments[i].Get();
    Reply lReply;
    bson_error_t lError;
    bool lSucceeded =
        mongoc_collection_insert_many(lpCollection, mpBatchPointers, irDocuments.size(), NULL, lReply.Get(), &lError);
    Settle(lSucceeded, lError, lReply.Get());
}

void MongoConnection::Update(const std::string& irNamespace, const MongoDocument& irQuery,
                             const MongoDocument& irReplacement, bool iUpsert)
{
    mongoc_collection_t* lpCollection = GetCollection(irNamespace);
    Reply lReply;
    bson_error_t lError;
    bool lSucceeded = mongoc_collection_replace_one(lpCollection, irQuery.Get(), irReplacement.Get(),
                                                    iUpsert ? mUpsertOptions.Get() : NULL, lReply.Get(), &lError);
    Settle(lSucceeded, lError, lReply.Get());
}

bool MongoConnection::Eval(const std::string& irDatabase, const std::string& irScript)
{
    mongoc_client_t* lpClient = RequireClient();
    if (irDatabase.empty())
    {
        mLastErrorText = "no database to run the script in";
        throw MongoError(mLastErrorText);
    }
    MongoDocument lCommand;
    lCommand.AppendCode("$eval", irScript);
    Reply lReply;
    bson_error_t lError;
    bool lSucceeded =
        mongoc_client_command_simple(lpClient, irDatabase.c_str(), lCommand.Get(), NULL, lReply.Get(), &lError);
    Settle(lSucceeded, lError, lReply.Get());
    return lSucceeded;
}
}  // namespace ZSQLTEST
