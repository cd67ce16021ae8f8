/*
 * Converts between UTF-8 and the connection layer's UTF-16, so tests can keep their texts in
 * std::string.
 */
#include "tests/support/sqltexts.h"

#include "zbase/textconversion.h"

namespace TestSupport
{
ZBase::SQLWString Sql(const std::string& irUtf8)
{
    return ZBase::UTF8ToUTF16<ZBase::SQLWString>(irUtf8);
}

std::string Utf8(const ZBase::SQLWString& irText)
{
    return ZBase::UTF16ToUTF8(irText.data(), irText.size());
}
}  // namespace TestSupport
