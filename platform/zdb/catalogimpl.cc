// Catalog queries limited to the connection's current catalog and schema.
#include <vector>

#include "zbase/debugreport.h"
#include "zdb/connectionparts.h"
#include "zdb/resultimpl.h"
#include "zdb/rowreader.h"

namespace ZDb
{
namespace
{
// Nothing becomes a null pointer, which ODBC takes as an argument not given. The pointer reaches
// into irText, so the string must live until the call returns.
const SQLWCHAR* OptionalText(const std::optional<ZBase::SQLWString>& irText)
{
    return irText ? OdbcText(*irText) : nullptr;
}

// A wide argument as the 16-bit text of the API, or nothing for null.
std::optional<ZBase::SQLWString> Argument(const wchar_t* ipcText)
{
    if (ipcText == nullptr) return std::nullopt;
    return ZBase::WideToUTF16<ZBase::SQLWString>(ipcText);
}

// Both queries run the same way: clear the error, check the holder, get the connection's scope,
// run the ODBC catalog function on a new statement handle and give that handle to a Result. The
// holder is written only after success, so a failure leaves it as it was.
class CatalogImpl : public Catalog
{
public:
    explicit CatalogImpl(std::shared_ptr<ConnectionCore> iConnectionPtr) : mConnectionPtr(std::move(iConnectionPtr)) {}

    STATUS GetColumns(Error& orError, Result** oppResult, const wchar_t* ipcCatalog, const wchar_t* ipcSchema,
                      const wchar_t* ipcTable, const wchar_t* ipcColumn) override
    {
        orError.Clear();
        if (!CheckHolder(oppResult)) return STATUS_FAILURE;
        const CatalogScope_t* lpScope = Scope(orError);
        if (lpScope == nullptr) return STATUS_FAILURE;
        std::optional<ZBase::SQLWString> lCatalog = ipcCatalog ? Argument(ipcCatalog) : lpScope->mCatalog;
        // A caller's schema is used as it stands, wildcards included. The current schema's name
        // comes escaped, because SQLColumns reads this argument as a pattern.
        std::optional<ZBase::SQLWString> lSchema = ipcSchema ? Argument(ipcSchema) : lpScope->mSchemaPattern;
        std::optional<ZBase::SQLWString> lTable = Argument(ipcTable), lColumn = Argument(ipcColumn);
        // Held by a shared pointer because the Result takes it over and needs the statement after
        // this method has returned.
        auto lHandlePtr = std::make_shared<StatementHandle>(mConnectionPtr);
        if (!lHandlePtr->Ensure(orError)) return STATUS_FAILURE;
        SQLRETURN lReturn = SQLColumnsW(lHandlePtr->Get(), const_cast<SQLWCHAR*>(OptionalText(lCatalog)), SQL_NTS,
                                        const_cast<SQLWCHAR*>(OptionalText(lSchema)), SQL_NTS,
                                        const_cast<SQLWCHAR*>(OptionalText(lTable)), SQL_NTS,
                                        const_cast<SQLWCHAR*>(OptionalText(lColumn)), SQL_NTS);
        if (!OdbcSucceeded(lReturn, lHandlePtr->Diagnostics(), "SQLColumns", orError)) return STATUS_FAILURE;
        *oppResult = new ResultImpl(std::move(lHandlePtr));
        return STATUS_SUCCESS;
    }

    STATUS GetPrimaryKeys(Error& orError, Result** oppResult, const ZBase::SQLWString& irTable,
                          const wchar_t* ipcSchema) override
    {
        orError.Clear();
        if (!CheckHolder(oppResult)) return STATUS_FAILURE;
        const CatalogScope_t* lpScope = Scope(orError);
        if (lpScope == nullptr) return STATUS_FAILURE;
        // SQLPrimaryKeys takes the schema as a plain name, not a pattern, so the unescaped form is
        // used here.
        std::optional<ZBase::SQLWString> lSchema = ipcSchema ? Argument(ipcSchema) : lpScope->mSchema;
        auto lHandlePtr = std::make_shared<StatementHandle>(mConnectionPtr);
        if (!lHandlePtr->Ensure(orError)) return STATUS_FAILURE;
        SQLRETURN lReturn = SQLPrimaryKeysW(lHandlePtr->Get(), const_cast<SQLWCHAR*>(OptionalText(lpScope->mCatalog)),
                                            SQL_NTS, const_cast<SQLWCHAR*>(OptionalText(lSchema)), SQL_NTS,
                                            OdbcText(irTable), OdbcLength(irTable));
        if (!OdbcSucceeded(lReturn, lHandlePtr->Diagnostics(), "SQLPrimaryKeys", orError)) return STATUS_FAILURE;
        *oppResult = new ResultImpl(std::move(lHandlePtr));
        return STATUS_SUCCESS;
    }

    // The interface hides its destructor, so this is how the holder of a Catalog pointer frees it;
    // the object must come from new, as in NewCatalog().
    void Delete() override { delete this; }

private:
    static bool CheckHolder(Result** oppResult)
    {
        Z_ASSERT_TEXT(oppResult != nullptr && *oppResult == nullptr, "an empty result holder");
        return oppResult != nullptr;
    }

