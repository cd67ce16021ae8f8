#include "sqltest/mongo/mongoaddress.h"

#include <string_view>

namespace ZSQLTEST
{
namespace
{
bool IsUri(std::string_view iAddress)
{
    return iAddress.starts_with("mongodb://") || iAddress.starts_with("mongodb+srv://");
}

// "host[:port]" names one server and nothing else: a path, options or a
// second host are only taken in the URI form.
bool IsHostAndPort(std::string_view iAddress)
{
    return iAddress.find_first_of("/?,# \t\r\n") == std::string_view::npos;
}

// The driver's time-outs of its waits on the server: each connection
// attempt, the choice of a server, and each read or write of an operation.
const char* const kWaitOptions[] = {MONGOC_URI_CONNECTTIMEOUTMS, MONGOC_URI_SERVERSELECTIONTIMEOUTMS,
                                    MONGOC_URI_SOCKETTIMEOUTMS};
}  // namespace

MongoUriPtr MakeMongoUri(const std::string& irAddress, std::int32_t iWaitLimitMs, std::string& orError)
{
    if (irAddress.empty())
    {
        orError = "no server address given";
        return MongoUriPtr();
    }
    if (!IsUri(irAddress) && !IsHostAndPort(irAddress))
    {
        orError = "the server address is neither host[:port] nor a mongodb:// URI";
        return MongoUriPtr();
    }
    const std::string lUriText = IsUri(irAddress) ? irAddress : "mongodb://" + irAddress;
    bson_error_t lError;
    MongoUriPtr lUriPtr(mongoc_uri_new_with_error(lUriText.c_str(), &lError));
    if (!lUriPtr)
    {
        orError = std::string("the driver rejects the server address: ") + lError.message;
        return MongoUriPtr();
    }
    if (!mongoc_uri_has_option(lUriPtr.get(), MONGOC_URI_RETRYREADS))
        mongoc_uri_set_option_as_bool(lUriPtr.get(), MONGOC_URI_RETRYREADS, false);
    if (!mongoc_uri_has_option(lUriPtr.get(), MONGOC_URI_RETRYWRITES))
        mongoc_uri_set_option_as_bool(lUriPtr.get(), MONGOC_URI_RETRYWRITES, false);
    if (iWaitLimitMs > 0)
        for (const char* lpcOption : kWaitOptions)
            if (!mongoc_uri_has_option(lUriPtr.get(), lpcOption))
                mongoc_uri_set_option_as_int32(lUriPtr.get(), lpcOption, iWaitLimitMs);
    return lUriPtr;
}
}  // namespace ZSQLTEST
