/*
 * Paints the list's rows, group headers and empty state, and works out the text widths and picture
 * positions that go with them. DrawItem is the entry for a row: it saves the DC, selects the base
 * font and passes the row on by kind and style to the group header, details, list or thumbnail
 * routine. Those routines take texts and marks from the controller and selection state from
 * m_rows, which SetCellColors and PainterFlags turn into colours and painter flags. Thumbnail
 * painting also records in pictureShown which rows have their picture, and PicturesShown answers
 * from that record.
 */
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "AdvancedFileListSupport.h"

#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/ui/ColorScheme.h"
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
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <algorithm>

using namespace advancedlist;

// ---- painting ------------------------------------------------------------------------------------

COLORREF CAdvancedFileListCtrl::GetBkColor() { return GetSchemeColor<6>(); }

// The width is the name in the base font plus the small icon and an inset on both sides of it, the
// same room DrawDetailsRow leaves before the text. It is also stored in the row's textWidth. Rows
// without an item or a name are left to the base class, and a row out of range gives 0.
int CAdvancedFileListCtrl::MeasureItemWidth(int row)
{
    if (!RowInRange(row))
        return 0;
    int group = -1, item = -1;
    CWideString name;
    if (!GetRowItem(row, group, item) || !controller->GetEntryText(group, item, name))
        return CGroupingListCtrl::MeasureItemWidth(row);
    CClientDC dc(this);
    HGDIOBJ old = dc.SelectObject(baseFont);
    SIZE extent{};
    const std::u16string text = Text(name);
    GetTextExtentPoint32W(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &extent);
    dc.SelectObject(old);
    const int width = extent.cx + GetSystemMetrics(SM_CXSMICON) + 2 * kNameTextInset;
    m_rows[row].textWidth = width;
    return width;
}

BOOL CAdvancedFileListCtrl::GetGroupCaption(int group, CString& text)
{
    text = Text(controller->GetGroupName(group)).c_str();
    return TRUE;
}

// Translates the row's state into the painter's flags. The row must be in range, since m_rows is
// indexed unchecked. kListHasFocus depends on the window's focus and not on the row, so a focus
// change alters the flags of all rows at once.
UINT CAdvancedFileListCtrl::PainterFlags(int row, int position)
{
    const Item_Tag& t = m_rows[row];
    UINT flags = 0;
    if (t.state & GLIS_SELECTED)
        flags |= CThumbnail::kSelected;
    if (row == GetFocusRow())
        flags |= CThumbnail::kFocused;
    if (::GetFocus() == m_hWnd)
        flags |= CThumbnail::kListHasFocus;
    if (t.state & GLIS_DROPHILITED)
        flags |= CThumbnail::kDropHighlighted;
    // DrawThumbnailCell reads this flag back to count a folder's picture as shown.
    int group = -1, item = -1;
    if (GetRowItem(row, group, item) && controller->IsGroupItemFolder(group, item))
        flags |= CThumbnail::kFolderPicture;
    (void)position;
    return flags;
}

void CAdvancedFileListCtrl::DrawItem(CDC* dc, const CRect& rect, int row)
{
    if (!RowInRange(row))
        return;
    // The saved state covers font, colours and background mode, so the routines called below may
    // leave their own settings behind; DrawGroupHeader, for one, leaves boldFont selected.
    const int saved = SaveDC(dc->m_hDC);
    SelectObject(dc->m_hDC, baseFont);
    if (m_rows[row].kind == kRowGroup)
        DrawGroupHeader(dc, rect, row);
    else
    {
        int group = -1, item = -1;
        // A row that maps to no item is left unpainted.
        if (GetRowItem(row, group, item))
        {
            switch (Style())
            {
            case CFileListControllerBase::kStyleDetails: DrawDetailsRow(dc, rect, row, group, item, FALSE); break;
            case CFileListControllerBase::kStyleDetailsWithThumbnails:
                DrawDetailsRow(dc, rect, row, group, item, TRUE);
                break;
            case CFileListControllerBase::kStyleList:
            case CFileListControllerBase::kStyleIcons: DrawListItem(dc, rect, row, group, item); break;
            default: DrawThumbnailCell(dc, rect, row, group, item); break;
            }
        }
    }
    RestoreDC(dc->m_hDC, saved);
}

