// Routines on windows shared by many dialogs and frames: messages to related
// windows, style bits, full screen and centring, the monitor of a window,
// rectangles, text to the clipboard, the clean-up of menu separators, and
// helpers on list boxes, list views, tree views and toolbars. Called on the
// thread that owns the windows.
#pragma once

#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"

// Sends the message to every top-level window that `owner` owns.
void SendToOwnedWindows(HWND owner, UINT message, WPARAM wParam, LPARAM lParam);
// Sends the message to every child window of `parent`, at every depth.
void SendToChildWindows(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
// Invalidates every child window (with erasing).
void InvalidateChildWindows(HWND parent);

// The style becomes (style without `mask`) plus (`bits` within `mask`);
// false for a window that is not there.
bool SetWindowStyleBits(HWND hwnd, DWORD mask, DWORD bits);
bool SetWindowExStyleBits(HWND hwnd, DWORD mask, DWORD bits);
// Takes away caption, system menu, sizing frame and menu bar, and shows the
// window maximized.
void MakeFullScreen(HWND hwnd);
// Centres the window over `other` (null: its parent; the desktop when that
// is not a window or is minimised), kept within the virtual screen and at
// 0, 0 at the least; size, z-order and activation stay.
void CenterWindowOver(HWND hwnd, HWND other);

// The monitor of the window (the desktop's for null, the primary one for a
// window on none): the number formed by the first digits of its device name
// ("\\.\DISPLAY2" gives 2) and the description of its display device (the
// first attached to the desktop, of at most 100), cut to nameSize - 1
// characters. False when the monitor cannot be read.
bool GetMonitorDeviceInfo(HWND hwnd, int* displayNumber, LPWSTR deviceName, int nameSize);

// The rectangle with left <= right and top <= bottom.
void NormalizeRect(RECT* out, int left, int top, int right, int bottom);
// Normalised, then each side limited to the bounds.
void ClipRect(RECT* out, int left, int top, int right, int bottom, int minLeft, int minTop, int maxRight,
              int maxBottom);

// Replaces the clipboard's contents by the text; false for a null text or
// when the clipboard cannot be opened.
bool CopyTextToClipboard(LPCWSTR text);

// Deletes, at every level, separators that stand last or before another
// separator (walking from the last item), then a separator in first place.
void RemoveEmptyMenuSeparators(HMENU menu);

// ---- list boxes ------------------------------------------------------------------------
// Invalidates the item's rectangle; nothing when the item is not there.
void InvalidateListBoxItem(HWND listBox, int item, BOOL erase);
// Selects the item that has the caret.
void SelectListBoxCaretItem(HWND listBox);
// The item under the mouse cursor, or -1: for an empty list, with the cursor
// over another window, or beyond the last item. The top index plus, for a
// multi-column list box, the column under the cursor times the items per
// column, plus the row.
int ListBoxItemFromCursor(HWND listBox);

// ---- list views, tree views and toolbars ------------------------------------------------
// Scrolls the focused item into view and, except in the large-icon view, the
// item half a page beyond it (the last item at most), so that what follows
// the focus shows too. Nothing without a focused item.
void EnsureFocusedItemVisible(HWND listView);
// Adds the bits to the extended list-view style; the other bits stay.
void AddListViewExStyle(HWND listView, DWORD bits);
// The drop-highlighted item, else the caret item (null for neither).
HTREEITEM GetTreeDropOrCaretItem(HWND treeView);
// The item after `item` in a depth-first walk: its first child, else its
// next sibling, else the next sibling of the nearest ancestor that has one;
// null after the last item.
HTREEITEM GetNextTreeItem(HWND treeView, HTREEITEM item);
// The item's application value; 0 when the item cannot be read.
LPARAM GetTreeItemData(HTREEITEM item, HWND treeView);
// Whether the mouse cursor lies on the button with the command (false when
// the toolbar has no such button).
bool IsCursorOverToolbarButton(HWND toolbar, int command);
// Puts the mouse cursor on the centre of the button with the command.
void MoveCursorToToolbarButton(HWND toolbar, int command);

// ---- folders ---------------------------------------------------------------------------
// The folder browser for a path (MAX_PATH characters, in and out). It starts
// in the full form of the path without a final separator, walked up to the
// nearest existing folder; the chosen folder is written back. False when
// cancelled.
bool BrowseForFolderPath(HWND owner, LPWSTR path, LPCWSTR title, bool newFolderButton);

// Inverts (PATINVERT with the DC's brush) a band `thickness` high centred on
// point.y across the rectangle's width and, when `vertical`, one `thickness`
// wide centred on point.x down its height. Drawing it twice restores.
void DrawTrackerLines(int thickness, const RECT* rect, HDC dc, POINT point, bool vertical);
