// Single owners of what File::OpenDescriptor and File::OpenStream open;
// they close it when the scope ends, also while an exception unwinds.
// Close results are ignored.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace ZFileSystem
{
class DescriptorHolder
{
public:
    explicit DescriptorHolder(int iDescriptor) : mDescriptor(iDescriptor) {}
    DescriptorHolder(const DescriptorHolder&) = delete;
    DescriptorHolder& operator=(const DescriptorHolder&) = delete;
    ~DescriptorHolder()
    {
        if (mDescriptor >= 0) (void)::close(mDescriptor);
        mDescriptor = -1;
    }
    int Get() const { return mDescriptor; }

private:
    int mDescriptor;
};

class StreamHolder
{
public:
    explicit StreamHolder(FILE* ipStream) : mpStream(ipStream) {}
    StreamHolder(const StreamHolder&) = delete;
    StreamHolder& operator=(const StreamHolder&) = delete;
    ~StreamHolder()
    {
        if (mpStream) (void)std::fclose(mpStream);
        mpStream = nullptr;
    }
    FILE* Get() const { return mpStream; }

private:
    FILE* mpStream;
};
}  // namespace ZFileSystem
