// Standard input for the length of a test: what std::cin reads comes from
// the given text, and the stream is put back (with its state cleared) at
// the end.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace SqlRunTest
{
class FedInput
{
public:
    explicit FedInput(const std::string& irText) : mInput(irText), mpOld(std::cin.rdbuf(mInput.rdbuf())) {}
    FedInput(const FedInput&) = delete;
    FedInput& operator=(const FedInput&) = delete;
    ~FedInput()
    {
        std::cin.rdbuf(mpOld);
        std::cin.clear();
    }

private:
    std::istringstream mInput;
    std::streambuf* mpOld;
};
}  // namespace SqlRunTest
