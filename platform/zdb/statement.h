// Statements of a connection: text run directly, prepared statements with
// bound values, and parameter queries that run one text for every row of a
// table. Single owners: hold them in ZBase::StrongPtr with ZBase::DisposeC
// (a PreparedStatement through its Statement's Delete). Used by the thread
// that holds the connection.
#pragma once

#include <string_view>
#include <vector>

#include "common/base/defines/allocator.h"
#include "zbase/textconversion.h"
#include "zdatatype/variant.h"
#include "zdb/error.h"
#include "zdb/result.h"
#include "zdb/status.h"
#include "zdb/table.h"

namespace ZDb
{
class Statement
{
public:
    // Runs the text as it is. A text of several statements separated by
    // "; " runs them all (MySQL connections get the driver's
    // multi-statement option for it); the first one that fails makes the
    // status 4. UPDATE and DELETE that touch no row succeed.
    virtual STATUS ExecDirect(Error& orError, const ZBase::SQLWString& irSQL) = 0;
    STATUS ExecDirect(Error& orError, std::wstring_view iSQL)
    {
        return ExecDirect(orError, ZBase::WideToUTF16<ZBase::SQLWString>(iSQL));
    }
    // The rows of the text last run (a result without columns when it made
    // none). *oppResult must be empty; it receives a new result on success.
    virtual STATUS GetResult(Error& orError, Result** oppResult) = 0;
    // Announces a result column before execution; every column arrives as
    // text here, so the hint changes nothing.
    virtual void SetColumnHint(int iColumn) = 0;
    // Ends the text last run, so the statement can run another one.
    virtual void Close() = 0;
    // Options tune the maker's driver layer; none to set here (5000 is passed
    // for prepared statements).
    virtual void SetOption(int iOption) = 0;

    virtual void Delete() = 0;

protected:
    virtual ~Statement() = default;
};

class PreparedStatement : public virtual Statement
{
public:
    using Statement::ExecDirect;

    // Prepares the text the statement was made with.
    virtual STATUS Prepare(Error& orError) = 0;
    // One value per "?", in order; an empty value is NULL. Every value goes
    // to the database as text.
    virtual void BindParameters(const std::vector<ZDataType::Variant>& irValues) = 0;
    // The cells of the table's first row, one per "?".
    virtual void BindTable(Table* ipTable) = 0;
    virtual STATUS Execute(Error& orError) = 0;
    // After a failure: ends what ran and forgets the bound values.
    virtual void Cleanup() = 0;

protected:
    ~PreparedStatement() override = default;
};

class ParamQuery
{
public:
    // Runs the text once for every row of the table, the row's cells bound
    // to its "?" in column order. Uses the driver's parameter arrays where it
    // has them, else one execution per row (stopping at the first failure).
    // A table without rows runs nothing.
    virtual STATUS Execute(Error& orError, const ZBase::SQLWString& irSQL, Table* ipTable) = 0;
    STATUS Execute(Error& orError, std::wstring_view iSQL, Table* ipTable)
    {
        return Execute(orError, ZBase::WideToUTF16<ZBase::SQLWString>(iSQL), ipTable);
    }
    // The same for the iRowCount rows from iFirstRow on (cut at the table's end).
    virtual STATUS Execute(Error& orError, const ZBase::SQLWString& irSQL, Table* ipTable, std::uint32_t iFirstRow,
                           std::uint32_t iRowCount) = 0;

    virtual void Delete() = 0;

protected:
    virtual ~ParamQuery() = default;
};
}  // namespace ZDb
