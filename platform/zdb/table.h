// Row sets of the database library: a table of text-or-NULL cells, counted
// and shared between threads once built. Tables never change after they are
// made, so any number of threads may read one at the same time.
#pragma once

#include <cstdint>
#include <utility>

#include "common/base/defines/allocator.h"
#include "common/base/defines/referencecounted.h"
#include "common/base/defines/returnptri.h"
#include "zdatatype/variant.h"

namespace ZBase
{
class MemoryContract;  // optional memory contract; always passed as null
}

namespace ZDb
{
// One cell: a text in the wide SQL string, or NULL.
class Cell
{
public:
    Cell() = default;
    explicit Cell(ZBase::SQLWString iText) : mText(std::move(iText)), mIsNull(false) {}

    bool IsNull() const { return mIsNull; }
    // Empty for NULL.
    const ZBase::SQLWString& GetText() const { return mText; }

    void SetText(const ZBase::SQLWString& irText)
    {
        mText = irText;
        mIsNull = false;
    }
    void SetText(ZBase::SQLWString&& irText)
    {
        mText = std::move(irText);
        mIsNull = false;
    }
    void SetNull()
    {
        mText.clear();
        mIsNull = true;
    }

    // The text as a value; NULL gives an empty value.
    ZDataType::Variant ToVariant() const;
    operator ZDataType::Variant() const { return ToVariant(); }

private:
    ZBase::SQLWString mText;
    bool mIsNull = true;
};

class Table : public virtual ZBase::ReferenceCounted
{
public:
    virtual std::uint32_t GetRowCount() const = 0;
    virtual std::uint32_t GetColumnCount() const = 0;
    // A cell outside the table is reported as a debug assertion and reads as NULL.
    virtual const Cell& GetCell(std::uint32_t iColumn, std::uint32_t iRow) const = 0;

    // The cell as a value (empty for NULL); false for a cell outside the table.
    bool GetValue(ZDataType::Variant& orValue, std::uint32_t iColumn, std::uint32_t iRow) const;

protected:
    // The cell that GetCell gives for a position outside the table.
    static const Cell& NullCell();
};

// The plain table behind factories and query results.
class TableImpl;
}  // namespace ZDb
