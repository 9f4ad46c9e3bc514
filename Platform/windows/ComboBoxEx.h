// The extended combo box ("ComboBoxEx32"): a drop-down box or drop-down
// list whose items carry an image of an image list (CBEM_SETIMAGELIST), an
// indent of 10 pixels a step and a value of the caller's (their item data).
// An item's text or image may be asked of the parent when it is drawn
// (LPSTR_TEXTCALLBACKW, I_IMAGECALLBACK): the parent answers
// CBEN_GETDISPINFOW, and keeps the answer in the item when it sets
// CBEIF_DI_SETITEM. The box is a window holding a "ComboBox" child
// (CBEM_GETCOMBOCONTROL) that draws the items; the CB_ messages of a combo
// box (selection, count, item data, drop-down) go to that child, and its
// CBN_ notifications reach the parent as the extended box's own. Deleting
// an item tells the parent CBEN_DELETEITEM, so that it frees what the item
// data holds.
#pragma once

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ImageList.h"

#define WC_COMBOBOXEXW u"ComboBoxEx32"

// Messages (CB_ messages of the combo box work as well).
#define CBEM_INSERTITEMW (WM_USER + 11)   // lParam: const COMBOBOXEXITEMW*; the index, -1 on failure
#define CBEM_SETIMAGELIST (WM_USER + 2)   // lParam: HIMAGELIST; the one before
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_DELETEITEM CB_DELETESTRING   // wParam: index; the count left, CB_ERR
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#define CBEM_SETITEMW (WM_USER + 12)      // lParam: const COMBOBOXEXITEMW* (iItem -1: the field)
#define CBEM_GETITEMW (WM_USER + 13)      // lParam: COMBOBOXEXITEMW* in and out

// COMBOBOXEXITEMW's mask.
#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020
#define CBEIF_DI_SETITEM 0x10000000

#ifndef I_IMAGECALLBACK
#define I_IMAGECALLBACK (-1)
#endif
#ifndef I_IMAGENONE
#define I_IMAGENONE (-2)
#endif

// Notifications (WM_NOTIFY).
#define CBEN_FIRST (0U - 800U)
#define CBEN_INSERTITEM (CBEN_FIRST - 1)
#define CBEN_DELETEITEM (CBEN_FIRST - 2)
#define CBEN_GETDISPINFOW (CBEN_FIRST - 7)

struct COMBOBOXEXITEMW
{
    UINT mask = 0;
    INT_PTR iItem = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int iOverlay = 0;
    int iIndent = 0;
    LPARAM lParam = 0;
};

struct NMCOMBOBOXEXW
{
    NMHDR hdr;
    COMBOBOXEXITEMW ceItem;
};

// Pixels of one indent step.
constexpr int kComboBoxExIndentStep = 10;
