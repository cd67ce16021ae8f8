// The application: one object that the entry point creates from the
// configuration path, offering the MongoDB run and the SQL run.
#pragma once

#include <string>

#include "common/base/defines/referencecounted.h"
#include "common/base/defines/returnptri.h"

namespace ZSQLTEST
{
class SQLTestApp : public ZBase::ReferenceCounted
{
public:
    // The SQL run. ipcMode (never null) "/d" only deletes the generated
    // rows; "/de" and "/tfde" run and then delete them; any other text runs
    // without deleting. iAutoConfirm is handed to the deletion.
    virtual void Run(bool iAutoConfirm, const char* ipcMode) = 0;
    // The MongoDB run.
    virtual void RunMongoDBTest() = 0;
    virtual void InitConnectionPool() = 0;
};

// Reads the configuration (a file that cannot be loaded ends the process
// with exit code 4) and prepares the database side for its DBType. The
// carrier holds the object's only reference.
ZBase::ReturnPtrI<SQLTestApp> CreateSQLTestApp(const std::wstring& irConfigPath);
}  // namespace ZSQLTEST
