// The viewer's popup menus and what its bars share with them.
//
// Every popup (the picture's context menu and the menu bar's menus) is shown
// through ShowPopupMenu(Ex): its items are made owner-drawn just before it
// opens, and the owner hands WM_MEASUREITEM and WM_DRAWITEM to
// MeasureMenuItem and DrawMenuItem, which paint them in the bar palette: a
// gradient strip at the left, the highlighted item as a filled and outlined
// box, separators as thin lines, check marks in a small gradient box and a
// submenu arrow of their own (bitmaps 605 and 606 of the language library).
// While a popup is tracked a creation hook takes over the layer's popup
// window ("#32768") to repaint its frame in the same colours.
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"

// Entry `entry` of the bar palette (read at every painting).
COLORREF BarColor(int entry);
// The menu font of the theme colours, or the stock ANSI_VAR_FONT when there is none.
HFONT BarFont();

enum GradientDirection
{
    kGradientVertical = 0,   // top to bottom
    kGradientHorizontal = 1, // left to right
};
// Fills `rect` from colour 1 (its top-left) to colour 2 (its bottom-right).
void GradientRect(HDC dc, const RECT& rect, COLORREF color1, COLORREF color2, int horizontal);

enum MaskAlignment
{
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
};
// Paints the monochrome bitmap `id` of the language library in `color`
// where its bits are 0, leaving the rest; placed in `rect` by `alignment`,
// centred vertically. Nothing when the bitmap does not load.
void DrawMaskBitmap(HDC dc, int id, COLORREF color, const RECT& rect, int alignment);

// The bitmaps of the menus.
enum : int
{
    kBitmapCheckMark = 605,
    kBitmapSubmenuArrow = 606,
};

// Makes every item of `menu` and its submenus owner-drawn, each carrying the
// menu that holds it as its item data.
void MakeMenuOwnerDrawn(HMENU menu);
// Shows `menu` owner-drawn (TPM_VERTICAL) at (x, y) for `owner`, keeping
// out of `exclude` when given; answers TrackPopupMenu's result.
BOOL ShowPopupMenu(HMENU menu, int x, int y, HWND owner, const RECT* exclude);
BOOL ShowPopupMenuEx(HMENU menu, int x, int y, HWND owner, TPMPARAMS* params);
// The owner's WM_MEASUREITEM and WM_DRAWITEM: 0 for anything but a menu item, else 1.
int MeasureMenuItem(MEASUREITEMSTRUCT* item);
int DrawMenuItem(const DRAWITEMSTRUCT* item);
// Paints a popup window's frame (its non-client bands) into `dc`, or into
// the window's own DC when `dc` is null. Nothing when it has no frame.
void PaintPopupFrame(HWND window, HDC dc);
