// Shared pieces of the file-system tests: a private directory per test,
// patterns of bytes, and checks of the library's two failure styles. Plain
// files are written and read with the test library, not the library under
// test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/base/defines/exceptionimpl.h"
#include "common/base/defines/strongptr.h"
#include "tests/support/debugreports.h"
#include "tests/support/files.h"
#include "tests/support/temporaryfolder.h"
#include "zbase/debugreport.h"
#include "zbase/message.h"
#include "zbase/process.h"
#include "zbase/textconversion.h"
#include "zdatatype/binary.h"

namespace FileSystemTest
{
inline std::wstring Wide(const std::string& irText)
{
    return ZBase::UTF8ToWideChar(irText).str();
}
inline std::string Narrow(const std::wstring& irText)
{
    return ZBase::WideCharToUTF8(irText).str();
}

inline std::string PatternBytes(std::size_t iSize)
{
    std::string lBytes(iSize, '\0');
    for (std::size_t i = 0; i < iSize; ++i) lBytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return lBytes;
}

inline std::wstring Description(unsigned iCode)
{
    return ZBase::GetSystemErrorDescription(iCode).str();
}

// One case of line reading: the file's bytes, the buffer's size, and the
// lines that come out, in order, before the empty one at the end.
struct LineCase_t
{
    const char* mName;
    std::string mContent;
    std::size_t mBufferSize;
    std::vector<std::string> mLines;
};

// Reads lines until an empty one; a reader that stalls shows as too many
// lines. iZeroAfter: each line must be followed by a zero byte in the buffer.
template <class ReadLineF>
std::vector<std::string> ReadAllLines(ReadLineF iReadLine, ZDataType::Binary& irBuffer, bool iZeroAfter)
{
    std::vector<std::string> lLines;
    for (int lGuard = 0; lGuard < 20; ++lGuard)
    {
        iReadLine(irBuffer);
        if (irBuffer.GetSize() == 0) break;
        if (iZeroAfter)
        {
            EXPECT_EQ(irBuffer.GetData()[irBuffer.GetSize()], 0) << "a zero byte follows the line";
        }
        lLines.emplace_back(reinterpret_cast<const char*>(irBuffer.GetData()), irBuffer.GetSize());
    }
    return lLines;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it after the test. The test starts and ends in the
// process's original working directory.
class PrivateDirectoryTest : public testing::Test
{
protected:
    std::string PathOf(const std::string& irName) const { return mDirectory + "/" + irName; }
    std::wstring WidePathOf(const std::string& irName) const { return Wide(PathOf(irName)); }

    // A transfer block owned by the test; a new one replaces the last.
    ZDataType::Binary& Buffer(std::size_t iSize)
    {
        mBufferPtr.Reset(ZDataType::CreateBinary(iSize, nullptr));
        return *mBufferPtr;
    }
    static std::string Bytes(const ZDataType::Binary& irBuffer)
    {
        return std::string(reinterpret_cast<const char*>(irBuffer.GetData()), irBuffer.GetSize());
    }

    TestSupport::TemporaryFolder mFolder;
    const std::string mDirectory = mFolder.Path();
    TestSupport::ScopedWorkingDirectory mBackInTheEnd{"."};
    ZBase::StrongPtr<ZDataType::Binary> mBufferPtr;
};

// The system-call style: the library's text, a line feed and the system's
// description; domain unknown, id the system error.
inline void ExpectSystemCallFailure(const std::function<void()>& irAction, const std::wstring& irText, unsigned iCode)
{
    try
    {
        irAction();
        ADD_FAILURE() << "no exception for " << Narrow(irText);
    }
    catch (const ZBase::ExceptionImpl<ZBase::Message>& irFailure)
    {
        EXPECT_EQ(irFailure.GetMessage(), irText + L"\n" + Description(iCode));
        EXPECT_EQ(irFailure.GetDomain(), ZBase::MESSAGE_DOMAIN_UNKNOWN);
        EXPECT_EQ(irFailure.GetID(), iCode);
    }
    catch (const ZBase::Message& irFailure)
    {
        ADD_FAILURE() << "formatted failure instead: " << Narrow(irFailure.GetMessage());
    }
}

// The formatted style: the library's format with its arguments, the fixed
// id, and the operating-system error as its cause (none for a short
// transfer, iCode 0).
inline void ExpectFormattedMessage(const ZBase::Message& irFailure, const std::wstring& irText, unsigned iCode)
{
    EXPECT_EQ(irFailure.GetOwnText(), irText);
    EXPECT_EQ(irFailure.GetDomain(), ZBase::MESSAGE_DOMAIN_SERVER);
    EXPECT_EQ(irFailure.GetID(), 0x12345678u);
    if (iCode == 0)
    {
        EXPECT_EQ(irFailure.GetCause(), nullptr);
        return;
    }
    ASSERT_NE(irFailure.GetCause(), nullptr);
    EXPECT_EQ(irFailure.GetCause()->GetDomain(), ZBase::MESSAGE_DOMAIN_WIN32_API);
    EXPECT_EQ(irFailure.GetCause()->GetID(), iCode);
    EXPECT_EQ(irFailure.GetMessage(), irText + L"\n" + Description(iCode));
}

inline void ExpectFormattedFailure(const std::function<void()>& irAction, const std::wstring& irText, unsigned iCode)
{
    try
    {
        irAction();
        ADD_FAILURE() << "no exception for " << Narrow(irText);
    }
    catch (const ZBase::ExceptionImpl<ZBase::Message>& irFailure)
    {
        ADD_FAILURE() << "system-call failure instead: " << Narrow(irFailure.GetMessage());
    }
    catch (const ZBase::Message& irFailure)
    {
        ExpectFormattedMessage(irFailure, irText, iCode);
    }
}

// Waits until the system lists a lock request on the file that waits (its
// line in /proc/locks starts with "->"): a waiter has reached the waiting
// path. False when none comes within a few seconds.
inline bool WaitUntilALockRequestWaits(const std::string& irPath)
{
    struct stat lStatus;
    if (::stat(irPath.c_str(), &lStatus) != 0) return false;
    // "2: -> FLOCK  ADVISORY  READ 29712 fe:00:10955835 0 EOF"
    const std::string lInode = ":" + std::to_string(lStatus.st_ino) + " ";
    for (int lTry = 0; lTry < 500; ++lTry)
    {
        std::ifstream lLocks("/proc/locks");
        for (std::string lLine; std::getline(lLocks, lLine);)
            if (lLine.find("-> ") != std::string::npos && lLine.find(lInode) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sets $TMPDIR for one test and puts back what was there.
class TemporaryDirectoryOverride
{
public:
    explicit TemporaryDirectoryOverride(const std::string& irDirectory)
    {
        const char* lpcOld = std::getenv("TMPDIR");
        mHadOld = lpcOld != nullptr;
        if (mHadOld) mOld = lpcOld;
        ::setenv("TMPDIR", irDirectory.c_str(), 1);
    }
    ~TemporaryDirectoryOverride()
    {
        if (mHadOld)
            ::setenv("TMPDIR", mOld.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    bool mHadOld;
    std::string mOld;
};
}  // namespace FileSystemTest
