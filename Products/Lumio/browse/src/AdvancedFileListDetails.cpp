// The advanced list's details columns: the header's order, widths and
// formats, autosizing and the grid; the rest of the window is in
// AdvancedFileListCtrl.cpp.
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "AdvancedFileListSupport.h"

#include "Common/items/DirEntry.h"
#include "Common/foundation/Bitmaps.h"
#include "Common/items/GroupTable.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/SnakeCtrl.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/AppWindowRoutines.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <algorithm>

using namespace advancedlist;
// ---- details columns -------------------------------------------------------------------------------

int CAdvancedFileListCtrl::GetColumnOrder(std::vector<int>& order)
{
    // Before the header window exists the count is 0, so callers get an empty vector and their
    // loops over the columns do nothing.
    const int count = GetHeaderCtrl().m_hWnd ? GetHeaderCtrl().GetItemCount() : 0;
    // A failed count comes back as -1, which the size_t cast would turn into a huge size, so it is
    // raised to 0 first.
    order.assign(static_cast<size_t>(std::max(count, 0)), 0);
    // The array lists column indices from left to right as displayed. If the header cannot supply
    // it, the insertion order stands in: three columns give 0, 1, 2.
    if (count > 0 && !GetHeaderCtrl().GetOrderArray(order.data(), count))
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
    return count;
}

int CAdvancedFileListCtrl::ColumnsWidth() { return GetHeaderWidth(); }

