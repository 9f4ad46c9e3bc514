// The list-view control ("SysListView32"): items with texts, sub-item texts,
// images, application values and states, shown as large icons, small icons,
// a list or a report with columns. It keeps one focused item, selects by
// click and arrow keys and tells the parent LVN_ITEMCHANGED for every state
// change. Registered with the standard controls by InitCommonControls.
//
//     HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, ...);
//     LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(u"Name")};
//     SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
//     LVITEMW item{LVIF_TEXT, 0, 0, 0, 0, const_cast<LPWSTR>(u"First")};
//     SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
//
// The report view shows its columns in a "SysHeader32" child (LVM_GETHEADER)
// kept in step with the columns; a click on a heading is LVN_COLUMNCLICK to
// the parent, a divider dragged there resizes the column. Painting offers the
// parent NM_CUSTOMDRAW (NMLVCUSTOMDRAW) at the pre-paint, item and sub-item
// stages; a handler that answers CDRF_SKIPDEFAULT draws that part itself.
//
// The icon view lays its cells out in rows (LVS_ALIGNTOP) or, with
// LVS_ALIGNLEFT, down columns from the left, scrolling sideways; its cell
// size is the icon spacing (LVM_SETICONSPACING) when one is set.
//
// The owner may place items of the icon and small-icon views itself
// (LVM_SETITEMPOSITION32: the upper-left corner of the item's cell in view
// coordinates). Once it has, those views scroll by pixels over the extent of
// all items, items it has not placed keep their cells of the rows, the arrow
// keys move to the nearest item in their direction and a point hits the last
// item drawn there. LVS_AUTOARRANGE keeps the rows and ignores the places.
// LVS_EX_BORDERSELECT (icon view only): a selected item is framed round its
// picture instead of highlighted.
//
// Not done here: virtual (owner-data) lists, groups, tiles,
// state images.
#pragma once

#include "Platform/windows/CommonControls.h"

#define WC_LISTVIEWW u"SysListView32"

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
// The icon views: rows from the top (the default), or columns from the left.
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
#define LVS_ALIGNMASK 0x0C00
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LV_VIEW_ICON 0x0000
#define LV_VIEW_DETAILS 0x0001
#define LV_VIEW_SMALLICON 0x0002
#define LV_VIEW_LIST 0x0003

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
// The item wParam's place in view coordinates: LVM_SETITEMPOSITION takes
// MAKELPARAM(x, y), LVM_SETITEMPOSITION32 a POINT*; LVM_GETITEMPOSITION
// fills a POINT* (any view: the cell's corner as if not scrolled).
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_SETITEMPOSITION32 (LVM_FIRST + 49)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
// LVM_SETCOLUMNWIDTH: a width in pixels, or as wide as the column's texts
// need (LVSCW_AUTOSIZE), its heading included (LVSCW_AUTOSIZE_USEHEADER).
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVSCW_AUTOSIZE -1
#define LVSCW_AUTOSIZE_USEHEADER -2
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
// The icon view's cell: lParam MAKELPARAM(cx, cy), -1 for the default of
// either; answers the previous cell as MAKELONG(cx, cy).
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
// LVM_SORTITEMS: wParam is handed to the comparison (lParam) with the two
// items' values; negative puts the first before the second. Equal items
// keep their order.
#define LVM_SORTITEMS (LVM_FIRST + 48)
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);
#define LVM_SETVIEW (LVM_FIRST + 142)
#define LVM_GETVIEW (LVM_FIRST + 143)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)

// LVM_GETNEXTITEM: which items, searching forward from wParam (-1: from the start).
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

struct LVITEMW
{
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LPLVITEMW = LVITEMW*;

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

struct LVCOLUMNW
{
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LPLVCOLUMNW = LVCOLUMNW*;

// LVM_GETITEMRECT: the part asked for goes in the rectangle's left.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL)

struct LVHITTESTINFO
{
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
// With LVS_EX_CHECKBOXES: the pictures of the states in place of the tick
// box (picture n for state image n); a click or Space steps to the next
// state, after the last back to 1.
#define LVSIL_STATE 2

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)
// Label editing (LVS_EDITLABELS): F2, a second click on the focused item or
// LVM_EDITLABELW opens an "Edit" box over the label after
// LVN_BEGINLABELEDITW (a nonzero answer refuses); Enter or the focus
// leaving ends it with LVN_ENDLABELEDITW carrying the text (a nonzero
// answer takes it as the item's), Escape with a null text.
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_EDITLABELW (LVM_FIRST + 118)
#define LVM_CANCELEDITLABEL (LVM_FIRST + 179)

// With LVS_EX_CHECKBOXES every item has a tick box left of its label: state
// image 1 unticked, 2 ticked (bits LVIS_STATEIMAGEMASK of its state). A
// click on the box or Space on the focus item flips it through the item's
// state, so the parent hears LVN_ITEMCHANGED.
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)

// LVN_KEYDOWN, sent before the list handles a key.
struct NMLVKEYDOWN
{
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// LVN_ITEMCHANGED and LVN_DELETEITEM.
struct NMLISTVIEW
{
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// LVN_BEGINLABELEDITW and LVN_ENDLABELEDITW: the item, and the text typed
// (null when the edit was cancelled).
struct NMLVDISPINFOW
{
    NMHDR hdr;
    LVITEMW item;
};
using LPNMLVDISPINFOW = NMLVDISPINFOW*;

// NM_CUSTOMDRAW of a list view: the item is nmcd.dwItemSpec, the column
// iSubItem; the handler may change the two colours for the default drawing.
struct NMLVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;
