// MongoError: what the MongoDB layer throws where the operation itself could
// not be carried out (no connection, a lost connection, a namespace or a
// document the driver refuses). Failures that the server reports for an
// operation are not thrown: they become the connection's last error text.
#pragma once

#include <stdexcept>
#include <string>

namespace ZSQLTEST
{
class MongoError : public std::runtime_error
{
public:
    explicit MongoError(const std::string& irText) : std::runtime_error(irText) {}
};
}  // namespace ZSQLTEST
