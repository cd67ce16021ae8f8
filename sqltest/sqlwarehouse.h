// The item generator: one batch of work items over all selected test tables
// for each request of a writer thread, with numbers derived from the
// writer's thread index and sequence number. No state between calls; the
// writer threads call it at the same time, each with its own output.
#pragma once

#include <cstdint>
#include <vector>

#include "sqltest/samplevalues.h"
#include "sqltest/sqlitem.h"

namespace ZSQLTEST
{
// Walks gTableMetadata in name order in cycles of max(counts) tables: within
// a cycle the first cI tables get an INSERT item, the first cS a SELECT, the
// first cU an UPDATE and the first cC a copy item (irSQLTypes holds cI, cS,
// cU, cC). INSERT and copy items carry iRowsPerItem rows (at most 100) made
// from the values of (iThreadIndex, iSequence); UPDATE items those of (0, 0).
// Items are appended to orItems.
void GenerateSQLItems(int iThreadIndex, std::int64_t iSequence, int iRowsPerItem,
                      const std::vector<std::uint32_t>& irSQLTypes, std::vector<SQLItem>& orItems);

// Clears orValues and fills the nine sample values of one request; see
// samplevalues.h for the keys. iSuffixWidth is the width of the table
// suffix that FillTable appends after two row digits: from 3 digits on the
// numbers are kept small enough that "bigint" and "int" cells stay inside
// the 64-bit and 32-bit ranges (up to 2 digits the values are unchanged).
void GenerateColumnValues(int iThreadIndex, std::int64_t iSequence, SampleValues& orValues, int iSuffixWidth = 2);
}  // namespace ZSQLTEST
