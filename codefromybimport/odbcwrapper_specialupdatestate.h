// The registrations of the MySQL special update
// (odbcwrapper_specialupdate.cc). Built before main (the lock is created
// then) and destroyed at exit.
#pragma once

#include <map>
#include <string>

#include "codefromybimport/odbcwrapper_lockptrs.h"

namespace ZSQLTEST
{
// Guarded by gSpecialTableLock, held for the lookups and registrations
// only; any thread that inserts or registers.
extern CriticalSectionPtr gSpecialTableLock;
extern std::map<std::wstring, std::wstring> gCreateTableSQL;
extern std::map<std::wstring, std::wstring> gSpecialUpdateSQL;
extern std::map<std::wstring, int> gKeyColumnCount;
}  // namespace ZSQLTEST
