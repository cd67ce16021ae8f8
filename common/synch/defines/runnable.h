// Runnable: the counted body of a thread, handed to ZSynch::SpawnThread.
#pragma once

#include "common/base/defines/referencecounted.h"

namespace ZSynch
{
class Runnable : public virtual ZBase::ReferenceCounted
{
public:
    ~Runnable() override = default;
    virtual void Run() = 0;
};
}  // namespace ZSynch
