// Server addresses as the driver's URI: "host[:port]" or a mongodb:// URI.
#include "sqltest/mongo/mongoaddress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
using ZSQLTEST::MakeMongoUri;
using ZSQLTEST::MongoUriPtr;

struct AddressCase
{
    const char* mName;
    const char* mAddress;
    // Empty when the address is refused.
    const char* mHosts;
};

// gtest shows the case by its name.
void PrintTo(const AddressCase& irCase, std::ostream* ipStream)
{
    *ipStream << irCase.mName;
}

class MongoAddressTest : public testing::TestWithParam<AddressCase>
{
};

std::string HostList(const mongoc_uri_t* ipUri)
{
    std::string lHosts;
    for (const mongoc_host_list_t* lpHost = mongoc_uri_get_hosts(ipUri); lpHost; lpHost = lpHost->next)
        lHosts += (lHosts.empty() ? "" : ",") + std::string(lpHost->host_and_port);
    return lHosts;
}

TEST_P(MongoAddressTest, NamesTheServerOrSaysWhyNot)
{
    std::string lError;
    MongoUriPtr lUriPtr = MakeMongoUri(GetParam().mAddress, 0, lError);
    if (*GetParam().mHosts == '\0')
    {
        EXPECT_FALSE(lUriPtr);
        EXPECT_FALSE(lError.empty());
        return;
    }
    ASSERT_TRUE(lUriPtr) << lError;
    EXPECT_EQ(HostList(lUriPtr.get()), GetParam().mHosts);
    // Each operation goes to the server once.
    EXPECT_FALSE(mongoc_uri_get_option_as_bool(lUriPtr.get(), MONGOC_URI_RETRYREADS, true));
    EXPECT_FALSE(mongoc_uri_get_option_as_bool(lUriPtr.get(), MONGOC_URI_RETRYWRITES, true));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoAddressTest,
    testing::Values(AddressCase{"HostAndPort", "127.0.0.1:27018", "127.0.0.1:27018"},
                    AddressCase{"HostAlone", "db.example", "db.example:27017"},
                    AddressCase{"BracketedIPv6", "[::1]:27019", "[::1]:27019"},
                    AddressCase{"Uri", "mongodb://a.example:1,b.example:2/?appname=x", "a.example:1,b.example:2"},
                    AddressCase{"UriWithCredentials", "mongodb://u:p@a.example:1", "a.example:1"},
                    AddressCase{"CredentialsWithoutScheme", "u:p@a.example:1", "a.example:1"},
                    AddressCase{"Empty", "", ""}, AddressCase{"PortNotANumber", "127.0.0.1:port", ""},
                    AddressCase{"PortTooLarge", "127.0.0.1:70000", ""},
                    AddressCase{"TwoHostsWithoutScheme", "a:1,b:2", ""},
                    AddressCase{"OptionsWithoutScheme", "a:1/?tls=true", ""}, AddressCase{"Blank", "a b:1", ""},
                    AddressCase{"OtherScheme", "http://a:1", ""}),
    [](const testing::TestParamInfo<AddressCase>& irInfo) { return std::string(irInfo.param.mName); });

TEST(MongoAddress, RetrySettingsOfTheUriAreKept)
{
    std::string lError;
    MongoUriPtr lUriPtr = MakeMongoUri("mongodb://a:1/?retryReads=true", 0, lError);
    ASSERT_TRUE(lUriPtr) << lError;
    EXPECT_TRUE(mongoc_uri_get_option_as_bool(lUriPtr.get(), MONGOC_URI_RETRYREADS, false));
}

// The wait limit bounds connecting, choosing the server and each read or
// write, unless the URI sets that time-out itself; 0 leaves the driver's.
TEST(MongoAddress, WaitLimitSetsTheTimeOutsTheUriLeavesOpen)
{
    const char* const lOptions[] = {MONGOC_URI_CONNECTTIMEOUTMS, MONGOC_URI_SERVERSELECTIONTIMEOUTMS,
                                    MONGOC_URI_SOCKETTIMEOUTMS};
    std::string lError;
    MongoUriPtr lLimitedPtr = MakeMongoUri("127.0.0.1:1", 3000, lError);
    MongoUriPtr lOwnPtr = MakeMongoUri("mongodb://127.0.0.1:1/?socketTimeoutMS=60000", 3000, lError);
    MongoUriPtr lDefaultPtr = MakeMongoUri("127.0.0.1:1", 0, lError);
    ASSERT_TRUE(lLimitedPtr && lOwnPtr && lDefaultPtr) << lError;
    for (const char* lpcOption : lOptions)
    {
        EXPECT_EQ(mongoc_uri_get_option_as_int32(lLimitedPtr.get(), lpcOption, -1), 3000) << lpcOption;
        EXPECT_EQ(mongoc_uri_get_option_as_int32(lDefaultPtr.get(), lpcOption, -1), -1) << lpcOption;
    }
    EXPECT_EQ(mongoc_uri_get_option_as_int32(lOwnPtr.get(), MONGOC_URI_SOCKETTIMEOUTMS, -1), 60000);
    EXPECT_EQ(mongoc_uri_get_option_as_int32(lOwnPtr.get(), MONGOC_URI_CONNECTTIMEOUTMS, -1), 3000);
}

TEST(MongoAddress, ReasonDoesNotRepeatThePassword)
{
    std::string lError;
    EXPECT_FALSE(MakeMongoUri("mongodb://user:s3cretpw@host:notaport", 0, lError));
    EXPECT_EQ(lError.find("s3cretpw"), std::string::npos) << lError;
}
}  // namespace
