// The grouped list's rows, view modes, layouts and selection.

#include "Common/ui/GroupingListCtrl.h"

#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr int kDefaultCell = 75;
constexpr int kAutomatic = -1;
constexpr int kCardHeight = 60;
constexpr int kCardMinWidth = 150;
constexpr int kTextMinWidth = 110;
constexpr int kBaseTextWidth = 35;
constexpr COLORREF kHeaderGrey = RGB(200, 200, 200);
constexpr int kCollapseButtonFar = 25;  // from the header's right edge
constexpr int kCollapseButtonNear = 5;
} // namespace

CGroupingListCtrl::CGroupingListCtrl()
    : m_gapMax(std::min(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))),
      m_background(GetSysColor(COLOR_WINDOW)), m_text(GetSysColor(COLOR_WINDOWTEXT)),
      m_hot(GetSysColor(COLOR_HOTLIGHT)), m_highlight(GetSysColor(COLOR_HIGHLIGHT)),
      m_vertBarWidth(GetSystemMetrics(SM_CXVSCROLL)), m_horzBarHeight(GetSystemMetrics(SM_CYHSCROLL))
{
    for (int mode = 0; mode < kModeCount; ++mode)
        m_cellSize[mode] = CSize(kDefaultCell, kDefaultCell);
    m_cellSize[2] = CSize(kAutomatic, kAutomatic);
    m_cellSize[6] = CSize(1, kCardHeight);
}

CGroupingListCtrl::~CGroupingListCtrl() = default;

// ---- the owner's virtual operations -------------------------------------------------------------

int CGroupingListCtrl::HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset)
{
    ClientToContent(point, TRUE);
    row = -1;
    kind = 0;
    part = 0;
    if (m_firstVisible < 0)
        return -1;
    const int gap = GetItemGap();
    for (int r = m_firstVisible; r <= m_lastVisible && RowInRange(r); ++r)
    {
        const Item_Tag& t = Row(r);
        if (!t.shown)
            continue;
        CRect box(t.bounds);
        if (t.kind == kRowItem && !noInset)
            box.DeflateRect(gap, gap);
        if (!box.PtInRect(point))
            continue;
        row = r;
        kind = t.kind;
        part = t.kind == kRowItem ? HitTestItemPart(point, r) : HitTestHeaderPart(point, r);
        return r;
    }
    return -1;
}

COLORREF CGroupingListCtrl::GetBkColor() { return m_background; }

int CGroupingListCtrl::MeasureItemWidth(int row)
{
    if (!RowInRange(row))
        return 0;
    Row(row).textWidth = kBaseTextWidth;
    return kBaseTextWidth;
}

BOOL CGroupingListCtrl::GetGroupCaption(int, CString&) { return FALSE; }

