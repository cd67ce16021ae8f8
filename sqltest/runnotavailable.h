// Thrown by a run that this build does not have yet; the entry point shows
// the text and exits with code 3.
#pragma once

#include <stdexcept>

namespace ZSQLTEST
{
class RunNotAvailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
}  // namespace ZSQLTEST
