// In-process access to what a configuration load read, and to the copy
// settings it handed to the connection layer.
#pragma once

#include <string>

#include "sqltest/sqltestconfig.h"

namespace ZSQLTEST
{
// The connection layer's copy settings, as SetCopyPaths stores them.
extern std::wstring gRemotePath;
extern std::wstring gCopyPath;
extern int gCopyBatchSize;
}  // namespace ZSQLTEST

namespace ConfigTest
{
class ConfigProbe : public ZSQLTEST::SQLTestConfig
{
public:
    using SQLTestConfig::mConnectionString;
    using SQLTestConfig::mCopyPath;
    using SQLTestConfig::mDBTypeName;
    using SQLTestConfig::mnCopyBatch;
    using SQLTestConfig::mnDBType;
    using SQLTestConfig::mQueueSQLTypes;
    using SQLTestConfig::mRemotePath;
    using SQLTestConfig::SQLTestConfig;
};
}  // namespace ConfigTest
