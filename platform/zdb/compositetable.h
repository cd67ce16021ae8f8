// CompositeTable: the rows of several tables, one after the other, served
// as one table. It holds a reference to every table added. Adding is not
// locked: the connection layer adds only under its buffer lock and reads a
// composite from one thread once nobody adds to it any more.
#pragma once

#include "common/base/defines/returnptri.h"
#include "common/base/defines/smartptri.h"
#include "zdb/table.h"

namespace ZDb
{
class CompositeTable : public Table
{
public:
    // Appends the rows of ipTable and keeps it alive. The first table with
    // rows fixes the number of columns; a later table with rows and another
    // number of columns is not added, and false tells the caller that its
    // rows are not in the composite. Tables without rows are kept and add
    // nothing. Null or the composite itself: a debug assertion and false.
    [[nodiscard]] virtual bool AddTable(Table* ipTable) = 0;
    [[nodiscard]] bool AddTable(const ZBase::SmartPtrI<Table>& irTablePtr) { return AddTable(irTablePtr.Get()); }
    virtual std::uint32_t GetTableCount() const = 0;
};

// The argument, a memory arena, is always null.
ZBase::ReturnPtrI<CompositeTable> CreateCompositeTable(ZBase::Buffer* ipBuffer);
}  // namespace ZDb
