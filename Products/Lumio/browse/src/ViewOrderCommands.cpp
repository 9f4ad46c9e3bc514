#include "Products/Lumio/browse/ViewOrderCommands.h"

namespace browse
{
bool GroupingOfCommand(UINT command, int& field, int& groupById)
{
    if (command < kGroupByFirst || command > kGroupByLast)
        return false;
    field = -1;
    groupById = kGroupByNoDate;
    for (const GroupByChoice& c : kGroupByChoices)
        if (c.command == command)
        {
            field = c.field;
            groupById = c.groupById;
        }
    return true;
}

UINT CommandOfGrouping(int field, int groupById)
{
    if (field == -1)
        return kGroupByNone;
    for (const GroupByChoice& c : kGroupByChoices)
        if (c.field == field && (c.groupById == kGroupByNoDate || c.groupById == groupById))
            return c.command;
    return 0;
}

int ArrangeDirection(int current, int chosen, int reverse)
{
    return current >= 0 && chosen != current ? 0 : reverse;
}
} // namespace browse

namespace browse
{
int RatingFilterOfCommand(UINT command)
{
    if (command < kRatingFilterFirst || command > kRatingFilterLast || command == kRatingFilterFirst)
        return kViewAll;
    if (command == kRatingFilterRated)
        return kViewAnyRating;
    if (command >= kRatingFilterOneStar && command < kRatingFilterOneStar + 5)
        return static_cast<int>(command - kRatingFilterOneStar) + 1;
    if (command == kRatingFilterTagged)
        return kViewTagged;
    if (command == kRatingFilterUntagged)
        return kViewUntagged;
    if (command == kRatingFilterUncategorized)
        return kViewUncategorized;
    return kViewUnrated;
}

UINT CommandOfRatingFilter(int viewByRating)
{
    switch (viewByRating)
    {
    case kViewAll: return kRatingFilterFirst;
    case kViewUnrated: return kRatingFilterUnrated;
    case kViewAnyRating: return kRatingFilterRated;
    case kViewTagged: return kRatingFilterTagged;
    case kViewUntagged: return kRatingFilterUntagged;
    case kViewUncategorized: return kRatingFilterUncategorized;
    default:
        return viewByRating >= 1 && viewByRating <= 5 ? kRatingFilterOneStar + static_cast<UINT>(viewByRating) - 1 : 0;
    }
}
} // namespace browse
