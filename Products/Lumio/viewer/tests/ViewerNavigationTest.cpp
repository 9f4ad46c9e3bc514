// Where the viewer goes from the picture on show, for every direction, with
// and without wrapping, on empty, one-entry and longer lists, inside and
// outside a workspace; and the random order that starts with the picture on
// show and visits every entry once.
#include "Products/Lumio/viewer/ViewerNavigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace viewer_navigation_test
{
using viewer::ComputeNavigationIndex;
using viewer::Direction;
using viewer::NavigationState;
using viewer::RandomOrder;
using viewer::WorkspaceMode;

namespace
{
struct Case
{
    const char* what;
    int count, current;
    bool edit, develop;
    std::vector<int> usable; // while a workspace is open; empty: every entry
    Direction direction;
    bool wrap;
    int expected;
};

NavigationState State(const Case& c)
{
    NavigationState s;
    s.count = c.count;
    s.current = c.current;
    s.editMode = c.edit;
    s.developMode = c.develop;
    if (!c.usable.empty())
    {
        const std::vector<int> usable = c.usable;
        s.usable = [usable](int index, WorkspaceMode) {
            return std::find(usable.begin(), usable.end(), index) != usable.end();
        };
    }
    s.seed = [] { return 7u; };
    return s;
}
} // namespace

TEST(TheNavigationIndex, followsEachDirectionAtTheEdgesOfTheList)
{
    const Case cases[] = {
        {"next in the middle", 5, 2, false, false, {}, Direction::Next, false, 3},
        {"next at the end stays", 5, 4, false, false, {}, Direction::Next, false, 4},
        {"next at the end wraps to the first", 5, 4, false, false, {}, Direction::Next, true, 0},
        {"previous at the start stays", 5, 0, false, false, {}, Direction::Previous, false, 0},
        {"previous at the start wraps to the last", 5, 0, false, false, {}, Direction::Previous, true, 4},
        {"first", 5, 3, false, false, {}, Direction::First, false, 0},
        {"last", 5, 1, false, false, {}, Direction::Last, false, 4},
        {"a direction outside the table stays", 5, 2, false, false, {}, Direction(6), true, 2},
        {"a negative direction stays", 5, 2, false, false, {}, Direction(-1), true, 2},
        // An empty list: last = -1.
        {"empty: next with wrap", 0, 0, false, false, {}, Direction::Next, true, 0},
        {"empty: next without wrap", 0, 0, false, false, {}, Direction::Next, false, -1},
        {"empty: previous with wrap", 0, 0, false, false, {}, Direction::Previous, true, -1},
        {"empty: previous without wrap", 0, 0, false, false, {}, Direction::Previous, false, 0},
        {"empty: first", 0, 0, false, false, {}, Direction::First, false, 0},
        {"empty: last", 0, 0, false, false, {}, Direction::Last, false, -1},
        {"empty: first in a workspace stays", 0, 0, true, false, {1}, Direction::First, false, 0},
        {"empty: last in a workspace stays", 0, 0, true, false, {1}, Direction::Last, false, 0},
        {"empty: random stays", 0, 0, false, false, {}, Direction::NextRandom, true, 0},
        {"one entry: random stays", 1, 0, false, false, {}, Direction::NextRandom, true, 0},
        {"one entry: previous random stays", 1, 0, false, false, {}, Direction::PreviousRandom, true, 0},
        // In a workspace entries that cannot be opened there are skipped.
        {"develop: next skips the refused", 6, 1, true, true, {0, 1, 4}, Direction::Next, false, 4},
        {"develop: next from the last usable stays, even wrapping", 6, 4, true, true, {0, 1, 4}, Direction::Next,
         true, 4},
        {"edit: previous skips the refused", 6, 4, true, false, {0, 1, 4}, Direction::Previous, false, 1},
        {"edit: previous from the first usable stays", 6, 0, true, false, {0, 1, 4}, Direction::Previous, true, 0},
        {"edit: first usable", 6, 4, true, false, {1, 4}, Direction::First, false, 1},
        {"edit: last usable", 6, 1, true, false, {1, 4}, Direction::Last, false, 4},
        {"edit: none usable, first stays", 6, 3, true, false, {9}, Direction::First, false, 3},
        {"edit: none usable, last stays", 6, 3, true, false, {9}, Direction::Last, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RandomOrder order;
        EXPECT_EQ(ComputeNavigationIndex(State(c), order, int(c.direction), c.wrap), c.expected);
        // The arrays are built only for the random directions, and not for a
        // list of at most one entry.
        if (c.direction != Direction::NextRandom && c.direction != Direction::PreviousRandom)
            EXPECT_FALSE(order.Exists());
        if (c.count <= 1)
            EXPECT_FALSE(order.Exists());
    }
}

TEST(ARandomOrder, startsWithThePictureOnShowAndVisitsEveryEntryOnce)
{
    for (int count : {1, 2, 4, 9, 50})
        for (int current = 0; current < count; current += std::max(1, count / 3))
        {
            SCOPED_TRACE(std::to_string(count) + " entries from " + std::to_string(current));
            RandomOrder order;
            order.Build(count, current, 1234u);
            ASSERT_EQ(int(order.Permutation().size()), count);
            EXPECT_EQ(order.At(0), current);
            const std::set<int> seen(order.Permutation().begin(), order.Permutation().end());
            EXPECT_EQ(int(seen.size()), count);
            EXPECT_EQ(*seen.begin(), 0);
            EXPECT_EQ(*seen.rbegin(), count - 1);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(order.StepOf(order.At(i)), i);
        }
    RandomOrder one;
    one.Build(1, 0, 1u);
    EXPECT_EQ(one.Permutation(), std::vector<int>{0});
    EXPECT_EQ(one.Inverse(), std::vector<int>{0});
    // A current index outside the list starts at 0; none for an empty list.
    RandomOrder outside, empty;
    outside.Build(3, -5, 1u);
    EXPECT_EQ(outside.At(0), 0);
    empty.Build(0, 0, 1u);
    EXPECT_FALSE(empty.Exists());
}

TEST(ARandomOrder, repeatsForTheSameSeed)
{
    RandomOrder a, b, c;
    a.Build(30, 4, 99u);
    b.Build(30, 4, 99u);
    c.Build(30, 4, 100u);
    EXPECT_EQ(a.Permutation(), b.Permutation());
    EXPECT_NE(a.Permutation(), c.Permutation());
}

TEST(TheRandomDirections, walkTheOrderAndTurnAtItsEnds)
{
    // Four pictures shown from index 2: the order starts with 2.
    NavigationState s;
    s.count = 4;
    s.current = 2;
    s.seed = [] { return 5u; };
    RandomOrder order;
    EXPECT_EQ(ComputeNavigationIndex(s, order, int(Direction::PreviousRandom), /*wrap=*/false), 2);
    ASSERT_TRUE(order.Exists());
    EXPECT_EQ(order.At(0), 2);
    const std::vector<int> first = order.Permutation();
    // With wrap, previous from the first step goes to the last step, the order kept.
    EXPECT_EQ(ComputeNavigationIndex(s, order, int(Direction::PreviousRandom), /*wrap=*/true), first[3]);
    EXPECT_EQ(order.Permutation(), first);
    // Walking forward visits the order's steps in turn.
    std::vector<int> visited{s.current};
    for (int step = 1; step < 4; ++step)
    {
        s.current = ComputeNavigationIndex(s, order, int(Direction::NextRandom), /*wrap=*/false);
        visited.push_back(s.current);
    }
    EXPECT_EQ(visited, first);
    // At the last step: without wrap it stays; previous goes one step back.
    EXPECT_EQ(ComputeNavigationIndex(s, order, int(Direction::NextRandom), /*wrap=*/false), s.current);
    EXPECT_EQ(ComputeNavigationIndex(s, order, int(Direction::PreviousRandom), /*wrap=*/false), first[2]);
    // With wrap the order is built again from the picture on show, and the
    // move goes to its second step, never to the picture on show.
    const int next = ComputeNavigationIndex(s, order, int(Direction::NextRandom), /*wrap=*/true);
    EXPECT_EQ(order.At(0), s.current);
    EXPECT_EQ(next, order.At(1));
    EXPECT_NE(next, s.current);
}
} // namespace viewer_navigation_test
