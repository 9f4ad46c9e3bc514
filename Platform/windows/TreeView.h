// The tree-view control ("SysTreeView32"): a hierarchy of items with texts,
// images and application values, expanded and collapsed by the user or the
// code, with one caret (selected) item and one drop-highlighted item. The
// parent hears TVN_SELCHANGING (it may refuse), TVN_SELCHANGED,
// TVN_ITEMEXPANDING (it may refuse), TVN_ITEMEXPANDED and TVN_DELETEITEM.
// Item handles are never reused, so a stale one is refused, not misread.
//
// Texts, images and the children flag may be the parent's to give
// (LPSTR_TEXTCALLBACKW, I_IMAGECALLBACK, I_CHILDRENCALLBACK: asked by
// TVN_GETDISPINFOW whenever they are needed). State images (TVSIL_STATE,
// state bits 0xF000) show left of the icon and answer TVHT_ONITEMSTATEICON;
// overlay bits 0x0F00 draw the image list's overlay over the icon. An item
// may be several rows high (TVIF_INTEGRAL). The parent custom-draws through
// NM_CUSTOMDRAW (NMTVCUSTOMDRAW: pre-paint, item pre- and post-paint), edits
// labels (TVM_EDITLABELW, TVN_BEGINLABELEDITW may refuse, TVN_ENDLABELEDITW
// takes the text or, with pszText null, hears of the cancel), hears
// TVN_BEGINDRAGW when the left button drags an item, TVN_BEGINRDRAGW when
// the right one does (unless TVS_DISABLEDRAGDROP; a right drag's release
// asks for no context menu), and sorts children with its own comparison
// (TVM_SORTCHILDRENCB). TVE_COLLAPSERESET collapses and drops the children.
//
//     TVINSERTSTRUCTW ins{TVI_ROOT, TVI_LAST};
//     ins.item.mask = TVIF_TEXT | TVIF_PARAM;
//     ins.item.pszText = const_cast<LPWSTR>(u"Pictures");
//     ins.item.lParam = 7;
//     HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0,
//                                                               reinterpret_cast<LPARAM>(&ins)));
//
// Not done here: check boxes (TVS_CHECKBOXES), drag images.
#pragma once

#include "Platform/windows/CommonControls.h"

#define WC_TREEVIEWW u"SysTreeView32"

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000
#ifndef INDEXTOSTATEIMAGEMASK
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#endif

// cChildren: the parent answers through TVN_GETDISPINFOW.
#define I_CHILDRENCALLBACK (-1)
#ifndef I_IMAGECALLBACK
#define I_IMAGECALLBACK (-1)
#endif

struct TVITEMW
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral; // TVIF_INTEGRAL: the item's height in rows (1 when 0)
};
using LPTVITEMW = TVITEMW*;
using TVITEMEXW = TVITEMW;

struct TVINSERTSTRUCTW
{
    HTREEITEM hParent;
    HTREEITEM hInsertAfter; // TVI_FIRST, TVI_LAST, TVI_SORT or a child of hParent
    TVITEMW item;
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_COLLAPSERESET 0x8000

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_EDITLABELW (TV_FIRST + 65)

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)

struct TVHITTESTINFO
{
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_BEGINLABELEDITW (TVN_FIRST - 59)
#define TVN_ENDLABELEDITW (TVN_FIRST - 60)

// How a selection came about (NMTREEVIEWW::action).
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

struct NMTREEVIEWW
{
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;

// TVN_GETDISPINFOW (the parent fills what item.mask asks), and
// TVN_BEGINLABELEDITW / TVN_ENDLABELEDITW (pszText null: cancelled).
struct NMTVDISPINFOW
{
    NMHDR hdr;
    TVITEMW item;
};
using LPNMTVDISPINFOW = NMTVDISPINFOW*;

// NM_CUSTOMDRAW of a tree view: nmcd.dwItemSpec is the item's handle,
// nmcd.lItemlParam its data; the handler may change the two colours of an
// item pre-paint.
struct NMTVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;

// TVM_SORTCHILDRENCB: the children of hParent ordered by lpfnCompare(data of
// one, data of the other, lParam) (negative: the first goes first); a stable
// order for ties.
using PFNTVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct TVSORTCB
{
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
};
using LPTVSORTCB = TVSORTCB*;
