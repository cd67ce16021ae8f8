// The attempt loop of the retry pattern where no connection can be made.
// No server.
#include <gtest/gtest.h>

#include <stdexcept>

#include "codefromybimport/odbcwrapper_retry.h"
#include "tests/buffers/buffers_support.h"

using namespace buffers_support;

namespace
{
class RetryAttempts : public testing::Test
{
protected:
    void SetUp() override
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
        mSavedConnectionString = ZSQLTEST::gConnectionString;
        // A data source that does not exist: every new connection fails.
        ZSQLTEST::gConnectionString = u"DSN=kestrum-no-such-data-source";
    }
    void TearDown() override
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
        ZSQLTEST::gConnectionString = mSavedConnectionString;
    }

    // A wrapper as if checked out of the pool.
    static ODBCWrapper* CheckedOutWrapper()
    {
        ODBCWrapper* lpConn = new ODBCWrapper();
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
        ZSQLTEST::gCheckedOutConnectionPool.insert(lpConn);
        return lpConn;
    }

    RetryPauses mPauses;
    LogCapture mLog;
    ZBase::SQLWString mSavedConnectionString;
};
}  // namespace

TEST_F(RetryAttempts, FiveFailedAttemptsPauseFiveTimesAndKeepNoWrapper)
{
    const struct
    {
        const char* mName;
        std::function<void()> mThrow;
    } kFailures[] = {
        {"a standard exception", [] { throw std::runtime_error("failed"); }},
        {"a database error", [] { throw ZDb::Error(); }},
        {"anything else", [] { throw 42; }},
    };
    for (const auto& lFailure : kFailures)
    {
        SCOPED_TRACE(lFailure.mName);
        const int lPausesBefore = mPauses.Count();
        ODBCWrapper* lpConn = CheckedOutWrapper();
        int lRuns = 0;
        const bool lRan = ZSQLTEST::RunAttempts(lpConn, {true},
                                                [&](ODBCWrapper&)
                                                {
                                                    ++lRuns;
                                                    lFailure.mThrow();
                                                });
        EXPECT_FALSE(lRan);
        EXPECT_EQ(lpConn, nullptr);
        EXPECT_EQ(lRuns, 1) << "the later attempts fail to connect";
        EXPECT_EQ(mPauses.Count() - lPausesBefore, 5) << "a pause after each attempt, the fifth too";
        EXPECT_EQ(mPauses.LastMilliseconds(), 10000u);
        EXPECT_TRUE(ZSQLTEST::gCheckedOutConnectionPool.empty()) << "the failed wrapper left the checked-out set";
    }
    EXPECT_EQ(mLog.LinesWith("YbImportDatabase/Info"), 4 * 3) << "each new connection logs its failure";
}

TEST_F(RetryAttempts, AnAttemptThatEndsKeepsItsWrapperAndIsNotRepeated)
{
    ODBCWrapper* lpConn = CheckedOutWrapper();
    ODBCWrapper* const lpFirst = lpConn;
    int lRuns = 0;
    EXPECT_TRUE(ZSQLTEST::RunAttempts(lpConn, {true},
                                      [&](ODBCWrapper& irConn)
                                      {
                                          ++lRuns;
                                          EXPECT_EQ(&irConn, lpFirst);
                                      }));
    EXPECT_EQ(lpConn, lpFirst);
    EXPECT_EQ(lRuns, 1);
    EXPECT_EQ(mPauses.Count(), 0);
    {
        ZSynch::CriticalSection::SmartLock lLock(*ZSQLTEST::gPoolLock);
        ZSQLTEST::gCheckedOutConnectionPool.erase(lpConn);
    }
    delete lpConn;
}
