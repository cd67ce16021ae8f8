// The MySQL special update: the rows of a registered UPDATE text are loaded
// into a temporary table with LOAD DATA and applied with the registered
// SQL. Also the registry and the UPDATE-text parser.
#include <algorithm>

#include "codefromybimport/odbcwrapper_poolstate.h"
#include "codefromybimport/odbcwrapper_specialupdatestate.h"
#include "codefromybimport/odbcwrapper_sqltext.h"
#include "codefromybimport/odbcwrapper_statementparts.h"
#include "filesystem/file.h"
#include "zbase/debugreport.h"

namespace ZSQLTEST
{
namespace
{
// Every "?" becomes irName, from the last one backwards.
void ReplaceMarks(ZBase::SQLWString& orSQL, const ZBase::SQLWString& irName)
{
    for (std::size_t lBefore = orSQL.size(); lBefore > 0;)
    {
        std::size_t lMark = orSQL.find_last_of(u'?', lBefore - 1);
        if (lMark == ZBase::SQLWString::npos) break;
        orSQL.replace(lMark, 1, irName);
        lBefore = lMark;
    }
}

// Whatever way the special update ends, its temporary table and its CSV
// file do not stay: a table still standing is dropped (its outcome
// ignored), a file still there is deleted.
class SpecialUpdateCleanup
{
public:
    SpecialUpdateCleanup(ODBCWrapper::StatementPtr& irStatementPtr, const ZBase::SQLWString& irDropTableSQL)
        : mStatementPtr(irStatementPtr), mDropTableSQL(irDropTableSQL)
    {
    }
    SpecialUpdateCleanup(const SpecialUpdateCleanup&) = delete;
    SpecialUpdateCleanup& operator=(const SpecialUpdateCleanup&) = delete;
    ~SpecialUpdateCleanup()
    {
        DeleteFile();
        if (mTableStands) DropTable();
    }

    void TableCreated() { mTableStands = true; }
    void FileWritten(const std::wstring& irPath) { mPath = irPath; }
    void TableDropped() { mTableStands = false; }

    void DeleteFile()
    {
        if (mPath.empty()) return;
        ZFileSystem::File::Delete(mPath.c_str(), nullptr);
        mPath.clear();
    }
    // With a throw-away error record, its outcome ignored.
    void DropTable()
    {
        if (mStatementPtr.IsNull()) return;  // lost with a reconnection that failed
        ZDb::Error lDummyError;
        mStatementPtr->ExecDirect(lDummyError, mDropTableSQL);
        mStatementPtr->Close();
        mTableStands = false;
    }

private:
    ODBCWrapper::StatementPtr& mStatementPtr;
    const ZBase::SQLWString& mDropTableSQL;
    std::wstring mPath;
    bool mTableStands = false;
};
}  // namespace

ZDb::STATUS ODBCWrapper::SpecialUpdate(const std::wstring& irSQL, ZDb::Error& irError,
                                       ZBase::SmartPtrI<ZDb::Table>& irTablePtr)
{
    const ZBase::SQLWString lTempTableName = JoinSQL({u"T", ProcessAndThreadSuffix()});
    const ZBase::SQLWString lDropTableSQL = JoinSQL({u"DROP TABLE ", lTempTableName});

    std::wstring lCreateText;
    std::wstring lUpdateText;
    bool lRegistered = false;
    {
        ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
        auto lCreate = gCreateTableSQL.find(irSQL);
        auto lUpdate = gSpecialUpdateSQL.find(irSQL);
        lRegistered = lCreate != gCreateTableSQL.end() && lUpdate != gSpecialUpdateSQL.end();
        if (lRegistered)
        {
            lCreateText = lCreate->second;
            lUpdateText = lUpdate->second;
        }
    }
    if (!lRegistered)
    {
        irError.SetOwn("SpecialUpdate", L"the text is not registered for the special update",
                       ZDb::Error::ERROR_TYPE_STATEMENT, ZDb::Error::INTERPRETED_ERROR_NONE);
        return ZDb::STATUS_FAILURE;
    }
    ZBase::SQLWString lCreateTableSQL = ZBase::WideToUTF16<ZBase::SQLWString>(lCreateText);
    std::size_t lMark = lCreateTableSQL.find(u'?');
    if (lMark != ZBase::SQLWString::npos) lCreateTableSQL.replace(lMark, 1, lTempTableName);

    StatementPtr lStatementPtr(mConnectionPtr->CreateStatement());
    SpecialUpdateCleanup lCleanup(lStatementPtr, lDropTableSQL);

    ZDb::STATUS lStatus = lStatementPtr->ExecDirect(irError, lCreateTableSQL);
    if (lStatus != ZDb::STATUS_FAILURE) lCleanup.TableCreated();
    CheckError(lStatus, irError);
    lStatementPtr->Close();
    if (lStatus == ZDb::STATUS_FAILURE) return ZDb::STATUS_FAILURE;

    std::wstring lPath;
    WriteTableToCSVFile(irTablePtr.Get(), lPath);
    lCleanup.FileWritten(lPath);
    for (wchar_t& lChar : lPath)
        if (lChar == L'\\') lChar = L'/';

    ZBase::SQLWString lUploadSQL = u"LOAD DATA LOCAL INFILE '";
    EscapeSQLValue(ZBase::WideToUTF16<ZBase::SQLWString>(lPath), ZDb::DBTypeMySQL, lUploadSQL);
    lUploadSQL += u"'  IGNORE INTO TABLE ";
    lUploadSQL += lTempTableName;
    lUploadSQL += u" FIELDS TERMINATED BY ',' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' ";
    lStatus = lStatementPtr->ExecDirect(irError, lUploadSQL);
    CheckError(lStatus, irError);
    lStatementPtr->Close();
    lCleanup.DeleteFile();
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        lCleanup.DropTable();
        return ZDb::STATUS_FAILURE;
    }

