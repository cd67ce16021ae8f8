#include "sqltest/mongo/mongodriver.h"

#include <mongoc/mongoc.h>

#include <cstdlib>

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

// The driver keeps its counters in a shared-memory file named after the
// process id and removes it in mongoc_cleanup. A process that ends through
// quick_exit (the connection pool's exit code 1) runs no destructors, and the
// stale file would later make a process with the same id warn "Falling back
// to malloc for counters".
void CleanUpDriverAtQuickExit()
{
    mongoc_cleanup();
}
[[maybe_unused]] const int gQuickExitRegistration = std::at_quick_exit(CleanUpDriverAtQuickExit);
}  // namespace

void StartMongoDriver()
{
    static MongoDriverLifetime sDriver;
}
}  // namespace ZSQLTEST
