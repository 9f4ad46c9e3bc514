/*
 * Moves an item index on by one, jumping from the end of a visible range to the start of the next.
 */
#include "Common/items/VisibleRanges.h"

#include <stdexcept>

void CVisibleRangeArray::Advance(int& item, int& range) const
{
    if (range < 0)
        throw std::invalid_argument("CVisibleRangeArray::Advance: negative range index");
    ++item;
    if (range >= GetSize())
        return;
    if (item <= ranges[static_cast<size_t>(range)].last)
        return;
    ++range;
    // After the last range, item stays one past its end and range equals GetSize().
    if (range < GetSize())
        item = ranges[static_cast<size_t>(range)].first;
}
