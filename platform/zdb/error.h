// ZDb::Error: why a database operation failed. Every operation that takes
// an error record clears it on entry and fills it when it fails, from the
// driver's diagnostic records (SQLSTATE, native code, text). A value: it is
// copied and thrown by value. Never holds a connection string.
#pragma once

#include <string>
#include <vector>

#include "zbase/returnstrings.h"
#include "zdb/serializableobject.h"

namespace ZDb
{
// One diagnostic record of the driver or the driver manager.
struct DiagnosticRecord_t
{
    std::string mSqlState;  // five characters, e.g. "08S01"; empty when the driver gave none
    long mNativeError = 0;
    std::wstring mMessage;
};

class Error : public ZSerialization::SerializableObject
{
public:
    // How far a failure reaches. 1 and 4 end the statement for the caller
    // (it throws the error and retries on a fresh connection); the others
    // come back to the caller as status 4.
    enum ERROR_TYPE
    {
        ERROR_TYPE_NONE = 0,
        ERROR_TYPE_DRIVER = 1,      // the driver or driver manager failed: nothing more can run
        ERROR_TYPE_STATEMENT = 2,   // the statement itself was refused (syntax, data, keys, ...)
        ERROR_TYPE_CONNECTION = 3,  // the connection is gone or could not be made
        ERROR_TYPE_TRANSIENT = 4,   // deadlock, serialization failure, timeout, server out of resources
    };

    // What the caller should do about it.
    enum INTERPRETED_ERROR
    {
        INTERPRETED_ERROR_NONE = 0,
        INTERPRETED_ERROR_CONNECTION_LOST = 6,  // reconnect and run the statement once more
        // The connection is gone while a transaction was being ended
        // (08007, 40003): whether the statement took effect is unknown, so
        // it must not simply run again.
        INTERPRETED_ERROR_COMPLETION_UNKNOWN = 7,
        INTERPRETED_ERROR_NOT_LOGGED = 11,  // the failure is expected; do not log it
    };

    Error() = default;

    bool IsSet() const { return !mOperation.empty(); }
    void Clear();

    // Fills the record for a failed operation, classifying the first
    // diagnostic record (see errorclassification.h); iConnectionDead says
    // whether the driver reports the connection as dead.
    void Set(const char* ipcOperation, std::vector<DiagnosticRecord_t> iRecords, bool iConnectionDead);
    // A failure the library finds itself, without a driver record.
    void SetOwn(const char* ipcOperation, const std::wstring& irText, ERROR_TYPE iType, INTERPRETED_ERROR iInterpreted);

    ERROR_TYPE GetErrorType() const { return mType; }
    INTERPRETED_ERROR GetInterpretedError() const { return mInterpreted; }
    // The connection must be made again: lost, or lost with a completion unknown.
    bool IsConnectionLost() const
    {
        return mInterpreted == INTERPRETED_ERROR_CONNECTION_LOST ||
               mInterpreted == INTERPRETED_ERROR_COMPLETION_UNKNOWN;
    }
    // SQLSTATE and native code of the first record ("" and 0 without one).
    const std::string& GetSqlState() const;
    long GetNativeError() const;
    const std::vector<DiagnosticRecord_t>& GetRecords() const { return mRecords; }

    // "<operation> failed: [<SQLSTATE>] (native <n>) <text>", one such part
    // per record, joined by " | ".
    ZBase::ReturnWString GetCompleteDisplayableError() const;

private:
    std::string mOperation;
    std::vector<DiagnosticRecord_t> mRecords;
    ERROR_TYPE mType = ERROR_TYPE_NONE;
    INTERPRETED_ERROR mInterpreted = INTERPRETED_ERROR_NONE;
};
}  // namespace ZDb
