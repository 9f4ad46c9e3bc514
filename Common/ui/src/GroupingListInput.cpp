// The grouped list's keyboard and mouse input, the selection band, the drop
// marker and drag image, and the group navigation with its table of contents.

#include "Common/ui/GroupingListCtrl.h"

#include "Common/ui/ColorScheme.h"
#include "ResourceText.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr BYTE kBandOpacity = 50;
constexpr COLORREF kMarkerRed = RGB(255, 0, 0);
constexpr UINT kTipNextGroup = 19000;
constexpr UINT kTipPreviousGroup = 19001;
constexpr UINT kTipTableOfContents = 19002;
} // namespace

// ---- keyboard -----------------------------------------------------------------------------------------

int CGroupingListCtrl::AdjacentItem(int row, BOOL forward) const
{
    for (int r = forward ? row + 1 : row - 1; r >= 0 && r < m_rowCount; r += forward ? 1 : -1)
        if (Row(r).shown && Row(r).kind == kRowItem)
            return r;
    return -1;
}

int CGroupingListCtrl::RowAtColumn(int lineRow, int column) const
{
    const int start = LineStart(lineRow);
    const int top = Row(start).bounds.top;
    int last = start;
    for (int r = start; r < m_rowCount && Row(r).shown && Row(r).bounds.top == top; ++r)
    {
        if (Row(r).bounds.left == column)
            return r;
        last = r;
        if (Row(r).kind == kRowGroup)
            break;
    }
    return last;
}

int CGroupingListCtrl::RowAtOrLeftOf(int row, int column) const
{
    const int top = Row(row).bounds.top;
    for (int r = row; r >= 0 && Row(r).shown && Row(r).bounds.top == top; --r)
        if (Row(r).bounds.left <= column)
            return r;
    return -1;
}

int CGroupingListCtrl::LineNeighbour(int row, BOOL down)
{
    if (!RowInRange(row))
        return -1;
    const int column = RowInRange(m_caretRow) ? Row(m_caretRow).bounds.left : Row(row).bounds.left;
    const int bottom = Row(row).bounds.bottom;
    int found = -1;
    for (int r = down ? row + 1 : row - 1; r >= 0 && r < m_rowCount; r += down ? 1 : -1)
        if (Row(r).shown && Row(r).bounds.bottom != bottom)
        {
            found = r;
            break;
        }
    if (found < 0 || Row(found).kind == kRowGroup)
        return found;
    if (down)
    {
        const int top = Row(found).bounds.top;
        int last = found;
        for (int r = found; r < m_rowCount && Row(r).shown && Row(r).kind == kRowItem && Row(r).bounds.top == top; ++r)
        {
            if (Row(r).bounds.left == column)
                return r;
            last = r;
        }
        return last;
    }
    const int top = Row(found).bounds.top;
    for (int r = found; r >= 0 && Row(r).shown && Row(r).kind == kRowItem && Row(r).bounds.top == top; --r)
        if (Row(r).bounds.left <= column)
            return r;
    return -1;
}

