#include "Platform/win32/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace random_test {

namespace
{
std::vector<int> Draw(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(win32::Rand());
    return out;
}
} // namespace

TEST(TheRuntimeRandomSource, staysWithinFifteenBitsAndReachesBothEnds)
{
    win32::Srand(7);
    int low = win32::kRandMax, high = 0;
    for (int v : Draw(200000))
    {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, win32::kRandMax);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 16);
    EXPECT_GT(high, win32::kRandMax - 16);
}

TEST(TheRuntimeRandomSource, givesTheRuntimeSequenceForSeedOne)
{
    // The first numbers of the classic runtime generator after srand(1).
    win32::Srand(1);
    EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(TheRuntimeRandomSource, repeatsAfterTheSameSeedAndKeepsThreadsApart)
{
    win32::Srand(12345);
    auto first = Draw(50);
    std::vector<int> other;
    std::thread t([&] {
        win32::Srand(999);
        other = Draw(50);
    });
    t.join();
    win32::Srand(12345);
    EXPECT_EQ(Draw(50), first);
    EXPECT_NE(other, first);
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 45u);
}

} // namespace random_test
