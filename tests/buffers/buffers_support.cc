#include "tests/buffers/buffers_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "sqltest/modulemain.h"
#include "zbase/textconversion.h"
#include "zlog/router.h"

namespace buffers_support
{
namespace
{
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

}  // namespace

ZBase::SmartPtrI<ZDb::Table> MakeNumberedRows(int iFirst, int iRowCount)
{
    std::vector<std::vector<CellText>> lRows;
    for (int lValue = iFirst; lValue < iFirst + iRowCount; ++lValue)
        lRows.push_back({std::to_string(lValue), "r" + std::to_string(lValue)});
    return MakeTable(2, lRows);
}

std::string Narrow(const std::wstring& irText)
{
    return ZBase::WideCharToUTF8(irText).str();
}
std::wstring Wide(const std::string& irText)
{
    return ZBase::UTF8ToWideChar(irText).str();
}

}  // namespace buffers_support
