// Results and cursors over a RowReader. Internal.
#pragma once

#include <memory>
#include <vector>

#include "zdb/result.h"
#include "zdb/rowreader.h"

namespace ZDb
{
class ResultImpl : public Result
{
public:
    // Shares the handle with its statement: running the statement again ends
    // the rows that are not read yet.
    explicit ResultImpl(std::shared_ptr<StatementHandle> iHandlePtr);

    void SetOption(int) override {}
    Cursor* GetCursor() override;
    STATUS Fetch(Error& orError, int iMaxRows) override;
    ZBase::ReturnPtrI<Table> GetTable() override;
    void Delete() override { delete this; }

private:
    RowReader mReader;
    std::uint32_t mColumnCount = 0;
    std::vector<Cell> mFetchedCells;  // rows fetched since the last GetTable
    std::uint32_t mFetchedRows = 0;
};
}  // namespace ZDb
