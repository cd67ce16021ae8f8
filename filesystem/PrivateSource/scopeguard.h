// Calls a release function with its argument when the scope ends, unless
// dismissed; the function's result is ignored.
#pragma once

namespace ZFileSystem
{
template <class A, class R>
class ScopeGuard
{
public:
    ScopeGuard(R (*ipRelease)(A), A iArgument) : mDismissed(false), mpRelease(ipRelease), mArgument(iArgument) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard()
    {
        if (!mDismissed) (void)mpRelease(mArgument);
    }
    void Dismiss() { mDismissed = true; }

private:
    bool mDismissed;
    R (*mpRelease)(A);
    A mArgument;
};
}  // namespace ZFileSystem
