// Joining the POSIX paths that go to the file system. ".." stays in them for
// the system to resolve: behind a symbolic link it leads elsewhere than its
// text says, so it cannot be resolved as text.
#pragma once

#include "zbase/returnstrings.h"

namespace ZFileSystem
{
// The base, "/" and the name, without "." components and doubled
// separators; a result that loses every component is ".".
ZBase::ReturnWString JoinForTheSystem(const wchar_t* ipcBase, const wchar_t* ipcName);
}  // namespace ZFileSystem
