// Row sets of the database library: a table of text-or-NULL cells, counted
// and shared between threads once built. Tables never change after they are
// made, so any number of threads may read one at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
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
// One cell: a text of 16-bit characters, or NULL. A text of up to
// kInlineLength characters (a generated number or key text) lies inside
// the cell, so that a table of them is built without an allocation per
// cell; a longer one goes to the heap.
class Cell
{
public:
    static constexpr std::uint32_t kInlineLength = 15;

    Cell() = default;
    explicit Cell(std::u16string_view iText) { SetText(iText); }
    Cell(const Cell& irOther) { *this = irOther; }
    Cell(Cell&& irOther) noexcept { *this = std::move(irOther); }
    Cell& operator=(const Cell& irOther);
    Cell& operator=(Cell&& irOther) noexcept;

    bool IsNull() const { return mIsNull; }
    // Empty for NULL. Valid while the cell is neither changed nor destroyed.
    std::u16string_view GetText() const
    {
        return std::u16string_view(mLength <= kInlineLength ? mInline : mpLong.get(), mLength);
    }

    void SetText(std::u16string_view iText);
    void SetNull();

    // The text as a value; NULL gives an empty value.
    ZDataType::Variant ToVariant() const;
    operator ZDataType::Variant() const { return ToVariant(); }

private:
    std::unique_ptr<char16_t[]> mpLong;  // the text when it is longer than kInlineLength
    std::uint32_t mLength = 0;
    bool mIsNull = true;
    char16_t mInline[kInlineLength];  // the text when it is not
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
