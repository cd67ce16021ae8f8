// What every kind of statement does with its handle: run a text, run a
// prepared one with text parameters, walk past results without rows, and
// hand the rows to a result. Internal.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "zdb/odbchandles.h"
#include "zdb/result.h"
#include "zdb/status.h"
#include "zdb/table.h"

namespace ZDb
{
// One parameter value as text; nullopt is NULL.
using ParameterText = std::optional<ZBase::SQLWString>;

class StatementRunner
{
public:
    explicit StatementRunner(std::shared_ptr<ConnectionCore> iConnectionPtr);

    STATUS ExecDirect(Error& orError, const ZBase::SQLWString& irSQL);
    STATUS Prepare(Error& orError, const ZBase::SQLWString& irSQL);
    // Runs the prepared text with one row of values bound to its "?".
    STATUS ExecutePrepared(Error& orError, const std::vector<ParameterText>& irValues);
    STATUS GetResult(Error& orError, Result** oppResult);
    // Ends the rows of the text last run and unbinds the parameters.
    void Close();

    StatementHandle& Handle() { return *mHandlePtr; }
    bool IsPrepared() const { return mPrepared; }
    // Makes the handle ready for a new execution: allocated, rows of the
    // last one closed.
    bool Ready(Error& orError);
    // After an execution returned iReturn: walks past the results that have
    // no columns, so every statement of a multi-statement text runs and its
    // failure shows, and stops at the first result with rows.
    STATUS Finish(Error& orError, SQLRETURN iReturn, const char* ipcCall);

private:
    std::shared_ptr<StatementHandle> mHandlePtr;
    bool mHasRun = false;
    bool mPrepared = false;
};
}  // namespace ZDb
