#include "tests/support/configuration.h"

#include "tests/support/files.h"

namespace TestSupport
{
namespace
{
template <class T>
void SetIfGiven(Json::Value& irSection, const char* ipcKey, const std::optional<T>& irValue)
{
    if (irValue) irSection[ipcKey] = *irValue;
}
}  // namespace

Json::Value Configuration::Document() const
{
    Json::Value lRoot(Json::objectValue);
    Json::Value& lTest = lRoot["TestConfig"] = Json::Value(Json::objectValue);
    SetIfGiven(lTest, "ServerThreadsCount", mServerThreadsCount);
    SetIfGiven(lTest, "ClientThreadsCount", mClientThreadsCount);
    SetIfGiven(lTest, "ConnectionCount", mConnectionCount);
    SetIfGiven(lTest, "GenerateIDsCount", mGenerateIDsCount);
    SetIfGiven(lTest, "TestDurationSeconds", mTestDurationSeconds);
    SetIfGiven(lTest, "FrequencyControlPeriod", mFrequencyControlPeriod);
    SetIfGiven(lTest, "DeltaTimeForStatus", mDeltaTimeForStatus);
    SetIfGiven(lTest, "Interval", mInterval);

    Json::Value& lODBC = lRoot["ODBCConfig"] = Json::Value(Json::objectValue);
    lODBC["ConnectionString"] = mConnectionString;
    SetIfGiven(lODBC, "TestDataFile", mTestDataFile);
    lODBC["DBType"] = mDBType;
    SetIfGiven(lODBC, "InsertBatchSize", mInsertBatchSize);
    SetIfGiven(lODBC, "TestTableList", mTestTableList);
    if (mParaccelSetting)
    {
        Json::Value& lCopy = lODBC["ParaccelSetting"];
        lCopy["RemotePath"] = mParaccelSetting->mRemotePath;
        lCopy["CopyPath"] = mParaccelSetting->mCopyPath;
        lCopy["CopyBatch"] = mParaccelSetting->mCopyBatch;
    }

    Json::Value& lSimulate = lRoot["SQLSimulate"] = Json::Value(Json::objectValue);
    SetIfGiven(lSimulate, "EachInsertSQLTableSize", mEachInsertSQLTableSize);
    lSimulate["SQLTypes"] = mSQLTypes;
    return lRoot;
}

std::string ConfigurationText(const Json::Value& irDocument)
{
    Json::StreamWriterBuilder lBuilder;
    lBuilder["indentation"] = "";
    return Json::writeString(lBuilder, irDocument);
}

void WriteConfiguration(const std::string& irPath, const Json::Value& irDocument)
{
    WriteWholeFile(irPath, ConfigurationText(irDocument) + "\n");
}
}  // namespace TestSupport
