// Taking the items of switched-off features out of menus, finding and
// removing items by command id in nested menus, and tidying the separators
// that removals leave behind.
//
//     static const FeatureMenuEntry viewEntries[] = {{34, 2, 2008}, {28, 2, 2006}};
//     RemoveUnavailableMenuItems(menu, viewEntries, 2);
//     RemoveDuplicateSeparators(GetSubMenu(menu, 2));
#pragma once

#include "Platform/windows/Menu.h"

// One row of a pruning table: when feature switch `feature` is off, the item
// with command id `command` goes from the sub-menu at position `subMenu`.
struct FeatureMenuEntry
{
    int feature;
    int subMenu;
    UINT command;
};

// Applies `count` entries in order; entries of switched-on features change
// nothing.
void RemoveUnavailableMenuItems(HMENU menu, const FeatureMenuEntry* entries, int count);

// The menu that directly holds an item with `command` (depth first, in
// position order, the first match wins), or null. *position gets the
// position, in `menu`, of the sub-menu branch that holds it, or -1 when
// `menu` holds it itself or nothing does.
HMENU FindMenuItemById(HMENU menu, UINT command, int* position);

// Takes the pop-up that directly holds `command` out of its parent menu (the
// pop-up is destroyed with its items). True when `menu` itself holds the
// command, which then stays.
bool RemoveMenuItemById(HMENU menu, UINT command);

// Removes leading, trailing and repeated separators of one menu level.
void RemoveDuplicateSeparators(HMENU menu);
