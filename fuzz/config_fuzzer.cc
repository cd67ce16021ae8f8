// Fuzzes the configuration load with arbitrary file contents: the file is
// read and parsed as the program reads it, then every value is taken from
// the document. Where the program ends with the read error (exit code 4),
// this target sees the exception instead and goes on with the next input.
// A load that succeeds must hold what the program relies on afterwards.
#include <fcntl.h>
#include <json/value.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "sqltest/modulemain.h"
#include "sqltest/sqltestconfig.h"
#include "zbase/textconversion.h"
#include "zdb/databasetype.h"
#include "zlog/router.h"

ModuleMainRefT<ModuleMain, gModuleMainPtr> gModuleReference;

namespace
{
class FuzzedConfig : public ZSQLTEST::SQLTestConfig
{
public:
    void LoadFile(const std::wstring& irPath)
    {
        Json::Value lRoot = ParseFile(irPath);
        TakeValues(lRoot);
    }

    // What the application and the runs take for granted after a load.
    void CheckLoaded() const
    {
        if (mQueueSQLTypes.size() != 4) std::abort();
        if (mnDBType == ZDb::DBTypeMySQL && mQueueSQLTypes[3] != 0) std::abort();
        const int lExpectedType = mDBTypeName == "paraccel" ? ZDb::DBTypeParAccel
                                  : mDBTypeName == "mysql"  ? ZDb::DBTypeMySQL
                                                            : ZDb::DBTypeOther;
        if (mnDBType != lExpectedType) std::abort();
        for (const std::string& lrName : mTestTableList)
        {
            if (lrName.empty()) std::abort();
            for (char lChar : lrName)
                if (lChar == ',' || std::isspace(static_cast<unsigned char>(lChar)) ||
                    std::isupper(static_cast<unsigned char>(lChar)))
                    std::abort();
        }
    }
};

std::string gInputPath;
std::wstring gWideInputPath;

void RemoveInputFile()
{
    ::unlink(gInputPath.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The load reports on the console and in the log; neither is of use here.
    std::wcout.rdbuf(nullptr);
    ZLog::SetLogFilePath("/dev/null");
    gInputPath = (std::filesystem::temp_directory_path() / "kestrum-config-fuzz-XXXXXX").string();
    int lFile = ::mkstemp(gInputPath.data());
    if (lFile < 0) std::abort();
    ::close(lFile);
    std::atexit(RemoveInputFile);
    gWideInputPath = ZBase::UTF8ToWideChar(gInputPath).str();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* ipData, std::size_t iSize)
{
    int lFile = ::open(gInputPath.c_str(), O_WRONLY | O_TRUNC);
    if (lFile < 0) std::abort();
    for (std::size_t lWritten = 0; lWritten < iSize;)
    {
        ssize_t lCount = ::write(lFile, ipData + lWritten, iSize - lWritten);
        if (lCount <= 0) std::abort();
        lWritten += static_cast<std::size_t>(lCount);
    }
    ::close(lFile);

    ZBase::SmartPtrI<FuzzedConfig> lConfigPtr(new FuzzedConfig);
    bool lLoaded = false;
    try
    {
        lConfigPtr->LoadFile(gWideInputPath);
        lLoaded = true;
    }
    catch (...)
    {
        // The program's read error.
    }
    if (lLoaded) lConfigPtr->CheckLoaded();
    return 0;
}
