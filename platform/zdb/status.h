// Outcome of every database operation that takes an error record.
#pragma once

namespace ZDb
{
enum STATUS
{
    STATUS_SUCCESS = 0,
    STATUS_SUCCESS_WITH_INFO = 1,
    // The value callers start their status variable with, before any call.
    STATUS_NOT_RUN = 3,
    // The operation failed; the error record says why.
    STATUS_FAILURE = 4,
    // A cursor was used out of order (Next before First, First after Next)
    // or its result has no rows to give any more.
    STATUS_CURSOR_FAILURE = 5,
    // A cursor has passed its last row (First of an empty result gives it too).
    STATUS_END_OF_ROWS = 6,
};

inline bool Success(STATUS iStatus)
{
    return iStatus == STATUS_SUCCESS || iStatus == STATUS_SUCCESS_WITH_INFO || iStatus == STATUS_NOT_RUN;
}
}  // namespace ZDb
