/*
 * Checks how a message builds its text: from a template with numbered placeholders, from a cause
 * below it, and from failures collected in front of each other. It also checks the exception form,
 * which carries a text and a system error number and is caught as a plain message. Arguments are
 * streamed in after construction, and the text is read once they are complete.
 */
#include "zbase/message.h"

#include <gtest/gtest.h>

#include "common/base/defines/exceptionimpl.h"
#include "zbase/process.h"

TEST(Message, ArgumentsFillPlaceholdersInOrder)
{
    ZBase::Message lMessage(ZBase::MESSAGE_DOMAIN_SERVER, 7, "Failed to move file '%1' to '%2'.");
    lMessage << L"a.txt" << std::wstring(L"b.txt");
    EXPECT_EQ(lMessage.GetMessage(), L"Failed to move file 'a.txt' to 'b.txt'.");

    ZBase::Message lBytes(ZBase::MESSAGE_DOMAIN_SERVER, 7, "Failed to write %1 bytes to file '%2'.");
    // The number appears as plain digits, without grouping.
    lBytes << 4096UL << L"f";
    EXPECT_EQ(lBytes.GetMessage(), L"Failed to write 4096 bytes to file 'f'.");

    // A placeholder without argument stays; surplus arguments are ignored.
    ZBase::Message lShort(ZBase::MESSAGE_DOMAIN_SERVER, 7, "%1 and %2");
    lShort << L"x";
    EXPECT_EQ(lShort.GetMessage(), L"x and %2");
}

TEST(Message, WrapByKeepsTheCauseBelowTheNewText)
{
    // The cause has no text of its own; the joined text below shows the system's description of
    // error 2 in its place.
    ZBase::Message lCause(ZBase::MESSAGE_DOMAIN_WIN32_API, 2, static_cast<const char*>(nullptr));
    ZBase::Message lWrapped = lCause.WrapBy(ZBase::MESSAGE_DOMAIN_SERVER, 0x12345678, "Failed to delete file '%1'.");
    // Arguments streamed in after the wrapping fill the new text and leave the cause alone.
    lWrapped << L"/x/y";
    EXPECT_EQ(lWrapped.GetID(), 0x12345678u);
    EXPECT_EQ(lWrapped.GetDomain(), ZBase::MESSAGE_DOMAIN_SERVER);
    ASSERT_NE(lWrapped.GetCause(), nullptr);
    EXPECT_EQ(lWrapped.GetCause()->GetID(), 2u);
    EXPECT_EQ(lWrapped.GetMessage(),
              L"Failed to delete file '/x/y'.\n" + std::wstring(ZBase::GetSystemErrorDescription(2).c_str()));
}

TEST(Message, PrependedFailuresComeLatestFirst)
{
    ZBase::Message lCollector;
    lCollector.PrependBy(ZBase::Message(ZBase::MESSAGE_DOMAIN_SERVER, 1, "first"));
    lCollector.PrependBy(ZBase::Message(ZBase::MESSAGE_DOMAIN_SERVER, 1, "second"));
    // The collector started empty and adds no blank line of its own.
    EXPECT_EQ(lCollector.GetMessage(), L"second\nfirst");
}

TEST(Message, ExceptionImplJoinsTextAndSystemDescriptionAndIsCaughtAsMessage)
{
    try
    {
        throw ZBase::ExceptionImpl<ZBase::Message>(L"ZFileSystem::File::OpenDescriptor: ::CreateFileW failed for 'x'.",
                                                   2);
    }
    catch (const ZBase::Message& irMessage)
    {
        EXPECT_EQ(irMessage.GetDomain(), ZBase::MESSAGE_DOMAIN_UNKNOWN);
        EXPECT_EQ(irMessage.GetID(), 2u);
        EXPECT_EQ(irMessage.GetMessage(), L"ZFileSystem::File::OpenDescriptor: ::CreateFileW failed for 'x'.\n" +
                                              std::wstring(ZBase::GetSystemErrorDescription(2).c_str()));
    }
    // The narrow form converts its UTF-8 text.
    ZBase::ExceptionImpl<ZBase::Message> lNarrow("ZFileSystem::File::Flush: ::_commit failed. \xc3\xa9", 5);
    // rfind with position 0 can match only at the start, so this tests the beginning and leaves
    // the system description after it open.
    EXPECT_EQ(lNarrow.GetMessage().rfind(L"ZFileSystem::File::Flush: ::_commit failed. \u00e9\n", 0), 0u);
}
