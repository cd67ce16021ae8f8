/*
 * Pins down how a driver's diagnostic, made of an SQLSTATE, a native code and whether the
 * connection is dead, becomes an error type and an interpreted error. The case table feeds
 * ClassifyDiagnostic directly. A second test takes two records through Error, which keeps both but
 * answers for the first, and the last one fixes which status codes count as success.
 */
#include "zdb/errorclassification.h"

#include <gtest/gtest.h>

#include "zdb/error.h"
#include "zdb/status.h"

namespace
{
using ZDb::Error;

struct Case_t
{
    const char* mState;
    // Decides where the state is too general: HY000 is a lost connection with 2006 or 2013,
    // transient with 1205 and a statement error with 0 or 1317. In the same way 70100 splits on
    // 1927 and 1317.
    long mNative;
    // A dead connection outweighs the state: 42601 is a refused statement on a live connection and
    // a lost connection on a dead one. 08007 stays COMPLETION_UNKNOWN either way.
    bool mDead;
    Error::ERROR_TYPE mType;
    // Tells errors of one type apart. After CONNECTION_LOST the statement can run again; after
    // COMPLETION_UNKNOWN a second run could apply the same change twice.
    Error::INTERPRETED_ERROR mInterpreted;
};

// What the drivers report (psqlODBC, MariaDB Connector/ODBC) and what the
// connection layer must make of it.
const Case_t kCases[] = {
    // Lost connections: reconnect and run once more, never a type that ends the statement.
    {"08S01", 35, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"08S01", 2013, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"08001", 101, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"57P01", 35, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"57P02", 0, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"57P03", 0, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"HYT01", 0, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"HY000", 2006, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"HY000", 2013, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"70100", 1927, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"", 0, true, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    {"42601", 1, true, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST},
    // Lost while a transaction ended: whether it took effect is unknown, also on a dead connection.
    {"08007", 0, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN},
    {"40003", 0, false, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN},
    {"08007", 0, true, Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN},
    // Worth a retry on a fresh connection.
    {"40001", 1213, false, Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE},
    {"40P01", 1, false, Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE},
    {"HYT00", 0, false, Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE},
    {"53300", 1, false, Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE},
    {"HY000", 1205, false, Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE},
    // The driver itself.
    {"IM002", 0, false, Error::ERROR_TYPE_DRIVER, Error::INTERPRETED_ERROR_NONE},
    {"HY001", 0, false, Error::ERROR_TYPE_DRIVER, Error::INTERPRETED_ERROR_NONE},
    // The statement was refused; the connection is fine.
    {"42601", 1, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"23505", 1, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"23000", 1062, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"22P02", 1, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"HY000", 0, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"HY000", 1317, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"70100", 1317, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE},
    {"HY008", 0, false, Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NOT_LOGGED},
};
}  // namespace

TEST(ErrorClassification, StatesAndNativeCodesOfBothDrivers)
{
    for (const Case_t& lCase : kCases)
    {
        ZDb::ErrorClass_t lClass = ZDb::ClassifyDiagnostic(lCase.mState, lCase.mNative, lCase.mDead);
        // All three inputs go into the message, because the state alone does not name a case:
        // 42601 is in the table twice.
        EXPECT_EQ(lClass.mType, lCase.mType) << lCase.mState << " " << lCase.mNative << " dead " << lCase.mDead;
        EXPECT_EQ(lClass.mInterpreted, lCase.mInterpreted)
            << lCase.mState << " " << lCase.mNative << " dead " << lCase.mDead;
    }
}

TEST(Error, CarriesEveryRecordAndClassifiesTheFirst)
{
    Error lError;
    EXPECT_FALSE(lError.IsSet());
    // An unset error gives an empty text, so it can be asked for its message without a call to
    // IsSet first.
    EXPECT_EQ(lError.GetCompleteDisplayableError().str(), L"");
    lError.Set("SQLExecDirect",
               {{"57P01", 35, L"FATAL: terminating connection due to administrator command"}, {"08S01", 35, L"lost"}},
               false);
    // State and native code are those of the first record; the second one shows up only in the
    // full text and the record list.
    EXPECT_EQ(lError.GetSqlState(), "57P01");
    EXPECT_EQ(lError.GetNativeError(), 35);
    EXPECT_EQ(lError.GetInterpretedError(), Error::INTERPRETED_ERROR_CONNECTION_LOST);
    // The name of the call stands once in front, then the records follow in order, joined by a
    // bar, each with its state, native code and text.
    EXPECT_EQ(lError.GetCompleteDisplayableError().str(),
              L"SQLExecDirect failed: [57P01] (native 35) FATAL: terminating connection due to administrator command | "
              L"[08S01] (native 35) lost");

    // Copied and thrown by value.
    try
    {
        // Throwing makes a copy, and both records have to come along in it.
        throw Error(lError);
    }
    catch (const Error& irCaught)
    {
        EXPECT_EQ(irCaught.GetRecords().size(), 2u);
    }
    lError.Clear();
    EXPECT_FALSE(lError.IsSet());
    // Clear resets the type as well, so the old failure cannot be read from a cleared error.
    EXPECT_EQ(lError.GetErrorType(), Error::ERROR_TYPE_NONE);
}

TEST(Status, OnlyFailuresAndTheEndOfRowsAreNoSuccess)
{
    EXPECT_TRUE(ZDb::Success(ZDb::STATUS_SUCCESS));
    EXPECT_TRUE(ZDb::Success(ZDb::STATUS_SUCCESS_WITH_INFO));
    // Success means that nothing failed, not that something ran.
    EXPECT_TRUE(ZDb::Success(ZDb::STATUS_NOT_RUN));
    EXPECT_FALSE(ZDb::Success(ZDb::STATUS_FAILURE));
    EXPECT_FALSE(ZDb::Success(ZDb::STATUS_CURSOR_FAILURE));
    // The end of the rows is no failure, yet it is no success either, so a loop that fetches while
    // Success holds ends there.
    EXPECT_FALSE(ZDb::Success(ZDb::STATUS_END_OF_ROWS));
    // The numbers are fixed along with the names, so an enumerator put in before these two fails
    // here.
    EXPECT_EQ(ZDb::STATUS_FAILURE, 4);
    EXPECT_EQ(ZDb::STATUS_CURSOR_FAILURE, 5);
}
