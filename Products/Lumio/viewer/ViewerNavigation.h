// Where the viewer goes from the picture on show: next, previous, first and
// last (skipping the entries an open workspace refuses), and the random
// visiting order that always starts with the picture on show.
//
// Plain data over the list's size and position: the frame asks it on the
// user-interface thread; nothing here touches a window or a file.
#pragma once

#include <functional>
#include <vector>

namespace viewer
{
// The directions the navigation commands and the slide show ask for.
enum class Direction : int
{
    Next = 0,
    Previous = 1,
    NextRandom = 2,
    PreviousRandom = 3,
    First = 4,
    Last = 5,
};

// The modes an entry is tested in while a workspace is open.
enum class WorkspaceMode : int
{
    Develop = 1,
    Edit = 2,
};

// The random visiting order of a list: permutation[step] = list index,
// inverse[list index] = step. Both empty until built; built and freed together.
class RandomOrder
{
public:
    // A fresh order for `count` entries with `current` (clamped to the list)
    // first; the swaps take the second of each two numbers of the calling
    // thread's generator, as seeded by `seed`.
    void Build(int count, int current, unsigned seed);
    void Free();
    bool Exists() const { return !permutation.empty(); }
    int At(int step) const { return permutation[size_t(step)]; }
    int StepOf(int index) const { return inverse[size_t(index)]; }
    const std::vector<int>& Permutation() const { return permutation; }
    const std::vector<int>& Inverse() const { return inverse; }

private:
    std::vector<int> permutation, inverse;
};

struct NavigationState
{
    int count = 0;        // entries in the list
    int current = 0;      // the picture on show
    bool editMode = false;
    bool developMode = false;
    // Whether an entry may be opened in a workspace mode; consulted only
    // while a workspace is open. Null: every entry is usable.
    std::function<bool(int index, WorkspaceMode mode)> usable;
    // Seeds a random order built on demand (the tick count in the program).
    std::function<unsigned()> seed;
};

// The index the viewer would move to; the current index when it would not
// move (and for directions outside the table). Builds or rebuilds `order`
// for the random directions.
int ComputeNavigationIndex(const NavigationState& state, RandomOrder& order, int direction, bool wrap);
} // namespace viewer
