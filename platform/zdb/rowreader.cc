#include "zdb/rowreader.h"

#include "zdb/answerwatch.h"

namespace ZDb
{
namespace
{
constexpr std::size_t kPieceCharacters = 1024;
}

RowReader::RowReader(std::shared_ptr<StatementHandle> iHandlePtr)
    : mHandlePtr(std::move(iHandlePtr)), mBuffer(kPieceCharacters + 1)
{
}

STATUS RowReader::CountColumns(Error& orError, std::uint32_t& orCount)
{
    if (!mColumnsKnown)
    {
        SQLSMALLINT lCount = 0;
        if (mHandlePtr && mHandlePtr->IsAllocated())
        {
            if (!OdbcSucceeded(SQLNumResultCols(mHandlePtr->Get(), &lCount), mHandlePtr->Diagnostics(),
                               "SQLNumResultCols", orError))
                return STATUS_FAILURE;
        }
        mColumnCount = lCount > 0 ? static_cast<std::uint32_t>(lCount) : 0;
        mColumnsKnown = true;
    }
    orCount = mColumnCount;
    return STATUS_SUCCESS;
}

STATUS RowReader::ReadRow(Error& orError, std::vector<Cell>& iorCells)
{
    std::uint32_t lColumns = 0;
    if (CountColumns(orError, lColumns) == STATUS_FAILURE) return STATUS_FAILURE;
    if (mEnded || lColumns == 0) return STATUS_END_OF_ROWS;
    if (!mHandlePtr->IsAllocated())
    {
        orError.SetOwn("SQLFetch", L"the connection was reset while rows were being read", Error::ERROR_TYPE_CONNECTION,
                       Error::INTERPRETED_ERROR_CONNECTION_LOST);
        return STATUS_FAILURE;
    }
    AwaitingAnswer lAwaiting(mHandlePtr->Connection());
    SQLRETURN lReturn = SQLFetch(mHandlePtr->Get());
    if (!OdbcSucceeded(lReturn, mHandlePtr->Diagnostics(), "SQLFetch", orError)) return STATUS_FAILURE;
    if (lReturn == SQL_NO_DATA)
    {
        mEnded = true;
        return STATUS_END_OF_ROWS;
    }
    std::size_t lFirst = iorCells.size();
    iorCells.resize(lFirst + lColumns);
    for (std::uint32_t lColumn = 0; lColumn < lColumns; ++lColumn)
        if (ReadCell(orError, static_cast<SQLUSMALLINT>(lColumn + 1), iorCells[lFirst + lColumn]) == STATUS_FAILURE)
        {
            iorCells.resize(lFirst);
            return STATUS_FAILURE;
        }
    return STATUS_SUCCESS;
}

// A long text arrives in pieces; each call gives the next one.
STATUS RowReader::ReadCell(Error& orError, SQLUSMALLINT iColumn, Cell& orCell)
{
    ZBase::SQLWString lText;
    const SQLLEN lBufferBytes = static_cast<SQLLEN>(mBuffer.size() * sizeof(SQLWCHAR));
    for (;;)
    {
        SQLLEN lIndicator = 0;
        SQLRETURN lReturn =
            SQLGetData(mHandlePtr->Get(), iColumn, SQL_C_WCHAR, mBuffer.data(), lBufferBytes, &lIndicator);
        if (!OdbcSucceeded(lReturn, mHandlePtr->Diagnostics(), "SQLGetData", orError)) return STATUS_FAILURE;
        if (lReturn == SQL_NO_DATA) break;
        if (lIndicator == SQL_NULL_DATA)
        {
            orCell.SetNull();
            return STATUS_SUCCESS;
        }
        std::size_t lCharacters;
        if (lIndicator == SQL_NO_TOTAL || lIndicator >= lBufferBytes)
            lCharacters = mBuffer.size() - 1;  // a full piece, terminated
        else
            lCharacters = static_cast<std::size_t>(lIndicator) / sizeof(SQLWCHAR);
        lText.append(reinterpret_cast<const char16_t*>(mBuffer.data()), lCharacters);
        if (lReturn == SQL_SUCCESS) break;  // SQL_SUCCESS_WITH_INFO: truncated, more to come
    }
    orCell.SetText(std::move(lText));
    return STATUS_SUCCESS;
}
}  // namespace ZDb
