/*
 * Fills and reads the record of one failed database operation. Set stores the driver's records and
 * derives type and interpreted error from the first of them, while SetOwn takes both from its
 * caller. A non-empty operation name is what marks the record as set, so Clear empties it along
 * with the rest.
 */
#include "zdb/error.h"

#include "zbase/textconversion.h"
#include "zdb/errorclassification.h"

namespace ZDb
{
void Error::Clear()
{
    mOperation.clear();
    mRecords.clear();
    mType = ERROR_TYPE_NONE;
    mInterpreted = INTERPRETED_ERROR_NONE;
}

void Error::Set(const char* ipcOperation, std::vector<DiagnosticRecord_t> iRecords, bool iConnectionDead)
{
    mOperation = ipcOperation;
    mRecords = std::move(iRecords);
    // Reads the first record through the getters, so mRecords must already be filled. With 08S01
    // in front the result is a lost connection, whatever states the later records carry.
    ErrorClass_t lClass = ClassifyDiagnostic(GetSqlState(), GetNativeError(), iConnectionDead);
    mType = lClass.mType;
    mInterpreted = lClass.mInterpreted;
}

void Error::SetOwn(const char* ipcOperation, const std::wstring& irText, ERROR_TYPE iType,
                   INTERPRETED_ERROR iInterpreted)
{
    mOperation = ipcOperation;
    mRecords.assign(1, DiagnosticRecord_t{"", 0, irText});
    mType = iType;
    mInterpreted = iInterpreted;
}

const std::string& Error::GetSqlState() const
{
    // Static, because the method returns a reference that must outlive the call.
    static const std::string sNone;
    return mRecords.empty() ? sNone : mRecords.front().mSqlState;
}

long Error::GetNativeError() const
{
    return mRecords.empty() ? 0 : mRecords.front().mNativeError;
}

ZBase::ReturnWString Error::GetCompleteDisplayableError() const
{
    if (!IsSet()) return ZBase::ReturnWString(L"");
    std::wstring lText = ZBase::UTF8ToWideChar(mOperation).str() + L" failed:";
    for (std::size_t i = 0; i < mRecords.size(); ++i)
    {
        const DiagnosticRecord_t& lRecord = mRecords[i];
        if (i > 0) lText += L" |";
        if (!lRecord.mSqlState.empty())
            lText += L" [" + ZBase::UTF8ToWideChar(lRecord.mSqlState).str() + L"] (native " +
                     std::to_wstring(lRecord.mNativeError) + L")";
        lText += L" " + lRecord.mMessage;
    }
    return ZBase::ReturnWString(std::move(lText));
}
}  // namespace ZDb