    ZBase::SQLWString lUpdateSQL = ZBase::WideToUTF16<ZBase::SQLWString>(lUpdateText);
    ReplaceMarks(lUpdateSQL, lTempTableName);
    lStatus = lStatementPtr->ExecDirect(irError, lUpdateSQL);
    CheckError(lStatus, irError);
    lStatementPtr->Close();
    if (lStatus == ZDb::STATUS_FAILURE)
    {
        lCleanup.DropTable();
        return ZDb::STATUS_FAILURE;
    }

    lStatus = lStatementPtr->ExecDirect(irError, lDropTableSQL);
    if (lStatus != ZDb::STATUS_FAILURE) lCleanup.TableDropped();
    CheckError(lStatus, irError);
    lStatementPtr->Close();
    return lStatus;
}

void ODBCWrapper::RegisterSpecialUpdate(const wchar_t* ipOriginalSQL, const wchar_t* ipCreateTableSQL,
                                        const wchar_t* ipSpecialUpdateSQL)
{
    Z_ASSERT_TEXT(ipOriginalSQL != nullptr, "ipOriginalSQL");
    Z_ASSERT_TEXT(ipCreateTableSQL != nullptr, "ipCreateTableSQL");
    Z_ASSERT_TEXT(ipSpecialUpdateSQL != nullptr, "ipSpecialUpdateSQL");
    if (!ipOriginalSQL || !ipCreateTableSQL || !ipSpecialUpdateSQL) return;
    ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
    if (gCreateTableSQL.count(ipOriginalSQL) != 0) return;  // the first registration stays
    gCreateTableSQL[ipOriginalSQL] = ipCreateTableSQL;
    gSpecialUpdateSQL[ipOriginalSQL] = ipSpecialUpdateSQL;
}

void ODBCWrapper::SetKeyColumnCount(const wchar_t* ipOriginalSQL, int iKeyColumnCount)
{
    Z_ASSERT_TEXT(ipOriginalSQL != nullptr, "ipOriginalSQL");
    Z_ASSERT_TEXT(iKeyColumnCount != 0, "iKeyColumnCount");
    if (!ipOriginalSQL) return;
    ZSynch::CriticalSection::SmartLock lLock(*gSpecialTableLock);
    gKeyColumnCount[ipOriginalSQL] = iKeyColumnCount;
}

void ODBCWrapper::ParseUpdateSQL(const wchar_t* ipcSQL, std::wstring& orTable, std::vector<std::wstring>& orColumns)
{
    orColumns.clear();
    if (!ipcSQL) return;
    const std::wstring lSQL = ipcSQL;
    // Blanks, "," and "=" inside quoted names count for nothing.
    const ZBase::SQLWString lSearch16 = MakeSearchText(ZBase::WideToUTF16<ZBase::SQLWString>(lSQL), gDBType);
    std::wstring lSearch;
    lSearch.reserve(lSearch16.size());
    for (char16_t lChar : lSearch16) lSearch.push_back(static_cast<wchar_t>(lChar));
    if (lSearch.size() != lSQL.size()) lSearch = lSQL;  // characters beyond 16 bits: search the text itself

    // The table: the second word, after any run of blanks.
    std::size_t a = lSearch.find(L' ');
    std::size_t b = a == std::wstring::npos ? a : lSearch.find(L' ', a + 1);
    while (b != std::wstring::npos && b == a + 1)
    {
        a = b;
        b = lSearch.find(L' ', a + 1);
    }
    orTable = a == std::wstring::npos ? std::wstring() : lSQL.substr(a + 1, b == std::wstring::npos ? b : b - a - 1);

    // The names before every "=": each ends at the last non-blank before it
    // and starts after the last blank before that; after the first "=" also
    // after the last ",". Without a blank a name starts at the beginning.
    constexpr std::size_t npos = std::wstring::npos;
    bool lFirst = true;
    for (std::size_t e = lSearch.find(L'='); e != npos; e = lSearch.find(L'=', e + 1))
    {
        std::size_t lEnd = e == 0 ? npos : lSearch.find_last_not_of(L' ', e - 1);
        if (lEnd == npos)
        {
            orColumns.emplace_back();
            lFirst = false;
            continue;
        }
        std::size_t s = lSearch.rfind(L' ', lEnd);  // npos counts as the largest position
        if (!lFirst)
        {
            std::size_t lComma = lSearch.rfind(L',', lEnd);
            s = std::max(s, lComma == npos ? 0 : lComma);
        }
        std::size_t lStart = s == npos ? 0 : s + 1;
        orColumns.push_back(lSQL.substr(lStart, lEnd + 1 - lStart));
        lFirst = false;
    }
}
}  // namespace ZSQLTEST
