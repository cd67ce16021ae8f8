/*
 * Checks the project's allocator, both inside strings that swap their heap buffers and through
 * direct requests at and above its size limit.
 */
#include "common/base/defines/allocator.h"

#include <gtest/gtest.h>

#include <new>

TEST(Allocator, StringsShareEqualAllocatorsAndSwapBuffersInPlace)
{
    ZBase::SQLWString lFirst(u"a long enough text to leave the small buffer");
    ZBase::SQLWString lSecond(u"another text that also lives on the heap...");
    EXPECT_TRUE(lFirst.get_allocator() == lSecond.get_allocator());
    const char16_t* lpFirstData = lFirst.data();
    lFirst.swap(lSecond);
    EXPECT_EQ(lSecond.data(), lpFirstData);
}

TEST(Allocator, MaxSizeIsTheLimitOfA32BitSizeInElements)
{
    ZBase::Allocator<char16_t> lAllocator;
    // A char16_t takes 2 bytes: 2147483647 of them are 4294967294 bytes, which still fits 32 bits;
    // one more would need 4294967296.
    EXPECT_EQ(lAllocator.max_size(), 2147483647u);
    EXPECT_THROW((void)lAllocator.allocate(lAllocator.max_size() + 1), std::bad_alloc);
    char16_t* lpMemory = lAllocator.allocate(8);
    ASSERT_NE(lpMemory, nullptr);
    lAllocator.deallocate(lpMemory, 8);
}