void CGroupingListCtrl::DrawItem(CDC* dc, const CRect& rect, int row)
{
    if (!RowInRange(row))
        return;
    HGDIOBJ oldFont = m_font ? dc->SelectObject(m_font) : nullptr;
    const Item_Tag& t = Row(row);
    if (t.kind == kRowItem)
    {
        const int gap = GetItemGap();
        HGDIOBJ oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
        dc->Rectangle(rect.left + gap, rect.top + gap, rect.right - gap, rect.bottom - gap);
        dc->SelectObject(oldBrush);
    }
    else
    {
        dc->FillSolidRect(&rect, kHeaderGrey);
        CString caption;
        if (GetGroupCaption(t.groupLink, caption))
        {
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            CRect text(rect);
            dc->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            dc->SetBkMode(oldMode);
        }
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}

int CGroupingListCtrl::HitTestItemPart(CPoint point, int row)
{
    if ((m_viewMode == 0 || m_viewMode == 5) && RowInRange(row))
    {
        CRect inner(m_itemInner);
        inner.OffsetRect(Row(row).bounds.left, Row(row).bounds.top);
        if (inner.PtInRect(point))
            return kPartItemInner;
    }
    return kPartItem;
}

int CGroupingListCtrl::HitTestHeaderPart(CPoint point, int row)
{
    if (!RowInRange(row))
        return kPartHeaderBody;
    const RECT& b = Row(row).bounds;
    const CRect button(b.right - kCollapseButtonFar, b.top + kCollapseButtonNear, b.right - kCollapseButtonNear,
                       b.bottom - kCollapseButtonNear);
    return button.PtInRect(point) ? kPartHeaderButton : kPartHeaderBody;
}

// ---- modes, sizes, colours ----------------------------------------------------------------------

int CGroupingListCtrl::SetViewMode(int mode)
{
    if (mode == m_viewMode)
        return mode;
    if (mode < 0 || mode >= kModeCount)
        return -1;
    const int previous = m_viewMode;
    m_viewMode = mode;
    m_headerShown = mode == 1 || mode == 4;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
    {
        GetClientRect(&client);
        if (m_header.m_hWnd)
        {
            m_header.ShowWindow(m_headerShown ? SW_SHOW : SW_HIDE);
            if (m_headerShown)
                PlaceHeaderCtrl(GetHorzPos());
        }
    }
    m_contentHeight = 0;
    m_rowsPerColumn = -1;
    if (RecalcLayout(client.Width(), client.Height(), FALSE))
    {
        UpdateScrollBars();
        UpdateVisibleRange(0, TRUE);
        RedrawClient();
    }
    return previous;
}

BOOL CGroupingListCtrl::SetItemSize(int width, int height)
{
    // A zero or negative size would be divided by in the column and line counts.
    if (m_viewMode == 1 || m_viewMode == 2 || m_viewMode == 3 || width <= 0 || height <= 0)
        return FALSE;
    const int headerWidth = GetHeaderWidth();
    m_cellSize[0] = CSize(width, height);
    m_cellSize[1] = CSize(headerWidth, GetSystemMetrics(SM_CYSMICON));
    m_cellSize[4] = CSize(headerWidth, height);
    m_cellSize[5] = CSize(width, height);
    Relayout();
    if (m_hWnd)
    {
        SendMessage(GLCM_ITEMSIZECHANGED);
        PostMessage(GLCM_REDRAW);
    }
    return TRUE;
}

void CGroupingListCtrl::SetItemGap(int gap)
{
    if (gap < 1 || gap > m_gapMax)
        return;
    m_itemGap = gap;
    if (m_hWnd)
    {
        SendMessage(GLCM_ITEMSIZECHANGED);
        PostMessage(GLCM_REDRAW);
    }
}

int CGroupingListCtrl::GetItemGap() const
{
    switch (m_viewMode)
    {
    case 1:
    case 2:
    case 4: return 0;
    case 3: return 5;
    default: return m_itemGap;
    }
}

void CGroupingListCtrl::SetColors(COLORREF background, COLORREF text, COLORREF hot, COLORREF highlight)
{
    m_background = background;
    m_text = text;
    m_hot = hot;
    m_highlight = highlight;
    if (m_toc && m_toc->m_hWnd)
    {
        m_toc->SetBackColor(background);
        m_toc->SetTextColor(text);
        m_toc->SetHotColor(hot);
        m_toc->SetBandColor(highlight);
    }
}

void CGroupingListCtrl::SetTocButtonColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow,
                                           COLORREF hotFrame, COLORREF background)
{
    if (m_toc && m_toc->m_hWnd)
        m_toc->SetButtonColors(arrow, face, inactive, hotArrow, hotFrame, background);
}

// ---- layout ---------------------------------------------------------------------------------------

BOOL CGroupingListCtrl::RecalcLayout(int width, int height, BOOL force)
{
    if (width == 0 || height == 0)
        return FALSE;
    return IsColumnMode() ? LayoutColumns(width, height) : RecalcColumns(width, height, force);
}

int CGroupingListCtrl::AvailableWidth(int clientWidth) const
{
    return clientWidth - (VertBarShown() ? m_vertBarWidth : 0);
}

int CGroupingListCtrl::ColumnsInWidth(int width) const
{
    if (m_viewMode == 1 || m_viewMode == 4 || m_viewMode == 6)
        return 1;
    const int cell = CellSize().cx;
    return cell > 0 ? std::max(1, width / cell) : 1;
}

int CGroupingListCtrl::LinesInHeight(int height) const
{
    const int cell = CellSize().cy;
    return cell > 0 ? std::max(1, height / cell) : 1;
}

