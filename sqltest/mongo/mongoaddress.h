// The server address of the MongoDB run as the driver's URI. The address is
// either "host[:port]" (an IPv6 host in brackets) or a complete mongodb:// or
// mongodb+srv:// URI. The driver retries neither reads nor writes unless
// the URI asks for it: each operation goes to the server once.
#pragma once

#include <cstdint>
#include <string>

#include "sqltest/mongo/mongohandles.h"

namespace ZSQLTEST
{
// Null, with the reason in orError, for an address the driver cannot use.
// The reason does not repeat the address (it may hold a password).
// iWaitLimitMs above 0 bounds each of the driver's waits on the server
// (connecting, choosing the server, every read and write of an operation)
// unless the URI sets that time-out itself; 0 leaves the driver's defaults
// (10 s, 30 s and 300 s).
MongoUriPtr MakeMongoUri(const std::string& irAddress, std::int32_t iWaitLimitMs, std::string& orError);
}  // namespace ZSQLTEST
