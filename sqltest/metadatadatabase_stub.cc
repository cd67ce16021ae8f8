// Placeholder until the catalog reader lands.
#include <cstdlib>
#include <iostream>

#include "sqltest/metadatadatabase.h"

void CreateMetadataDatabase(const ZBase::SQLWString&, ZDb::DATABASE_TYPE, const std::set<std::wstring>*)
{
    std::wcerr << L"The SQL run is not available in this build yet." << std::endl;
    std::exit(3);
}
