// The server address of the MongoDB run as the driver's URI. The address is
// either "host[:port]" (an IPv6 host in brackets) or a complete mongodb:// or
// mongodb+srv:// URI. The driver retries neither reads nor writes unless
// the URI asks for it: each operation goes to the server once.
#pragma once

#include <string>

#include "sqltest/mongo/mongohandles.h"

namespace ZSQLTEST
{
// Null, with the reason in orError, for an address the driver cannot use.
// The reason does not repeat the address (it may hold a password).
MongoUriPtr MakeMongoUri(const std::string& irAddress, std::string& orError);
}  // namespace ZSQLTEST