BOOL CGroupingListCtrl::RecalcColumns(int width, int height, BOOL force)
{
    if (m_rowCount == 0)
        return FALSE;
    const int top = m_headerShown ? kHeaderBarHeight : 0;
    const int viewHeight = height - top;
    const BOOL shown = VertBarShown();
    int available = AvailableWidth(width);
    int columns = ColumnsInWidth(available);
    BOOL laid = FALSE;
    m_lineWidth = available;
    if (m_contentHeight == 0)
    {
        m_columns = columns;
        LayoutGroups(0, top);
        laid = TRUE;
    }
    auto barMustChange = [&] {
        return (!shown && m_contentHeight > viewHeight) || (shown && m_contentHeight < viewHeight);
    };
    if (barMustChange())
    {
        available += shown ? m_vertBarWidth : -m_vertBarWidth;
        columns = ColumnsInWidth(available);
        m_lineWidth = available;
    }
    if (columns == m_columns && !force && m_viewMode != 6)
        return laid;
    m_columns = columns;
    LayoutGroups(0, top);
    if (barMustChange())
    {
        const int corrected = AvailableWidth(width) + (shown ? m_vertBarWidth : -m_vertBarWidth);
        const int again = ColumnsInWidth(corrected);
        if (again != m_columns)
        {
            m_columns = again;
            m_lineWidth = corrected;
            LayoutGroups(0, top);
        }
    }
    return TRUE;
}

void CGroupingListCtrl::LayoutGroups(int row, int top)
{
    int line = m_lineWidth;
    if (line <= 0 && m_hWnd)
    {
        CRect client;
        GetClientRect(&client);
        line = AvailableWidth(client.Width());
    }
    if (m_viewMode == 1 || m_viewMode == 4)
        line = std::max(line, CellSize().cx);
    if (m_viewMode == 6)
    {
        m_cellSize[6].cx = std::max(kCardMinWidth, line);
        line = m_cellSize[6].cx;
    }
    const int cw = CellSize().cx, ch = CellSize().cy;
    const int columns = std::max(1, m_columns);
    auto layItems = [&](int first, int count, int y) {
        int x = 0, col = 0, lineTop = y;
        for (int i = 0; i < count; ++i)
        {
            if (col == columns)
            {
                col = 0;
                x = 0;
                lineTop += ch;
            }
            Item_Tag& t = m_rows[first + i];
            t.bounds = RECT{x, lineTop, x + cw, lineTop + ch};
            t.shown = 1;
            x += cw;
            ++col;
        }
        return count > 0 ? lineTop + ch : y;
    };
    int y = top;
    if (m_grouping)
    {
        for (int r = std::max(0, row); r < m_rowCount; r += Row(r).itemCount + 1)
        {
            Item_Tag& header = m_rows[r];
            header.bounds = RECT{0, y, line, y + m_headerHeight};
            y += m_headerHeight;
            const int count = std::min(header.itemCount, m_rowCount - r - 1);
            if (header.expanded)
                y = layItems(r + 1, count, y);
            else
                for (int i = 1; i <= count; ++i)
                    m_rows[r + i].shown = 0;
        }
    }
    else if (row < m_rowCount)
    {
        y = layItems(std::max(0, row), m_rowCount - std::max(0, row), y);
    }
    m_contentHeight = y;
}

BOOL CGroupingListCtrl::LayoutColumns(int width, int height)
{
    (void)width;
    if (m_rowCount == 0)
        return FALSE;
    if (m_viewMode == 2)
    {
        const int perColumn = std::max(1, height / kTextLineHeight);
        if (perColumn == m_rowsPerColumn)
            return FALSE;
        m_rowsPerColumn = perColumn;
        if (m_cellSize[2].cx == kAutomatic)
        {
            int widest = 0;
            for (int r = 0; r < m_rowCount; ++r)
                widest = std::max(widest, MeasureItemWidth(r));
            m_cellSize[2] = CSize(std::max(kTextMinWidth, widest) + kTextLineHeight, kTextLineHeight);
        }
        const int cw = m_cellSize[2].cx;
        for (int r = 0; r < m_rowCount; ++r)
        {
            Item_Tag& t = m_rows[r];
            const int c = r / perColumn, j = r % perColumn;
            t.bounds = RECT{c * cw, kTextLineHeight * j, c * cw + t.textWidth + kTextLineHeight,
                            kTextLineHeight * (j + 1)};
            t.shown = 1;
        }
        return TRUE;
    }
    m_rowsPerColumn = 1;
    const CSize cell = m_cellSize[5];
    for (int r = 0; r < m_rowCount; ++r)
    {
        Item_Tag& t = m_rows[r];
        t.bounds = RECT{r * cell.cx, 0, (r + 1) * cell.cx, cell.cy};
        t.shown = 1;
    }
    return TRUE;
}

