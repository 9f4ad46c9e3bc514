#include "Platform/windows/src/PixelBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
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
} // namespace

} // namespace pixel_block_pool_test