void CAdvancedFileListCtrl::FitHeader()
{
    if (!GetHeaderCtrl().m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    SyncItemWidths();
    Relayout();
    // The header is made at least as wide as the client, so the strip right of the last column
    // belongs to it too and DrawHeaderItem can paint it. Columns adding up to 500 in an 800 pixel
    // client give a header of 800; columns adding up to 1000 give 1000.
    GetHeaderCtrl().MoveWindow(0, 0, std::max(ColumnsWidth(), client.Width()), kHeaderBarHeight);
    RedrawAll(TRUE);
}

// Rebuilds the header from the controller. Items go in by the controller's index, so one column
// number serves both the header and the controller in the other methods, whatever order the
// columns are displayed in.
void CAdvancedFileListCtrl::InitColumns()
{
    CHeaderCtrl& header = GetHeaderCtrl();
    if (!header.m_hWnd)
        return;
    // Deleting item 0 moves the rest down by one, so index 0 stays valid until the header is
    // empty.
    while (header.GetItemCount() > 0)
        header.DeleteItem(0);
    const int count = controller->GetColumnCount();
    // With thumbnails the name follows the picture in the first column: the
    // column keeps a default column's width for it beside the picture.
    int leastNameColumn = 0;
    // In other styles the minimum stays 0, and the controller's width for column 0 is used as it
    // is.
    if (Style() == CFileListControllerBase::kStyleDetailsWithThumbnails)
    {
        int w = 0, h = 0;
        controller->GetThumbSize(w, h);
        leastNameColumn = painter.GetCellSize(w, h, CThumbnail::kModeDetailsRow).cx + CFileListOptions::kDefaultColumnWidth;
    }
    for (int c = 0; c < count; ++c)
    {
        const std::u16string title = Text(controller->GetColumnTitle(c));
        HDITEMW hd{};
        hd.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        hd.pszText = const_cast<WCHAR*>(title.c_str());
        hd.cxy = controller->GetColumnWidth(c);
        if (c == 0)
            hd.cxy = std::max(hd.cxy, leastNameColumn);
        const int align = controller->GetColumnFormat(c) == CFileListController::kAlignRight ? HDF_RIGHT : HDF_LEFT;
        // HDF_OWNERDRAW leaves the drawing to DrawHeaderItem, while the string stays stored in the
        // item so that it can be read back there.
        hd.fmt = align | HDF_STRING | HDF_OWNERDRAW;
        // A 1 in lParam marks the name column. The mark travels with the item when columns are
        // reordered; AutoSizeColumn and DrawDetailsRow test it to reserve room for the icon or
        // picture.
        hd.lParam = c == 0 ? 1 : 0;
        header.InsertItem(c, &hd);
    }
    // FALSE is essential here: TRUE would call InitColumns again and recurse without end.
    RefreshColumns(FALSE);
    FitHeader();
}

void CAdvancedFileListCtrl::RefreshColumns(BOOL recreate)
{
    if (recreate)
    {
        InitColumns();
        return;
    }
    CHeaderCtrl& header = GetHeaderCtrl();
    if (!header.m_hWnd)
        return;
    const int sort = controller->GetSortColumn();
    for (int c = 0; c < header.GetItemCount(); ++c)
    {
        HDITEMW hd{};
        // Title and width are not in the mask, so a width the user has dragged survives a refresh.
        hd.mask = HDI_FORMAT | HDI_IMAGE;
        // The format is replaced as a whole, so the alignment, string and owner-draw bits have to
        // be given again. Leaving out HDF_IMAGE is what removes the arrow from the previous sort
        // column.
        hd.fmt = (controller->GetColumnFormat(c) == CFileListController::kAlignRight ? HDF_RIGHT : HDF_LEFT) |
                 HDF_OWNERDRAW | HDF_STRING;
        hd.iImage = 0;
        if (c == sort)
        {
            hd.fmt |= HDF_IMAGE;
            // The image index carries the sort direction: DrawHeaderItem compares it with
            // kSortDescending to choose the arrow, and draws a triangle instead of an image.
            hd.iImage = controller->IsSortReverse() ? CFileListController::kSortDescending
                                                    : CFileListController::kSortAscending;
        }
        header.SetItem(c, &hd);
    }
    header.Invalidate(FALSE);
}

void CAdvancedFileListCtrl::SaveColumnOrder()
{
    std::vector<int> order;
    GetColumnOrder(order);
    controller->SetColumnOrder(order);
}

// Takes the form GetColumnOrder produces: column indices from left to right. A missing header, a
// null array or a count of 0 or less leaves the order alone.
void CAdvancedFileListCtrl::SetColumnOrder(int count, const int* order)
{
    if (GetHeaderCtrl().m_hWnd && count > 0 && order)
        GetHeaderCtrl().SetOrderArray(count, const_cast<int*>(order));
}

// Sets the column to the widest of its title and its row texts, narrowing it as well as widening
// it. Every row is asked for its text, so the cost grows with the list.
void CAdvancedFileListCtrl::AutoSizeColumn(int column)
{
    const int mode = GetViewMode();
    if ((mode != 1 && mode != 4) || !GetHeaderCtrl().m_hWnd)
        return;
    CClientDC dc(this);
    HGDIOBJ old = dc.SelectObject(baseFont);
    // Measures with the font selected in the DC, so baseFont must stay selected until the last row
    // is done. Rows and header titles are drawn in the same font.
    auto measure = [&](const std::u16string& s) {
        SIZE e{};
        GetTextExtentPoint32W(dc.m_hDC, s.c_str(), static_cast<int>(s.size()), &e);
        return static_cast<int>(e.cx);
    };
    HDITEMW hd{};
    hd.mask = HDI_FORMAT | HDI_LPARAM;
    GetHeaderCtrl().GetItem(column, &hd);
    int width = measure(Text(controller->GetColumnTitle(column))) + 2 * kCellTextInset;
    // The sorted column also needs room for its arrow, or the title would be cut short.
    if (hd.fmt & HDF_IMAGE)
        width += kAutoSizeImageAllowance;
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    for (int r = 0; r < m_rowCount; ++r)
    {
        int group = -1, item = -1;
        CWideString value;
        // Rows that yield no item or no text for this column do not affect the width.
        if (!GetRowItem(r, group, item) || !controller->GetGroupItemColumnText(group, item, column, value))
            continue;
        int need = measure(Text(value)) + 2 * kCellTextInset;
        // The name column adds what stands before its text. In plain details an 80 pixel name
        // beside a 16 pixel icon needs 96 plus the insets; with thumbnails the picture cell's
        // width takes the icon's place.
        if (hd.lParam == 1)
            need += Style() == CFileListControllerBase::kStyleDetailsWithThumbnails
                        ? painter.GetCellSize(w, h, CThumbnail::kModeDetailsRow).cx
                        : GetSystemMetrics(SM_CXSMICON) + 2 * kNameTextInset;
        width = std::max(width, need);
    }
    dc.SelectObject(old);
    HDITEMW set{};
    set.mask = HDI_WIDTH;
    set.cxy = width;
    GetHeaderCtrl().SetItem(column, &set);
    FitHeader();
}

void CAdvancedFileListCtrl::AutoSizeAllColumns()
{
    const int count = GetHeaderCtrl().m_hWnd ? GetHeaderCtrl().GetItemCount() : 0;
    // AutoSizeColumn ends in FitHeader, so the list is laid out again after every column.
    for (int c = 0; c < count; ++c)
        AutoSizeColumn(c);
    RedrawAll(TRUE);
}

void CAdvancedFileListCtrl::DrawHeaderItem(const DRAWITEMSTRUCT& di)
{
    HDC dc = di.hDC;
    const RECT& r = di.rcItem;
    const BOOL pressed = (di.itemState & ODS_SELECTED) != 0;
    COLORREF top = GetSchemeColor<90>(), bottom = GetSchemeColor<91>();
    if (pressed)
    {
        top = ::BlendColor(top, GetSchemeColor<89>(), 0.9);
        bottom = ::BlendColor(bottom, GetSchemeColor<89>(), 0.9);
    }
    // The background is painted before the index is checked, so the strip past the last column
    // gets the same gradient as the titles.
    VerticalGradient(dc, r, top, bottom);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSchemeColor<92>());
    const int count = GetHeaderCtrl().GetItemCount();
    if (static_cast<int>(di.itemID) >= count)
        return; // the area right of the last column
    WCHAR title[kStringBuffer] = {};
    HDITEMW hd{};
    hd.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    hd.pszText = title;
    hd.cchTextMax = kStringBuffer;
    if (!GetHeaderCtrl().GetItem(static_cast<int>(di.itemID), &hd))
        return;
    RECT text{r.left + kHeaderTextInset, r.top + kHeaderTextInset, r.right - kHeaderTextInset,
              r.bottom - kHeaderTextInset};
    if (pressed)
        OffsetRect(&text, 1, 1);
    // Narrowing the text makes a long title end in an ellipsis before it reaches the arrow.
    if (hd.fmt & HDF_IMAGE)
        text.right -= kSortImageAllowance;
    const int justify = hd.fmt & HDF_JUSTIFYMASK;
    const UINT align = justify == HDF_CENTER ? DT_CENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    HGDIOBJ oldFont = SelectObject(dc, baseFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSchemeColor<89>());
    DrawTextW(dc, title, -1, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (hd.fmt & HDF_IMAGE)
    {
        SIZE extent{};
        GetTextExtentPoint32W(dc, title, static_cast<int>(std::char_traits<char16_t>::length(title)), &extent);
        const int titleRight = text.left + extent.cx;
        // x is the arrow's centre. Beside a left-aligned title it follows the text, but stops
        // short of the column's edge: with the edge at 200, a title ending at 60 puts it at 60
        // plus the gap, and one ending at 198 at 200 minus the gap. Other alignments use a fixed
        // distance from the right edge.
        const int x = justify != HDF_LEFT ? r.right - kSortArrowRightMargin
                                          : std::min<int>(r.right - kSortArrowTitleGap, titleRight + kSortArrowTitleGap);
        const BOOL down = hd.iImage == CFileListController::kSortDescending;
        POINT tri[3];
        // The triangle is 8 wide and 4 high. With x at 100 and the top at 0, descending gives
        // (96,7), (104,7), (100,11), pointing down.
        if (down)
            tri[0] = {x - 4, r.top + 7}, tri[1] = {x + 4, r.top + 7}, tri[2] = {x, r.top + 11};
        else
            tri[0] = {x - 4, r.top + 11}, tri[1] = {x + 4, r.top + 11}, tri[2] = {x, r.top + 7};
        HBRUSH fill = CreateSolidBrush(::BlendColor(GetSchemeColor<90>(), GetSchemeColor<89>(), 0.4));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        // The null pen keeps Polygon from outlining the triangle.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tri, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
    }
    SelectObject(dc, oldFont);
}

void CAdvancedFileListCtrl::DrawOverlay(CDC* dc)
{
    if (GetViewMode() == 1 && controller->GetShowGrid() && m_rowCount > 0 && GetFirstVisibleRow() >= 0)
    {
        CRect client;
        GetClientRect(&client);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSchemeColor<20>());
        HGDIOBJ oldPen = SelectObject(dc->m_hDC, pen);
        // Spans of client y the grid covers: the whole list ungrouped, the
        // item rows of each visible expanded group otherwise.
        std::vector<std::pair<int, int>> spans;
        if (!m_grouping)
            spans.emplace_back(kHeaderBarHeight, client.bottom);
        for (int r = GetFirstVisibleRow(); r <= GetLastVisibleRow() && RowInRange(r); ++r)
        {
            const Item_Tag& t = m_rows[r];
            CRect box;
            GetRowRect(r, box, TRUE);
            if (t.kind == kRowItem && t.shown)
            {
                // The line takes the row's bottom pixel, inside its own box, so the next row does
                // not paint over it.
                MoveToEx(dc->m_hDC, client.left, box.bottom - 1, nullptr);
                LineTo(dc->m_hDC, client.right, box.bottom - 1);
            }
            else if (t.kind == kRowGroup && t.expanded && t.itemCount > 0)
            {
                CRect lastRow;
                // A group's items directly follow its header in m_rows: a header at row 5 with 3
                // items owns rows 6 to 8, so 5 + 3 is the last one.
                GetRowRect(r + t.itemCount, lastRow, TRUE);
                spans.emplace_back(box.bottom, std::min<int>(lastRow.bottom, client.bottom));
            }
        }
        std::vector<int> order;
        GetColumnOrder(order);
        for (auto [from, to] : spans)
            for (int column : order)
            {
                CRect item;
                if (!GetHeaderCtrl().GetItemRect(column, &item))
                    continue;
                // Header rectangles do not include the list's scrolling, so the horizontal
                // position is subtracted. A right edge of 150 scrolled by 40 gives x 109, in line
                // with the separator DrawHeaderItem draws on the column's last pixel.
                const int x = item.right - 1 - GetHorzPos();
                MoveToEx(dc->m_hDC, x, from, nullptr);
                LineTo(dc->m_hDC, x, to);
            }
        // The pen has to leave the DC before it is deleted, since GDI does not delete a selected
        // pen properly.
        SelectObject(dc->m_hDC, oldPen);
        DeleteObject(pen);
    }
    // The base overlay comes last and so lies above the grid.
    CGroupingListCtrl::DrawOverlay(dc);
}

