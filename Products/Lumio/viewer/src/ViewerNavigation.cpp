// The viewer's navigation order.
#include "Products/Lumio/viewer/ViewerNavigation.h"

#include "Platform/win32/Random.h"

#include <algorithm>
#include <numeric>

namespace viewer
{
// Works out which picture the viewer goes to next: by one step, to either end, or through a random
// order. ComputeNavigationIndex takes the navigation state and a direction and returns an index.
// In edit or develop mode its steps and jumps to the ends skip entries the usable callback
// refuses. Random moves share a RandomOrder, built on first need and kept between calls:
// permutation maps a step to a picture, inverse a picture to its step.
void RandomOrder::Build(int count, int current, unsigned seed)
{
    Free();
    if (count <= 0)
        return;
    permutation.resize(size_t(count));
    inverse.resize(size_t(count));
    win32::Srand(seed);
    std::iota(permutation.begin(), permutation.end(), 0);
    // The picture on show comes first and never moves.
    const int first = std::clamp(current, 0, count - 1);
    permutation[0] = first;
    permutation[size_t(first)] = 0;
    for (int i = 1; i < count; ++i)
    {
        win32::Rand();
        const int r = win32::Rand();
        // j lies in 1 to count - 1, so slot 0 is never swapped. With one picture the loop does not
        // run, which keeps the modulo from dividing by zero.
        const int j = r % (count - 1) + 1;
        std::swap(permutation[size_t(i)], permutation[size_t(j)]);
    }
    for (int i = 0; i < count; ++i)
        inverse[size_t(permutation[size_t(i)])] = i;
}

void RandomOrder::Free()
{
    permutation.clear();
    inverse.clear();
}

namespace
{
bool WorkspaceOpen(const NavigationState& s) { return s.editMode || s.developMode; }

bool Usable(const NavigationState& s, int index)
{
    // Develop mode wins when both flags are set; without a callback every entry counts as usable.
    const WorkspaceMode mode = s.developMode ? WorkspaceMode::Develop : WorkspaceMode::Edit;
    return !s.usable || s.usable(index, mode);
}

// The first usable entry from `from` stepping by `step` while inside the
// list; `fallback` when there is none.
int FirstUsable(const NavigationState& s, int from, int step, int fallback)
{
    for (int j = from; j >= 0 && j < s.count; j += step)
        if (Usable(s, j))
            return j;
    return fallback;
}

void EnsureOrder(const NavigationState& s, RandomOrder& order)
{
    // An existing order is kept, so repeated random moves walk one sequence and can go back along
    // it.
    if (!order.Exists())
        order.Build(s.count, s.current, s.seed ? s.seed() : 1u);
}
} // namespace

int ComputeNavigationIndex(const NavigationState& s, RandomOrder& order, int direction, bool wrap)
{
    const int i = s.current, last = s.count - 1;
    int result = i;
    switch (Direction(direction))
    {
    case Direction::Next:
        result = WorkspaceOpen(s) ? FirstUsable(s, i + 1, +1, i) : i + 1;
        // With five pictures, Next from 4 gives 5, which becomes 0 with wrap and 4 without. In a
        // workspace FirstUsable falls back to i, so it does not wrap.
        if (result > last)
            result = wrap ? 0 : last;
        break;
    case Direction::Previous:
        result = WorkspaceOpen(s) ? FirstUsable(s, i - 1, -1, i) : i - 1;
        if (result < 0)
            result = wrap ? last : 0;
        break;
    case Direction::NextRandom:
        if (last <= 0)
            break;
        EnsureOrder(s, order);
        if (const int p = order.StepOf(i); p == last)
        {
            if (wrap)
            {
                // The new order starts with the current picture, so step 1 is the first different
                // one.
                order.Build(s.count, s.current, s.seed ? s.seed() : 1u);
                result = order.At(1);
            }
        }
        else
            result = order.At(p + 1);
        break;
    case Direction::PreviousRandom:
        if (last <= 0)
            break;
        EnsureOrder(s, order);
        if (const int p = order.StepOf(i); p == 0)
        {
            // Going back past the start wraps within the same order, without a new shuffle.
            if (wrap)
                result = order.At(last);
        }
        else
            result = order.At(p - 1);
        break;
    case Direction::First: result = WorkspaceOpen(s) ? FirstUsable(s, 0, +1, i) : 0; break;
    case Direction::Last: result = WorkspaceOpen(s) ? FirstUsable(s, last, -1, i) : last; break;
    default: break;
    }
    return result;
}
} // namespace viewer
