// The console. The program writes wide text to std::wcout and a few lines
// to std::cout; on this platform both must bypass the C library's stdout,
// whose byte/wide orientation is fixed by the first write, and the wide
// stream must convert to UTF-8. Every output operation is flushed at once,
// so narrow and wide lines come out in the order they were written.
#pragma once

namespace ZBase
{
// Call once at the start of main, before anything is printed.
void SetUpConsole();
}  // namespace ZBase
