#include "Platform/windows/src/PixelBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace pixel_block_pool_test {

namespace
{
constexpr std::size_t kPage = win::PixelBlockPool::kPageBytes;

// Blocks given back beyond the ready budget go back to the system; taking
// them again must leave the ready count true, round after round, so the
// budget keeps deciding which blocks stay ready.
TEST(APixelBlockPool, keepsItsReadyCountThroughBlocksHandedBackAndTakenAgain)
{
    win::PixelBlockPool pool(win::PixelBlockPoolOptions{.keptReadyBytes = 2 * kPage, .mapAhead = false});
    constexpr int kBlocks = 5;
    std::vector<BYTE*> blocks;
    for (int i = 0; i < kBlocks; ++i)
    {
        blocks.push_back(pool.Take(kPage, /*zero=*/true));
        ASSERT_NE(blocks.back(), nullptr);
    }
    const std::set<BYTE*> made(blocks.begin(), blocks.end());
    ASSERT_EQ(made.size(), std::size_t(kBlocks));
    for (int round = 0; round < 4; ++round)
    {
        for (BYTE* block : blocks)
        {
            std::memset(block, 0xA5, kPage);
            pool.Give(block, kPage);
        }
        EXPECT_EQ(pool.ReadyBytes(), 2 * kPage) << round;
        blocks.clear();
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(pool.Take(kPage, /*zero=*/true));
        EXPECT_EQ(std::set<BYTE*>(blocks.begin(), blocks.end()), made) << round;
        EXPECT_EQ(pool.ReadyBytes(), 0u) << round;
        for (BYTE* block : blocks)
            EXPECT_TRUE(std::all_of(block, block + kPage, [](BYTE b) { return b == 0; })) << round;
    }
    for (BYTE* block : blocks)
        pool.Give(block, kPage);
}

// A block is taken again only for its own page count, whichever list it
// waits in.
TEST(APixelBlockPool, givesABlockBackOnlyForItsOwnSize)
{
    win::PixelBlockPool pool(win::PixelBlockPoolOptions{.keptReadyBytes = kPage, .mapAhead = false});
    BYTE* small = pool.Take(kPage, /*zero=*/false);
    BYTE* large = pool.Take(3 * kPage - 10, /*zero=*/false);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    pool.Give(small, kPage);            // kept ready
    pool.Give(large, 3 * kPage - 10);   // beyond the budget: handed back
    EXPECT_EQ(pool.ReadyBytes(), kPage);
    BYTE* again = pool.Take(2 * kPage + 1, /*zero=*/true);
    EXPECT_EQ(again, large);
    EXPECT_EQ(pool.ReadyBytes(), kPage);
    EXPECT_EQ(pool.Take(1, /*zero=*/true), small);
    EXPECT_EQ(pool.ReadyBytes(), 0u);
    pool.Give(again, 2 * kPage + 1);
    pool.Give(small, 1);
}

// Blocks are cut to their size in 64-byte units, not whole pages: a list's
// thumbnails of 160 x 120 pixels (57,600 bytes) lie side by side. A kept
// block serves a request of its page count that it holds, and only such.
TEST(APixelBlockPool, cutsBlocksToTheirSizeAndReusesThemByWhatTheyHold)
{
    constexpr std::size_t kThumbnail = 160 * 120 * 3;
    win::PixelBlockPool pool(win::PixelBlockPoolOptions{.keptReadyBytes = 64 * kPage, .mapAhead = false});
    std::size_t held[3] = {};
    BYTE* first = pool.Take(kThumbnail, /*zero=*/false, &held[0]);
    BYTE* second = pool.Take(kThumbnail, /*zero=*/false, &held[1]);
    BYTE* odd = pool.Take(100, /*zero=*/false, &held[2]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(second - first, std::ptrdiff_t(kThumbnail));
    EXPECT_EQ(odd - second, std::ptrdiff_t(kThumbnail));
    EXPECT_EQ(held[0], kThumbnail);
    EXPECT_EQ(held[2], 128u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(odd) % win::PixelBlockPool::kUnitBytes, 0u);
    pool.Give(first, held[0]);
    EXPECT_EQ(pool.ReadyBytes(), kThumbnail);
    // The same page count (15) but more than the block holds: a new block.
    const std::size_t larger = 15 * kPage - 10;
    BYTE* fresh = pool.Take(larger, /*zero=*/false);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(pool.ReadyBytes(), kThumbnail);
    // Smaller, of the same page count: the kept block, zeroed as asked.
    std::memset(first, 0x5A, kThumbnail);
    std::size_t again = 0;
    EXPECT_EQ(pool.Take(kThumbnail - 200, /*zero=*/true, &again), first);
    EXPECT_EQ(again, kThumbnail);
    EXPECT_TRUE(std::all_of(first, first + kThumbnail - 200, [](BYTE b) { return b == 0; }));
    EXPECT_EQ(pool.ReadyBytes(), 0u);
    // Given back beyond the budget, a block is handed back and taken again
    // the same way, its neighbours' bytes untouched.
    win::PixelBlockPool tight(win::PixelBlockPoolOptions{.keptReadyBytes = 1, .mapAhead = false});
    BYTE* left = tight.Take(kThumbnail, /*zero=*/false);
    BYTE* middle = tight.Take(kThumbnail, /*zero=*/false);
    BYTE* right = tight.Take(kThumbnail, /*zero=*/false);
    std::memset(left, 0x11, kThumbnail);
    std::memset(right, 0x22, kThumbnail);
    tight.Give(middle, kThumbnail);
    EXPECT_EQ(tight.ReadyBytes(), 0u);
    EXPECT_EQ(tight.Take(kThumbnail, /*zero=*/true), middle);
    EXPECT_TRUE(std::all_of(left, left + kThumbnail, [](BYTE b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(right, right + kThumbnail, [](BYTE b) { return b == 0x22; }));
    for (BYTE* block : {left, middle, right})
        tight.Give(block, kThumbnail);
    pool.Give(first, kThumbnail);
    pool.Give(second, held[1]);
    pool.Give(odd, held[2]);
    pool.Give(fresh, larger);
}
} // namespace

} // namespace pixel_block_pool_test
