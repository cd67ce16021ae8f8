#include "sqltest/mongo/mongocursor.h"

#include <string>
#include <utility>

#include "sqltest/mongo/mongoerror.h"

namespace ZSQLTEST
{
MongoCursor::MongoCursor(MongoCursor&& irOther) noexcept
    : mCursorPtr(std::move(irOther.mCursorPtr)), mpWaiting(irOther.mpWaiting), mEnded(irOther.mEnded)
{
    irOther.mpWaiting = NULL;
    irOther.mEnded = true;
}

bool MongoCursor::More()
{
    if (mpWaiting) return true;
    if (mEnded || !mCursorPtr) return false;
    if (mongoc_cursor_next(mCursorPtr.get(), &mpWaiting)) return true;
    mpWaiting = NULL;
    mEnded = true;
    bson_error_t lError;
    if (mongoc_cursor_error(mCursorPtr.get(), &lError))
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