    // Found once per connection (and again after a reconnect).
    const CatalogScope_t* Scope(Error& orError)
    {
        // A reference into the connection, so what is stored below serves later calls too. The
        // returned pointer leads to the same place and must not be kept past a reconnect.
        std::optional<CatalogScope_t>& lScope = mConnectionPtr->Scope();
        if (lScope) return &*lScope;
        if (!mConnectionPtr->IsConnected())
        {
            orError.SetOwn("catalog", L"the connection is not open", Error::ERROR_TYPE_CONNECTION,
                           Error::INTERPRETED_ERROR_CONNECTION_LOST);
            return nullptr;
        }
        CatalogScope_t lFound;
        SQLHDBC lConnection = mConnectionPtr->Get();
        // A usage mask of 0 means the driver has no catalogs; mCatalog then stays empty and goes
        // to ODBC as null.
        if (InfoNumber(lConnection, SQL_CATALOG_USAGE) != 0) lFound.mCatalog = CurrentCatalog(lConnection);
        if (InfoNumber(lConnection, SQL_SCHEMA_USAGE) != 0)
        {
            lFound.mSchema = CurrentSchema();
            if (lFound.mSchema) lFound.mSchemaPattern = EscapedPattern(lConnection, *lFound.mSchema);
        }
        lScope = std::move(lFound);
        return &*lScope;
    }

    static SQLUINTEGER InfoNumber(SQLHDBC iConnection, SQLUSMALLINT iInfo)
    {
        SQLUINTEGER lValue = 0;
        // A driver that fails the question counts as not having the feature, so the query goes on
        // without that limit.
        if (!SQL_SUCCEEDED(SQLGetInfoW(iConnection, iInfo, &lValue, sizeof(lValue), nullptr))) return 0;
        return lValue;
    }

    static std::optional<ZBase::SQLWString> CurrentCatalog(SQLHDBC iConnection)
    {
        std::vector<SQLWCHAR> lBuffer(512);
        SQLINTEGER lBytes = 0;
        if (!SQL_SUCCEEDED(SQLGetConnectAttrW(iConnection, SQL_ATTR_CURRENT_CATALOG, lBuffer.data(),
                                              static_cast<SQLINTEGER>(lBuffer.size() * sizeof(SQLWCHAR)), &lBytes)) ||
            lBytes <= 0)
            return std::nullopt;
        // The driver reports bytes, and for a name that was cut it may report the full length:
        // 1200 bytes would be 600 characters, but only 511 and the closing zero fit, so the count
        // is capped.
        std::size_t lLength = std::min(static_cast<std::size_t>(lBytes) / sizeof(SQLWCHAR), lBuffer.size() - 1);
        return ZBase::SQLWString(reinterpret_cast<const char16_t*>(lBuffer.data()), lLength);
    }

    // ODBC has no call for the current schema; the PostgreSQL family (and
    // ParAccel) answer current_schema(). A driver that has schemas but not
    // this function is not limited to one.
    std::optional<ZBase::SQLWString> CurrentSchema()
    {
        // A local error, because a failure here only means no schema limit and must not show up as
        // the catalog query's own error.
        Error lError;
        auto lHandlePtr = std::make_shared<StatementHandle>(mConnectionPtr);
        if (!lHandlePtr->Ensure(lError)) return std::nullopt;
        ZBase::SQLWString lQuery = u"SELECT current_schema()";
        if (!SQL_SUCCEEDED(SQLExecDirectW(lHandlePtr->Get(), OdbcText(lQuery), OdbcLength(lQuery))))
            return std::nullopt;
        RowReader lReader(lHandlePtr);
        std::vector<Cell> lRow;
        // current_schema() answers null when the search path names no existing schema; that also
        // means no limit.
        if (lReader.ReadRow(lError, lRow) != STATUS_SUCCESS || lRow.empty() || lRow[0].IsNull()) return std::nullopt;
        return ZBase::SQLWString(lRow[0].GetText());
    }

    // A name as a search pattern: its wildcards "_" and "%" escaped.
    static ZBase::SQLWString EscapedPattern(SQLHDBC iConnection, const ZBase::SQLWString& irName)
    {
        SQLWCHAR lEscape[8] = {};
        SQLSMALLINT lBytes = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(iConnection, SQL_SEARCH_PATTERN_ESCAPE, lEscape, sizeof(lEscape), &lBytes)) ||
            lBytes <= 0 || lEscape[0] == 0)
            return irName;
        ZBase::SQLWString lPattern;
        for (char16_t lChar : irName)
        {
            // Left plain, "my_app" would also match "myXapp"; with a backslash as the escape it
            // becomes "my\_app". The escape character itself is doubled so that it stands for
            // itself.
            if (lChar == u'_' || lChar == u'%' || lChar == static_cast<char16_t>(lEscape[0]))
                lPattern.push_back(static_cast<char16_t>(lEscape[0]));
            lPattern.push_back(lChar);
        }
        return lPattern;
    }

    std::shared_ptr<ConnectionCore> mConnectionPtr;
};
}  // namespace

// The caller owns the object and ends it with Delete(); until then it holds a share of the
// connection.
Catalog* NewCatalog(std::shared_ptr<ConnectionCore> iConnectionPtr)
{
    return new CatalogImpl(std::move(iConnectionPtr));
}
}  // namespace ZDb
