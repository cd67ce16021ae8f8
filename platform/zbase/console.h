// The console. The program writes wide text to std::wcout / std::wcerr and a
// few lines to std::cout. The C library fixes a stream's byte/wide
// orientation at its first write, so mixing both on one stdout fails on this
// platform. SetUpConsole therefore gives the wide streams a buffer that turns
// each wide character into UTF-8 at once and writes it to the narrow C
// stream: narrow and wide output share stdio's buffer, keep their order, and
// stay as thread-safe as stdio itself (lines of different threads may
// interleave, nothing races).
#pragma once

namespace ZBase
{
// Call once at the start of main, before anything is printed.
void SetUpConsole();
}  // namespace ZBase
