// Start-up object of the formatting library; it has nothing to set up here.
#pragma once

namespace ZFormat
{
class Initializer
{
public:
    Initializer() = default;
    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;
};
}  // namespace ZFormat
