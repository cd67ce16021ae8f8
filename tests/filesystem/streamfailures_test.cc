// Every system-call failure text of the descriptor and stream operations,
// produced in ways that fail for root as well.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "filesystem/file.h"
#include "filesystem/fileholders.h"
#include "filesystem_test_support.h"

using namespace FileSystemTest;
using ZFileSystem::File;

namespace
{
// Keeps one descriptor or stream ready for each kind of failure: a pipe that cannot seek, a stream
// open only for reading, one open only for writing, and a device that is always full.
class StreamFailureTest : public PrivateDirectoryTest
{
protected:
    void SetUp() override
    {
        PrivateDirectoryTest::SetUp();
        int lEnds[2];
        ASSERT_EQ(::pipe2(lEnds, O_CLOEXEC), 0);
        mPipeRead = lEnds[0];
        mPipeWrite = lEnds[1];
        // The stream gets a duplicate because fclose closes its descriptor; mPipeRead stays valid
        // and is closed separately.
        mPipeStream = ::fdopen(::dup(mPipeRead), "rb");
        ASSERT_NE(mPipeStream, nullptr);
        TestSupport::WriteWholeFile(PathOf("f"), "0123456789");
        mReadOnly = File::OpenStream(WidePathOf("f").c_str(), 0, 0);
        mWriteOnly = File::OpenStream(WidePathOf("w").c_str(), 1, 0);
        // The device may not exist, so a null result is accepted here and checked by the one case
        // that needs it.
        mFull = std::fopen("/dev/full", "wb");
    }
    void TearDown() override
    {
        std::fclose(mPipeStream);
        std::fclose(mReadOnly);
        std::fclose(mWriteOnly);
        if (mFull) std::fclose(mFull);
        ::close(mPipeRead);
        ::close(mPipeWrite);
        // The base is torn down last, after the streams on files in its directory are closed.
        PrivateDirectoryTest::TearDown();
    }

    int mPipeRead = -1;
    int mPipeWrite = -1;
    FILE* mPipeStream = nullptr;
    FILE* mReadOnly = nullptr;
    FILE* mWriteOnly = nullptr;
    FILE* mFull = nullptr;
};
}  // namespace

TEST_F(StreamFailureTest, EachOperationRaisesItsOwnText)
{
    ZBase::StrongPtr<ZDataType::Binary> lBufferPtr(ZDataType::CreateBinary(8, nullptr));
    // Using a stream against its direction gives EBADF, and seeking on a pipe gives ESPIPE. EINVAL
    // comes from negative positions or sizes, from truncating a descriptor that is not writable
    // and from syncing a pipe.
    const struct
    {
        const wchar_t* mText;
        std::function<void()> mAction;
        unsigned mCode;
    } lCases[] = {
        {L"ZFileSystem::File::Write: Failed.", [&] { File::Write(mReadOnly, "abc", 0); }, EBADF},
        {L"ZFileSystem::File::Write: Failed.", [&] { File::Write(mReadOnly, static_cast<const void*>("abc"), 3); },
         EBADF},
        {L"ZFileSystem::File::Read: ::fread failed.", [&] { File::Read(mWriteOnly, *lBufferPtr, 0); }, EBADF},
        {L"ZFileSystem::File::ReadLine: ::fgets failed.", [&] { File::ReadLine(mWriteOnly, *lBufferPtr); }, EBADF},
        {L"ZFileSystem::File::Flush: ::_commit failed.", [&] { File::Flush(mPipeWrite); }, EINVAL},
        {L"ZFileSystem::File::Flush: ::fflush failed.",
         [&]
         {
             // This leaves only the lambda, not the test, so the loop goes on with the remaining
             // cases.
             ASSERT_NE(mFull, nullptr) << "/dev/full";
             // The few bytes stay in the stream's buffer, so the full device is noticed only by
             // the flush.
             File::Write(mFull, "bytes that do not fit", 0);
             File::Flush(mFull);
         },
         ENOSPC},
        {L"ZFileSystem::File::Truncate: ::_chsize failed.", [&] { File::Truncate(::fileno(mReadOnly), 2); }, EINVAL},
        {L"ZFileSystem::File::Truncate: ::_chsize failed.", [&] { File::Truncate(mReadOnly, -1); }, EINVAL},
        {L"ZFileSystem::File::GetPosition: ::lseek failed.", [&] { File::GetPosition(mPipeRead); }, ESPIPE},
        {L"ZFileSystem::File::GetPosition: ::ftello failed.", [&] { File::GetPosition(mPipeStream); }, ESPIPE},
        {L"ZFileSystem::File::MovePosition: ::lseek failed.", [&] { File::MovePosition(::fileno(mReadOnly), -100); },
         EINVAL},
        {L"ZFileSystem::File::MovePosition: ::fseeko failed.", [&] { File::MovePosition(mPipeStream, 1); }, ESPIPE},
        {L"ZFileSystem::File::SetPosition: ::lseek failed.", [&] { File::SetPosition(::fileno(mReadOnly), -1); },
         EINVAL},
        {L"ZFileSystem::File::SetPosition: ::fseeko failed.", [&] { File::SetPosition(mReadOnly, -1); }, EINVAL},
    };
    for (const auto& lCase : lCases)
    {
        // The cases share one call site, so the trace tells which of them failed.
        SCOPED_TRACE(Narrow(lCase.mText));
        ExpectSystemCallFailure(lCase.mAction, lCase.mText, lCase.mCode);
    }
}
