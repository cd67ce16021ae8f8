#include "sqltest/sqltestappimpl.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "codefromybimport/odbcwrapper.h"
#include "sqltest/metadatadatabase.h"
#include "sqltest/modulemain.h"
#include "sqltest/secretmask.h"
#include "zbase/debugreport.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
namespace
{
ZBase::SQLWString ToSQLWString(const std::wstring& irText)
{
    return ZBase::WideToUTF16<ZBase::SQLWString>(irText);
}
}  // namespace

ZBase::ReturnPtrI<SQLTestApp> CreateSQLTestApp(const std::wstring& irConfigPath)
{
    ZBase::SmartPtrI<SQLTestApp> lSQLTestAppPtr(new SQLTestAppImpl(irConfigPath));
    return lSQLTestAppPtr.ToReturnPtrI();
}

SQLTestAppImpl::SQLTestAppImpl(const std::wstring& irConfigPath)
    : mThreadCountLock(ZSynch::CreateCriticalSection(ZSynch::LOCK_STACK_CATEGORY_DEFAULT)), mnReferenceCount(0)
{
    mTestConfigPtr = GetSQLTestConfig(irConfigPath);
    const SQLTestConfig& lConfig = *mTestConfigPtr;
    std::wstring lConnectionString = lConfig.GetConnectionString().ToWString().str();

    if (lConfig.GetDBType() == "mongodb")
    {
        // The MongoDB workers connect by themselves.
        YB_LOG_MESSAGE(mYbImportInfoRouter, L"Start connect to the mongodb server..... %1",
                       MaskSecrets(lConnectionString));
        return;
    }

    if (lConfig.GetDBType() == "paraccel")
        mDBType = ZDb::DBTypeParAccel;
    else if (lConfig.GetDBType() == "mysql")
        mDBType = ZDb::DBTypeMySQL;
    else
        mDBType = ZDb::DBTypeOther;
    mEachInsertSQLTableSize = lConfig.GetEachInsertSQLTableSize().ToInt();
    mQueueSQLTypes = lConfig.GetQueueSQLTypes();

    YB_LOG_MESSAGE(mYbImportInfoRouter, L"Start connect to the DNS..... %1", MaskSecrets(lConnectionString));
    std::wcout << L"Start connect to the DNS..... " << MaskSecrets(lConnectionString) << std::endl;

    std::set<std::wstring> lTableList;
    for (std::string lName : lConfig.mTestTableList)
    {
        for (char& lChar : lName) lChar = static_cast<char>(std::tolower(static_cast<unsigned char>(lChar)));
        lTableList.insert(ZBase::UTF8ToWideChar(lName, false).str());
    }
    CreateMetadataDatabase(ToSQLWString(lConnectionString), static_cast<ZDb::DATABASE_TYPE>(mDBType), &lTableList);
    InitConnectionPool();
}

SQLTestAppImpl::~SQLTestAppImpl()
{
    // The SQL run's threads use the pool and this object: deleting their
    // handles waits for each of them first.
    delete[] mThreadPtrs;
    mThreadPtrs = nullptr;
    // Also after the MongoDB branch, which built no pool.
    ODBCWrapper::DestroyConnectionPool();
}

void SQLTestAppImpl::AddRef()
{
    ++mnReferenceCount;
}

void SQLTestAppImpl::Release()
{
    Z_ASSERT_TEXT(mnReferenceCount > 0, "mnReferenceCount>0");
    if (--mnReferenceCount == 0) delete this;
}

void SQLTestAppImpl::InitConnectionPool()
{
    std::wstring lConnectionString = mTestConfigPtr->GetConnectionString().ToWString().str();
    ODBCWrapper::InitConnectionPool(mTestConfigPtr->GetConnectionCount().ToInt(), ToSQLWString(lConnectionString),
                                    static_cast<ZDb::DATABASE_TYPE>(mDBType));
}

void SQLTestAppImpl::CountInsert(int iRowCount)
{
    mInsertRowCount += iRowCount;
    ++mInsertCount;
}

void SQLTestAppImpl::CountSelect()
{
    ++mSelectCount;
}
void SQLTestAppImpl::CountUpdate()
{
    ++mUpdateCount;
}

void SQLTestAppImpl::CountCopy(int iRowCount)
{
    mInsertRowCount += iRowCount;
    ++mCopyCount;
}

void SQLTestAppImpl::CountScriptInsert()
{
    ++mScriptInsertCount;
}
int SQLTestAppImpl::GetInsertCount() const
{
    return mInsertCount;
}
int SQLTestAppImpl::GetSelectCount() const
{
    return mSelectCount;
}
int SQLTestAppImpl::GetUpdateCount() const
{
    return mUpdateCount;
}
int SQLTestAppImpl::GetScriptInsertCount() const
{
    return mScriptInsertCount;
}

int SQLTestAppImpl::GetInsertBatchSize() const
{
    return mTestConfigPtr->mInsertBatchSize.ToInt();
}
int SQLTestAppImpl::GetFrequencyControlPeriod() const
{
    return mTestConfigPtr->GetFrequencyControlPeriod().ToInt();
}
int SQLTestAppImpl::GetDeltaTimeForStatus() const
{
    return mTestConfigPtr->GetDeltaTimeForStatus().ToInt();
}
int SQLTestAppImpl::GetInterval() const
{
    return mTestConfigPtr->GetInterval().ToInt();
}
ZBase::ReturnString SQLTestAppImpl::GetConnectionString() const
{
    return mTestConfigPtr->GetConnectionString().ToString();
}

std::string SQLTestAppImpl::GetFirstTestTable() const
{
    const std::set<std::string>& lNames = mTestConfigPtr->mTestTableList;
    return lNames.empty() ? std::string() : *lNames.begin();
}

std::string SQLTestAppImpl::GetTestDataFileContent() const
{
    std::ifstream lFile(mTestConfigPtr->GetTestDataFile().ToString().str());
    std::ostringstream lContent;
    if (lFile) lContent << lFile.rdbuf();
    return lContent.str();
}
}  // namespace ZSQLTEST
