#include "sqltest/mongodbthread.h"

#include <json/json.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/base/defines/strongptr.h"
#include "sqltest/secretmask.h"
#include "sqltest/sqltestappimpl.h"
#include "zbase/process.h"
#include "zbase/processclock.h"

namespace ZSQLTEST
{
namespace
{
// Each line goes out in one write: workers that end at the same moment
// would otherwise mix their lines.
void PrintNarrowLine(const std::string& irText)
{
    std::cout << irText + '\n' << std::flush;
}

void PrintWorkerEnd(const wchar_t* ipcPrefix, std::int32_t iThreadIndex)
{
    std::wcout << ipcPrefix + std::to_wstring(iThreadIndex) + L". Shut down the thread.\n" << std::flush;
}

// The counters are 32-bit, the status files hold them as signed 32-bit
// numbers, and the insert counters are also the next "_id" (a 32-bit
// integer): a worker whose counter is full ends rather than wrap it to
// negative numbers.
bool IsCounterFull(std::int32_t iCount)
{
    return iCount == std::numeric_limits<std::int32_t>::max();
}

void PrintCounterFull(std::int32_t iThreadIndex)
{
    std::wcout << L"The counter of MongoDB thread #" + std::to_wstring(iThreadIndex) + L" has reached " +
                      std::to_wstring(std::numeric_limits<std::int32_t>::max()) +
                      L", the most it can hold. Shut down the thread.\n"
               << std::flush;
}

// The text of one member of a "data" element. Numbers, arrays and objects
// have none: the worker ends on them, as the data members must be strings.
std::string MemberText(const Json::Value& irValue)
{
    if (irValue.isString()) return irValue.asString();
    if (irValue.isNull()) return std::string();
    if (irValue.isBool()) return irValue.asBool() ? "true" : "false";
    Json::throwLogicError("Type is not convertible to string");
}
// The data document of the test data, built at the first pass that needs
// it and kept for the others: the test data does not change during a run,
// so each pass gets what BuildDataDocument would give it (and a test data
// that it refuses still ends the worker at its first pass).
class DataDocumentOfTheRun
{
public:
    const MongoDocument& Get(const std::string& irTestData)
    {
        if (!mBuilt)
        {
            mDocument = MongoDBThread::BuildDataDocument(irTestData);
            mBuilt = true;
        }
        return mDocument;
    }

private:
    MongoDocument mDocument;
    bool mBuilt = false;
};
}  // namespace

struct MongoDBThread::PassState
{
    std::int64_t mStartMs;
    std::int64_t mLastCountMs;
    std::int64_t mNowMs;
    // The low 32 bits of the collection's count.
    std::int32_t mDocumentCount;
    double mPauseMs;
};

MongoDBThread::MongoDBThread(int iMode, int iThreadIndex, SQLTestAppImpl* ipApp)
    : mThreadIndex(iThreadIndex),
      mDurationSeconds(0),
      mMode(iMode),
      mpApp(ipApp),
      mTiming{ZBase::ProcessClockMs, ZBase::Sleep}
{
    mDurationSeconds = mpApp->GetFrequencyControlPeriod();
    mTestData = mpApp->GetTestDataFileContent();
    Connect(mpApp->GetConnectionString().str());
    mNamespace = mpApp->GetFirstTestTable();
    if (mNamespace.empty())
        PrintNarrowLine(
            "MongoDB namespace error: TestTableList names no collection, so the worker has nothing to work on");
}

MongoDBThread::MongoDBThread(int iMode, int iThreadIndex, int iDurationSeconds, const std::string& irServerAddress,
                             const std::string& irNamespace, const std::string& irTestData)
    : mThreadIndex(iThreadIndex),
      mDurationSeconds(iDurationSeconds),
      mMode(iMode),
      mpApp(NULL),
      mTiming{ZBase::ProcessClockMs, ZBase::Sleep}
{
    Connect(irServerAddress);
    mNamespace = irNamespace;
    mTestData = irTestData;
}

MongoDBThread::~MongoDBThread() = default;

std::int32_t MongoDBThread::ServerWaitLimitMs(double iDurationSeconds)
{
    const double lSeconds = std::clamp(iDurationSeconds, kShortestServerWaitSeconds, kLongestServerWaitSeconds);
    return static_cast<std::int32_t>(lSeconds * 1000);
}

void MongoDBThread::Connect(const std::string& irServerAddress)
{
    std::string lError;
    if (!mConnection.Connect(irServerAddress, ServerWaitLimitMs(mDurationSeconds), lError))
        PrintNarrowLine("MongoDB connection error: " + MaskSecrets(lError));
}

void MongoDBThread::Run()
{
    try
    {
        if (mpApp == NULL) return;
        RunPasses();
    }
    catch (...)
    {
        PrintWorkerEnd(L"Unrecoverable error in client (mongo) thread #", mThreadIndex);
    }
}

void MongoDBThread::RunPasses()
{
    PassState lState;
    lState.mDocumentCount = CountDocuments();
    // The update template: the test data's members, then the count. An
    // unreadable test-data file gives an empty text and an empty template.
    MongoDocument lUpDate = mTestData.empty() ? MongoDocument() : MongoDocument::FromJson(mTestData);
    lUpDate.AppendInt32("NumOfDoc", lState.mDocumentCount);
    lState.mStartMs = mTiming.mClockMs();
    lState.mLastCountMs = lState.mStartMs;
    lState.mNowMs = lState.mStartMs;
    lState.mPauseMs = mpApp->GetInterval();

    switch (mMode)
    {
        case MONGO_READ:
            RunRead(lState);
            break;
        case MONGO_INSERT:
            RunInsert(lState);
            break;
        case MONGO_UPDATE:
            RunUpdate(lState, lUpDate);
            break;
        case MONGO_INSERTJS:
            RunInsertJS(lState);
            break;
        case MONGO_UPSERT:
            RunUpsert(lState);
            break;
        default:
            break;
    }
}

void MongoDBThread::RunRead(PassState& irState)
{
    for (;;)
    {
        if (EndIfCounterIsFull(mpApp->GetSelectCount())) return;
        Pause(irState);
        if (irState.mDocumentCount > 0)
        {
            MongoDocument lQuery;
            lQuery.AppendInt32("_id", static_cast<std::int32_t>(ZBase::GetPseudoRandomInt32(irState.mDocumentCount)));
            MongoCursor lCursor = mConnection.Query(mNamespace, lQuery);
            if (LastOperationFailed()) return;
            while (lCursor.More()) lCursor.Next();
            mpApp->CountSelect();
        }
        if (IsTimeUp(irState)) return;
        RecountIfDue(irState);
    }
}

void MongoDBThread::RunInsert(PassState& irState)
{
    const std::int32_t lBatchSize = mpApp->GetInsertBatchSize();
    DataDocumentOfTheRun lDataDocument;
    std::vector<MongoDocument> lBulkVector;
    std::int32_t lBatchCount = 0;
    for (;;)
    {
        if (IsCounterFull(mpApp->GetInsertCount()))
        {
            // What joined the batch counts already: it goes before the end.
            if (lBatchCount > 0 && !SendBatch(lBulkVector)) return;
            PrintCounterFull(mThreadIndex);
            return;
        }
        Pause(irState);
        MongoDocument lData;
        lData.AppendInt32("_id", mpApp->GetInsertCount());
        lData.AppendElementsOf(lDataDocument.Get(mTestData));
        if (lBatchSize <= 0)
        {
            mConnection.Insert(mNamespace, lData);
            if (LastOperationFailed()) return;
            mpApp->CountInsert(1);
        }
        else if (lBatchCount < lBatchSize)
        {
            // A document counts when it joins the batch.
            lBulkVector.push_back(std::move(lData));
            ++lBatchCount;
            mpApp->CountInsert(1);
        }
        else
        {
            // The full batch goes; this pass's document is dropped, and the
            // next pass builds it again with the same "_id".
            if (!SendBatch(lBulkVector)) return;
            lBatchCount = 0;
            lBulkVector.clear();
        }
        if (IsTimeUp(irState))
        {
            // The rest goes like a full batch, tested the same way.
            if (lBatchCount > 0) SendBatch(lBulkVector);
            return;
        }
        RecountIfDue(irState);
    }
}

void MongoDBThread::RunUpdate(PassState& irState, const MongoDocument& irUpDate)
{
    for (;;)
    {
        if (EndIfCounterIsFull(mpApp->GetUpdateCount())) return;
        Pause(irState);
        if (irState.mDocumentCount > 0)
        {
            const std::int32_t lId = static_cast<std::int32_t>(ZBase::GetPseudoRandomInt32(irState.mDocumentCount));
            MongoDocument lDocument;
            lDocument.AppendInt32("_id", lId);
            lDocument.AppendElementsOf(irUpDate);
            MongoDocument lQuery;
            lQuery.AppendInt32("_id", lId);
            mConnection.Update(mNamespace, lQuery, lDocument, false);
            if (LastOperationFailed()) return;
            mpApp->CountUpdate();
        }
        if (IsTimeUp(irState)) return;
        RecountIfDue(irState);
    }
}

void MongoDBThread::RunInsertJS(PassState& irState)
{
    // Split at the first "."; a name without one serves as both.
    const std::string::size_type lDot = mNamespace.find('.');
    const std::string ldb = lDot == std::string::npos ? mNamespace : mNamespace.substr(0, lDot);
    const std::string lcollection = lDot == std::string::npos ? mNamespace : mNamespace.substr(lDot + 1);
    for (;;)
    {
        if (EndIfCounterIsFull(mpApp->GetScriptInsertCount())) return;
        Pause(irState);
        // The number becomes the first member of the test data's object,
        // in place of its opening brace (an empty text throws here).
        const std::string lJsonData =
            "{_id:" + std::to_string(mpApp->GetScriptInsertCount()) + "," + mTestData.substr(1);
        const std::string lJsCode = "db." + lcollection + ".insert(" + lJsonData + ")";
        if (!mConnection.Eval(ldb, lJsCode))
        {
            PrintWorkerEnd(L"Unrecoverable error in MongoDB thread #", mThreadIndex);
            return;
        }
        mpApp->CountScriptInsert();
        if (IsTimeUp(irState)) return;
        RecountIfDue(irState);
    }
}

void MongoDBThread::RunUpsert(PassState& irState)
{
    DataDocumentOfTheRun lDataDocument;
    for (;;)
    {
        if (EndIfCounterIsFull(mpApp->GetScriptInsertCount())) return;
        Pause(irState);
        const MongoDocument& lrDataDocument = lDataDocument.Get(mTestData);
        std::string lId = std::to_string(ZBase::GetPseudoRandomInt32(0xFFFFFFFF));
        lId += std::to_string(ZBase::GetPseudoRandomInt32(0xFFFFFFFF));
        MongoDocument lDocument;
        lDocument.AppendString("_id", lId);
        lDocument.AppendElementsOf(lrDataDocument);
        MongoDocument lQuery;
        lQuery.AppendString("_id", lId);
        mConnection.Update(mNamespace, lQuery, lDocument, true);
        if (LastOperationFailed()) return;
        mpApp->CountScriptInsert();
        if (IsTimeUp(irState)) return;
        RecountIfDue(irState);
    }
}

void MongoDBThread::Pause(const PassState& irState)
{
    if (irState.mPauseMs <= 0) return;
    // The pause ends at the time limit (as of the last reading of the
    // clock), so that a long Interval does not keep the run waiting.
    const double lLeftMs = mDurationSeconds * 1000.0 - static_cast<double>(irState.mNowMs - irState.mStartMs);
    const double lPauseMs = std::min(irState.mPauseMs, lLeftMs);
    if (lPauseMs > 0) mTiming.mSleepMs(static_cast<unsigned>(lPauseMs));
}

bool MongoDBThread::EndIfCounterIsFull(std::int32_t iCount)
{
    if (!IsCounterFull(iCount)) return false;
    PrintCounterFull(mThreadIndex);
    return true;
}

bool MongoDBThread::SendBatch(const std::vector<MongoDocument>& irBatch)
{
    mConnection.Insert(mNamespace, irBatch);
    return !LastOperationFailed();
}

bool MongoDBThread::IsTimeUp(PassState& irState)
{
    irState.mNowMs = mTiming.mClockMs();
    return (irState.mNowMs - irState.mStartMs) * 1.0 / 1000.0 >= mDurationSeconds;
}

void MongoDBThread::RecountIfDue(PassState& irState)
{
    if ((irState.mNowMs - irState.mLastCountMs) * 1.0 / 1000.0 < mpApp->GetDeltaTimeForStatus()) return;
    irState.mDocumentCount = CountDocuments();
    irState.mLastCountMs = irState.mNowMs;
}

std::int32_t MongoDBThread::CountDocuments()
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(mConnection.Count(mNamespace)));
}

bool MongoDBThread::LastOperationFailed()
{
    if (mConnection.GetLastErrorText().empty()) return false;
    PrintWorkerEnd(L"Unrecoverable error in MongoDB thread #", mThreadIndex);
    return true;
}

MongoDocument MongoDBThread::BuildDataDocument(std::string iText)
{
    Json::Reader lReader{Json::Features()};
    Json::Value orResult;
    // Not tested: the document holds what the reader could fill in.
    lReader.parse(iText, orResult, true);
    Json::Value ldata = orResult["data"];
    MongoArrayBuilder bsab;
    for (Json::ArrayIndex i = 0; i < ldata.size(); ++i)
    {
        Json::Value ldatai = ldata[i];
        MongoDocument lobj;
        for (const char* lpcKey : {"name", "category", "id", "created_time"})
            lobj.AppendString(lpcKey, MemberText(ldatai[lpcKey]));
        bsab.AppendDocument(lobj);
    }
    MongoDocument lResult;
    lResult.AppendArray("data", bsab.GetArray());
    return lResult;
}
}  // namespace ZSQLTEST