void CAdvancedFileListCtrl::DrawThumbnailCell(CDC* dc, const CRect& rect, int row, int group, int item)
{
    CRect cell(rect);
    const int gap = GetItemGap();
    // The same gap is added in CellOrigin. The two must agree, or GetPictureCentre would point
    // beside the picture drawn here.
    cell.DeflateRect(gap, gap);
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    CWideString name;
    controller->GetEntryText(group, item, name);
    const std::u16string label = Text(name);
    const int position = PositionOfRow(row);
    const UINT flags = PainterFlags(row, position);
    painter.DrawItem(dc->m_hDC, PainterMode(), position, 0, w, h, cell, flags, -1, label.c_str());
    // The record is kept only while onPainted is set. When the row count has changed, all marks
    // start again from false, because the old ones may belong to other rows.
    if (onPainted)
    {
        if (pictureShown.size() != size_t(m_rowCount))
            pictureShown.assign(size_t(m_rowCount), false);
        // A folder counts as shown as soon as it is painted. For other items the painter is asked
        // right after its DrawItem call, before another cell can change the answer.
        pictureShown[size_t(row)] = (flags & CThumbnail::kFolderPicture) || painter.DrewPicture();
    }
    // The overlay icons and then the mark frame follow the thumbnail so that they end up on top of
    // it.
    controller->DrawOverlayIcons(group, item, dc->m_hDC, POINT{cell.left, cell.top},
                                 (m_rows[row].state & GLIS_SELECTED) != 0);
    if (controller->IsItemMarked(group, item))
        DrawMarkFrame(dc->m_hDC, cell);
}

