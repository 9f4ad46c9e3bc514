#include "Platform/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace global_memory_test {

TEST(AGlobalBlock, keepsItsBytesAndSizeAcrossLocks)
{
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << i; // GMEM_ZEROINIT clears
    std::memset(bytes, 0xA5, 64);
    EXPECT_FALSE(GlobalUnlock(block));
    auto* again = static_cast<BYTE*>(GlobalLock(block));
    EXPECT_EQ(again[0], 0xA5);
    EXPECT_EQ(again[63], 0xA5);
    EXPECT_EQ(GlobalHandle(again), block);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(AGlobalBlock, countsItsLocks)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    GlobalLock(block);
    GlobalLock(block);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(block));
    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    GlobalFree(block);
}

TEST(AGlobalBlock, isRefusedOnceFreed)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalFree(block), block);
    int local = 0;
    EXPECT_EQ(GlobalLock(&local), nullptr);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
}

TEST(AGlobalBlock, refusesUnknownFlags)
{
    EXPECT_EQ(GlobalAlloc(0x4000u, 8), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(AGlobalBlock, ofZeroBytesIsStillADistinctBlock)
{
    HGLOBAL a = GlobalAlloc(GMEM_FIXED, 0);
    HGLOBAL b = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalSize(a), 0u);
    GlobalFree(a);
    GlobalFree(b);
}

TEST(AGlobalBlock, ofImpossibleSizeFailsWithOutOfMemory)
{
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(-1) / 2), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

} // namespace global_memory_test
