// The module start-up object: starts the maker's libraries and owns the five
// log routers. Built by the module-main pointer before main runs and
// destroyed at exit, routers first, then the initialisers in reverse order.
#pragma once

#include "common/base/defines/modulemainptr.h"
#include "common/base/defines/smartptri.h"
#include "zdb/initializers.h"
#include "zformat/initializer.h"
#include "zlog/router.h"
#include "zlogrouter/initializer.h"

class ModuleMain
{
public:
    ModuleMain();
    ~ModuleMain();
    ModuleMain(const ModuleMain&) = delete;
    ModuleMain& operator=(const ModuleMain&) = delete;

private:
    ZLog::Initializer mLogInitializer;
    ZLogRouter::Initializer mLogRouterInitializer;
    ZFormat::Initializer mFormatInitializer;
    ZDb::DatabaseInitializer mDatabaseInitializer;
    ZDb::DatabaseConnectionInitializer mDatabaseConnectionInitializer;

public:
    // Written by nobody; created for the maker's other tools.
    ZBase::SmartPtrI<ZLog::Router> mFennickErrorRouter;
    ZBase::SmartPtrI<ZLog::Router> mFennickInfoRouter;
    // Progress, start, stop and totals of the load test.
    ZBase::SmartPtrI<ZLog::Router> mYbImportInfoRouter;
    // Failures of the load test and failed pooled connections.
    ZBase::SmartPtrI<ZLog::Router> mYbImportErrorRouter;
    // Everything else the database access reports.
    ZBase::SmartPtrI<ZLog::Router> mYbImportDatabaseInfoRouter;
};

using ModuleMainPtr = ModuleMainPtrT<ModuleMain>;
extern ModuleMainPtr gModuleMainPtr;

// The logging idiom: test the router's flag; only then compute the values,
// take a formatter and log. The format must be a wide literal.
#define YB_LOG_MESSAGE(router, format, ...)                                                       \
    do                                                                                            \
    {                                                                                             \
        if ((*gModuleMainPtr->router).IsEnabled())                                                \
        {                                                                                         \
            ZResource::MessageFormatter& lLogFormatter = ZLog::GetMessageFormatter();             \
            ZLog::AddArguments(lLogFormatter, __VA_ARGS__);                                       \
            ZLog::LogMessage(*gModuleMainPtr->router, format, lLogFormatter, L"\"" format L"\""); \
        }                                                                                         \
    } while (0)

// A plain text; the text must be a wide literal.
#define YB_LOG_STRING(router, text)                                                                                  \
    do                                                                                                               \
    {                                                                                                                \
        if ((*gModuleMainPtr->router).IsEnabled()) ZLog::LogString(*gModuleMainPtr->router, text, L"\"" text L"\""); \
    } while (0)
