/*
 * Writes out buffered console, C stream and log output first, because std::quick_exit runs no
 * static destructors or atexit handlers.
 */
#include "codefromybimport/endprocess.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "zlog/router.h"

namespace ZSQLTEST
{
void EndProcess(int iExitCode)
{
    std::wcout.flush();
    std::cout.flush();
    std::wcerr.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ZLog::FlushLog();
    std::quick_exit(iExitCode);
}
}  // namespace ZSQLTEST
