// ODBCWrapper: one pooled ODBC connection and the process-wide connection
// layer around it (pool, buffers, copy settings).
#pragma once

#include <string>

#include "common/base/defines/allocator.h"
#include "zdb/databasetype.h"

namespace ZSQLTEST
{
class ODBCWrapper
{
public:
    // Copy-file settings, from the configuration load (main thread, before
    // any worker exists).
    static void SetCopyPaths(const std::string& irRemotePath, const std::string& irCopyPath, const int& irCopyBatch);

    // The pool of iCount connections to irConnectionString.
    static void InitConnectionPool(int iCount, const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iType);
    // Called by the application's destructor when no other thread uses the pool.
    static void DestroyConnectionPool();
};
}  // namespace ZSQLTEST