int CGroupingListCtrl::PageTarget(int row, BOOL forward)
{
    if (!RowInRange(row) || !m_hWnd)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (IsColumnMode())
    {
        const int cw = std::max<LONG>(1, CellSize().cx);
        const int columns = client.Width() / cw + (client.Width() % cw ? 1 : 0);
        const int jump = columns * std::max(1, m_rowsPerColumn);
        const int top = Row(row).bounds.top;
        int target;
        if (forward)
        {
            target = row + jump;
            if (target >= m_rowCount)
            {
                target = row;
                for (int r = m_rowCount - 1; r >= row; --r)
                    if (Row(r).bounds.top == top)
                    {
                        target = r;
                        break;
                    }
            }
        }
        else
        {
            target = row - jump;
            if (target < 0)
            {
                target = row;
                for (int r = 0; r <= row; ++r)
                    if (Row(r).bounds.top == top)
                    {
                        target = r;
                        break;
                    }
            }
        }
        ScrollRowToLeft(target);
        return target;
    }
    const int column = RowInRange(m_caretRow) ? Row(m_caretRow).bounds.left : Row(row).bounds.left;
    const int start = LineStart(row);
    if (forward)
    {
        ScrollToRow(start, FALSE, FALSE);
        const int last = m_lastVisible;
        if (last < 0)
            return -1;
        if (!IsRowFullyVisible(last))
        {
            if (Row(last).bounds.bottom - Row(last).bounds.top < client.Height())
                return RowAtOrLeftOf(last, column);
            if (last == m_rowCount - 1)
                return last;
            const int below = LineBelow(last);
            return below == last ? last : RowAtColumn(below, column);
        }
        const int next = AdjacentItem(last, TRUE);
        return next < 0 ? m_rowCount - 1 : RowAtColumn(next, column);
    }
    const int old = GetVertPos();
    SetVertPos(std::max(0, static_cast<int>(Row(start).bounds.bottom) - client.Height()));
    Rescan(GetVertPos() > old);
    RedrawClient();
    const int first = m_firstVisible;
    if (first < 0)
        return -1;
    if (!IsRowFullyVisible(first))
    {
        if (Row(first).bounds.bottom - Row(first).bounds.top < client.Height())
            return RowAtColumn(first, column);
        return first == 0 ? first : RowAtColumn(first - 1, column);
    }
    int from = first - 1;
    if (from < 0)
        from = Row(0).kind == kRowGroup ? 1 : 0;
    for (int r = std::min(from, m_rowCount - 1); r >= 0; --r)
        if (Row(r).shown && Row(r).kind == kRowItem)
            return RowAtOrLeftOf(r, column);
    return -1;
}

void CGroupingListCtrl::ScrollStep(int target)
{
    if (IsColumnMode() && RowInRange(m_focusRow))
    {
        const CRect view = View();
        if (Row(m_focusRow).bounds.left + CellSize().cx >= view.right)
        {
            SetHorzPos(target == m_rowCount - 1 ? m_horzMax - m_horzPage : GetHorzPos() + CellSize().cx);
            Rescan(TRUE);
            RedrawClient();
        }
    }
    if (m_grouping && m_rowCount > 1 && RowInRange(target) && Row(target).bounds.top == Row(1).bounds.top)
        EnsureVisible(0, FALSE);
    if (!EnsureVisible(target, FALSE))
        InvalidateChangedRows();
}

void CGroupingListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_rowCount == 0 || !RowInRange(m_focusRow))
    {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    const BOOL ctrl = GetKeyState(VK_CONTROL) < 0;
    const BOOL shift = GetKeyState(VK_SHIFT) < 0;
    const int focus = m_focusRow;
    int target = -1;
    switch (key)
    {
    case VK_SPACE:
        if (ctrl && !shift && (Row(focus).state & GLIS_SELECTED))
        {
            DeselectItem(focus);
            RedrawClient();
            return;
        }
        if (shift)
        {
            if (!ctrl)
                ClearSelection();
            SelectRange(m_anchorRow, focus, FALSE, TRUE);
            PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
            ScrollStep(focus);
            return;
        }
        SelectItem(focus, FALSE, FALSE);
        InvalidateChangedRows();
        PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
        return;
    case VK_PRIOR:
    case VK_NEXT: target = PageTarget(focus, key == VK_NEXT); break;
    case VK_HOME:
        if (!m_grouping)
            target = 0;
        else
            for (int r = 0; r < m_rowCount; r += Row(r).itemCount + 1)
                if (Row(r).expanded && Row(r).itemCount > 0)
                {
                    target = r + 1;
                    break;
                }
        break;
    case VK_END:
        if (!m_grouping)
            target = m_rowCount - 1;
        else
            for (int r = m_rowCount - 1; r >= 0;)
            {
                const Item_Tag& t = Row(r);
                if (t.kind == kRowItem && !t.shown)
                    r = t.groupLink - 1; // over the collapsed group and its header
                else if (t.kind == kRowGroup && !t.expanded)
                    --r;
                else
                {
                    target = r;
                    break;
                }
            }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (Row(focus).kind == kRowGroup)
        {
            if ((key == VK_RIGHT) != (Row(focus).expanded != 0))
                ToggleGroup(focus);
            return;
        }
        if (IsColumnMode())
        {
            const int perColumn = std::max(1, m_rowsPerColumn);
            if (key == VK_LEFT)
                target = focus - perColumn >= 0 ? focus - perColumn : -1;
            else if (focus + perColumn < m_rowCount)
                target = focus + perColumn;
            else
                target = (m_rowCount - 1) / perColumn == focus / perColumn ? -1 : m_rowCount - 1;
        }
        else
            target = AdjacentItem(focus, key == VK_RIGHT);
        if (ctrl && target >= 0)
            m_caretRow = target;
        break;
    case VK_UP:
    case VK_DOWN:
        target = IsColumnMode() ? AdjacentItem(focus, key == VK_DOWN) : LineNeighbour(focus, key == VK_DOWN);
        break;
    default: CWnd::OnKeyDown(key, repeat, flags); return;
    }
    if (target < 0)
        return;
    SetFocusItem(target);
    const BOOL vertical = key == VK_UP || key == VK_DOWN;
    if (!(vertical && Row(target).kind == kRowGroup))
    {
        if (shift)
        {
            if (!ctrl)
                ClearSelection();
            SelectRange(m_anchorRow, target, FALSE, TRUE);
        }
        else if (!ctrl)
        {
            ClearSelection();
            SelectItem(target, TRUE, key == VK_LEFT || key == VK_RIGHT);
        }
        PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
    }
    ScrollStep(target);
}

