#include "sqltest/mongo/mongocursor.h"

#include <string>

#include "sqltest/mongo/mongoerror.h"

namespace ZSQLTEST
{
MongoCursor::MongoCursor(MongoCursor&& irOther) noexcept
    : mpCursor(irOther.mpCursor), mpWaiting(irOther.mpWaiting), mEnded(irOther.mEnded)
{
    irOther.mpCursor = NULL;
    irOther.mpWaiting = NULL;
    irOther.mEnded = true;
}

MongoCursor::~MongoCursor()
{
    if (mpCursor) mongoc_cursor_destroy(mpCursor);
}

bool MongoCursor::More()
{
    if (mpWaiting) return true;
    if (mEnded || mpCursor == NULL) return false;
    if (mongoc_cursor_next(mpCursor, &mpWaiting)) return true;
    mpWaiting = NULL;
    mEnded = true;
    bson_error_t lError;
    if (mongoc_cursor_error(mpCursor, &lError))
        throw MongoError(std::string("reading the query's documents failed: ") + lError.message);
    return false;
}

const bson_t* MongoCursor::Next()
{
    const bson_t* lpDocument = mpWaiting;
    mpWaiting = NULL;
    return lpDocument;
}
}  // namespace ZSQLTEST
