// Scope guards that hold a whole-file lock of a descriptor (or of the
// descriptor below a stream) for their lifetime, waiting for it if need be.
#pragma once

#include <cstdio>

namespace ZFileSystem
{
template <bool EXCLUSIVE>
class WholeFileLockGuard
{
public:
    // The descriptor must not be one of the three standard ones.
    explicit WholeFileLockGuard(int iDescriptor);
    explicit WholeFileLockGuard(FILE* ipStream);
    WholeFileLockGuard(const WholeFileLockGuard&) = delete;
    WholeFileLockGuard& operator=(const WholeFileLockGuard&) = delete;
    ~WholeFileLockGuard();
    void Unlock();

private:
    void Lock();

    int mDescriptor;
    bool mLocked;
};

typedef WholeFileLockGuard<true> WriteLockGuard;
typedef WholeFileLockGuard<false> ReadLockGuard;
}  // namespace ZFileSystem
