// The second half of File::OpenStream, apart so that its failure can be
// shown: a stream over an open descriptor.
#pragma once

#include <cstdio>

namespace ZFileSystem
{
// The stream owns the descriptor from now on. When no stream can be made
// the descriptor is closed and the system-call failure of OpenStream
// thrown, naming the path.
FILE* AttachStream(const wchar_t* ipcPath, int iDescriptor, const char* ipcMode);
}  // namespace ZFileSystem
