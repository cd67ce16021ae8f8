// The entry point: kestrum <configuration file> [mode]
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestapp.h"
#include "sqltest/sqltestconfig.h"
#include "zbase/console.h"
#include "zbase/message.h"
#include "zbase/textconversion.h"

// The first reference builds the module object with its log routers before
// main runs; the last one, at exit, destroys it.
ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

namespace
{
// Exit codes besides 0 (a run completed) and 4 (the configuration or the
// catalog cannot be read, set where that happens).
const int kExitUsage = 2;
const int kExitRunFailed = 5;

// The longest configuration path the program takes, in bytes.
const std::size_t kMaxConfigPathBytes = 255;

int ExitWithUsage()
{
    std::wcerr << L"Usage: kestrum <configuration file of at most 255 bytes> [/d | /de | /tfde]" << std::endl;
    return kExitUsage;
}

std::wstring WidenBytes(const std::string& irBytes)
{
    std::wstring lText;
    for (char lByte : irBytes) lText.push_back(static_cast<wchar_t>(static_cast<unsigned char>(lByte)));
    return lText;
}

// DBType "mongodb" selects the MongoDB run; every other type the SQL run.
bool IsMongoDBConfiguration(const std::wstring& irConfigPath)
{
    ZBase::SmartPtrI<ZSQLTEST::SQLTestConfig> lConfigPtr(ZSQLTEST::GetSQLTestConfig(irConfigPath));
    return lConfigPtr->GetDBType() == "mongodb";
}
}  // namespace

int main(int argc, char* argv[])
{
    ZBase::SetUpConsole();
    if (argc < 2 || argc > 3 || std::strlen(argv[1]) > kMaxConfigPathBytes) return ExitWithUsage();

    std::string configFile(argv[1]);
    // The SQL run's mode; the MongoDB run takes none.
    const char* lpcMode = argc == 3 ? argv[2] : "";
    std::wcout << L"The Config file is " << WidenBytes(configFile) << std::endl;

    try
    {
        std::wstring lConfigPath = ZBase::UTF8ToWideChar(configFile, false).str();
        ZBase::SmartPtrI<ZSQLTEST::SQLTestApp> lSQLTestAppPtr(ZSQLTEST::CreateSQLTestApp(lConfigPath));
        if (IsMongoDBConfiguration(lConfigPath))
            lSQLTestAppPtr->RunMongoDBTest();
        else
            lSQLTestAppPtr->Run(false, lpcMode);
    }
    catch (const ZBase::Message& irMessage)
    {
        std::wcerr << L"The run failed: " << irMessage.GetMessage() << std::endl;
        return kExitRunFailed;
    }
    catch (const std::exception& irFailure)
    {
        std::wcerr << L"The run failed: " << ZBase::UTF8ToWideChar(irFailure.what(), false).str() << std::endl;
        return kExitRunFailed;
    }
    catch (...)
    {
        std::wcerr << L"The run failed for an unknown reason." << std::endl;
        return kExitRunFailed;
    }
    return 0;
}