// ---- mouse --------------------------------------------------------------------------------------------

void CGroupingListCtrl::ClickItem(int row, BOOL ctrl, BOOL shift)
{
    if (!RowInRange(row))
        return;
    if ((Row(row).state & GLIS_SELECTED) && !ctrl && !shift)
    {
        // Kept, so that a drag carries every selected row.
        SetFocusItem(row);
        InvalidateChangedRows();
        UpdateWindow();
        return;
    }
    if (ctrl && !shift)
        return; // the release decides
    if (ctrl)
        SelectRange(m_anchorRow, row, FALSE, FALSE);
    else
    {
        ClearSelection();
        if (shift)
            SelectRange(m_anchorRow, row, FALSE, FALSE);
        else
        {
            SetFocusItem(row);
            SelectItem(row, TRUE, TRUE);
        }
    }
    if (!EnsureVisible(row, FALSE))
        InvalidateChangedRows();
    PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
}

void CGroupingListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    m_pressPoint = point;
    m_pressCtrl = (flags & MK_CONTROL) != 0;
    m_pressShift = (flags & MK_SHIFT) != 0;
    CPoint at = point;
    int row, kind, part;
    HitTest(at, row, kind, part, FALSE);
    if (row < 0)
    {
        BeginBand(at, m_pressCtrl, m_pressShift);
        return;
    }
    m_changed.clear();
    if (kind == kRowItem)
    {
        ClickItem(row, m_pressCtrl, m_pressShift);
        m_dragPending = TRUE;
        m_pressedRow = row;
        return;
    }
    if (part == kPartHeaderButton)
        ToggleGroup(row);
    else
    {
        ClickGroupHeader(row);
        InvalidateChangedRows();
        PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
    }
}

void CGroupingListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    m_dragPending = FALSE;
    m_pressedRow = -1;
    if (m_bandActive)
    {
        EndBand();
        return;
    }
    CPoint at = point;
    int row, kind, part;
    HitTest(at, row, kind, part, FALSE);
    if (m_pressShift)
        return;
    if (row >= 0 && kind == kRowItem)
    {
        const BOOL selected = (Row(row).state & GLIS_SELECTED) != 0;
        if (m_pressCtrl)
        {
            SetFocusItem(row);
            if (selected)
            {
                m_anchorRow = m_caretRow = row;
                DeselectItem(row);
                PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(row), 0);
            }
            else
            {
                SelectItem(row, TRUE, TRUE);
                PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
            }
        }
        else if (selected)
        {
            ClearSelection();
            m_anchorRow = m_caretRow = row;
            SelectItem(row, FALSE, FALSE);
            PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void CGroupingListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    CPoint at = point;
    int row, kind, part;
    HitTest(at, row, kind, part, FALSE);
    CWnd::OnLButtonDblClk(flags, point);
}

void CGroupingListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    m_pressPoint = point;
    CPoint at = point;
    int row, kind, part;
    HitTest(at, row, kind, part, FALSE);
    const BOOL ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    if (row < 0)
        BeginBand(at, ctrl, shift);
    else if (!ctrl && !shift)
    {
        if (kind == kRowItem)
        {
            if (!(Row(row).state & GLIS_SELECTED))
            {
                ClearSelection();
                SelectItem(row, FALSE, FALSE);
                InvalidateChangedRows();
                PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
            }
            SetFocusItem(row);
            m_pressedRow = row;
            m_dragPending = TRUE;
        }
        if (!EnsureVisible(row, FALSE))
            InvalidateChangedRows();
    }
    CWnd::OnRButtonDown(flags, point);
}

void CGroupingListCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    m_dragPending = FALSE;
    m_pressedRow = -1;
    EndBand();
    CWnd::OnRButtonUp(flags, point);
}

void CGroupingListCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_rowCount == 0)
        return;
    if (m_bandActive)
    {
        TrackBand(point);
        return;
    }
    if (m_dragPending && (std::abs(point.x - m_pressPoint.x) > kDragThreshold ||
                          std::abs(point.y - m_pressPoint.y) > kDragThreshold))
    {
        SendMessage(GLCM_BEGINDRAG); // the owner's drag runs inside
        m_dragPending = FALSE;
        m_pressedRow = -1;
        return;
    }
    CPoint at = point;
    int row, kind, part;
    HitTest(at, row, kind, part, TRUE);
    SendMessage(GLCM_HOVERROW, static_cast<WPARAM>(row), 0);
}

// ---- the selection band -------------------------------------------------------------------------------

void CGroupingListCtrl::BeginBand(CPoint point, BOOL ctrl, BOOL shift)
{
    SetCapture();
    m_bandActive = TRUE;
    m_bandStart = m_bandEnd = point;
    m_bandRect.SetRectEmpty();
    m_bandMode = ctrl ? 1 : shift ? 2 : 0;
    if (m_bandMode != 0)
        m_remembered = m_selected;
}

void CGroupingListCtrl::TrackBand(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const BOOL columns = IsColumnMode();
    const int along = columns ? point.x : point.y;
    const int end = columns ? client.right : client.bottom;
    const int pos = columns ? GetHorzPos() : GetVertPos();
    const int limit = columns ? m_horzMax - m_horzPage : m_vertMax - m_vertPage;
    int speed = 0;
    if (along < 0 && pos > 0)
        speed = along;
    else if (along > end && pos < limit)
        speed = along - end;
    if (speed != 0)
    {
        if (m_bandSpeed == 0)
            SetTimer(kBandTimer, kBandTimerPeriod, nullptr);
        m_bandSpeed = speed;
    }
    else if (m_bandSpeed != 0)
    {
        KillTimer(kBandTimer);
        m_bandSpeed = 0;
    }
    CPoint at = point;
    ClientToContent(at, TRUE);
    if (at == m_bandStart)
        return;
    m_bandEnd = at;
    m_bandRect.SetRect(m_bandStart.x, m_bandStart.y, at.x, at.y);
    m_bandRect.NormalizeRect();
    UpdateBandSelection(m_firstVisible, m_lastVisible + 1, m_bandRect);
    RedrawClient();
}

void CGroupingListCtrl::OnTimer(UINT_PTR id)
{
    if (id != kBandTimer)
    {
        CWnd::OnTimer(id);
        return;
    }
    if (m_bandSpeed == 0 || !m_bandActive)
    {
        KillTimer(kBandTimer);
        m_bandSpeed = 0;
        return;
    }
    const BOOL columns = IsColumnMode();
    if (columns)
        m_bandEnd.x += m_bandSpeed;
    else
        m_bandEnd.y += m_bandSpeed;
    m_bandRect.SetRect(m_bandStart.x, m_bandStart.y, m_bandEnd.x, m_bandEnd.y);
    m_bandRect.NormalizeRect();
    UpdateBandSelection(m_firstVisible, m_lastVisible + 1, m_bandRect);
    if (columns)
        SetHorzPos(GetHorzPos() + m_bandSpeed);
    else
        SetVertPos(GetVertPos() + m_bandSpeed);
    Rescan(m_bandSpeed > 0);
    RedrawClient();
}

void CGroupingListCtrl::EndBand()
{
    if (!m_bandActive)
        return;
    ReleaseCapture();
    KillTimer(kBandTimer);
    m_bandSpeed = 0;
    if (!m_bandRect.IsRectEmpty())
        UpdateBandSelection(0, m_rowCount, m_bandRect);
    else if (m_bandMode == 0)
    {
        ClearSelection();
        if (RowInRange(m_focusRow))
            m_anchorRow = m_caretRow = m_focusRow;
    }
    m_bandMode = 0;
    m_bandActive = FALSE;
    m_remembered.clear();
    m_bandRect.SetRectEmpty();
    PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
    RedrawClient();
}

