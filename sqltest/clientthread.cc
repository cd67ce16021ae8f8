#include "sqltest/clientthread.h"

#include <iostream>
#include <string>

#include "codefromybimport/odbcwrapper.h"
#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
ClientThread::ClientThread(int iThreadIndex, int iDurationSeconds, ZDataType::DateTime iStartTime,
                           SQLTestAppImpl* ipApp)
    : mpApp(ipApp), mThreadIndex(iThreadIndex), mStartTime(iStartTime), mDurationSeconds(iDurationSeconds)
{
    std::wcout << L"--ClientThread: #" << iThreadIndex << L" start running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ClientThread: #%1  start running", iThreadIndex);
}

void ClientThread::FetchItems(std::vector<SQLItem>& irItems)
{
    mpApp->FetchSQLItem(irItems);
}

void ClientThread::Run()
{
    bool lStopped = false;
    try
    {
        for (;;)
        {
            std::vector<SQLItem> lSQLGetVect;
            FetchItems(lSQLGetVect);
            if (lSQLGetVect.empty())
            {
                // Either counted off (no writer runs), or paused while the
                // writers still work.
                lStopped = mpApp->TryStopClientThread(mThreadIndex);
                if (lStopped) return;
                continue;
            }
            for (const SQLItem& lItem : lSQLGetVect) ExecuteItem(lItem);
        }
    }
    catch (...)
    {
        if (!lStopped) mpApp->ClientThreadStopped(mThreadIndex);
        std::wcout << L"Unrecoverable error in client thread #" << mThreadIndex << L". Shut down the thread."
                   << std::endl;
        YB_LOG_MESSAGE(mYbImportErrorRouter, L"Unrecoverable error in client thread #%1. Shut down the thread.",
                       mThreadIndex);
    }
}

void ClientThread::ExecuteItem(const SQLItem& irItem)
{
    const std::wstring lText = ZBase::UTF16ToWide(irItem.mSQL.data(), irItem.mSQL.size());
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = irItem.mTablePtr;
    std::vector<ZDataType::Variant> lParameters;
    switch (irItem.mSQLType)
    {
        case SQL_SELECT:
        {
            // The rows land in lTablePtr and are not looked at.
            bool lSucceeded =
                ODBCWrapper::QueryWithRetry(lText.c_str(), irItem.mNumberFlags, lParameters, lTablePtr, 0, false);
            mpApp->CountSelect();
            if (!lSucceeded)
            {
                std::wcout << L"Failed to execute select " << std::endl;
                YB_LOG_STRING(mYbImportErrorRouter, L"Failed to execute select ");
            }
            break;
        }
        case SQL_INSERT:
        {
            // Counted as handed over: the buffer may write the rows later,
            // or give them up after repeated failures.
            const int lRowCount = static_cast<int>(lTablePtr->GetRowCount());
            ODBCWrapper::InsertWithBuffer(lText.c_str(), irItem.mNumberFlags, lTablePtr, false);
            mpApp->CountInsert(lRowCount);
            break;
        }
        case SQL_UPDATE:
            ODBCWrapper::InsertWithBuffer(lText.c_str(), irItem.mNumberFlags, lTablePtr, false);
            mpApp->CountUpdate();
            break;
        case SQL_COPY:
        {
            // The text of a copy item is the table name.
            const int lRowCount = static_cast<int>(lTablePtr->GetRowCount());
            ODBCWrapper::CopyWithBuffer(lText.c_str(), irItem.mNumberFlags, lTablePtr);
            mpApp->CountCopy(lRowCount);
            break;
        }
        default:
            break;
    }
}
}  // namespace ZSQLTEST
