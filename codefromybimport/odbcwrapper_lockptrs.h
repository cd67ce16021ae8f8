// Owners of the connection layer's locks.
#pragma once

#include "common/base/defines/strongptr.h"
#include "zsynch/locks.h"

namespace ZSQLTEST
{
using CriticalSectionPtr = ZBase::StrongPtr<ZSynch::CriticalSection, ZBase::DisposeC<ZSynch::CriticalSection>>;
using SemaphorePtr = ZBase::StrongPtr<ZSynch::Semaphore, ZBase::DisposeC<ZSynch::Semaphore>>;
}  // namespace ZSQLTEST
