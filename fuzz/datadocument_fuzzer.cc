// Fuzzes what the MongoDB workers make of the test-data text: the data
// document of the insert and upsert workers, the document an insert sends,
// and the update template (the text as the driver parses it, then the
// count). A text the workers refuse throws, which ends a worker through its
// catch-all; anything built must have the data document's shape.
#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sqltest/mongo/mongodocument.h"
#include "sqltest/mongodbthread.h"

namespace
{
// {"data": [{"name", "category", "id", "created_time"}, ...]}: one array,
// its keys "0", "1", ..., each element exactly the four strings in order.
void CheckDataDocument(const ZSQLTEST::MongoDocument& irDocument)
{
    bson_iter_t lIter;
    if (!bson_iter_init(&lIter, irDocument.Get()) || !bson_iter_next(&lIter)) std::abort();
    if (std::strcmp(bson_iter_key(&lIter), "data") != 0 || !BSON_ITER_HOLDS_ARRAY(&lIter)) std::abort();
    bson_iter_t lElements;
    if (!bson_iter_recurse(&lIter, &lElements)) std::abort();
    for (std::uint32_t lIndex = 0; bson_iter_next(&lElements); ++lIndex)
    {
        if (std::to_string(lIndex) != bson_iter_key(&lElements) || !BSON_ITER_HOLDS_DOCUMENT(&lElements)) std::abort();
        bson_iter_t lMembers;
        if (!bson_iter_recurse(&lElements, &lMembers)) std::abort();
        for (const char* lpcKey : {"name", "category", "id", "created_time"})
            if (!bson_iter_next(&lMembers) || std::strcmp(bson_iter_key(&lMembers), lpcKey) != 0 ||
                !BSON_ITER_HOLDS_UTF8(&lMembers))
                std::abort();
        if (bson_iter_next(&lMembers)) std::abort();
    }
    if (bson_iter_next(&lIter)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* ipData, std::size_t iSize)
{
    const std::string lText(reinterpret_cast<const char*>(ipData), iSize);
    try
    {
        ZSQLTEST::MongoDocument lDataDocument = ZSQLTEST::MongoDBThread::BuildDataDocument(lText);
        CheckDataDocument(lDataDocument);
        ZSQLTEST::MongoDocument lInsert;
        lInsert.AppendInt32("_id", 0);
        lInsert.AppendElementsOf(lDataDocument);
        if (lInsert.GetElementCount() != 2) std::abort();
    }
    catch (...)
    {
        // The insert or upsert worker ends here.
    }
    try
    {
        ZSQLTEST::MongoDocument lUpDate =
            lText.empty() ? ZSQLTEST::MongoDocument() : ZSQLTEST::MongoDocument::FromJson(lText);
        lUpDate.AppendInt32("NumOfDoc", 0);
    }
    catch (...)
    {
        // Every worker ends here.
    }
    return 0;
}
