#include "zdb/errorclassification.h"

namespace ZDb
{
namespace
{
constexpr long kAnyNative = -1;

struct Rule_t
{
    const char* mStatePrefix;  // matches every SQLSTATE that starts with it ("" matches all)
    long mNativeError;         // kAnyNative, or the one native code the rule is for
    ErrorClass_t mClass;
};

constexpr ErrorClass_t kConnectionLost{Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_CONNECTION_LOST};
constexpr ErrorClass_t kCompletionUnknown{Error::ERROR_TYPE_CONNECTION, Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN};
constexpr ErrorClass_t kTransient{Error::ERROR_TYPE_TRANSIENT, Error::INTERPRETED_ERROR_NONE};
constexpr ErrorClass_t kDriver{Error::ERROR_TYPE_DRIVER, Error::INTERPRETED_ERROR_NONE};
constexpr ErrorClass_t kStatement{Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NONE};
constexpr ErrorClass_t kNotLogged{Error::ERROR_TYPE_STATEMENT, Error::INTERPRETED_ERROR_NOT_LOGGED};

// The first rule that matches decides. A lost connection is never a type
// that ends the statement: the caller reconnects and runs it once more.
constexpr Rule_t kRules[] = {
    // The link broke while a transaction was being ended: 08007 connection
    // failure during transaction (transaction resolution unknown), 40003
    // statement completion unknown. The statement may have taken effect.
    {"08007", kAnyNative, kCompletionUnknown},
    {"40003", kAnyNative, kCompletionUnknown},
    // Connection exceptions, class 08: 08001 cannot connect, 08003 not open,
    // 08004 rejected, 08006 failure, 08S01 communication link failure
    // (psqlODBC and MariaDB Connector/ODBC both report a dropped session so
    // once they notice it).
    {"08", kAnyNative, kConnectionLost},
    // PostgreSQL ends the session: 57P01 admin_shutdown (also what
    // pg_terminate_backend sends), 57P02 crash_shutdown, 57P03 cannot_connect_now.
    {"57P01", kAnyNative, kConnectionLost},
    {"57P02", kAnyNative, kConnectionLost},
    {"57P03", kAnyNative, kConnectionLost},
    // HYT01 connection timeout expired.
    {"HYT01", kAnyNative, kConnectionLost},
    // MariaDB/MySQL client errors that come with the general state HY000:
    // 2006 "server has gone away", 2013 "lost connection to server during
    // query", 2055 "lost connection to server at ...", 1927 "connection was
    // killed", 1053 "server shutdown in progress"; 1205 lock wait timeout.
    {"HY000", 2006, kConnectionLost},
    {"HY000", 2013, kConnectionLost},
    {"HY000", 2055, kConnectionLost},
    {"HY000", 1927, kConnectionLost},
    {"70100", 1927, kConnectionLost},
    {"HY000", 1053, kConnectionLost},
    // 5014 "Write error: Broken pipe" of MariaDB Connector/C: a long text
    // sent on a session that the server has ended meets the closed socket.
    {"HY000", 5014, kConnectionLost},
    {"HY000", 1205, kTransient},
    // Worth another try on a fresh connection: 40001 serialization failure
    // (MariaDB deadlock 1213 too), 40P01 deadlock detected, HYT00 timeout
    // expired, class 53 insufficient resources (disk full, out of memory,
    // too many connections).
    {"40001", kAnyNative, kTransient},
    {"40P01", kAnyNative, kTransient},
    {"HYT00", kAnyNative, kTransient},
    {"53", kAnyNative, kTransient},
    // HY008 operation cancelled: cancelled on request, nothing to report.
    {"HY008", kAnyNative, kNotLogged},
    // The driver or driver manager itself: class IM (driver not found, cannot
    // be loaded, ...), HY001 and HY013 memory, HY010 function sequence error.
    {"IM", kAnyNative, kDriver},
    {"HY001", kAnyNative, kDriver},
    {"HY013", kAnyNative, kDriver},
    {"HY010", kAnyNative, kDriver},
    // Everything else: the statement was refused and the connection is fine
    // (42 syntax or access, 22 data, 23 constraint, HY000 other server errors).
    {"", kAnyNative, kStatement},
};
}  // namespace

ErrorClass_t ClassifyDiagnostic(std::string_view iSqlState, long iNativeError, bool iConnectionDead)
{
    ErrorClass_t lClass = kStatement;
    for (const Rule_t& lRule : kRules)
        if (iSqlState.starts_with(lRule.mStatePrefix) &&
            (lRule.mNativeError == kAnyNative || lRule.mNativeError == iNativeError))
        {
            lClass = lRule.mClass;
            break;
        }
    if (iConnectionDead && lClass.mInterpreted != Error::INTERPRETED_ERROR_COMPLETION_UNKNOWN) return kConnectionLost;
    return lClass;
}
}  // namespace ZDb
