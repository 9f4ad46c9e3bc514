/*
 * Deletes the menu items that are grayed after the target has updated them, then goes over the
 * separators, for which GetMenuItemID gives 0.
 */
#include "Common/foundation/PruneMenu.h"

#include "Platform/mfc/Menu.h"

void PruneMenu(HMENU menu, CCmdTarget* target)
{
    CMenu* wrapper = CMenu::FromHandle(menu);
    if (!wrapper)
        return;
    // Runs from the last item down, so that a deletion does not shift the positions still to be
    // visited.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    {
        UINT id = GetMenuItemID(menu, i);
        if (id == 0)
            continue;
        CMenuCmdUI ui;
        ui.m_pMenu = wrapper;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, TRUE);
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED)
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (GetMenuItemID(menu, i) != 0)
            continue;
        int count = GetMenuItemCount(menu);
        if (i == 0 || i == count - 1 || GetMenuItemID(menu, i - 1) == 0)
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
}
