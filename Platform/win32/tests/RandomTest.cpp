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

TEST(TheRuntimeRandomSource, skipsAheadToTheStateOfAnyDrawCount)
{
    for (const unsigned seed : {1u, 7u, 4000000000u})
    {
        win32::Srand(seed);
        for (unsigned long long n = 0; n < 300; ++n)
        {
            unsigned state = win32::RandStateAfter(seed, n);
            const int next = win32::RandFrom(state);
            ASSERT_EQ(next, win32::Rand()) << seed << " after " << n;
        }
    }
    // Far ahead: the same as stepping there.
    unsigned stepped = 5;
    for (int i = 0; i < 1000003; ++i)
        win32::RandFrom(stepped);
    EXPECT_EQ(win32::RandStateAfter(5, 1000003), stepped);
}

} // namespace random_test
