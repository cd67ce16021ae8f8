// The connection layer's UTF-16 texts from and to the tests' UTF-8.
#pragma once

#include <string>

#include "common/base/defines/allocator.h"

namespace TestSupport
{
ZBase::SQLWString Sql(const std::string& irUtf8);
std::string Utf8(const ZBase::SQLWString& irText);
}  // namespace TestSupport
