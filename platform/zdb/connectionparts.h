// What a connection makes, over its shared core. Internal.
#pragma once

#include <memory>

#include "zdb/catalog.h"
#include "zdb/odbchandles.h"
#include "zdb/statement.h"

namespace ZDb
{
Statement* NewStatement(std::shared_ptr<ConnectionCore> iConnectionPtr);
PreparedStatement* NewPreparedStatement(std::shared_ptr<ConnectionCore> iConnectionPtr, ZBase::SQLWString iSQL);
ParamQuery* NewParamQuery(std::shared_ptr<ConnectionCore> iConnectionPtr);
Catalog* NewCatalog(std::shared_ptr<ConnectionCore> iConnectionPtr);
}  // namespace ZDb
