#include "sqltest/modulemain.h"

#include "zsynch/locks.h"

// Zero-initialised static storage; its empty constructor leaves it alone.
ModuleMainPtr gModuleMainPtr;

// Each router member takes over the reference that CreateRouter returns.
ModuleMain::ModuleMain()
    : mFennickErrorRouter(ZLog::CreateRouter("Fennick", "Error", ZSynch::LOCK_STACK_CATEGORY_DEFAULT)),
      mFennickInfoRouter(ZLog::CreateRouter("Fennick", "Info", ZSynch::LOCK_STACK_CATEGORY_DEFAULT)),
      mYbImportInfoRouter(ZLog::CreateRouter("YbImport", "Info", ZSynch::LOCK_STACK_CATEGORY_DEFAULT)),
      mYbImportErrorRouter(ZLog::CreateRouter("YbImport", "Error", ZSynch::LOCK_STACK_CATEGORY_DEFAULT)),
      mYbImportDatabaseInfoRouter(ZLog::CreateRouter("YbImportDatabase", "Info", ZSynch::LOCK_STACK_CATEGORY_DEFAULT))
{
}

ModuleMain::~ModuleMain()
{
    mYbImportDatabaseInfoRouter.Clear();
    mYbImportErrorRouter.Clear();
    mYbImportInfoRouter.Clear();
    mFennickInfoRouter.Clear();
    mFennickErrorRouter.Clear();
}
