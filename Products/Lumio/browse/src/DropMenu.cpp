/*
 * Lets the user choose the effect of a drop from a popup menu. The menu resource is loaded, the
 * commands that the allowed effects or the kind of target rule out are deleted, and the command
 * for the current effect becomes the default. The picked command is then mapped back to one effect
 * bit, or to none on a cancel.
 */
#include "Products/Lumio/browse/DropMenu.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"

namespace browse
{
DWORD ChooseDropMenuEffect(HWND owner, POINT screen, DWORD effect, DWORD allowed, DropMenuTarget target)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kDropMenu));
    if (!menu)
        return DROPEFFECT_NONE;
    HMENU choices = GetSubMenu(menu, 0);
    if (!choices)
    {
        DestroyMenu(menu);
        return DROPEFFECT_NONE;
    }
    DeleteMenu(choices, kDropMenuView, MF_BYCOMMAND);
    const bool program = target == kDropOnProgram;
    if (!(allowed & DROPEFFECT_MOVE))
        DeleteMenu(choices, kDropMenuMove, MF_BYCOMMAND);
    // Copy and send-to both stand for the copy effect, and the target decides which one stays: a
    // folder keeps copy, a program keeps send-to.
    if (!(allowed & DROPEFFECT_COPY) || program)
        DeleteMenu(choices, kDropMenuCopy, MF_BYCOMMAND);
    if (!(allowed & DROPEFFECT_COPY) || !program)
        DeleteMenu(choices, kDropMenuSendTo, MF_BYCOMMAND);
    if (!(allowed & DROPEFFECT_LINK))
        DeleteMenu(choices, kDropMenuLink, MF_BYCOMMAND);
    const UINT copyItem = program ? kDropMenuSendTo : kDropMenuCopy;
    const UINT defaultItem = effect == DROPEFFECT_COPY   ? copyItem
                             : effect == DROPEFFECT_MOVE ? kDropMenuMove
                             : effect == DROPEFFECT_LINK ? kDropMenuLink
                                                         : kDropMenuCancel;
    SetMenuDefaultItem(choices, defaultItem, /*byPosition=*/FALSE);
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        choices, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
    // Destroying the loaded menu also destroys its submenu, so this waits until tracking has
    // returned the command.
    DestroyMenu(menu);
    switch (command)
    {
    case kDropMenuCopy:
    case kDropMenuSendTo:
        return allowed & DROPEFFECT_COPY;
    case kDropMenuMove:
        return allowed & DROPEFFECT_MOVE;
    case kDropMenuLink:
        return allowed & DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE; // cancel
    }
}
} // namespace browse
