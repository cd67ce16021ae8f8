#include "sqltest/sqltestconfig.h"

#include <json/reader.h>

#include <cctype>
#include <exception>
#include <iostream>
#include <sstream>

#include "codefromybimport/endprocess.h"
#include "codefromybimport/odbcwrapper.h"
#include "common/base/defines/strongptr.h"
#include "filesystem/readablefile.h"
#include "sqltest/configvalues.h"
#include "sqltest/modulemain.h"
#include "zdatatype/binary.h"

#ifndef KESTRUM_DEFAULT_REMOTE_PATH
#error "KESTRUM_DEFAULT_REMOTE_PATH must name the default folder for copy files (set by the build)"
#endif

namespace ZSQLTEST
{
ZBase::SmartPtrI<SQLTestConfig> gSQLTestConfigPtr;

namespace
{
// The copy-file settings the connection layer gets when the file has no
// ParaccelSetting.
const char* const kDefaultRemotePath = KESTRUM_DEFAULT_REMOTE_PATH;
const char* const kDefaultCopyPath = "/QOLV/";
const int kDefaultCopyBatch = 10000;

// The most bytes one read of a file hands over on Linux: the longest
// configuration file that is read whole.
const std::uint64_t kLongestConfigurationBytes = 0x7FFFF000;

// The longest SQLTypes text the load takes.
const std::size_t kMaxSQLTypesLength = 255;

[[noreturn]] void EndWithReadError()
{
    std::wcout << L"Config file read error: Please check the file!!" << std::endl;
    EndProcess(4);
}

std::set<std::string> SplitTableList(std::string iList)
{
    for (char& lChar : iList)
    {
        lChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lChar)));
        if (lChar == ',') lChar = ' ';
    }
    std::istringstream lStream(iList);
    std::set<std::string> lNames;
    for (std::string lName; lStream >> lName;) lNames.insert(lName);
    return lNames;
}
}  // namespace

ZBase::ReturnPtrI<SQLTestConfig> GetSQLTestConfig(const std::wstring& irPath)
{
    if (gSQLTestConfigPtr.IsNull()) gSQLTestConfigPtr = new SQLTestConfig(irPath);
    return gSQLTestConfigPtr.ToReturnPtrI();
}

SQLTestConfig::SQLTestConfig(const std::wstring& irPath)
{
    Load(irPath);
}

void SQLTestConfig::GetThreadCounts(int* opServerThreadsCount, int* opClientThreadsCount,
                                    std::int64_t* opGenerateIDsCount) const
{
    *opServerThreadsCount = mServerThreadsCount.ToInt();
    *opClientThreadsCount = mClientThreadsCount.ToInt();
    *opGenerateIDsCount = mGenerateIDsCount.ToInt64();
}

Json::Value SQLTestConfig::ParseFile(const std::wstring& irPath)
{
    Json::Reader lReader{Json::Features()};
    Json::Value lRoot;
    try
    {
        ZBase::StrongPtr<ZFileSystem::ReadableFile> lFilePtr(ZFileSystem::CreateReadableFile(irPath.c_str()));
        // The file is read whole with one read, so it must not be longer
        // than one read hands over (rather than read in part).
        const std::uint64_t lSize = lFilePtr->GetSize();
        if (lSize > kLongestConfigurationBytes)
        {
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"Failed to parse configuration file; Reason: %1",
                           "the file holds " + std::to_string(lSize) + " bytes, more than one read takes whole (" +
                               std::to_string(kLongestConfigurationBytes) + ")");
            return lRoot;
        }
        // The block is followed by a zero byte, so its bytes read as a C string.
        ZBase::StrongPtr<ZDataType::Binary> lBinaryPtr(
            ZDataType::CreateBinary(static_cast<std::size_t>(lSize), nullptr));
        lFilePtr->Read(*lBinaryPtr, 0);
        std::string lDocument(reinterpret_cast<const char*>(lBinaryPtr->GetData()));
        if (!lReader.parse(lDocument, lRoot, true))
            YB_LOG_MESSAGE(mYbImportErrorRouter, L"Failed to parse configuration file; Reason: %1",
                           lReader.getFormattedErrorMessages());
    }
    catch (const ZBase::Message& irMessage)
    {
        YB_LOG_MESSAGE(mYbImportErrorRouter, L"Failed to parse configuration file; Reason: %1", irMessage.GetMessage());
    }
    catch (const std::exception& irFailure)
    {
        // No memory for the block, or a document nested deeper than the
        // reader takes: the load goes on as with an unreadable file.
        YB_LOG_MESSAGE(mYbImportErrorRouter, L"Failed to parse configuration file; Reason: %1",
                       std::string(irFailure.what()));
    }
    return lRoot;
}

