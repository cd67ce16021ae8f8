#include "tests/statements/statements_support.h"

#include <chrono>
#include <thread>

#include "sqltest/modulemain.h"
#include "zbase/debugreport.h"
#include "zbase/process.h"
#include "zbase/textconversion.h"
#include "zdb/tablefactory.h"

namespace statements_support
{
namespace
{
// The wrapper logs through the module's routers, as in the program.
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;
}  // namespace

ZBase::SmartPtrI<ZDb::Table> MakeRows(const std::vector<std::string>& irColumns, const std::vector<Row_t>& irRows)
{
    ZBase::StrongPtr<ZDb::TableFactory, ZBase::DisposeC<ZDb::TableFactory>> lFactoryPtr(ZDb::CreateTableFactory());
    for (const std::string& lColumn : irColumns)
        lFactoryPtr->AddColumn(ZDataType::Variant::DT_WSTRING, 0, 0, Wide(lColumn).c_str(), 1);
    lFactoryPtr->Allocate(static_cast<std::uint32_t>(irRows.size()), 0, 0);
    for (std::uint32_t lRow = 0; lRow < irRows.size(); ++lRow)
        for (std::uint32_t lColumn = 0; lColumn < irRows[lRow].size(); ++lColumn)
        {
            if (irRows[lRow][lColumn] == nullptr)
                lFactoryPtr->SetNull(lColumn, lRow);
            else
                ZDb::FillCellData(lFactoryPtr.Get(), lColumn, lRow, TestSupport::Sql(irRows[lRow][lColumn]),
                                  ZDataType::Variant::DT_WSTRING);
        }
    return ZBase::SmartPtrI<ZDb::Table>(lFactoryPtr->CreateTable());
}

std::wstring Wide(const std::string& irUtf8)
{
    return ZBase::UTF8ToWideChar(irUtf8).str();
}

void WrapperTest::SetUp()
{
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ConnectWrapper(Server().mDBType);
}

void WrapperTest::TearDown()
{
    mWrapperPtr.reset();
    ServerTest::TearDown();
}

void WrapperTest::ConnectWrapper(ZDb::DATABASE_TYPE iType)
{
    mWrapperPtr = std::make_unique<ZSQLTEST::ODBCWrapper>();
    mWrapperPtr->Connect(SqlConnectionString(), iType);
}

std::vector<std::string> WrapperTest::Rows(const std::string& irSQL)
{
    ZBase::SmartPtrI<ZDb::Table> lTablePtr = Query(irSQL);
    std::vector<std::string> lRows;
    for (std::uint32_t lRow = 0; lTablePtr.Get() && lRow < lTablePtr->GetRowCount(); ++lRow)
    {
        std::string lLine;
        for (std::uint32_t lColumn = 0; lColumn < lTablePtr->GetColumnCount(); ++lColumn)
            lLine += (lColumn > 0 ? "|" : "") + Text(lTablePtr, lColumn, lRow);
        lRows.push_back(lLine);
    }
    return lRows;
}

void WrapperTest::WaitUntilTheSessionHasEnded(const std::string& irSession)
{
    const std::string lSQL = Server().mIsPostgres
                                 ? "select count(*) from pg_stat_activity where pid = " + irSession
                                 : "select count(*) from information_schema.processlist where id = " + irSession;
    for (int lPoll = 0; lPoll < 250 && Text(Query(lSQL), 0, 0) != "0"; ++lPoll)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string WrapperTest::Count(const std::string& irTable)
{
    return Text(Query("select count(*) from " + Quoted(irTable)), 0, 0);
}

std::string WrapperTest::ProcedureName()
{
    return "P" + std::to_string(ZBase::GetCurrentProcessID()) + "_" + std::to_string(ZBase::GetCurrentThreadID());
}

bool WrapperTest::ProcedureExists()
{
    return Text(Query("select count(*) from information_schema.routines where routine_schema = database() and "
                      "routine_name = '" +
                      ProcedureName() + "'"),
                0, 0) != "0";
}
}  // namespace statements_support
