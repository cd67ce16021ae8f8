// Process-level operations: the current directory, the temporary directory
// and new temporary files. The current directory belongs to the process:
// setting it changes how every thread's relative paths resolve.
#pragma once

#include "zbase/returnstrings.h"

namespace ZFileSystem
{
// Throws when the system cannot tell it (removed directory, or a directory
// longer than the system's path limit).
ZBase::ReturnWString GetCurrentWorkingDirectory();
void SetCurrentWorkingDirectory(const wchar_t* ipPath);

// $TMPDIR, or "/tmp" when it is not set, always ending with "/". A
// directory longer than the system's path limit gives "" after a debug
// report.
ZBase::ReturnWString GetTemporaryDirectory();

// Creates a new empty file in the temporary directory whose name starts
// with the prefix, readable by other users (the database server reads the
// copy files), and returns its full name. The file stays; deleting it is
// the caller's task. "" when the temporary directory is too long.
ZBase::ReturnWString CreateTemporaryFile(const wchar_t* prefix);
}  // namespace ZFileSystem
