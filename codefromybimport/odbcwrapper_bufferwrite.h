// What the two buffers have in common, for the one routine that gathers or
// takes (odbcwrapper_buffers.cc) and the one that flushes
// (odbcwrapper_flush.cc): the buffer's maps, lock and threshold, how an
// entry holds its rows, and how an entry is written. Internal to the wrapper.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_writeprogress.h"

namespace ZSQLTEST
{
using InsertionEntry = ZBase::SmartPtrI<ZDb::CompositeTable>;  // the rows of one SQL text
using CopyEntry = std::vector<ZBase::SmartPtrI<ZDb::Table>>;   // the tables of one table name

template <class Entry>
struct Buffer_t
{
    CriticalSectionPtr& mLock;
    std::map<std::wstring, Entry>& mEntries;
    std::map<std::wstring, std::vector<bool>>& mFlags;
    int& mThreshold;
    bool mKeyIsTable;  // keys name tables (COPY), else they are SQL texts
};
Buffer_t<InsertionEntry> InsertionBuffer();
Buffer_t<CopyEntry> CopyBuffer();

// How an entry holds its rows: Make an empty one, Add a table (false: it has
// another number of columns than the rows there, and is not added), Count
// the rows, and the entry Released after the flush wrote it (its
// references null).
template <class Entry>
struct BufferRows;
template <>
struct BufferRows<InsertionEntry>
{
    static InsertionEntry Make();
    static bool Add(InsertionEntry& irEntry, const ZBase::SmartPtrI<ZDb::Table>& irTablePtr);
    static std::uint32_t Count(const InsertionEntry& irEntry);
    static InsertionEntry Released(const InsertionEntry&) { return InsertionEntry(); }
};
template <>
struct BufferRows<CopyEntry>
{
    static CopyEntry Make() { return CopyEntry(); }
    static bool Add(CopyEntry& irEntry, const ZBase::SmartPtrI<ZDb::Table>& irTablePtr);
    static std::uint32_t Count(const CopyEntry& irEntry);
    static CopyEntry Released(const CopyEntry& irEntry) { return CopyEntry(irEntry.size()); }
};

// One attempt at writing an entry on the wrapper, its progress shared by
// the attempts.
void WriteInsertionEntry(ODBCWrapper& irConn, const std::wstring& irSQL, InsertionEntry& irEntry, bool iForce,
                         WriteProgress_t& ioProgress);
void WriteCopyEntry(ODBCWrapper& irConn, const std::wstring& irTableName, CopyEntry& irEntry,
                    WriteProgress_t& ioProgress);

// After the last failed attempt: the rows the progress had not settled are
// reported as given up, those of a statement whose answer was lost kept
// with its question for the end of the final flush.
void ReportWriteGivenUp(std::uint32_t iRowCount, const WriteProgress_t& irProgress, const std::wstring& irKey,
                        bool iKeyIsTable);
}  // namespace ZSQLTEST
