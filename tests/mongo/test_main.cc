// The main of the MongoDB tests: the console as the program sets it up (the
// workers print on it), and the module reference the program holds (the
// application logs through its routers).
#include <gtest/gtest.h>

#include "sqltest/modulemain.h"
#include "zbase/console.h"

ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

int main(int argc, char** argv)
{
    ZBase::SetUpConsole();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
