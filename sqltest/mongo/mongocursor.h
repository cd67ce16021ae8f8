// MongoCursor: the documents of one query, read with More and Next like the
// old client's cursor. Made by MongoConnection::Query, used by the thread
// that owns the connection, and destroyed before the connection.
#pragma once

#include <mongoc/mongoc.h>

#include "sqltest/mongo/mongohandles.h"

namespace ZSQLTEST
{
class MongoCursor
{
public:
    MongoCursor(MongoCursor&& irOther) noexcept;
    MongoCursor(const MongoCursor&) = delete;
    MongoCursor& operator=(const MongoCursor&) = delete;
    MongoCursor& operator=(MongoCursor&&) = delete;
    ~MongoCursor() = default;

    // True while a document waits to be taken; fetches the next batch from
    // the server when needed. Throws MongoError when fetching fails.
    bool More();
    // Takes the waiting document; it stays valid until the next More.
    const bson_t* Next();

private:
    friend class MongoConnection;
    explicit MongoCursor(mongoc_cursor_t* ipCursor) : mCursorPtr(ipCursor) {}

    MongoCursorPtr mCursorPtr;
    const bson_t* mpWaiting = NULL;
    bool mEnded = false;
};
}  // namespace ZSQLTEST