void CGroupingListCtrl::UpdateBandSelection(int from, int to, const CRect& band)
{
    if (band.Width() < kBandThreshold && band.Height() < kBandThreshold)
        return;
    ClearSelection();
    const int gap = GetItemGap();
    const BOOL lines = !IsColumnMode();
    const int bandNear = lines ? band.top : band.left;
    const int bandFar = lines ? band.bottom : band.right;
    to = std::min(to, m_rowCount);
    for (int r = std::max(0, from); r < to; ++r)
    {
        const Item_Tag& t = Row(r);
        const bool remembered = m_remembered.count(r) != 0;
        if (lines && t.kind == kRowGroup && !t.expanded)
        {
            const int last = std::min(r + t.itemCount, m_rowCount - 1);
            for (int k = r + 1; k <= last; ++k)
                if (m_remembered.count(k))
                    SelectItem(k, FALSE, FALSE);
            r = last;
            continue;
        }
        const int rowNear = (lines ? t.bounds.top : t.bounds.left) + gap;
        const int rowFar = (lines ? t.bounds.bottom : t.bounds.right) - gap;
        if (rowFar < bandNear)
        {
            if (remembered)
                SelectItem(r, FALSE, FALSE);
            continue;
        }
        if (rowNear > bandFar)
        {
            for (auto it = m_remembered.lower_bound(r); it != m_remembered.end(); ++it)
                SelectItem(*it, FALSE, FALSE);
            return;
        }
        CRect inset(t.bounds);
        inset.DeflateRect(gap, gap);
        CRect cut;
        if (t.kind == kRowItem && t.shown && cut.IntersectRect(&inset, &band))
        {
            if (!remembered)
                SelectItem(r, FALSE, FALSE);
            else if (m_bandMode != 1)
                m_remembered.erase(r);
            continue;
        }
        if (remembered)
            SelectItem(r, FALSE, FALSE);
    }
}

void CGroupingListCtrl::DrawOverlay(CDC* dc)
{
    if (!m_bandActive)
        return;
    CRect band(m_bandRect);
    ClientToContentRect(band, FALSE);
    if (band.Width() <= kBandThreshold && band.Height() <= kBandThreshold)
        return;
    if (band.Width() > 0 && band.Height() > 0)
    {
        HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
        HBITMAP bitmap = CreateCompatibleBitmap(dc->GetSafeHdc(), band.Width(), band.Height());
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all{0, 0, band.Width(), band.Height()};
        FillSolidRectDC(memory, &all, m_highlight);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, kBandOpacity, 0};
        AlphaBlend(dc->GetSafeHdc(), band.left, band.top, band.Width(), band.Height(), memory, 0, 0, band.Width(),
                   band.Height(), blend);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    HBRUSH frame = CreateSolidBrush(m_highlight);
    FrameRect(dc->GetSafeHdc(), &band, frame);
    DeleteObject(frame);
}

// ---- drop support -------------------------------------------------------------------------------------