void CGroupingListCtrl::SyncItemWidths()
{
    const CSize base = m_cellSize[0];
    const int headerWidth = GetHeaderWidth();
    m_cellSize[1] = CSize(headerWidth, GetSystemMetrics(SM_CYSMICON));
    m_cellSize[4] = CSize(headerWidth, base.cy);
    m_cellSize[5] = base;
    const int cw = CellSize().cx;
    for (int r = 0; r < m_rowCount; ++r)
        if (Row(r).kind == kRowItem)
            m_rows[r].bounds.right = Row(r).bounds.left + cw;
    StretchGroupHeaders();
}

void CGroupingListCtrl::StretchGroupHeaders()
{
    if (IsColumnMode() || !m_grouping)
        return;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    const int right = std::max(AvailableWidth(client.Width()), CellSize().cx);
    for (int r = 0; r < m_rowCount; r += Row(r).itemCount + 1)
    {
        Item_Tag& header = m_rows[r];
        if (header.kind != kRowGroup)
            break;
        header.bounds.right = right;
        if (!m_hWnd)
            continue;
        CRect box(header.bounds);
        ClientToContentRect(box, FALSE);
        CRect cut;
        if (cut.IntersectRect(&box, &client))
        {
            CRect wide(client.left, box.top, client.right, box.bottom);
            InvalidateRect(&wide, TRUE);
        }
    }
    if (m_hWnd)
        UpdateWindow();
}

void CGroupingListCtrl::DeleteAllItems()
{
    m_rows.RemoveAll();
    m_rowCount = m_itemCount = m_groupCount = 0;
    m_contentHeight = m_columns = m_rowsPerColumn = 0;
    m_editRow = -1;
    m_cellSize[2] = CSize(kAutomatic, kAutomatic);
    m_paintList.clear();
    m_paintList.shrink_to_fit();
    m_firstVisible = m_lastVisible = -1;
    m_selected.clear();
    m_changed.clear();
    m_focusRow = -1;
    m_anchorRow = m_caretRow = 0;
    m_bandActive = FALSE;
    m_bandStart = CPoint(-1, -1);
    m_bandRect.SetRectEmpty();
}

void CGroupingListCtrl::SetAllGroupsExpanded(BOOL expand)
{
    if (!m_grouping || m_rowCount == 0)
        return;
    BOOL changed = FALSE;
    const int value = expand ? 1 : 0;
    for (int r = 0; r < m_rowCount; r += Row(r).itemCount + 1)
        if (Row(r).expanded != value)
        {
            m_rows[r].expanded = value;
            changed = TRUE;
        }
    if (!changed)
        return;
    Relayout();
    RedrawClient();
}

void CGroupingListCtrl::Relayout()
{
    m_contentHeight = 0;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    RecalcLayout(client.Width(), client.Height(), FALSE);
    UpdateScrollBars();
    UpdateVisibleRange(0, TRUE);
}

