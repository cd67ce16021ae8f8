#include "sqltest/serverthread.h"

#include <iostream>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestappimpl.h"

namespace ZSQLTEST
{
ServerThread::ServerThread(int iThreadIndex, int iGenerateIDsCount, int iDurationSeconds,
                           ZDataType::DateTime iStartTime, SQLTestAppImpl* ipApp)
    : mpApp(ipApp),
      mThreadIndex(iThreadIndex),
      mGenerateIDsCount(iGenerateIDsCount),
      mStartTime(iStartTime),
      mDurationSeconds(iDurationSeconds)
{
    std::wcout << L"ServerThread: #" << iThreadIndex << L" start running\n";
    YB_LOG_MESSAGE(mYbImportInfoRouter, L"ServerThread: #%1 start running", iThreadIndex);
}

bool ServerThread::AddItems(std::int64_t iSequence)
{
    return mpApp->AddSQLItems(mThreadIndex, iSequence);
}

void ServerThread::Run()
{
    try
    {
        std::int64_t i = 0;
        ZDataType::TimeSpan lSpan = ZDataType::DateTime::NowUTC() - mStartTime;
        for (;;)
        {
            if (mGenerateIDsCount > 0 && i >= mGenerateIDsCount) break;
            if (mDurationSeconds > 0 && lSpan.GetTotalSeconds() >= mDurationSeconds) break;
            if (!AddItems(i)) break;  // the queue is full and no reader is left
            ++i;
            lSpan = ZDataType::DateTime::NowUTC() - mStartTime;
        }
    }
    catch (...)
    {
        mpApp->ServerThreadStopped(mThreadIndex);
        std::wcout << L"Unrecoverable error in server thread #" << mThreadIndex
                   << L". Shut down the thread. Pysical Memory + virtual memory excceded" << std::endl;
        YB_LOG_MESSAGE(mYbImportErrorRouter,
                       L"Unrecoverable error in server thread #%1. Shut down the thread. Pysical Memory + virtual "
                       L"memory excceded",
                       mThreadIndex);
        return;
    }
    mpApp->ServerThreadStopped(mThreadIndex);
}
}  // namespace ZSQLTEST