void CGroupingListCtrl::DrawInsertMarker(int position, BOOL erase, BOOL after)
{
    if (position == m_rowCount && m_rowCount > 0)
    {
        position = m_rowCount - 1;
        after = TRUE;
    }
    if (!RowInRange(position))
    {
        UpdateWindow();
        return;
    }
    CRect r;
    GetRowRect(position, r, TRUE);
    CRect parts[3];
    if (m_viewMode == 1 || m_viewMode == 2 || m_viewMode == 4)
    {
        const int y = after ? r.bottom : r.top;
        parts[0].SetRect(r.left + 2, y - 1, r.right - 2, y + 1);
        parts[1].SetRect(r.left, y - 2, r.left + 2, y + 2);
        parts[2].SetRect(r.right - 2, y - 2, r.right, y + 2);
    }
    else
    {
        const int x = after ? r.right : r.left;
        parts[0].SetRect(x - 1, r.top, x + 1, r.bottom);
        parts[1].SetRect(x - 2, r.top - 2, x + 2, r.top);
        parts[2].SetRect(x - 2, r.bottom, x + 2, r.bottom + 2);
    }
    if (erase)
    {
        for (const CRect& p : parts)
            InvalidateRect(&p, TRUE);
        UpdateWindow();
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    HBRUSH brush = CreateSolidBrush(kMarkerRed);
    HPEN pen = CreatePen(PS_SOLID, 1, kMarkerRed);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    for (const CRect& p : parts)
        Rectangle(dc, p.left, p.top, p.right, p.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    ::ReleaseDC(m_hWnd, dc);
}

int CGroupingListCtrl::GetLineEndAt(CPoint point)
{
    ClientToContent(point, TRUE);
    if (m_rowCount == 0)
        return 0;
    if (m_firstVisible < 0)
        return m_rowCount;
    int r = m_firstVisible;
    while (r <= m_lastVisible && RowInRange(r))
    {
        const int top = Row(r).bounds.top;
        int end = r;
        while (end + 1 <= m_lastVisible && RowInRange(end + 1) && Row(end + 1).bounds.top == top)
            ++end;
        if (point.y >= top && point.y < Row(r).bounds.bottom)
            return end >= m_lastVisible ? m_rowCount : end;
        r = end + 1;
    }
    return m_rowCount;
}

LRESULT CGroupingListCtrl::OnGetDragImage(WPARAM, LPARAM record)
{
    auto* image = reinterpret_cast<SHDRAGIMAGE*>(record);
    if (!image || !RowInRange(m_pressedRow))
        return 0;
    const CSize size = m_cellSize[0];
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return 0;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, size.cx, size.cy};
    HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND));
    if (background)
        FillRect(memory, &all, background);
    else
        FillSolidRectDC(memory, &all, GetBkColor());
    CDC* dc = CDC::FromHandle(memory);
    DrawItem(dc, CRect(0, 0, size.cx, size.cy), m_pressedRow);
    CString text;
    text.Format(u"%d items", GetSelectedCount());
    const int oldMode = SetBkMode(memory, TRANSPARENT);
    TextOutW(memory, size.cx / 4, size.cy / 4, text, text.GetLength());
    SetBkMode(memory, oldMode);
    SelectObject(memory, old);
    DeleteDC(memory);
    CPoint press = m_pressPoint;
    ClientToContent(press, TRUE);
    image->sizeDragImage = size;
    image->ptOffset = POINT{press.x - Row(m_pressedRow).bounds.left, press.y - Row(m_pressedRow).bounds.top};
    image->hbmpDragImage = bitmap; // the receiver frees it
    image->crColorKey = GetBkColor();
    return 1;
}

// ---- group navigation ---------------------------------------------------------------------------------

