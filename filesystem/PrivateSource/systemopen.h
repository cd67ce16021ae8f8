// Opening a file by path the way the library's handles behave: not
// inherited by child processes, new files readable by other users, and a
// directory is no file (it fails with EISDIR, as writing to one does).
#pragma once

#include <string>

namespace ZFileSystem
{
// Mode bits of files the library creates, before the process's umask.
const unsigned NEW_FILE_MODE = 0644;

// The descriptor, or -1 with errno set.
int OpenSystemFile(const std::string& irNativePath, int iFlags);
}  // namespace ZFileSystem
