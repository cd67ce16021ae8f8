// Single owners of the MongoDB C driver's handles: each frees its handle
// with the driver's own call when it goes. A handle belongs to the thread
// that uses its client; nothing here is locked.
#pragma once

#include <mongoc/mongoc.h>

#include <cstddef>
#include <memory>

namespace ZSQLTEST
{
// The driver's free function of a handle type, as a deleter.
template <class HandleT, void (*FREE)(HandleT*)>
struct MongoHandleDeleter
{
    void operator()(HandleT* ipHandle) const { FREE(ipHandle); }
};

template <class HandleT, void (*FREE)(HandleT*)>
using MongoHandlePtr = std::unique_ptr<HandleT, MongoHandleDeleter<HandleT, FREE>>;

using MongoUriPtr = MongoHandlePtr<mongoc_uri_t, mongoc_uri_destroy>;
using MongoClientPtr = MongoHandlePtr<mongoc_client_t, mongoc_client_destroy>;
// A collection handle must go before the client it came from.
using MongoCollectionPtr = MongoHandlePtr<mongoc_collection_t, mongoc_collection_destroy>;
// A cursor must go before the client it came from.
using MongoCursorPtr = MongoHandlePtr<mongoc_cursor_t, mongoc_cursor_destroy>;
using MongoServerDescriptionPtr = MongoHandlePtr<mongoc_server_description_t, mongoc_server_description_destroy>;

// The documents of a batch as the driver takes them: an array of pointers
// that grows as needed (bson_t's alignment attribute keeps it out of the
// standard containers and smart pointers).
class MongoBatchPointers
{
public:
    MongoBatchPointers() = default;
    MongoBatchPointers(const MongoBatchPointers&) = delete;
    MongoBatchPointers& operator=(const MongoBatchPointers&) = delete;
    ~MongoBatchPointers() { delete[] mpPointers; }

    // Room for at least iCount pointers; what the array held is not kept.
    const bson_t** Reserve(std::size_t iCount)
    {
        if (iCount > mCapacity)
        {
            delete[] mpPointers;
            mpPointers = nullptr;
            mCapacity = 0;
            mpPointers = new const bson_t*[iCount];
            mCapacity = iCount;
        }
        return mpPointers;
    }

private:
    const bson_t** mpPointers = nullptr;
    std::size_t mCapacity = 0;
};
}  // namespace ZSQLTEST
