/*
 * Trims menus to the commands that can be used and tidies what is left. Entries name a popup by
 * its position and a command inside it, and the command goes when its feature is unavailable. The
 * searches by command id descend into popups depth first. Deleting items can leave separators side
 * by side or at an edge, so the separator pass belongs after the removals.
 */
#include "Common/foundation/MenuPruning.h"

#include "Common/foundation/FeatureFlags.h"

namespace
{
// A popup of eight items reports 0x08 in the high byte, which is the MF_SEPARATOR bit 0x0800, so
// MF_POPUP is tested first.
bool IsSeparator(HMENU menu, int position)
{
    UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // A sub-menu's state holds its item count in the high byte, not flags.
    return state != MENU_ITEM_NONE && !(state & MF_POPUP) && (state & MF_SEPARATOR) != 0;
}
} // namespace

void RemoveUnavailableMenuItems(HMENU menu, const FeatureMenuEntry* entries, int count)
{
    for (int i = 0; entries && i < count; ++i)
    {
        HMENU sub = GetSubMenu(menu, entries[i].subMenu);
        if (!IsFeatureAvailable(entries[i].feature))
            DeleteMenu(sub, entries[i].command, MF_BYCOMMAND);
    }
}

HMENU FindMenuItemById(HMENU menu, UINT command, int* position)
{
    int ignored = -1;
    int& out = position ? *position : ignored;
    out = -1;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        if (HMENU sub = GetSubMenu(menu, i))
        {
            int below = -1;
            if (HMENU found = FindMenuItemById(sub, command, &below))
            {
                // Stores the index of the popup at this level, not the item's index inside it,
                // while the innermost menu is returned. A direct hit leaves the position at -1.
                out = i;
                return found;
            }
        }
        else if (GetMenuItemID(menu, i) == command)
            return menu;
    }
    return nullptr;
}

bool RemoveMenuItemById(HMENU menu, UINT command)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        if (HMENU sub = GetSubMenu(menu, i))
        {
            if (RemoveMenuItemById(sub, command))
            {
                DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
                return false;
            }
        }
        else if (GetMenuItemID(menu, i) == command)
            return true;
    }
    return false;
}

void RemoveDuplicateSeparators(HMENU menu)
{
    // From the last item to the first: a separator goes when the item after
    // it is a separator too or it is the last one.
    bool nextIsSeparatorOrEnd = true;
    // Going backwards keeps the positions still to visit valid after a deletion. For A, sep, sep,
    // B, sep, positions 4 and 1 go and A, sep, B remains.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    {
        if (IsSeparator(menu, i))
        {
            if (nextIsSeparatorOrEnd)
                DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            nextIsSeparatorOrEnd = true;
        }
        else
            nextIsSeparatorOrEnd = false;
    }
    // The loop above keeps a separator that is followed by an ordinary item, even at the very top,
    // so that one is removed here.
    while (GetMenuItemCount(menu) > 0 && IsSeparator(menu, 0))
        DeleteMenu(menu, 0, MF_BYPOSITION);
}
