// The sample values of one writer request: the numbers and texts from which
// the generated rows are made. Keys: "bigint" (64-bit, negative), "tinyint"
// (16-bit), "int" (32-bit, negative), "small" (16-bit), "float" and "double"
// (single precision, negative), "text" and "varchar" (the narrow text of
// "bigint") and "char" (32-bit). Made by GenerateColumnValues, read by
// TableFactoryWrapper::FillTable by column type.
#pragma once

#include <map>
#include <string>

#include "zdatatype/variant.h"

namespace ZSQLTEST
{
using SampleValues = std::map<std::string, ZDataType::Variant>;
}  // namespace ZSQLTEST