void CGroupingListCtrl::ToggleGroup(int header)
{
    if (!RowInRange(header) || Row(header).kind != kRowGroup)
        return;
    Item_Tag& h = m_rows[header];
    h.expanded = h.expanded ? 0 : 1;
    const BOOL animate = m_drawReady && m_animate;
    if (h.expanded)
    {
        LayoutGroups(header, Row(header).bounds.top);
        if (animate)
            AnimateGroupToggle(header, TRUE);
    }
    else
    {
        if (animate)
            AnimateGroupToggle(header, FALSE);
        LayoutGroups(header, Row(header).bounds.top);
    }
    UpdateVertScrollBar();
    UpdateVisibleRange(0, TRUE);
    if (!Row(header).expanded)
    {
        RedrawClient();
        return;
    }
    const int last = std::min(header + Row(header).itemCount, m_rowCount - 1);
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    if (Row(last).bounds.bottom - Row(header).bounds.top > client.Height())
        ScrollToRow(header, FALSE, m_animate);
    else
        EnsureVisible(last, m_animate);
    RedrawClient();
}

// ---- selection and focus --------------------------------------------------------------------------

void CGroupingListCtrl::SelectItem(int row, BOOL makeAnchor, BOOL makeCaret)
{
    if (!RowInRange(row) || Row(row).kind != kRowItem || (Row(row).state & GLIS_SELECTED))
        return;
    if (makeAnchor)
        m_anchorRow = row;
    if (makeCaret)
        m_caretRow = row;
    Item_Tag& t = m_rows[row];
    t.state |= GLIS_SELECTED;
    m_selected.insert(row);
    if (t.shown)
        m_changed.insert(row);
    if (m_grouping && RowInRange(t.groupLink) && Row(t.groupLink).kind == kRowGroup)
    {
        ++m_rows[t.groupLink].selectedCount;
        m_changed.insert(t.groupLink);
    }
}

void CGroupingListCtrl::DeselectItem(int row)
{
    if (!RowInRange(row) || !(Row(row).state & GLIS_SELECTED))
        return;
    Item_Tag& t = m_rows[row];
    t.state &= ~GLIS_SELECTED;
    m_selected.erase(row);
    m_changed.insert(row);
    if (m_grouping && RowInRange(t.groupLink) && Row(t.groupLink).kind == kRowGroup)
    {
        --m_rows[t.groupLink].selectedCount;
        m_changed.insert(t.groupLink);
    }
}

void CGroupingListCtrl::SelectRange(int from, int to, BOOL makeAnchor, BOOL makeCaret)
{
    if (makeAnchor)
        m_anchorRow = to;
    if (makeCaret)
        m_caretRow = to;
    const int low = std::max(0, std::min(from, to));
    const int high = std::min(m_rowCount - 1, std::max(from, to));
    for (int r = low; r <= high; ++r)
        if (Row(r).kind == kRowItem && !(Row(r).state & GLIS_SELECTED))
            SelectItem(r, FALSE, FALSE);
}

void CGroupingListCtrl::ClearSelection()
{
    for (int r : m_selected)
    {
        if (!RowInRange(r))
            continue;
        Item_Tag& t = m_rows[r];
        t.state &= ~GLIS_SELECTED;
        m_changed.insert(r);
        if (m_grouping && RowInRange(t.groupLink) && Row(t.groupLink).kind == kRowGroup &&
            Row(t.groupLink).selectedCount != 0)
        {
            m_rows[t.groupLink].selectedCount = 0;
            m_changed.insert(t.groupLink);
        }
    }
    m_selected.clear();
}

void CGroupingListCtrl::SelectAll()
{
    ClearSelection();
    for (int r = 0; r < m_rowCount; ++r)
        if (Row(r).kind == kRowItem)
            SelectItem(r, FALSE, FALSE);
    m_changed.clear();
    if (!m_hWnd)
        return;
    PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
    const CRect area = ListArea();
    InvalidateRect(&area, TRUE);
    UpdateWindow();
}

