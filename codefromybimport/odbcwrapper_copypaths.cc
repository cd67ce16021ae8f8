#include <atomic>

#include "codefromybimport/odbcwrapper.h"
#include "codefromybimport/odbcwrapper_bufferstate.h"
#include "codefromybimport/odbcwrapper_copysettings.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
// Written once by the configuration load on the main thread before any
// worker starts; read by the copy loads afterwards. No lock.
std::wstring gRemotePath;
std::wstring gCopyPath;

void ODBCWrapper::SetCopyPaths(const std::string& irRemotePath, const std::string& irCopyPath, const int& irCopyBatch)
{
    gRemotePath = ZBase::UTF8ToWideChar(irRemotePath, false).str();
    gCopyPath = ZBase::UTF8ToWideChar(irCopyPath, false).str();
    std::atomic_ref<int>(gCopyBatchSize).store(irCopyBatch, std::memory_order_relaxed);
}
}  // namespace ZSQLTEST
