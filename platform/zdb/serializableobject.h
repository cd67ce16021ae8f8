// The base of the library's value records that can be copied and thrown.
#pragma once

namespace ZSerialization
{
class SerializableObject
{
public:
    virtual ~SerializableObject() = default;
};
}  // namespace ZSerialization
