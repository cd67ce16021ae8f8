// Shared pieces of the copy, buffer and flush tests: tables of given cells,
// the retry pauses and the buffers put back. Every test file of the folder opens with this header; the module
// reference the connection layer logs through is held once, in
// buffers_support.cc.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_poolstate.h"
#include "common/base/defines/smartptri.h"
#include "tests/support/captures.h"
#include "tests/support/files.h"
#include "tests/support/retrypauses.h"
#include "tests/support/tables.h"
#include "tests/support/temporaryfolder.h"
#include "zdb/table.h"

namespace buffers_support
{
using TestSupport::ConsoleCapture;
using TestSupport::LogCapture;
using ZSQLTEST::ODBCWrapper;

using TestSupport::CellText;
using TestSupport::MakeTable;

// iRowCount rows of two columns: a counting up from iFirst, and "r" followed by a.
ZBase::SmartPtrI<ZDb::Table> MakeNumberedRows(int iFirst, int iRowCount);

std::string Narrow(const std::wstring& irText);
std::wstring Wide(const std::string& irText);

// A private temporary folder, made TMPDIR while the object lives: the copy
// files are written there.
class PrivateTemporaryDirectory : public TestSupport::TemporaryFolder
{
    TestSupport::ScopedEnvironmentVariable mTmpDir{"TMPDIR", Path()};
};

using TestSupport::ResetBuffers;
using TestSupport::RetryPauses;
}  // namespace buffers_support
