// CListCtrl: the framework's class of the list-view control.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/ListView.h"

// Wraps a list-view control as typed calls that each inline method turns into one LVM_ message,
// casting the control's answer back to the caller's type. The class adds no fields, so items,
// columns, colours and styles live in the control and getters ask it afresh. Items are addressed
// by zero-based index, which shifts when earlier items are inserted or removed. Structures go by
// address and are used during the SendMessage call, so the caller keeps ownership of them.
class CListCtrl : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // The answer is the index the item really got, or -1 on failure. In a sorted list it can
    // differ from pItem->iItem, so use the answer for later calls.
    int InsertItem(const LVITEMW* pItem)
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    int InsertItem(int nItem, LPCWSTR lpszItem);
    int InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    // Items after nItem move down by one. When deleting several by index, go from the highest to
    // the lowest: after deleting 2, the old 3 is the new 2.
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The caller sets mask, iItem and iSubItem first; for text, pszText and cchTextMax must also
    // describe a writable buffer.
    BOOL GetItem(LVITEMW* pItem) const
    {
        return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(const LVITEMW* pItem)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    // Only the bits named in nMask are meaningful in the answer.
    UINT GetItemState(int nItem, UINT nMask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nMask)));
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // The search starts after nItem, so -1 includes the first item. Feed each answer back in to
    // walk the matches until -1 comes back.
    int GetNextItem(int nItem, int nFlags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK)
    {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
    }
    BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    // The icon views' place of an item, in view coordinates (LVM_SETITEMPOSITION32).
    BOOL SetItemPosition(int nItem, POINT pt)
    {
        // This message takes the point by address, so coordinates are not squeezed into 16 bits;
        // the by-value pt lives until SendMessage returns.
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMPOSITION32, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&pt)));
    }
    BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const
    {
        return static_cast<BOOL>(
            SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpPoint)));
    }
    // Both ends of the range are included; the items are only marked for repainting.
    BOOL RedrawItems(int nFirst, int nLast)
    {
        return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast));
    }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    // The caller fills pt in client coordinates; the control writes flags and iItem, and the
    // answer is -1 when no item is hit.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const
    {
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    int GetColumnWidth(int nCol) const
    {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
    }
    BOOL SetColumnWidth(int nCol, int cx)
    {
        // The width travels in the low 16 bits: 300 arrives as 300, and LVSCW_AUTOSIZE (-1) as
        // 0xFFFF.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Replaces the whole extended style; returns the old one.
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        // The zero wParam is the style mask, and zero means that no bit is held back from the
        // change.
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
    }
    DWORD GetView() const { return static_cast<DWORD>(SendMessage(LVM_GETVIEW)); }
    // Success is 1 and failure -1, so a plain nonzero test cannot tell them apart.
    int SetView(int iView) { return static_cast<int>(SendMessage(LVM_SETVIEW, static_cast<WPARAM>(iView))); }
    // The list keeps the handle only: the CImageList must outlive it. Returns the previous list.
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType)
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                                        reinterpret_cast<LPARAM>(CImageList::SafeHandle(pImageList))));
    }
    HIMAGELIST GetImageList(int nImageListType) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType)));
    }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
    BOOL SetTextBkColor(COLORREF cr)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr)));
    }
    // The tick of an item of a list with LVS_EX_CHECKBOXES.
    BOOL GetCheck(int nItem) const
    {
        // The state image index sits in bits 12 to 15: a ticked item gives 0x2000, then 2, then 1,
        // hence TRUE; an unticked one gives 0x1000, then 1, then 0, hence FALSE.
        return ((static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), LVIS_STATEIMAGEMASK)) >>
                 12) - 1) != 0
                   ? TRUE
                   : FALSE;
    }
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE)
    {
        LVITEMW item{};
        // Limits the change to the state image bits, leaving selection and focus as they were.
        item.stateMask = LVIS_STATEIMAGEMASK;
        // Image 2 is the ticked box and 1 the empty one, giving 0x2000 or 0x1000, the values
        // GetCheck decodes.
        item.state = INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1);
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    // Text keeps its own background, set through SetTextBkColor; change both for a uniform look.
    BOOL SetBkColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr))); }
    // The report view's header (null in a list without one).
    CHeaderCtrl* GetHeaderCtrl() const;
    // nArea: LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL of the cell.
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    // Unlike HitTest, this also fills iSubItem, telling which column of a report row was hit.
    int SubItemHitTest(LPLVHITTESTINFO pInfo)
    {
        return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo)));
    }
};
