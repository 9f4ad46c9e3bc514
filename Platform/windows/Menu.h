// Menus: menu handles and their items, popup menus with their menu loop, and
// the menus windows carry.
//
// A menu is a list of items; an item is a string, a separator, a bitmap slot
// or an owner-drawn item, and may open a sub-menu. Items are addressed by
// command id (MF_BYCOMMAND, searched depth first through sub-menus) or by
// position (MF_BYPOSITION). Handles are numbers of one table, never reused;
// DestroyMenu frees a menu and its sub-menus.
//
//     HMENU m = CreatePopupMenu();
//     AppendMenuW(m, MF_STRING, ID_COPY, u"&Copy");
//     AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
//     UINT cmd = TrackPopupMenu(m, TPM_RETURNCMD, x, y, 0, owner, nullptr);
//
// TrackPopupMenu(Ex) sends the owner WM_INITMENUPOPUP, WM_MEASUREITEM for
// owner-drawn items, shows a "#32768" window that draws the items (owner
// drawn ones through WM_DRAWITEM to the owner) and runs the menu loop:
// Up/Down move the highlight, Enter chooses, Escape cancels, a letter after
// "&" chooses its item, a click chooses the item under the mouse and a click
// outside cancels. The chosen command is returned (TPM_RETURNCMD) or sent to
// the owner as WM_COMMAND.
//
// The item under the highlight carries MF_HILITE in its menu and is told to
// the owner by WM_MENUSELECT (wParam: the command, or the position of an
// item that opens a sub-menu, and the item's MF_* flags; lParam: the menu);
// the end of the menu sends WM_MENUSELECT with the flags 0xFFFF and no menu.
// The loop hands every message to the thread's WH_MSGFILTER hooks first
// (MSGF_MENU; WM_MENUSELECT too, which a hook may swallow). It ends on
// EndMenu, which WM_CANCELMODE to any window of the thread does. The popup
// window has the classic three-pixel frame (WM_NCPAINT, WM_PRINT) and keeps
// out of TPMPARAMS' rcExclude: below or above it with TPM_VERTICAL, beside
// it otherwise.
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <functional>
#include <string>

// Item flags besides the MF_* of Resource.h.
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_HILITE 0x00000080L
#define MF_UNHILITE 0x00000000L

// MENUITEMINFOW
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

struct MENUITEMINFOW
{
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

// TrackPopupMenu flags
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// WM_MENUSELECT's flags when the menu ends.
#define MF_MENUCLOSED 0xFFFF

struct TPMPARAMS
{
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// Returned by GetMenuState/GetMenuItemID for what is not there.
#define MENU_ITEM_NONE 0xFFFFFFFFu

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A menu built from menu template `name` of `module` (see LoadMenuTemplate).
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);

// newItem is the command id, or the sub-menu's HMENU with MF_POPUP; text is
// the item's text for MF_STRING and its item data for MF_OWNERDRAW.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR newItem, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text);
// DeleteMenu destroys an item's sub-menu; RemoveMenu keeps it for the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// -1 for a handle that is not a menu.
int GetMenuItemCount(HMENU menu);
// The item's command id; -1 (0xFFFFFFFF) for a sub-menu item or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_* flags; for a sub-menu item the high byte holds its count.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies the text (at most maxCount-1 characters and a terminator); with a
// null buffer returns the text's length. 0 when the item is not there.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// The item's own check-mark pictures (the menu keeps the handles, it does
// not own them); also MIIM_CHECKMARKS of the item information.
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
HMENU GetSubMenu(HMENU menu, int position);
// The previous state (MF_CHECKED/MF_UNCHECKED, MF_GRAYED/MF_DISABLED/
// MF_ENABLED), or -1 (0xFFFFFFFF) when the item is not there.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
// Checks `check` with a radio mark and unchecks the others of first..last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);

// WM_MENUCHAR answers (high word; the low word is the item's position): a
// typed character that no item's "&x" matches goes to the owner
// (wParam: the character and MF_POPUP, lParam: the menu).
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// The chosen command with TPM_RETURNCMD (0 when cancelled); otherwise
// nonzero when an item was chosen (its WM_COMMAND is posted to the owner
// unless TPM_NONOTIFY).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL EndMenu();

// A window's menu (the menu bar of a top-level window).
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// A top-level window's system menu, made on first use from its style
// (Restore, Move, Size with WS_THICKFRAME, Minimize and Maximize with their
// boxes, a separator and Close) and kept until the window goes; the caller
// may change it. bRevert TRUE drops the window's copy and answers NULL.
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);

namespace win
{
struct PopupMenuRequest
{
    HMENU menu;
    HWND owner;
    HWND popup; // the "#32768" window, shown and painted
    UINT flags;
};
// Returned by an answerer that queued keys or mouse clicks through the test
// harness: the menu loop then runs on them, and cancels when they run out.
constexpr int kPopupMenuRunLoop = -1;
// Answers popup menus in tests: returns the command to choose (0 cancels) or
// kPopupMenuRunLoop. Returns the previous answerer.
using PopupMenuAnswerer = std::function<int(const PopupMenuRequest&)>;
PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer answerer);
// The item rectangle of the shown popup (client coordinates of `popup`).
BOOL GetPopupItemRect(HWND popup, int position, RECT* rect);
} // namespace win
