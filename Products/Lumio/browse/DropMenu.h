// The choice a drop made with the right button asks for: the first submenu
// of menu 408 at the drop point, holding only the effects the target takes,
// the one the keys would have chosen as its default item. The browser's
// list and the folder trees ask through it.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

namespace browse
{
// The menu and its commands.
inline constexpr UINT kDropMenu = 408;
enum DropMenuCommand : UINT
{
    kDropMenuSendTo = 2125,
    kDropMenuView = 2126,
    kDropMenuMove = 2127,   // "DRAGDROP_MOVE"
    kDropMenuCopy = 2128,   // "DRAGDROP_COPY"
    kDropMenuLink = 2129,   // "DRAGDROP_LINK"
    kDropMenuCancel = 2130, // "DRAGDROP_CANCEL"
};

// What the drop goes onto.
enum DropMenuTarget
{
    kDropOnFolder = 0,  // a folder or an item
    kDropOnProgram = 1, // a program handed the files: send-to in place of copy
};
// Shows the menu at a screen point, owned by `owner`: move, copy and link
// as `allowed` (DROPEFFECT_*) holds them, then cancel; never view. Onto a
// program, send-to stands for the copy; onto anything else there is no
// send-to. `effect`'s item is the default (cancel for none). The effect
// chosen (send-to a copy); DROPEFFECT_NONE when cancelled, dismissed or the
// menu is missing.
DWORD ChooseDropMenuEffect(HWND owner, POINT screen, DWORD effect, DWORD allowed,
                           DropMenuTarget target = kDropOnFolder);
} // namespace browse
