// Statements and queries on a wrapper's connection.
#include "codefromybimport/odbcwrapper.h"

namespace ZSQLTEST
{
bool ODBCWrapper::Execute(const wchar_t*, std::vector<ZDataType::Variant>&) { return false; }

bool ODBCWrapper::Query(const wchar_t*, std::vector<ZDataType::Variant>&, ZBase::SmartPtrI<ZDb::Table>&, int, bool)
{
    return false;
}

void ODBCWrapper::EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE, ZBase::SQLWString& orSQL)
{
    orSQL += irText;
}

ZBase::SQLWString ODBCWrapper::EscapeSQLValue(const ZBase::SQLWString& irText, ZDb::DATABASE_TYPE iType)
{
    ZBase::SQLWString lSQL;
    EscapeSQLValue(irText, iType, lSQL);
    return lSQL;
}

ZDb::STATUS ODBCWrapper::SpecialUpdate(const std::wstring&, ZDb::Error&, ZBase::SmartPtrI<ZDb::Table>&)
{
    return ZDb::STATUS_FAILURE;
}

void ODBCWrapper::RegisterSpecialUpdate(const wchar_t*, const wchar_t*, const wchar_t*) {}
void ODBCWrapper::SetKeyColumnCount(const wchar_t*, int) {}
void ODBCWrapper::ParseUpdateSQL(const wchar_t*, std::wstring&, std::vector<std::wstring>&) {}
}  // namespace ZSQLTEST
