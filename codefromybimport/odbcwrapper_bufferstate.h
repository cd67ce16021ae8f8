// The insertion and copy buffers of the reader threads and their
// thresholds (odbcwrapper_buffers.cc, odbcwrapper_flush.cc). Built before
// main (the locks are created then) and destroyed at exit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper_lockptrs.h"
#include "common/base/defines/smartptri.h"
#include "zdb/compositetable.h"
#include "zdb/table.h"

namespace ZSQLTEST
{
// The insertion buffer: rows gathered per SQL text, with the number flags of
// the item that made the entry. Guarded by gInsertionBufferLock; reader
// threads and the final flush.
extern CriticalSectionPtr gInsertionBufferLock;
extern std::map<std::wstring, ZBase::SmartPtrI<ZDb::CompositeTable>> gInsertionBuffer;
extern std::map<std::wstring, std::vector<bool>> gInsertionFlags;

// The copy buffer: tables gathered per table name, with the number flags of
// the item that made the entry. Guarded by gCopyBufferLock.
extern CriticalSectionPtr gCopyBufferLock;
extern std::map<std::wstring, std::vector<bool>> gCopyFlags;
extern std::map<std::wstring, std::vector<ZBase::SmartPtrI<ZDb::Table>>> gCopyBuffer;

// The rows at which each buffer writes an entry. The SQL run and the
// configuration load set them before the reader threads start; the
// insertion buffer raises its own for the special update while they run.
// Every access is atomic (std::atomic_ref).
extern int gInsertBatchSize;  // 100 at first
extern int gCopyBatchSize;    // 10000 at first
}  // namespace ZSQLTEST
