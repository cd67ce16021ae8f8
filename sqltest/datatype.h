// The column types of the catalog: the SQL data type codes of ODBC, under
// their ODBC names (SQL_BIGINT is TYPE_BIGINT).
#pragma once

#include <cstdint>

namespace ZSQLTEST
{
// A column type: the ODBC SQL data type code as the catalog reports it.
enum DataType : std::int32_t
{
    TYPE_UNKNOWN = 0,
    TYPE_CHAR = 1,
    TYPE_NUMERIC = 2,
    TYPE_DECIMAL = 3,
    TYPE_INTEGER = 4,
    TYPE_SMALLINT = 5,
    TYPE_FLOAT = 6,
    TYPE_REAL = 7,
    TYPE_DOUBLE = 8,
    TYPE_DATE = 9,
    TYPE_TIME = 10,
    TYPE_TIMESTAMP = 11,
    TYPE_VARCHAR = 12,
    TYPE_TYPE_DATE = 91,
    TYPE_TYPE_TIME = 92,
    TYPE_TYPE_TIMESTAMP = 93,
    TYPE_LONGVARCHAR = -1,
    TYPE_BINARY = -2,
    TYPE_VARBINARY = -3,
    TYPE_LONGVARBINARY = -4,
    TYPE_BIGINT = -5,
    TYPE_TINYINT = -6,
    TYPE_BIT = -7,
    TYPE_WCHAR = -8,
    TYPE_WVARCHAR = -9,
    TYPE_WLONGVARCHAR = -10,
};
}  // namespace ZSQLTEST
