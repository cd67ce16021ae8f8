// The application object of the SQL run's unit tests: built on a MongoDB
// configuration (the branch that needs no database), with the state the
// threads and the run share made reachable, and the console captured.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/base/defines/smartptri.h"
#include "sqltest/sqltestappimpl.h"
#include "tests/support/captures.h"

namespace SqlRunTest
{
class UnitApp : public ZSQLTEST::SQLTestAppImpl
{
public:
    using SQLTestAppImpl::mCopyCount;
    using SQLTestAppImpl::mEachInsertSQLTableSize;
    using SQLTestAppImpl::mInsertCount;
    using SQLTestAppImpl::mInsertRowCount;
    using SQLTestAppImpl::mQueueSQLTypes;
    using SQLTestAppImpl::mRunningClientThreads;
    using SQLTestAppImpl::mRunningServerThreads;
    using SQLTestAppImpl::mSelectCount;
    using SQLTestAppImpl::mSQLItemQueue;
    using SQLTestAppImpl::mThreadPtrs;
    using SQLTestAppImpl::mUpdateCount;
    using SQLTestAppImpl::SQLTestAppImpl;
    using SQLTestAppImpl::ThreadPtr;

    std::size_t QueueSize() { return mSQLItemQueue.Size(); }
    void Push(const ZSQLTEST::SQLItem& irItem) { mSQLItemQueue.Append({irItem}); }
    void SetWaits(const ZSQLTEST::SQLItemQueue::WaitSettings_t& irWaits) { mSQLItemQueue.SetWaitSettings(irWaits); }
};

// The configuration's TestTableList, lowered: items, orders and t.
extern const char* const kTestTableList;

// A fresh application with the pauses shortened, and the wide console
// written to Console() while the test runs.
class UnitAppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring Console() const { return mConsole->Wide(); }

    ZBase::SmartPtrI<UnitApp> mAppPtr;

private:
    std::optional<TestSupport::ConsoleCapture> mConsole;
};
}  // namespace SqlRunTest
