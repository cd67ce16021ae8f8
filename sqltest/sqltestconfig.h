// The JSON configuration, read once into one process-wide object.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/base/defines/returnptri.h"
#include "common/base/defines/smartptri.h"
#include "common/synch/defines/referencecountedimpl.h"
#include "zdatatype/variant.h"

namespace Json
{
class Value;
}

namespace ZSQLTEST
{
// Loaded by its constructor on the main thread before any worker thread
// exists; a file that cannot be loaded ends the process there (exit code 4),
// so no half-loaded object is ever seen. Afterwards the values never change
// and every thread reads them without a lock. The count is not thread-safe:
// references are taken and given back on the main thread only.
class SQLTestConfig : public virtual ZSynch::ReferenceCountedImpl<int>
{
public:
    explicit SQLTestConfig(const std::wstring& irPath);

    void GetThreadCounts(int* opServerThreadsCount, int* opClientThreadsCount, std::int64_t* opGenerateIDsCount) const;

    const std::string& GetDBType() const { return mDBTypeName; }
    const ZDataType::Variant& GetConnectionString() const { return mConnectionString; }
    const ZDataType::Variant& GetTestDataFile() const { return mTestDataFile; }
    const ZDataType::Variant& GetConnectionCount() const { return mConnectionCount; }
    const ZDataType::Variant& GetTestDurationSeconds() const { return mTestDurationSeconds; }
    const ZDataType::Variant& GetFrequencyControlPeriod() const { return mFrequencyControlPeriod; }
    const ZDataType::Variant& GetDeltaTimeForStatus() const { return mDeltaTimeForStatus; }
    const ZDataType::Variant& GetInterval() const { return mInterval; }
    const ZDataType::Variant& GetEachInsertSQLTableSize() const { return mEachInsertSQLTableSize; }
    const std::vector<std::uint32_t>& GetQueueSQLTypes() const { return mQueueSQLTypes; }

    // Read by the application directly.
    // TestTableList: lower-cased names, in byte order, each once.
    std::set<std::string> mTestTableList;
    // ParaccelSetting.CopyBatch; empty when the file has no ParaccelSetting.
    ZDataType::Variant mCopyBatch;
    ZDataType::Variant mInsertBatchSize;

protected:
    ZDataType::Variant mConnectionString;
    ZDataType::Variant mTestDataFile;
    ZDataType::Variant mServerThreadsCount;
    ZDataType::Variant mClientThreadsCount;
    ZDataType::Variant mConnectionCount;
    ZDataType::Variant mGenerateIDsCount;
    ZDataType::Variant mTestDurationSeconds;
    ZDataType::Variant mFrequencyControlPeriod;
    ZDataType::Variant mDeltaTimeForStatus;
    ZDataType::Variant mInterval;
    ZDataType::Variant mEachInsertSQLTableSize;
    // The ParaccelSetting values, UTF-8 as read; set only when it is present.
    std::string mRemotePath;
    std::string mCopyPath;
    std::int32_t mnCopyBatch = 0;
    // The four SQLTypes counts: INSERT, SELECT, UPDATE and COPY.
    std::vector<std::uint32_t> mQueueSQLTypes;
    std::string mDBTypeName;
    // 2800 for "paraccel", 1700 for "mysql", 300 for anything else.
    std::int32_t mnDBType = 0;

protected:
    // Members empty, nothing read: lets checks drive the steps of the load
    // one by one without the process ending on a bad file.
    SQLTestConfig() = default;
    Json::Value ParseFile(const std::wstring& irPath);
    // Takes every value from the document. Throws where Load ends the
    // process with the read error: ConfigValueError, or what the JSON or
    // the standard library throws.
    void TakeValues(const Json::Value& irRoot);

private:
    void Load(const std::wstring& irPath);
};

// The process-wide configuration; empty until the first GetSQLTestConfig.
extern ZBase::SmartPtrI<SQLTestConfig> gSQLTestConfigPtr;

// Loads the configuration on the first call; later calls ignore the path
// and hand out the same object. Main thread only.
ZBase::ReturnPtrI<SQLTestConfig> GetSQLTestConfig(const std::wstring& irPath);
}  // namespace ZSQLTEST
