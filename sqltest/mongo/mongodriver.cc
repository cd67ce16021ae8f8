#include "sqltest/mongo/mongodriver.h"

#include <mongoc/mongoc.h>

namespace ZSQLTEST
{
namespace
{
// A function-local static: built by the first connection (after the static
// start-up of the module object) and destroyed at exit before it. The MongoDB
// run joins its workers before it returns, so no client outlives it.
class MongoDriverLifetime
{
public:
    MongoDriverLifetime() { mongoc_init(); }
    ~MongoDriverLifetime() { mongoc_cleanup(); }
    MongoDriverLifetime(const MongoDriverLifetime&) = delete;
    MongoDriverLifetime& operator=(const MongoDriverLifetime&) = delete;
};
}  // namespace

void StartMongoDriver()
{
    static MongoDriverLifetime sDriver;
}
}  // namespace ZSQLTEST