void CGroupingListCtrl::SelectItemAndNotify(int row, BOOL notify)
{
    SelectItem(row, FALSE, FALSE);
    if (notify)
    {
        InvalidateChangedRows();
        if (m_hWnd)
            PostMessage(GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
    }
}

void CGroupingListCtrl::ClickGroupHeader(int header)
{
    if (!RowInRange(header) || Row(header).kind != kRowGroup)
        return;
    const int count = std::min(Row(header).itemCount, m_rowCount - header - 1);
    if (Row(header).selectedCount != Row(header).itemCount)
    {
        if (!m_pressCtrl)
            ClearSelection();
        m_changed.insert(header);
        SelectRange(header + 1, header + count, FALSE, FALSE);
        m_rows[header].selectedCount = Row(header).itemCount;
        return;
    }
    if (!m_pressCtrl)
        ClearSelection();
    else
        for (int r = header + 1; r <= header + count; ++r)
            DeselectItem(r);
}

void CGroupingListCtrl::SetFocusItem(int row)
{
    if (row == m_focusRow)
        return;
    if (m_hWnd)
        SendMessage(GLCM_FOCUSCHANGING);
    if (RowInRange(m_focusRow))
    {
        m_rows[m_focusRow].state &= ~GLIS_FOCUSED;
        m_changed.insert(m_focusRow);
    }
    if (RowInRange(row))
    {
        m_rows[row].state |= GLIS_FOCUSED;
        m_changed.insert(row);
    }
    m_focusRow = row;
}

void CGroupingListCtrl::SetHotItem(int row)
{
    if (row == m_hotRow)
        return;
    if (RowInRange(m_hotRow))
    {
        m_rows[m_hotRow].state &= ~GLIS_DROPHILITED;
        m_changed.insert(m_hotRow);
    }
    if (RowInRange(row) && Row(row).kind == kRowItem)
    {
        m_rows[row].state |= GLIS_DROPHILITED;
        m_changed.insert(row);
    }
    m_hotRow = row;
}

void CGroupingListCtrl::SetAnchor(int row)
{
    if (RowInRange(row))
        m_anchorRow = m_caretRow = row;
}

int CGroupingListCtrl::GetFocusedItem(int& group, int& item) const
{
    group = item = -1;
    if (m_rowCount == 0 || !RowInRange(m_focusRow))
        return -1;
    const Item_Tag& t = Row(m_focusRow);
    if (t.kind == kRowGroup)
        group = t.groupLink;
    else
    {
        item = t.itemIndex;
        group = GetItemGroup(m_focusRow);
    }
    return m_focusRow;
}

int CGroupingListCtrl::GetNextSelectedItem(int after, int& group, int& item) const
{
    if (m_selected.empty())
        return -1;
    auto it = after < 0 ? m_selected.begin() : m_selected.upper_bound(after);
    if (it == m_selected.end())
        return -1;
    const int row = *it;
    item = Row(row).itemIndex;
    group = GetItemGroup(row);
    return row;
}

int CGroupingListCtrl::GetItemGroup(int row) const
{
    if (!RowInRange(row))
        return -1;
    const Item_Tag& t = Row(row);
    if (t.kind == kRowGroup)
        return t.groupLink;
    return RowInRange(t.groupLink) ? Row(t.groupLink).groupLink : -1;
}

BOOL CGroupingListCtrl::GetRowRect(int row, CRect& rect, BOOL toClient) const
{
    if (!RowInRange(row))
        return FALSE;
    rect = Row(row).bounds;
    if (toClient)
        ClientToContentRect(rect, FALSE);
    return TRUE;
}

void CGroupingListCtrl::ClientToContent(CPoint& point, BOOL toContent) const
{
    const int sign = toContent ? 1 : -1;
    point.x += sign * GetHorzPos();
    point.y += sign * GetVertPos();
}

void CGroupingListCtrl::ClientToContentRect(CRect& rect, BOOL toContent) const
{
    const int sign = toContent ? 1 : -1;
    rect.OffsetRect(sign * GetHorzPos(), sign * GetVertPos());
}

int CGroupingListCtrl::GetHeaderWidth() const
{
    if (!m_header.m_hWnd)
        return 0;
    int width = 0;
    const int n = m_header.GetItemCount();
    for (int i = 0; i < n; ++i)
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        if (m_header.GetItem(i, &item))
            width += item.cxy;
    }
    return width;
}

void CGroupingListCtrl::InvalidateChangedRows()
{
    if (m_hWnd)
        for (int r : m_changed)
        {
            CRect box;
            if (GetRowRect(r, box, TRUE))
                InvalidateRect(&box, FALSE);
        }
    m_changed.clear();
}

void CGroupingListCtrl::RedrawClient()
{
    if (!m_hWnd)
        return;
    const CRect area = ListArea();
    InvalidateRect(&area, TRUE);
    UpdateWindow();
}