void SQLTestConfig::Load(const std::wstring& irPath)
{
    Json::Value lRoot;
    if (!irPath.empty()) lRoot = ParseFile(irPath);

    try
    {
        TakeValues(lRoot);
    }
    catch (const ConfigValueError& irError)
    {
        if (!irError.mDetail.empty()) std::wcout << irError.mDetail << std::endl;
        EndWithReadError();
    }
    catch (...)
    {
        EndWithReadError();
    }

    std::wcout << L"Load Config file succeed\n" << std::endl;
}

void SQLTestConfig::TakeValues(const Json::Value& irRoot)
{
    if (!irRoot.isNull() && !irRoot.isObject()) throw ConfigValueError{L"The configuration: not an object"};

    Json::Value lTestConfig = ReadSection(irRoot, "TestConfig", L"TestConfig");
    mServerThreadsCount = ReadIntValue(lTestConfig, "ServerThreadsCount");
    mClientThreadsCount = ReadIntValue(lTestConfig, "ClientThreadsCount");
    mConnectionCount = ReadIntValue(lTestConfig, "ConnectionCount");
    mGenerateIDsCount = ReadIntValue(lTestConfig, "GenerateIDsCount");
    mTestDurationSeconds = ReadIntValue(lTestConfig, "TestDurationSeconds");
    mFrequencyControlPeriod = ReadDoubleValue(lTestConfig, "FrequencyControlPeriod");
    mDeltaTimeForStatus = ReadDoubleValue(lTestConfig, "DeltaTimeForStatus");
    mInterval = ReadDoubleValue(lTestConfig, "Interval");

    Json::Value lODBCConfig = ReadSection(irRoot, "ODBCConfig", L"ODBCConfig");
    mConnectionString = ReadTextValue(lODBCConfig, "ODBCConfig", "ConnectionString");
    mTestDataFile = ReadTextValue(lODBCConfig, "ODBCConfig", "TestDataFile");

    if (lODBCConfig.isMember("DBType")) mDBTypeName = ReadNameValue(lODBCConfig, "DBType");
    if (mDBTypeName == "paraccel")
        mnDBType = ZDb::DBTypeParAccel;
    else if (mDBTypeName == "mysql")
        mnDBType = ZDb::DBTypeMySQL;
    else
        mnDBType = ZDb::DBTypeOther;

    if (lODBCConfig.isMember("ParaccelSetting"))
    {
        Json::Value lParaConfig = ReadSection(lODBCConfig, "ParaccelSetting", L"ODBCConfig.ParaccelSetting");
        mRemotePath = ReadNameValue(lParaConfig, "RemotePath");
        mCopyPath = ReadNameValue(lParaConfig, "CopyPath");
        mnCopyBatch = ReadIntValue(lParaConfig, "CopyBatch");
        mCopyBatch = mnCopyBatch;
        ODBCWrapper::SetCopyPaths(mRemotePath, mCopyPath, mnCopyBatch);
    }
    else
    {
        ODBCWrapper::SetCopyPaths(kDefaultRemotePath, kDefaultCopyPath, kDefaultCopyBatch);
    }

    mInsertBatchSize = ReadIntValue(lODBCConfig, "InsertBatchSize");

    if (lODBCConfig.isMember("TestTableList"))
        mTestTableList = SplitTableList(ReadTextValue(lODBCConfig, "ODBCConfig", "TestTableList"));

    Json::Value lSQLSimulate = ReadSection(irRoot, "SQLSimulate", L"SQLSimulate");
    mEachInsertSQLTableSize = ReadIntValue(lSQLSimulate, "EachInsertSQLTableSize");

    std::string lQueueTypes = ReadTextValue(lSQLSimulate, "SQLSimulate", "SQLTypes");
    if (lQueueTypes.size() > kMaxSQLTypesLength)
        throw ConfigValueError{L"SQLSimulate.SQLTypes: longer than 255 characters"};
    mQueueSQLTypes = ParseSQLTypes(lQueueTypes);
    if (mQueueSQLTypes.size() != 4)
    {
        std::wcout << L"mQueueSQLTypes.size() != 4" << std::endl;
        throw ConfigValueError{};
    }

    if (mnDBType == ZDb::DBTypeMySQL && mQueueSQLTypes[3] != 0)
    {
        std::wcout << L"You can't do copy operation on mysql. Set the copy operatioins to 0" << std::endl;
        mQueueSQLTypes[3] = 0;
    }
}
}  // namespace ZSQLTEST
