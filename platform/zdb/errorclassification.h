// The one place that decides what a driver's diagnostic means for the
// caller: error type and interpreted error from SQLSTATE and native code.
#pragma once

#include <string_view>

#include "zdb/error.h"

namespace ZDb
{
struct ErrorClass_t
{
    Error::ERROR_TYPE mType;
    Error::INTERPRETED_ERROR mInterpreted;
};

// iConnectionDead: the driver reports SQL_ATTR_CONNECTION_DEAD; a dead
// connection is a lost connection whatever the state says (a completion
// unknown stays one).
ErrorClass_t ClassifyDiagnostic(std::string_view iSqlState, long iNativeError, bool iConnectionDead);
}  // namespace ZDb