void CGroupingListCtrl::UpdateGroupNavigation()
{
    if (!m_grouping || m_rowCount == 0 || m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const int first = m_firstVisible, last = m_lastVisible;
    const Item_Tag& f = Row(first);
    if (f.kind == kRowGroup)
    {
        m_firstGroup = f.groupOrdinal;
        m_firstGroupState = f.expanded && first + f.itemCount > last ? 1 : 4;
    }
    else if (RowInRange(f.groupLink))
    {
        const Item_Tag& h = Row(f.groupLink);
        m_firstGroup = h.groupOrdinal;
        m_firstGroupState = f.groupLink + h.itemCount > last ? 3 : 2;
    }
    const Item_Tag& l = Row(last);
    if (l.kind == kRowGroup)
    {
        m_lastGroup = l.groupOrdinal;
        m_lastGroupState = l.expanded ? 1 : 4;
    }
    else if (RowInRange(l.groupLink))
    {
        const Item_Tag& h = Row(l.groupLink);
        m_lastGroup = h.groupOrdinal;
        m_lastGroupState = last == l.groupLink + h.itemCount ? 4 : 1;
    }
    m_navActive[0] = first > 0;
    m_navActive[2] = m_lastGroup != m_groupCount - 1;
    for (int i : {0, 2})
        if (m_navButtons[i])
            m_navButtons[i]->SetActive(m_navActive[i]);
}

void CGroupingListCtrl::JumpToGroup(BOOL forward)
{
    if (!m_grouping || m_rowCount == 0)
        return;
    const int first = GetFirstVisibleRow();
    if (first < 0)
        return;
    int target;
    if (forward)
    {
        const int header = Row(first).kind == kRowGroup ? first : Row(first).groupLink;
        target = header + Row(header).itemCount + 1;
        if (target <= first || target >= m_rowCount)
            return;
    }
    else
    {
        const int before = first - 1;
        if (before <= 0)
            target = 0;
        else
            target = Row(before).kind == kRowGroup ? before : Row(before).groupLink;
    }
    ScrollToRow(target, FALSE, m_animate);
}

LRESULT CGroupingListCtrl::OnPreviousGroup(WPARAM, LPARAM)
{
    if (m_firstVisible < 0 && m_rowCount > 0)
        UpdateVisibleRange(0, TRUE);
    if (m_firstVisible > 0)
        JumpToGroup(FALSE);
    return 1;
}

LRESULT CGroupingListCtrl::OnNextGroup(WPARAM, LPARAM)
{
    JumpToGroup(TRUE);
    return 1;
}

LRESULT CGroupingListCtrl::ShowTableOfContents(WPARAM, LPARAM)
{
    if (!m_toc || !m_toc->m_hWnd)
        return 1;
    CTOCListBox* list = m_toc->GetList();
    list->ResetContent();
    list->SetItemCapacity(m_groupCount);
    int entries = 0;
    if (m_grouping)
        for (int r = 0; r < m_rowCount; r += Row(r).itemCount + 1)
        {
            CString caption;
            GetGroupCaption(Row(r).groupOrdinal, caption);
            list->AddItem(TOCItem_Tag{r, Row(r).itemCount}, caption);
            ++entries;
        }
    const int height = TableOfContentsHeight(entries);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRect place(client.right - kTocWidth, client.bottom - height, client.right, client.bottom);
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (place.left < vx)
        place.OffsetRect(vx - place.left, 0);
    if (place.top < vy)
    {
        if (client.bottom - vy < vy + vh - client.bottom)
        {
            CRect button(0, 0, 0, 0);
            if (m_navButtons[0] && m_navButtons[0]->m_hWnd)
                m_navButtons[0]->GetWindowRect(&button);
            place.top = button.top;
            place.bottom = std::min(place.top + height, vy + vh);
        }
        else
            place.top = vy;
    }
    m_toc->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
    list->SetRange(m_firstGroup, m_firstGroupState, m_lastGroup, m_lastGroupState);
    list->EnsureRangeVisible();
    list->UpdateArrows();
    m_toc->ShowWindow(SW_SHOWNOACTIVATE);
    return 1;
}

int CGroupingListCtrl::TableOfContentsHeight(int groups)
{
    return std::clamp(kTocEntryHeight * groups, kTocMinHeight, kTocMaxHeight);
}

LRESULT CGroupingListCtrl::OnTocItemChosen(WPARAM row, LPARAM)
{
    ScrollToRow(static_cast<int>(row), FALSE, m_animate);
    if (m_toc && m_toc->m_hWnd)
        m_toc->ShowWindow(SW_HIDE);
    return 1;
}

LRESULT CGroupingListCtrl::OnTocMouseLeft(WPARAM, LPARAM)
{
    if (m_toc && m_toc->m_hWnd)
        m_toc->ShowWindow(SW_HIDE);
    return 0;
}

INT_PTR CGroupingListCtrl::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    if (!m_grouping || !VertBarShown())
        return -1;
    CPoint screen = point;
    ClientToScreen(&screen);
    static constexpr struct
    {
        int id;
        UINT text;
    } kTips[] = {{1, kTipPreviousGroup}, {3, kTipNextGroup}, {2, kTipTableOfContents}};
    for (const auto& tip : kTips)
    {
        const CGroupingButton* button = m_navButtons[tip.id - 1].get();
        if (!button || !button->m_hWnd)
            continue;
        CRect r;
        button->GetWindowRect(&r);
        if (!r.PtInRect(screen))
            continue;
        if (pTI)
        {
            pTI->hwnd = m_hWnd;
            pTI->uId = reinterpret_cast<UINT_PTR>(button->m_hWnd);
            pTI->uFlags |= TTF_IDISHWND;
            m_tipTexts[tip.id - 1] = uitext::ResourceText(tip.text);
            pTI->lpszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(m_tipTexts[tip.id - 1]));
        }
        return tip.id;
    }
    return -1;
}
