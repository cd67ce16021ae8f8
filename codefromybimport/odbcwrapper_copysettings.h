// Where copy files go and how the COPY names them (odbcwrapper_copypaths.cc).
#pragma once

#include <string>

namespace ZSQLTEST
{
// Written by the configuration load before any worker starts, read without
// a lock afterwards.
extern std::wstring gRemotePath;  // the folder the files are moved into, as kestrum sees it
extern std::wstring gCopyPath;    // the same folder as the server sees it
}  // namespace ZSQLTEST
