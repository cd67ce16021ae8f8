// The catalog of the test tables, read from the database at start-up.
#pragma once

#include <set>
#include <string>

#include "codefromybimport/odbcwrapper.h"
#include "common/base/defines/allocator.h"

// Connects to the data source and reads the catalog of the listed tables
// once; a failure ends the process with exit code 4.
void CreateMetadataDatabase(const ZBase::SQLWString& irConnectionString, ZDb::DATABASE_TYPE iDBType,
                            const std::set<std::wstring>* ipTableList);
