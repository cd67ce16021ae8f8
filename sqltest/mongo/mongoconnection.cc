#include "sqltest/mongo/mongoconnection.h"

#include <utility>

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

// Appends the "errmsg" of an error document unless the text holds it already.
void AppendErrorMessage(std::string& orText, const bson_iter_t& irErrorDocument)
{
    bson_iter_t lMessage;
    if (!BSON_ITER_HOLDS_DOCUMENT(&irErrorDocument) || !bson_iter_recurse(&irErrorDocument, &lMessage) ||
        !bson_iter_find(&lMessage, "errmsg") || !BSON_ITER_HOLDS_UTF8(&lMessage))
        return;
    const char* lpcMessage = bson_iter_utf8(&lMessage, NULL);
    if (orText.find(lpcMessage) != std::string::npos) return;
    orText += orText.empty() ? "" : "; ";
    orText += lpcMessage;
}

// Appends the messages of the document's write errors: the lists
// "writeErrors" and "writeConcernErrors" of a reply, and the single
// "writeError" and "writeConcernError" of a script's WriteResult.
void AppendWriteErrors(std::string& orText, const bson_t* ipDocument)
{
    if (ipDocument == NULL) return;
    bson_iter_t lIter;
    for (const char* lpcList : {"writeErrors", "writeConcernErrors"})
    {
        bson_iter_t lErrors;
        if (!bson_iter_init_find(&lIter, ipDocument, lpcList) || !BSON_ITER_HOLDS_ARRAY(&lIter) ||
            !bson_iter_recurse(&lIter, &lErrors))
            continue;
        while (bson_iter_next(&lErrors)) AppendErrorMessage(orText, lErrors);
    }
    for (const char* lpcSingle : {"writeError", "writeConcernError"})
        if (bson_iter_init_find(&lIter, ipDocument, lpcSingle)) AppendErrorMessage(orText, lIter);
}

// The error's message, then the messages of the reply's write errors that
// it does not already carry.
std::string ComposeErrorText(const bson_error_t& irError, const bson_t* ipReply)
{
    std::string lText = irError.message;
    AppendWriteErrors(lText, ipReply);
    return lText.empty() ? "the server reported a failure without a message" : lText;
}

// The write errors of the result a script returned: servers before 4.2 run
// a refused insert of a script (a taken "_id") without failing the command,
// and only the WriteResult it returns tells of it. Empty when there is none.
std::string ScriptWriteErrors(const bson_t* ipReply)
{
    bson_iter_t lRetval;
    if (!bson_iter_init_find(&lRetval, ipReply, "retval") || !BSON_ITER_HOLDS_DOCUMENT(&lRetval)) return std::string();
    std::uint32_t lLength = 0;
    const std::uint8_t* lpData = NULL;
    bson_iter_document(&lRetval, &lLength, &lpData);
    bson_t lResult;
    if (!bson_init_static(&lResult, lpData, lLength)) return std::string();
    std::string lText;
    AppendWriteErrors(lText, &lResult);
    return lText;
}
}  // namespace

MongoConnection::MongoConnection()
{
    StartMongoDriver();
    mUpsertOptions.AppendBool("upsert", true);
}

void MongoConnection::Disconnect()
{
    mCollectionPtr.reset();
    mCollectionNamespace.clear();
    mClientPtr.reset();
}

bool MongoConnection::Connect(const std::string& irAddress, std::int32_t iWaitLimitMs, std::string& orError)
{
    Disconnect();
    MongoUriPtr lUriPtr = MakeMongoUri(irAddress, iWaitLimitMs, orError);
    if (!lUriPtr) return false;
    MongoClientPtr lClientPtr(mongoc_client_new_from_uri(lUriPtr.get()));
    if (!lClientPtr)
    {
        orError = "the driver cannot make a client for this server address";
        return false;
    }
    mongoc_client_set_error_api(lClientPtr.get(), MONGOC_ERROR_API_VERSION_2);
    // Server selection opens the connection and runs the handshake.
    bson_error_t lError;
    MongoServerDescriptionPtr lServerPtr(mongoc_client_select_server(lClientPtr.get(), true, NULL, &lError));
    if (!lServerPtr)
    {
        orError = lError.message;
        return false;
    }
    mClientPtr = std::move(lClientPtr);
    return true;
}

mongoc_client_t* MongoConnection::RequireClient()
{
    if (!mClientPtr)
    {
        mLastErrorText = "not connected to a MongoDB server";
        throw MongoError(mLastErrorText);
    }
    return mClientPtr.get();
}

mongoc_collection_t* MongoConnection::GetCollection(const std::string& irNamespace)
{
    mongoc_client_t* lpClient = RequireClient();
    if (mCollectionPtr && irNamespace == mCollectionNamespace) return mCollectionPtr.get();
    std::string::size_type lDot = irNamespace.find('.');
    std::string lDatabase = irNamespace.substr(0, lDot);
    std::string lCollection = lDot == std::string::npos ? std::string() : irNamespace.substr(lDot + 1);
    if (lDatabase.empty())
    {
        mLastErrorText = irNamespace.empty() ? "no namespace (database.collection) to work on"
                                             : "the namespace '" + irNamespace + "' names no database";
        throw MongoError(mLastErrorText);
    }
    mCollectionPtr.reset(mongoc_client_get_collection(lpClient, lDatabase.c_str(), lCollection.c_str()));
    mCollectionNamespace = irNamespace;
    return mCollectionPtr.get();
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
    if (mongoc_cursor_next(lCursor.mCursorPtr.get(), &lCursor.mpWaiting))
    {
        Settle(true, bson_error_t(), NULL);
        return lCursor;
    }
    lCursor.mpWaiting = NULL;
    lCursor.mEnded = true;
    bson_error_t lError;
    const bson_t* lpReply = NULL;
    if (mongoc_cursor_error_document(lCursor.mCursorPtr.get(), &lError, &lpReply))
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
    const bson_t** lpBatch = mBatchPointers.Reserve(irDocuments.size());
    for (std::size_t i = 0; i < irDocuments.size(); ++i) lpBatch[i] = irDocuments[i].Get();
    Reply lReply;
    bson_error_t lError;
    bool lSucceeded =
        mongoc_collection_insert_many(lpCollection, lpBatch, irDocuments.size(), NULL, lReply.Get(), &lError);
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
    if (!lSucceeded) return false;
    mLastErrorText = ScriptWriteErrors(lReply.Get());
    return mLastErrorText.empty();
}
}  // namespace ZSQLTEST
