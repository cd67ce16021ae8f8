/*
 * Checks what an SQLItem holds after construction, copying and assignment. The text and flags
 * belong to each item, while the table is shared through a counted pointer, which CountedTable
 * makes visible by exposing its reference counter.
 */
#include "sqltest/sqlitem.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/testcatalog.h"
#include "zdb/tableimpl.h"

namespace
{
using TestSupport::Sql;
using TestSupport::Utf8;

// A table that shows its reference count.
class CountedTable : public ZDb::TableImpl
{
public:
    CountedTable() : TableImpl(0, 0, {}) {}
    int References() const { return mnReferenceCounter; }
};
}  // namespace

TEST(SQLItem, TheValueConstructorTakesTextTableKindAndFlags)
{
    ZBase::SmartPtrI<ZDb::Table> lTablePtr(new CountedTable());
    ZSQLTEST::SQLItem lItem(Sql("INSERT INTO t (a) Values(?)"), lTablePtr, ZSQLTEST::SQL_INSERT, {true});
    EXPECT_EQ(lItem.mReserved, 0);
    EXPECT_EQ(lItem.mSQLType, 1);
    EXPECT_EQ(Utf8(lItem.mSQL), "INSERT INTO t (a) Values(?)");
    EXPECT_EQ(lItem.mTablePtr.Get(), lTablePtr.Get());
    EXPECT_EQ(lItem.mNumberFlags, std::vector<bool>{true});
}

TEST(SQLItem, TheKindsHaveTheirFixedValues)
{
    // The numbers are checked as literals so that reordering the enumerators fails here; COPY is
    // 5, not the next number after UPDATE.
    EXPECT_EQ(ZSQLTEST::SQL_SELECT, 0);
    EXPECT_EQ(ZSQLTEST::SQL_INSERT, 1);
    EXPECT_EQ(ZSQLTEST::SQL_UPDATE, 2);
    EXPECT_EQ(ZSQLTEST::SQL_COPY, 5);
}

TEST(SQLItem, ACopySharesTheTableAndOwnsItsTextAndFlags)
{
    CountedTable* lpTable = new CountedTable();
    ZBase::SmartPtrI<ZDb::Table> lHolderPtr(lpTable);
    ZSQLTEST::SQLItem lItem(Sql("t"), lHolderPtr, ZSQLTEST::SQL_COPY, {true, false});
    lItem.mReservedTail = 77;
    // One reference is the holder's and one the item's.
    EXPECT_EQ(lpTable->References(), 2);
    {
        ZSQLTEST::SQLItem lCopy(lItem);
        EXPECT_EQ(lpTable->References(), 3);
        EXPECT_EQ(lCopy.mTablePtr.Get(), lpTable);
        EXPECT_EQ(lCopy.mReservedTail, 77);

        ZSQLTEST::SQLItem lAssigned;
        // Assigning to an existing item tests a different path from the copy constructor above,
        // and must add a reference too.
        lAssigned = lItem;
        EXPECT_EQ(lpTable->References(), 4);

        lCopy.mSQL += u"x";
        lCopy.mNumberFlags[0] = false;
        EXPECT_EQ(Utf8(lItem.mSQL), "t");
        EXPECT_EQ(lItem.mNumberFlags, (std::vector<bool>{true, false}));
    }
    // Both copies are gone and must each have released their reference, leaving the two from
    // before.
    EXPECT_EQ(lpTable->References(), 2);
}
