// Start-up object of the log-routing library; it has nothing to set up here.
#pragma once

namespace ZLogRouter
{
class Initializer
{
public:
    Initializer() = default;
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;
};
}  // namespace ZLogRouter
