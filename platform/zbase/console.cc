#include "zbase/console.h"

#include <iostream>
#include <locale>
#include <stdexcept>

namespace ZBase
{
void SetUpConsole()
{
    std::ios_base::sync_with_stdio(false);
    std::locale lUtf8;
    try
    {
        lUtf8 = std::locale("C.UTF-8");
    }
    catch (const std::runtime_error&)
    {
        lUtf8 = std::locale::classic();
    }
    for (std::wostream* lpStream : {&std::wcout, &std::wcerr}) lpStream->imbue(lUtf8);
    std::cout.setf(std::ios_base::unitbuf);
    std::wcout.setf(std::ios_base::unitbuf);
}
}  // namespace ZBase
