// The cost report at the end of the SQL run: the time of each class of
// database operation over every pooled wrapper, on the console and as
// fields 7 to 12 of the line of the result file.
#include <fstream>
#include <iostream>

#include "codefromybimport/odbcwrapper_poolstate.h"
#include "sqltest/resultfile.h"

namespace ZSQLTEST
{
namespace
{
double Seconds(std::uint32_t iMilliseconds)
{
    return static_cast<double>(iMilliseconds) * 1.0 / 1000.0;
}

void AddCosts(ODBCWrapper::OperationCosts_t& iorSums, const ODBCWrapper& irConn)
{
    // Unsigned sums: they wrap around as the counters of the report do.
    iorSums.mCopy += static_cast<std::uint32_t>(irConn.GetCopyCost());
    iorSums.mFile += static_cast<std::uint32_t>(irConn.GetFileCost());
    iorSums.mInsert += static_cast<std::uint32_t>(irConn.GetInsertCost());
    iorSums.mSelect += static_cast<std::uint32_t>(irConn.GetSelectCost());
    iorSums.mOther += static_cast<std::uint32_t>(irConn.GetOtherCost());
}
}  // namespace

std::uint32_t ODBCWrapper::PrintOperationCosts()
{
    // Called when no other thread uses the pool, so the lists are read without gPoolLock.
    OperationCosts_t lSums;
    for (const ODBCWrapper* lpConn : gFreeConnectionPool) AddCosts(lSums, *lpConn);
    for (const ODBCWrapper* lpConn : gCheckedOutConnectionPool) AddCosts(lSums, *lpConn);
    return ReportOperationCosts(lSums, std::wcout, kResultFileName);
}

std::uint32_t ODBCWrapper::ReportOperationCosts(const OperationCosts_t& irCosts, std::wostream& irConsole,
                                                const char* ipcResultFile)
{
    irConsole << L"Insert and update operations cost:" << Seconds(irCosts.mInsert) << L" s." << std::endl;
    irConsole << L"Copy operations cost:" << Seconds(irCosts.mCopy) << L" s. Include " << Seconds(irCosts.mFile)
              << L" s File operation cost." << std::endl;
    irConsole << L"Select operations cost:" << Seconds(irCosts.mSelect) << L" s." << std::endl;
    irConsole << L"Other operations cost:" << Seconds(irCosts.mOther) << L" s." << std::endl;

    // A file that cannot be opened loses these fields; the run goes on.
    std::wofstream lResultFile(ipcResultFile, std::ios::out | std::ios::app);
    if (lResultFile.is_open())
    {
        lResultFile << irCosts.mCopy << L'\t' << irCosts.mFile << L'\t' << irCosts.mCopy - irCosts.mFile << L'\t'
                    << irCosts.mInsert << L'\t' << irCosts.mSelect << L'\t' << irCosts.mOther << L'\t';
        lResultFile.close();
    }
    return irCosts.mInsert + irCosts.mCopy + irCosts.mSelect + irCosts.mOther;
}
}  // namespace ZSQLTEST
