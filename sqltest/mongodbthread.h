// ZSQLTEST::MongoDBThread: the body of one worker thread of the MongoDB run.
// Each worker has its own connection and repeats one kind of operation on
// one collection (read, insert, update, script insert or upsert) until the
// run length has passed, counting each operation through the application.
//
// Threads: constructed by the main thread, then run by the thread that
// ZSynch::SpawnThread starts; nothing of a worker is shared but the
// application's counters (atomic) and its configuration (read-only).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/synch/defines/referencecountedimpl.h"
#include "common/synch/defines/runnable.h"
#include "sqltest/mongo/mongoconnection.h"
#include "sqltest/mongo/mongodocument.h"
#include "zsynch/atomiclong.h"

namespace ZSQLTEST
{
class SQLTestAppImpl;

// The kind of work of a worker; the MongoDB run also uses it as the
// worker's thread number.
enum MongoDBThreadMode : std::int32_t
{
    MONGO_READ = 0,
    MONGO_INSERT = 1,
    MONGO_UPDATE = 2,
    MONGO_INSERTJS = 3,
    MONGO_UPSERT = 4
};

// The clock and the pause of a worker's passes: the process clock and
// ZBase::Sleep unless a test puts its own in, to count and end passes.
struct MongoDBPassTiming
{
    std::function<std::int64_t()> mClockMs;
    std::function<void(unsigned)> mSleepMs;
};

class MongoDBThread : public ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>, public virtual ZSynch::Runnable
{
public:
    // Reads the settings through the application and connects; a failed
    // connection is reported on the console and the worker is built all
    // the same (its first operation then ends it).
    MongoDBThread(int iMode, int iThreadIndex, SQLTestAppImpl* ipApp);
    // Takes the settings directly and connects the same way. Without an
    // application there are no counters to count into: Run returns at once.
    MongoDBThread(int iMode, int iThreadIndex, int iDurationSeconds, const std::string& irServerAddress,
                  const std::string& irNamespace, const std::string& irTestData);
    ~MongoDBThread() override;

    void Run() override;

    // The document of the test data's "data" array: {"data": [{"name",
    // "category", "id", "created_time"}, ...]}, all four as strings.
    static MongoDocument BuildDataDocument(std::string iText);

    // Call before Run.
    void SetPassTiming(MongoDBPassTiming iTiming) { mTiming = std::move(iTiming); }

    // The longest a worker's connection waits on the server at a time
    // (connecting, choosing the server, each read or write of an
    // operation), unless the address sets its own time-outs: the run
    // length, but 2 s at least and 10 s at most. A worker whose server
    // stops answering thus ends with its message at most 10 s after the
    // run length.
    static std::int32_t ServerWaitLimitMs(double iDurationSeconds);
    static constexpr double kShortestServerWaitSeconds = 2;
    static constexpr double kLongestServerWaitSeconds = 10;

private:
    struct PassState;

    void Connect(const std::string& irServerAddress);
    void RunPasses();
    void RunRead(PassState& irState);
    void RunInsert(PassState& irState);
    void RunUpdate(PassState& irState, const MongoDocument& irUpDate);
    void RunInsertJS(PassState& irState);
    void RunUpsert(PassState& irState);

    void Pause(const PassState& irState);
    // Prints the worker's end and returns true when the counter of its
    // kind is full.
    bool EndIfCounterIsFull(std::int32_t iCount);
    // Sends the documents with one insert and applies the last-error test;
    // false when the worker ends.
    bool SendBatch(const std::vector<MongoDocument>& irBatch);
    // The end of a pass: IsTimeUp reads the clock and tells whether the run
    // length has passed; if not, RecountIfDue counts the collection again
    // when the status period has passed since the last count.
    bool IsTimeUp(PassState& irState);
    void RecountIfDue(PassState& irState);
    std::int32_t CountDocuments();
    // The last-error test: prints the worker's end when the last operation
    // failed.
    bool LastOperationFailed();

    std::int32_t mThreadIndex;
    double mDurationSeconds;
    std::int32_t mMode;
    MongoConnection mConnection;
    std::string mNamespace;
    std::string mTestData;
    SQLTestAppImpl* mpApp;
    MongoDBPassTiming mTiming;
};
}  // namespace ZSQLTEST