void CAdvancedFileListCtrl::DrawMarkFrame(HDC dc, const RECT& cell)
{
    // The selective browsing pane's hot colour, so the mark reads as what
    // was clicked there.
    HBRUSH brush = CreateSolidBrush(GetSchemeColor<76>());
    // FrameRect draws a border one pixel thick, so the width is built from nested frames growing
    // inward: a cell of 0,0,100,80 gets that rectangle first, then 1,1,99,79. Nothing is drawn
    // outside the cell.
    for (int i = 0; i < kMarkFrameWidth; ++i)
    {
        RECT r{cell.left + i, cell.top + i, cell.right - i, cell.bottom - i};
        FrameRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

// True when all item rows from first to last have had their picture painted. Group headers are
// passed over, and a last row beyond the list is cut to its end.
bool CAdvancedFileListCtrl::PicturesShown(int first, int last) const
{
    // A size that differs from the row count means nothing has been recorded for the present rows,
    // which counts as not shown.
    if (first < 0 || last < first || pictureShown.size() != size_t(m_rowCount))
        return false;
    for (int row = first; row <= last && row < m_rowCount; ++row)
        if (m_rows[row].kind != kRowGroup && !pictureShown[size_t(row)])
            return false;
    return true;
}

// The painter gives the picture's rectangle relative to the cell's corner, so the origin is added
// to its middle: an origin of 10 and a picture from 4 to 104 give x 64.
CPoint CAdvancedFileListCtrl::GetPictureCentre(int row)
{
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    const RECT picture = painter.GetPictureRect(w, h, PainterMode());
    const POINT origin = CellOrigin(row);
    return CPoint(origin.x + (picture.left + picture.right) / 2, origin.y + (picture.top + picture.bottom) / 2);
}

POINT CAdvancedFileListCtrl::CellOrigin(int row)
{
    CRect box;
    GetRowRect(row, box, TRUE);
    const int gap = GetItemGap();
    return POINT{box.left + gap, box.top + gap};
}

void CAdvancedFileListCtrl::ContextMenuAt(LPARAM screenPoint)
{
    POINT client{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    // Windows sends -1 for both coordinates when the menu is opened from the keyboard. The second
    // test also catches a value whose two halves are -1 but which was not sign-extended to a
    // 64-bit LPARAM.
    if (screenPoint == static_cast<LPARAM>(-1) || (client.x == -1 && client.y == -1))
    {
        // From the keyboard: at the focus row, or the list's corner.
        CRect box(0, 0, 0, 0);
        if (RowInRange(GetFocusRow()))
            GetRowRect(GetFocusRow(), box, TRUE);
        // The row's box is already in client coordinates, so this path skips ScreenToClient.
        // Without a focus row the empty box yields 0,0.
        client = box.CenterPoint();
    }
    else
        ::ScreenToClient(m_hWnd, &client);
    controller->ShowContextMenu(client);
}

// Puts the text and background colours into the DC and also returns the background, because the
// callers fill the cell themselves. A column of -1 stands for a whole item outside the details
// columns.
void CAdvancedFileListCtrl::SetCellColors(CDC* dc, int row, int column, COLORREF& background)
{
    const Item_Tag& t = m_rows[row];
    const COLORREF listBack = GetSchemeColor<6>();
    BOOL highlighted = (t.state & GLIS_SELECTED) || (t.state & GLIS_DROPHILITED);
    const BOOL focused = ::GetFocus() == m_hWnd;
    background = listBack;
    COLORREF text = GetSchemeColor<7>();
    if (highlighted)
    {
        const COLORREF back = focused ? GetSchemeColor<10>() : GetSchemeColor<11>();
        const COLORREF fore = focused ? GetSchemeColor<12>() : GetSchemeColor<13>();
        // Without full row selection, details mode highlights just column 0. In a selected row,
        // column 2 then falls through to the last branch, keeps the plain colours and can still
        // take the sort tint below.
        const BOOL fullRow = GetViewMode() != 1 || controller->GetFullRowSelect() || column <= 0;
        if (GetViewMode() == 4)
        {
            background = ::BlendColor(back, listBack, 0.7);
            text = fore;
        }
        else if (fullRow)
        {
            background = back;
            text = fore;
        }
        else
            highlighted = FALSE;
    }
    const int mode = GetViewMode();
    // The sort tint gives way to a highlight. Requiring column >= 0 keeps whole-item calls with -1
    // from matching a sort column of -1.
    if ((mode == 1 || mode == 4) && controller->GetHighlightSortColumn() && !highlighted && column >= 0 &&
        column == controller->GetSortColumn())
        background = ::BlendColor(background, GetSchemeColor<19>(), 0.5);
    dc->SetTextColor(text);
    dc->SetBkColor(background);
}

void CAdvancedFileListCtrl::DrawListItem(CDC* dc, const CRect& rect, int row, int group, int item)
{
    COLORREF background = 0;
    SetCellColors(dc, row, -1, background);
    CRect cell(rect);
    if (Style() == CFileListControllerBase::kStyleIcons)
        cell.DeflateRect(GetItemGap(), GetItemGap());
    FillSolid(dc->m_hDC, cell, background);
    CWideString name;
    controller->GetEntryText(group, item, name);
    const std::u16string label = Text(name);
    CRect text(cell);
    dc->SetBkMode(TRANSPARENT);
    if (Style() == CFileListControllerBase::kStyleIcons)
    {
        // Without DT_VCENTER the label sits at the top of its rectangle, so it begins 38 pixels
        // below the cell's top.
        text.top += 38;
        DrawTextW(dc->m_hDC, label.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    else
    {
        // The label starts past the width of a small icon, which stays free at the left.
        text.left += GetSystemMetrics(SM_CXSMICON) + kNameTextInset;
        DrawTextW(dc->m_hDC, label.c_str(), -1, &text, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (controller->IsItemMarked(group, item))
        DrawMarkFrame(dc->m_hDC, cell);
    if (row == GetFocusRow())
        DrawFocusRect(dc->m_hDC, &cell);
}

void CAdvancedFileListCtrl::DrawDetailsRow(CDC* dc, const CRect& rect, int row, int group, int item,
                                           BOOL withThumbnail)
{
    std::vector<int> order;
    // Cells are laid out in display order while the texts are fetched by column index, so a
    // dragged column takes its content with it.
    GetColumnOrder(order);
    int left = rect.left;
    int w = 0, h = 0;
    controller->GetThumbSize(w, h);
    const int position = PositionOfRow(row);
    for (int column : order)
    {
        HDITEMW hd{};
        hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        // A column that is hidden by zero width or cannot be read is skipped and takes up no
        // space.
        if (!GetHeaderCtrl().GetItem(column, &hd) || hd.cxy <= 0)
            continue;
        CRect cell(left, rect.top, left + hd.cxy, rect.bottom);
        // The left edge moves on before anything can skip the rest of the cell. Widths of 120 and
        // 80 from 0 give cells 0 to 120 and 120 to 200, even if the first has no text.
        left += hd.cxy;
        COLORREF background = 0;
        SetCellColors(dc, row, column, background);
        const BOOL first = hd.lParam == 1;
        CRect fill(cell);
        CRect text(cell);
        // The fill starts to the right of the icon's place, so neither highlight nor background
        // covers that area.
        if (first && !withThumbnail)
            fill.left += GetSystemMetrics(SM_CXSMICON) + kNameTextInset;
        FillSolid(dc->m_hDC, fill, background);
        if (first && withThumbnail)
        {
            const int saved = SaveDC(dc->m_hDC);
            // A column can be narrower than the picture; the clip keeps the picture out of the
            // next column. The inner save and restore end the clip before the text is drawn.
            IntersectClipRect(dc->m_hDC, cell.left, cell.top, cell.right, cell.bottom);
            const SIZE thumb = painter.GetCellSize(w, h, CThumbnail::kModeDetailsRow);
            const RECT picture{cell.left, cell.top, cell.left + thumb.cx, cell.top + thumb.cy};
            // The focus flag is removed because the focus rectangle is drawn round the whole row
            // at the end. The label is null since the name is drawn below as column text.
            painter.DrawItem(dc->m_hDC, CThumbnail::kModeDetailsRow, position, 0, w, h, picture,
                             PainterFlags(row, position) & ~CThumbnail::kFocused, -1, nullptr);
            RestoreDC(dc->m_hDC, saved);
            text.left += thumb.cx;
        }
        else if (first)
            text.left += GetSystemMetrics(SM_CXSMICON) + 2 * kNameTextInset;
        CWideString value;
        if (!controller->GetGroupItemColumnText(group, item, column, value))
            continue;
        const std::u16string s = Text(value);
        UINT format = DT_END_ELLIPSIS | DT_NOPREFIX;
        // Right-aligned text gets its inset at the right edge. Otherwise the name column needs
        // none, as its text has already been moved past the icon or picture.
        if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        {
            format |= DT_RIGHT;
            text.right -= kCellTextInset;
        }
        else if (!first)
            text.left += kCellTextInset;
        format |= withThumbnail ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
        dc->SetBkMode(TRANSPARENT);
        DrawTextW(dc->m_hDC, s.c_str(), -1, &text, format);
    }
    // By now left is the right edge of the last column, so the frame encloses the columns and not
    // the empty space after them.
    if (controller->IsItemMarked(group, item))
        DrawMarkFrame(dc->m_hDC, CRect(rect.left, rect.top, left, rect.bottom));
    if (row == GetFocusRow())
    {
        // DrawFocusRect takes its pattern from the DC's colours, and the last cell may have left
        // highlight colours there.
        dc->SetTextColor(GetSchemeColor<7>());
        dc->SetBkColor(GetSchemeColor<6>());
        DrawFocusRect(dc->m_hDC, &rect);
    }
}

// White blended over the area at the hot header's constant alpha.
void CAdvancedFileListCtrl::BrightenArea(HDC dc, const CRect& area)
{
    // An empty area has nothing to blend and would give no usable bitmap size.
    if (area.IsRectEmpty())
        return;
    HDC white = CreateCompatibleDC(dc);
    // The bitmap is made from the target DC, because a new memory DC holds a monochrome bitmap and
    // would yield another monochrome one.
    HBITMAP canvas = CreateCompatibleBitmap(dc, area.Width(), area.Height());
    HGDIOBJ old = SelectObject(white, canvas);
    const RECT all{0, 0, area.Width(), area.Height()};
    FillRect(white, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    // No per-pixel alpha is set, so this constant alone decides the strength. An alpha of 51, a
    // fifth of 255, would lift a channel from 100 to 131.
    blend.SourceConstantAlpha = kHotHeaderAlpha;
    AlphaBlend(dc, area.left, area.top, area.Width(), area.Height(), white, 0, 0, area.Width(), area.Height(), blend);
    // The bitmap must be deselected before it can be deleted.
    SelectObject(white, old);
    DeleteObject(canvas);
    DeleteDC(white);
}

void CAdvancedFileListCtrl::DrawGroupHeader(CDC* dc, const CRect& rect, int row)
{
    const Item_Tag& t = m_rows[row];
    CRect outer(rect);
    outer.DeflateRect(kHeaderInsetX, kHeaderInsetY);
    HGDIOBJ oldPen = SelectObject(dc->m_hDC, GetStockObject(NULL_PEN));
    HBRUSH frame = CreateSolidBrush(GetSchemeColor<93>());
    HGDIOBJ oldBrush = SelectObject(dc->m_hDC, frame);
    RoundRect(dc->m_hDC, outer.left, outer.top, outer.right, outer.bottom, kHeaderCorner, kHeaderCorner);
    SelectObject(dc->m_hDC, oldBrush);
    DeleteObject(frame);
    CRect inner(outer);
    // The gradient is smaller than the rounded shape beneath it, which leaves that shape visible
    // as a border.
    inner.DeflateRect(1, 2);
    VerticalGradient(dc->m_hDC, inner, GetSchemeColor<93>(), GetSchemeColor<94>());
    SelectObject(dc->m_hDC, oldPen);

    // The expand button: a double chevron pointing by the expanded state.
    const CRect button(inner.left + kHeaderButtonLeft, inner.top, inner.left + kHeaderButtonLeft + kHeaderButtonSize,
                       inner.top + std::min(kHeaderButtonSize, inner.Height()));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSchemeColor<89>());
    oldPen = SelectObject(dc->m_hDC, pen);
    const int cx = button.CenterPoint().x, cy = button.CenterPoint().y;
    for (int k = 0; k < 2; ++k)
    {
        // Up when expanded (a click collapses), down when collapsed.
        const int y = cy - 4 + 4 * k;
        // With cy at 20 the two strokes start at y 16 and 20. Expanded, the first has its tip at
        // 16 and its ends at 19; collapsed, the tip is at 19 and the ends at 16.
        const int tip = t.expanded ? y : y + 3, ends = t.expanded ? y + 3 : y;
        POINT line[3] = {{cx - 4, ends}, {cx, tip}, {cx + 4, ends}};
        Polyline(dc->m_hDC, line, 3);
        // Polyline leaves out the final point, so the right end is set by hand to match the left.
        SetPixel(dc->m_hDC, cx + 4, ends, GetSchemeColor<89>());
    }
    SelectObject(dc->m_hDC, oldPen);
    DeleteObject(pen);
    // The etched separator.
    const RECT etch{button.right + 3, inner.top + 1, button.right + 5, inner.bottom - 1};
    DrawEdge(dc->m_hDC, const_cast<RECT*>(&etch), EDGE_ETCHED, BF_LEFT);

    // Caption and count.
    const std::u16string caption = Text(controller->GetGroupName(t.groupLink));
    WCHAR count[kStringBuffer] = {};
    // The wording depends on the item count and on whether anything is selected: 5 items with 2
    // selected use kItemsSelectedText with 5 and 2, in that order.
    if (t.selectedCount == 0)
        swprintf_s(count, LoadListText(t.itemCount == 1 ? kOneItemText : kItemsText).c_str(), t.itemCount);
    else
        swprintf_s(count, LoadListText(t.itemCount == 1 ? kOneItemSelectedText : kItemsSelectedText).c_str(),
                   t.itemCount, t.selectedCount);
    // The bold font must be selected before the measuring below, or the widths would not fit the
    // drawn text.
    SelectObject(dc->m_hDC, boldFont);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSchemeColor<89>());
    SIZE countSize{};
    GetTextExtentPoint32W(dc->m_hDC, count, static_cast<int>(std::char_traits<char16_t>::length(count)), &countSize);
    SIZE captionSize{};
    GetTextExtentPoint32W(dc->m_hDC, caption.c_str(), static_cast<int>(caption.size()), &captionSize);
    CRect captionRect(etch.right + 3, inner.top, inner.right, inner.bottom);
    // The count has priority and the caption is shortened to make room. With 300 pixels, a count
    // of 80 and a gap of 10, say, a caption of 250 is cut to 210. The lower bound of 0 keeps the
    // rectangle from turning inside out in a narrow list.
    const int room = captionRect.Width() - countSize.cx - kCountGap;
    captionRect.right = captionRect.left + std::max(0, std::min<int>(captionSize.cx, room));
    // A caption with a slash is shortened in the middle so that the end of the path stays
    // readable; others lose their end.
    const UINT ellipsis = caption.find(u'/') != std::u16string::npos ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
    DrawTextW(dc->m_hDC, caption.c_str(), -1, &captionRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ellipsis);
    CRect countRect(captionRect.right + kCountGap, inner.top, inner.right, inner.bottom);
    DrawTextW(dc->m_hDC, count, -1, &countRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The hot part of the hot header, brightened: the button up to the
    // separator, or the caption from it to the header's right.
    if (row == hotHeader)
    {
        const CRect area = hotButton ? CRect(outer.left, inner.top, etch.left, inner.bottom)
                                     : CRect(etch.right, inner.top, outer.right, inner.bottom);
        // Blending after the drawing brightens the chevron or the texts together with the
        // background.
        BrightenArea(dc->m_hDC, area);
    }
    if (row == GetFocusRow())
    {
        // The focus rectangle encloses caption and count together instead of the whole header.
        CRect focus(captionRect.left - 1, inner.top + 2, countRect.left + countSize.cx + 1, inner.bottom - 2);
        dc->SetTextColor(GetSchemeColor<89>());
        DrawFocusRect(dc->m_hDC, &focus);
    }
}

// Paints the whole client when there is a message to show in place of rows. BeginPaint and
// EndPaint must stay paired: they validate the window, which would otherwise keep receiving paint
// messages.
void CAdvancedFileListCtrl::PaintEmpty()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    FillSolid(dc, client, GetSchemeColor<6>());
    int top = client.top + kEmptyMessageTop;
    // These two modes have the column header at the top, so the message moves down by its height.
    if (GetViewMode() == 1 || GetViewMode() == 4)
        top += kHeaderBarHeight;
    std::u16string text = LoadListText(static_cast<UINT>(emptyMessageId));
    // A negative argument id means the message is complete as it stands. Otherwise the message is
    // a format with one string to insert, and the full stop is added afterwards.
    if (emptyArgumentId >= 0)
    {
        WCHAR formatted[kStringBuffer] = {};
        swprintf_s(formatted, text.c_str(), LoadListText(static_cast<UINT>(emptyArgumentId)).c_str());
        text = std::u16string(formatted) + u".";
    }
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSchemeColor<7>());
    RECT band{client.left, top, client.right, client.bottom};
    DrawTextW(dc, text.c_str(), -1, &band, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
    emptyPainted = TRUE;
}
