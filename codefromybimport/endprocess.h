// Ends the process from any thread without running static destructors,
// which would tear down objects that other threads still use.
#pragma once

namespace ZSQLTEST
{
// Flushes the console streams and the log, then ends with iExitCode.
[[noreturn]] void EndProcess(int iExitCode);
}  // namespace ZSQLTEST
