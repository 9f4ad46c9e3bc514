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
