// The grouped list's window: creation, the visible range, painting, the two
// scroll bars and every way of scrolling, resizing, the column header and
// the group collapse and expand animation.

#include "Common/ui/GroupingListCtrl.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/MemDC.h"
#include "Common/ui/WheelRedirection.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
const WCHAR kClassName[] = u"VorGroupingList";
// Goes both into cbSize and into the SystemParametersInfoW call, which expects the two to agree.
constexpr int kMetricsSize = 500;
constexpr int kSmoothJump = 8;        // shorter scrolls jump in one frame
// Raised to kSmoothGrowth before its first use, so the first frame of a smooth scroll moves 19
// pixels, not 10.
constexpr double kSmoothFirstStep = 10;
// An exponent, not a factor: successive steps run 19, 48, 157. Slowing down uses its inverse.
constexpr double kSmoothGrowth = 1.3;
constexpr double kSlideGrowth = 1.1;
constexpr double kAccelerateShare = 0.75;
// Pixels moved by one arrow click outside column mode; in column mode an arrow moves by a whole
// column.
constexpr int kHorzLine = 10;

// A 32-bit top-down DIB selected into a memory DC: one animation frame.
class FrameSurface
{
public:
    // On an empty size or a failed bitmap dc stays null, and callers must test it before drawing.
    FrameSurface(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return;
        BITMAPINFO bi{};
        // The negative height makes the bitmap top-down, so row 0 of the bits is the top line.
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap)
        {
            dc = CreateCompatibleDC(nullptr);
            old = SelectObject(dc, bitmap);
        }
    }
    ~FrameSurface()
    {
        if (dc)
        {
            // The bitmap has to leave the DC first: GDI does not delete a bitmap that is still
            // selected.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    // The object owns its GDI handles, so a copy would delete them twice.
    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;
    HDC dc = nullptr;

private:
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// One motion of the group animation: a speed that grows faster than
// exponentially over the first three quarters of the travel, then shrinks.
struct Motion
{
    // Pixels to travel in all. The caller adds the steps to covered; Advance only reads it.
    int total = 0;
    int covered = 0;
    double speed = 1.0;
    bool Done() const { return covered >= total; }
    // The next step, at least one pixel.
    int Advance()
    {
        if (covered <= kAccelerateShare * total)
            speed += std::pow(speed, kSlideGrowth);
        else
            speed = std::max(1.0, speed - std::pow(speed, 1.0 / kSlideGrowth));
        return std::max(1, static_cast<int>(speed));
    }
};
} // namespace

BEGIN_MESSAGE_MAP(CGroupingListHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CGroupingListHeaderCtrl::OnPaint()
{
    // The control paints its columns first; the code below adds only the strip to the right of the
    // last one.
    Default();
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect client;
    GetClientRect(&client);
    const int count = GetItemCount();
    int right = client.left;
    if (count > 0)
    {
        CRect last;
        // Dragging can reorder columns, so the rightmost one is found by its display order, not by
        // its index.
        if (GetItemRect(OrderToIndex(count - 1), &last))
            right = last.right;
    }
    HDC dc = ::GetDC(m_hWnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    // One past the last column index, so the parent's WM_DRAWITEM handler can tell this strip from
    // a real column.
    dis.itemID = static_cast<UINT>(count);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = 0;
    dis.hwndItem = m_hWnd;
    dis.hDC = dc;
    dis.rcItem = RECT{right, client.top, client.right, client.bottom};
    dis.itemData = 0;
    parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    ::ReleaseDC(m_hWnd, dc);
}

// The vertical bar is a child control and the horizontal one belongs to the window, yet both
// report here, through WM_VSCROLL and WM_HSCROLL.
BEGIN_MESSAGE_MAP(CGroupingListCtrl, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_GETDLGCODE()
ON_MESSAGE(GLCM_COLUMNWIDTH, OnColumnWidth)
ON_MESSAGE(GLCM_REDRAW, OnRedrawRequest)
ON_MESSAGE(GLCM_INVALIDATEROW, OnInvalidateRow)
ON_MESSAGE(WM_TOC_ITEMCHOSEN, OnTocItemChosen)
ON_MESSAGE(WM_TOC_MOUSELEFT, OnTocMouseLeft)
ON_MESSAGE(kGroupingUp, OnPreviousGroup)
ON_MESSAGE(kGroupingBall, ShowTableOfContents)
ON_MESSAGE(kGroupingDown, OnNextGroup)
ON_REGISTERED_MESSAGE(RegisterWindowMessageW(kShellGetDragImageMessage), OnGetDragImage)
END_MESSAGE_MAP()

BOOL CGroupingListCtrl::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    WNDCLASSW wc{};
    const HINSTANCE instance = AfxGetInstanceHandle();
    // Starts from the class the base chose, when it can be found, and registers a copy of it under
    // this control's name. Only if that lookup fails is a plain class built by hand.
    if (!cs.lpszClass || !GetClassInfoW(instance, cs.lpszClass, &wc))
    {
        wc = WNDCLASSW{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    }
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc); // fails harmlessly when the class exists
    cs.lpszClass = kClassName;
    return TRUE;
}

int CGroupingListCtrl::OnCreate(LPCREATESTRUCTW cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // With the redraw styles set, Windows would invalidate the whole client area on each size
    // change; OnSize does its own redrawing. This is a class setting, so it applies to every
    // window of the class.
    const ULONG_PTR style = GetClassLongPtrW(m_hWnd, GCL_STYLE);
    SetClassLongPtrW(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(style & ~(CS_HREDRAW | CS_VREDRAW)));
    RegisterWheelWindow(m_hWnd);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kMetricsSize;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kMetricsSize, &metrics, 0))
        m_font = CreateFontIndirectW(&metrics.lfMenuFont);

    m_vertBar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_VERT | SBS_RIGHTALIGN, CRect(0, 0, 10, 10), this,
                     kScrollBarId);
    m_vertBar.SetScrollPos(0, FALSE);
    // Stays hidden until UpdateVertScrollBar finds content tall enough to need it.
    m_vertBar.ShowWindow(SW_HIDE);

    CRect client;
    GetClientRect(&client);
    m_header.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_TOP | HDS_BUTTONS | HDS_HOTTRACK | HDS_DRAGDROP |
                        HDS_FULLDRAG,
                    CRect(client.left, client.top, client.right, client.top + kHeaderBarHeight), this, kHeaderId);
    if (m_font)
        ::SendMessageW(m_header.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_header.ShowWindow(m_headerShown ? SW_SHOW : SW_HIDE);

    // The buttons start without WS_VISIBLE and with an empty rectangle; UpdateVertScrollBar places
    // and shows them. Button id n sits in slot n - 1, and that method relies on it.
    for (int id = 1; id <= 3; ++id)
    {
        auto button = std::make_unique<CGroupingButton>(this);
        button->SetGlyph(id);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW | (id == 1 ? BS_LEFTTEXT : 0);
        button->Create(u"", style, CRect(0, 0, 0, 0), this, static_cast<UINT>(id));
        m_navButtons[id - 1] = std::move(button);
    }

    m_toc = std::make_unique<CTOCWnd>(m_hWnd);
    // Kept topmost but hidden, and SWP_NOACTIVATE leaves the focus where it is.
    if (m_toc->Create(this))
        ::SetWindowPos(m_toc->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    EnableToolTips(TRUE);
    // Frames are composed off screen and copied through a window DC.
    m_drawReady = TRUE;
    return 0;
}

void CGroupingListCtrl::OnDestroy()
{
    UnregisterWheelWindow(m_hWnd);
    // Items go while the window, its child controls and the buttons still exist; the base handler
    // runs last.
    DeleteAllItems();
    m_drawReady = FALSE;
    if (m_font)
    {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    for (auto& button : m_navButtons)
    {
        if (button && button->m_hWnd)
            button->DestroyWindow();
        button.reset();
    }
    if (m_toc && m_toc->m_hWnd)
        m_toc->DestroyWindow();
    m_toc.reset();
    CWnd::OnDestroy();
}

// Inside a dialog this sends the arrow keys to the list instead of letting them move the focus to
// another control.
UINT CGroupingListCtrl::OnGetDlgCode() { return DLGC_WANTARROWS; }

// ---- positions ------------------------------------------------------------------------------------

int CGroupingListCtrl::GetVertPos() const { return m_vertBar.m_hWnd ? m_vertBar.GetScrollPos() : 0; }

// The horizontal position lives in the window's own bar, the vertical one in the m_vertBar child.
// Neither is cached in a member, so the bars are the only record of the scroll position.
int CGroupingListCtrl::GetHorzPos() const { return m_hWnd ? ::GetScrollPos(m_hWnd, SB_HORZ) : 0; }

// Goes by the range, not by the window's visibility: UpdateVertScrollBar sets m_vertMax to 0
// whenever no bar is needed. Layout code can therefore ask before the bar has been shown or
// hidden.
BOOL CGroupingListCtrl::VertBarShown() const { return m_vertMax != 0; }

void CGroupingListCtrl::SetVertPos(int pos, BOOL redraw)
{
    // With a content height of 1000 and a page of 300 the position stays within 0 to 700. Without
    // a bar both values are 0 and each request ends at 0. Callers may pass a target outside the
    // range, but must read the position back to learn where it landed.
    pos = std::clamp(pos, 0, std::max(0, m_vertMax - m_vertPage));
    if (m_vertBar.m_hWnd)
        m_vertBar.SetScrollPos(pos, redraw);
}

void CGroupingListCtrl::SetHorzPos(int pos)
{
    pos = std::clamp(pos, 0, std::max(0, m_horzMax - m_horzPage));
    if (m_hWnd)
        ::SetScrollPos(m_hWnd, SB_HORZ, pos, TRUE);
}

// The part of the client area left for rows, in client coordinates: below the column header and
// left of the vertical bar. It is empty before the window exists.
CRect CGroupingListCtrl::ListArea() const
{
    CRect area(0, 0, 0, 0);
    if (!m_hWnd)
        return area;
    GetClientRect(&area);
    if (m_headerShown)
        area.top += kHeaderBarHeight;
    if (VertBarShown())
        area.right -= m_vertBarWidth;
    return area;
}

// The visible part in content coordinates, the system row bounds use, so the two compare directly.
// Unlike ListArea it does not take off the vertical bar's width.
CRect CGroupingListCtrl::View() const
{
    CRect view(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&view);
    if (m_headerShown)
        view.top += kHeaderBarHeight;
    ClientToContentRect(view, TRUE);
    return view;
}

void CGroupingListCtrl::PlaceHeaderCtrl(int hpos)
{
    if (!m_header.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // The header scrolls by moving the whole control: at position 40 its left edge is at -40. It
    // is at least as wide as the client, so the strip past the last column is covered too.
    m_header.MoveWindow(-hpos, 0, std::max(GetHeaderWidth(), client.Width()), kHeaderBarHeight);
}

// ---- the visible range ----------------------------------------------------------------------------

namespace
{
// Set while the visible range is told: a listener asking for the first
// visible row of a view that shows none (a list 0 pixels high) gets -1
// instead of the range computed and told again without end.
thread_local bool visibleRangeTold = false;
} // namespace

// Finds the first and last row that meet the view and tells the window about it. A forward scan
// must start at or above the first visible row, a backward scan at or below the last, because rows
// on the far side of start are not looked at. A negative start or an empty list leaves the old
// range as it is; a scan that meets nothing leaves both ends at -1.
void CGroupingListCtrl::UpdateVisibleRange(int start, BOOL forward)
{
    if (start < 0 || m_rowCount == 0)
        return;
    start = std::min(start, m_rowCount - 1);
    m_firstVisible = m_lastVisible = -1;
    const CRect view = View();
    auto meets = [&](const RECT& b) {
        // Edges are half open: a row that ends exactly at the top of the view does not count as
        // visible.
        return b.left < view.right && view.left < b.right && b.top < view.bottom && view.top < b.bottom;
    };
    if (forward)
    {
        for (int r = start; r < m_rowCount; ++r)
        {
            const Item_Tag& t = Row(r);
            // Hidden rows are passed over but can still lie between the first and last visible
            // row, so users of the range must test shown again, as OnPaint does.
            if (!t.shown || t.bounds.bottom <= view.top)
                continue;
            // Stopping here relies on rows lying in content order: once one starts below the view,
            // the later ones do too.
            if (t.bounds.top >= view.bottom)
                break;
            if (meets(t.bounds))
            {
                if (m_firstVisible < 0)
                    m_firstVisible = r;
                m_lastVisible = r;
            }
        }
    }
    else
    {
        for (int r = start; r >= 0; --r)
        {
            const Item_Tag& t = Row(r);
            if (!t.shown || t.bounds.top >= view.bottom)
                continue;
            if (t.bounds.bottom <= view.top)
                break;
            if (meets(t.bounds))
            {
                if (m_lastVisible < 0)
                    m_lastVisible = r;
                m_firstVisible = r;
            }
        }
    }
    UpdateGroupNavigation();
    if (m_hWnd)
    {
        // Only the outermost call clears the flag. If a listener causes a nested update, outer is
        // false there and the flag stays set until the first call is done.
        const bool outer = !visibleRangeTold;
        visibleRangeTold = true;
        // Sent, so listeners react before the caller goes on; the posted message that follows
        // arrives once the current work is done.
        SendMessage(GLCM_VISIBLERANGE);
        visibleRangeTold = !outer;
        PostMessage(GLCM_VISIBLERANGEPOSTED);
    }
}

// Updates the range after a move, starting from the old one. Moving down, no row above the old
// first row can come into view, so the scan starts there; moving up it starts at the old last row.
// With no old range it starts at the end of the list that suits the direction. The direction must
// match the real movement, or rows are missed.
void CGroupingListCtrl::Rescan(BOOL down)
{
    int start = down ? m_firstVisible : m_lastVisible;
    if (start < 0)
        start = down ? 0 : m_rowCount - 1;
    UpdateVisibleRange(start, down);
}

int CGroupingListCtrl::ScanStartAbove(int row) const
{
    // Rows lie in content order, so the scan can start at the last row above
    // the view instead of at row 0.
    const int top = View().top;
    // Hidden rows do not end the walk; only a shown row that ends at or above the view's top does.
    // With several rows on a line this also takes in the neighbours to the left of the given row.
    while (row > 0 && (!Row(row - 1).shown || Row(row - 1).bounds.bottom > top))
        --row;
    return row;
}

// Computes the range on demand when there is none, which also sends the range messages. Callers
// must still expect -1, for an empty list or a view that meets no row.
int CGroupingListCtrl::GetFirstVisibleRow()
{
    if (m_firstVisible < 0 && m_rowCount > 0 && !visibleRangeTold)
        UpdateVisibleRange(0, TRUE);
    return m_firstVisible;
}

BOOL CGroupingListCtrl::IsRowFullyVisible(int row) const
{
    // A row that does not exist counts as visible, so there is nothing to scroll to.
    if (!RowInRange(row))
        return TRUE;
    const CRect view = View();
    const RECT& b = Row(row).bounds;
    const bool vertical = b.top >= view.top && b.bottom <= view.bottom;
    const bool horizontal = b.left >= view.left && b.right <= view.right;
    // Only the scrolling direction counts in these modes. A row wider than the window would
    // otherwise never pass as fully visible in modes 1 and 4.
    if (m_viewMode == 1 || m_viewMode == 4)
        return vertical;
    if (m_viewMode == 2)
        return horizontal;
    return vertical && horizontal;
}

// ---- painting ---------------------------------------------------------------------------------------

BOOL CGroupingListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGroupingListCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Everything is drawn into this buffer, and OnEraseBkgnd does nothing, so no bare background
    // shows between erasing and drawing.
    CBufferMemDC buffer(&paint, client, GetBkColor());
    if (m_itemCount > 0 && m_firstVisible >= 0)
    {
        CRect content(client);
        ClientToContentRect(content, TRUE);
        m_paintList.clear();
        for (int r = m_firstVisible; r <= m_lastVisible && RowInRange(r); ++r)
        {
            const Item_Tag& t = Row(r);
            CRect cut;
            if (t.shown && cut.IntersectRect(&t.bounds, &content))
                m_paintList.push_back(r);
        }
        // Rows move to the client by the scroll position, read once.
        const CPoint toClient(-GetHorzPos(), -GetVertPos());
        const auto drawRow = [&](int r) {
            CRect box(Row(r).bounds);
            box.OffsetRect(toClient);
            if (!box.IsRectEmpty())
                DrawItem(&buffer, box, r);
        };
        BOOL focusCollected = FALSE;
        for (int r : m_paintList)
        {
            if (r == m_focusRow)
                focusCollected = TRUE;
            else
                drawRow(r);
        }
        // The focused row comes last, so what it draws lies over any neighbour it overlaps.
        if (focusCollected)
            drawRow(m_focusRow);
        m_paintList.clear();
    }
    // Drawn even when the list is empty, and above all the rows.
    DrawOverlay(&buffer);
}

LRESULT CGroupingListCtrl::OnRedrawRequest(WPARAM, LPARAM)
{
    RedrawClient();
    return 0;
}

LRESULT CGroupingListCtrl::OnInvalidateRow(WPARAM row, LPARAM)
{
    CRect box;
    // The row number comes from a message and may be out of date; nothing is invalidated unless
    // GetRowRect succeeds.
    if (GetRowRect(static_cast<int>(row), box, TRUE))
        InvalidateRect(&box, FALSE);
    return 0;
}

// ---- scroll bars ------------------------------------------------------------------------------------

void CGroupingListCtrl::UpdateScrollBars()
{
    // The vertical bar must come first: the horizontal range depends on whether it is shown.
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
}

// Sets the range from the content height, then places the bar and, for a grouped list, the three
// buttons below it. In column mode, or with no rows, the bar and buttons are hidden and the range
// is zero.
void CGroupingListCtrl::UpdateVertScrollBar()
{
    if (!m_hWnd || !m_vertBar.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // Read before m_vertMax changes, since VertBarShown goes by that value.
    const BOOL wasShown = VertBarShown();
    auto hideButtons = [&] {
        for (auto& button : m_navButtons)
            if (button && button->m_hWnd)
                button->ShowWindow(SW_HIDE);
    };
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (IsColumnMode() || m_rowCount == 0)
    {
        m_vertMax = m_vertPage = 0;
        m_vertBar.SetScrollInfo(&info, TRUE);
        m_vertBar.ShowWindow(SW_HIDE);
        hideButtons();
        m_vertBar.MoveWindow(client.right - m_vertBarWidth, 0, m_vertBarWidth, client.Height());
        return;
    }
    // Equal heights also show the bar: content and client both 300 give a range of 300, a page of
    // 300 and position 0 as the only one.
    if (m_contentHeight >= client.Height())
    {
        m_vertMax = m_contentHeight;
        m_vertPage = client.Height();
    }
    else
        m_vertMax = m_vertPage = 0;
    info.nMax = m_vertMax;
    info.nPage = static_cast<UINT>(m_vertPage);
    m_vertBar.SetScrollInfo(&info, TRUE);
    // The range may have shrunk below the current position, which would leave the view past the
    // end of the content.
    if (GetVertPos() > std::max(0, m_vertMax - m_vertPage))
        SetVertPos(m_vertMax - m_vertPage);
    m_vertBar.ShowWindow(m_vertMax ? SW_SHOW : SW_HIDE);
    if (m_grouping && m_vertMax)
    {
        m_vertBar.MoveWindow(client.right - m_vertBarWidth, 0, m_vertBarWidth,
                             std::max(0, client.Height() - kNavAreaHeight));
        for (int id = 1; id <= 3; ++id)
            if (CGroupingButton* button = m_navButtons[id - 1].get(); button && button->m_hWnd)
            {
                // The buttons stack from the top of the reserved strip: id 1 at its top, id 2 one
                // button height lower, id 3 two.
                button->MoveWindow(client.right - m_vertBarWidth,
                                   client.bottom - kNavAreaHeight + (id - 1) * kNavButtonHeight, m_vertBarWidth,
                                   kNavButtonHeight);
                button->ShowWindow(SW_SHOW);
            }
    }
    else
    {
        hideButtons();
        m_vertBar.MoveWindow(client.right - m_vertBarWidth, 0, m_vertBarWidth, client.Height());
    }
    // The bar takes width from the list, so group headers are stretched again when it appears or
    // goes.
    if (wasShown != VertBarShown())
        StretchGroupHeaders();
}

void CGroupingListCtrl::UpdateHorzScrollBar()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize cell = CellSize();
    int content = 0;
    // These modes are one cell wide. The vertical bar covers the right edge of the client area, so
    // its width is added to let the last pixels scroll clear of it.
    if (m_viewMode == 1 || m_viewMode == 4 || m_viewMode == 6)
        content = cell.cx + (VertBarShown() ? m_vertBarWidth : 0);
    else if (m_rowCount > 0 && IsColumnMode() && m_rowsPerColumn > 0 && cell.cx > 0)
    {
        // Rounds up to whole columns: 10 rows at 4 a column make (10 + 3) / 4 = 3 columns, 300
        // pixels at a width of 100. In a 250 pixel client the remainder 50 is added, giving 350
        // and a last position of 350 - 250 = 100. The last position is thus always a column edge.
        content = (m_rowCount + m_rowsPerColumn - 1) / m_rowsPerColumn * cell.cx;
        if (client.Width() < content)
            content += client.Width() % cell.cx;
    }
    if (content <= client.Width())
        m_horzMax = m_horzPage = 0;
    else
    {
        m_horzMax = content;
        m_horzPage = client.Width();
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, m_horzMax, static_cast<UINT>(m_horzPage), 0, 0};
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    if (GetHorzPos() > std::max(0, m_horzMax - m_horzPage))
        SetHorzPos(m_horzMax - m_horzPage);
}

// ---- scrolling --------------------------------------------------------------------------------------

void CGroupingListCtrl::ScrollToRow(int row, BOOL repaint, BOOL smooth)
{
    if (!RowInRange(row))
        return;
    const int top = Row(row).bounds.top;
    if (top != GetVertPos())
    {
        const int limit = std::max(0, m_vertMax - m_vertPage);
        int target = top - (m_headerShown ? kHeaderBarHeight : 0);
        // The row lies too near the end to reach the top of the view. The view then shows the end
        // of the list, and scanning back from the last row is the shorter way.
        const BOOL cut = target > limit;
        target = std::clamp(target, 0, limit);
        if (smooth)
        {
            // The smooth path updates the range and redraws on each of its own frames.
            SmoothScrollTo(target);
            return;
        }
        SetVertPos(target);
        if (cut)
            UpdateVisibleRange(m_rowCount - 1, FALSE);
        else
            UpdateVisibleRange(ScanStartAbove(row), TRUE);
        RedrawClient();
    }
    else if (repaint)
    {
        RedrawClient();
        if (m_vertBar.m_hWnd)
            m_vertBar.Invalidate();
    }
}

// Scrolls by the least amount that brings the row into view, and returns TRUE only when it had to
// act.
BOOL CGroupingListCtrl::EnsureVisible(int row, BOOL smooth)
{
    if (!RowInRange(row) || IsRowFullyVisible(row))
        return FALSE;
    const CRect view = View();
    const RECT& b = Row(row).bounds;
    if (IsColumnMode())
    {
        const int old = GetHorzPos();
        SetHorzPos(b.left < view.left ? b.left : old + (b.right - view.right));
        // Goes by the position reached, not the one asked for, since SetHorzPos may have limited
        // it.
        Rescan(GetHorzPos() > old);
        RedrawClient();
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    const int old = GetVertPos();
    // A row above the view goes to the top, just under the column header; one below goes to the
    // bottom edge. A row ending at 520 in a 300 pixel client gives 520 - 300 = 220.
    const int target = b.top < view.top ? b.top - (m_headerShown ? kHeaderBarHeight : 0) : b.bottom - client.Height();
    if (smooth)
    {
        // SmoothScrollTo steps until it lands on its target, so the target must be a position the
        // bar can take.
        SmoothScrollTo(std::clamp(target, 0, std::max(0, m_vertMax - m_vertPage)));
        return TRUE;
    }
    SetVertPos(target);
    Rescan(GetVertPos() > old);
    RedrawClient();
    return TRUE;
}

// Scrolls in frames that speed up over the first half of the distance and slow down over the
// second. It runs to the end before returning and drives the redraws itself, with no timer. For
// 200 pixels from 0 the frames land on 19, 67, 100, 133, 182 and 200.
void CGroupingListCtrl::SmoothScrollTo(int position)
{
    const int current = GetVertPos();
    if (position == current)
        return;
    const int distance = std::abs(position - current);
    const BOOL down = position > current;
    const int sign = down ? 1 : -1;
    int at = current;
    auto frame = [&](int p) {
        // Frames never pass the target; the last one lands on it.
        at = down ? std::min(p, position) : std::max(p, position);
        SetVertPos(at);
        Rescan(down);
        RedrawClient();
        if (onScrollFrame)
            onScrollFrame(GetVertPos());
    };
    if (distance < kSmoothJump)
    {
        frame(position);
        return;
    }
    const int half = distance / 2;
    int moved = 0;
    double step = std::pow(kSmoothFirstStep, kSmoothGrowth);
    int s = static_cast<int>(step);
    while (half >= moved + s)
    {
        frame(at + sign * s);
        moved += s;
        step = std::pow(step, kSmoothGrowth);
        s = static_cast<int>(step);
    }
    // What is left before the midpoint is too short for the next step. It is drawn once up to the
    // middle and once beyond it, so both halves mirror each other: 33 pixels in the example, to
    // 100 and 133.
    const int r = half - moved;
    frame(at + sign * r);
    frame(at + sign * r);
    step = std::pow(step, 1.0 / kSmoothGrowth);
    s = static_cast<int>(step);
    // Counts where the next frame would land, one step ahead of what is drawn. A step that would
    // reach the target is left out, and the closing frame(position) takes its place.
    int covered = half + r + s;
    while (covered < distance)
    {
        frame(at + sign * static_cast<int>(step + 0.5));
        step = std::pow(step, 1.0 / kSmoothGrowth);
        covered += static_cast<int>(step);
    }
    frame(position);
}

// The first shown row that starts at or below this row's bottom, which skips neighbours on the
// same line. On the last line it returns the row itself, so the caller stays put.
int CGroupingListCtrl::LineBelow(int row) const
{
    const int bottom = Row(row).bounds.bottom;
    for (int r = row + 1; r < m_rowCount; ++r)
        if (Row(r).shown && Row(r).bounds.top >= bottom)
            return r;
    return row;
}

// Walking back first meets the end of the line above; LineStart then goes to its first row. On the
// top line the row itself is returned.
int CGroupingListCtrl::LineAbove(int row) const
{
    const int top = Row(row).bounds.top;
    int found = -1;
    for (int r = row - 1; r >= 0; --r)
        if (Row(r).shown && Row(r).bounds.bottom <= top)
        {
            found = r;
            break;
        }
    if (found < 0)
        return row;
    return LineStart(found);
}

// Rows of one line share the same top and follow each other in the list.
int CGroupingListCtrl::LineStart(int row) const
{
    const int top = Row(row).bounds.top;
    int r = row;
    while (r > 0 && Row(r - 1).shown && Row(r - 1).bounds.top == top)
        --r;
    return r;
}

void CGroupingListCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    if (m_rowCount == 0)
        return;
    const int pos = GetVertPos();
    const int limit = m_vertMax - m_vertPage;
    switch (code)
    {
    case SB_LINEUP:
    {
        if (pos <= 0)
            return;
        const int first = GetFirstVisibleRow();
        if (first < 0)
            return;
        // A first row that is cut off at the top is brought fully into view before the list moves
        // on to the line above.
        const int target = Row(first).bounds.top >= pos ? LineAbove(first) : first;
        m_firstVisible = target;
        ScrollToRow(target, FALSE, FALSE);
        return;
    }
    case SB_LINEDOWN:
    {
        if (pos >= limit)
            return;
        const int first = GetFirstVisibleRow();
        if (first < 0)
            return;
        const int target = LineBelow(first);
        m_firstVisible = target;
        ScrollToRow(target, FALSE, FALSE);
        return;
    }
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    {
        SetRedraw(FALSE);
        const int target = PageTarget(GetFirstVisibleRow(), code == SB_PAGEDOWN);
        SetRedraw(TRUE);
        // Repaint is asked for because drawing was switched off during the search: even if the
        // target is already at the top, the list and the bar are redrawn. A target of -1 means
        // there is nowhere to page to.
        if (target != -1)
            ScrollToRow(target, TRUE, FALSE);
        return;
    }
    case SB_THUMBTRACK:
    {
        // SIF_TRACKPOS gives the full 32-bit thumb position; the one in the scroll message has
        // only 16 bits.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        m_vertBar.GetScrollInfo(&info, SIF_TRACKPOS);
        const int track = std::min(info.nTrackPos, m_vertMax);
        if (track == pos)
            return;
        SetVertPos(track);
        Rescan(track > pos);
        RedrawClient();
        return;
    }
    // Dragging has already moved the view, so the codes sent when the thumb is released need no
    // work.
    default: return;
    }
}

// Puts the row's left edge at the left of the view. The scan starts at row 0 because the jump may
// go either way and callers may have changed m_firstVisible beforehand.
void CGroupingListCtrl::ScrollRowToLeft(int row)
{
    if (!RowInRange(row))
        return;
    SetHorzPos(std::max<int>(0, Row(row).bounds.left));
    UpdateVisibleRange(0, TRUE);
    UpdateVisibleRange(std::max(0, m_firstVisible), TRUE);
    RedrawClient();
}

void CGroupingListCtrl::OnHScroll(UINT code, UINT, CScrollBar*)
{
    const int pos = GetHorzPos();
    const int limit = m_horzMax - m_horzPage;
    // Outside column mode the list moves by pixels and the column header has to follow; column
    // mode moves by whole columns, further down.
    if (!IsColumnMode())
    {
        int target = pos;
        switch (code)
        {
        case SB_LINELEFT: target = pos - kHorzLine; break;
        case SB_LINERIGHT: target = pos + kHorzLine; break;
        case SB_PAGELEFT: target = pos - m_horzPage; break;
        case SB_PAGERIGHT: target = pos + m_horzPage; break;
        case SB_THUMBTRACK:
        {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
            if (info.nTrackPos == pos)
                return;
            target = info.nTrackPos;
            break;
        }
        default: return;
        }
        SetHorzPos(std::clamp(target, 0, std::max(0, limit)));
        if (!m_headerShown)
            PostMessage(GLCM_REDRAW);
        else
        {
            const CRect area = ListArea();
            InvalidateRect(&area, TRUE);
            // Paints the rows at the new position at once, before the header control is moved to
            // match.
            UpdateWindow();
            PlaceHeaderCtrl(GetHorzPos());
        }
        return;
    }
    if (m_rowCount == 0 || m_rowsPerColumn <= 0)
        return;
    const int first = std::max(0, GetFirstVisibleRow());
    const int column = m_rowsPerColumn;
    const int cellWidth = std::max<LONG>(1, CellSize().cx);
    int target = -1;
    switch (code)
    {
    case SB_LINELEFT:
        if (pos <= 0)
            return;
        // A column cut off at the left is first brought fully into view; otherwise the row one
        // column earlier is taken. With 4 rows a column and row 8 first, that is row 4.
        target = first;
        if (Row(first).bounds.left >= pos && first - column >= 0)
            target = first - column;
        break;
    case SB_LINERIGHT:
        if (pos >= limit)
            return;
        target = std::min(first + column, m_rowCount - 1);
        break;
    case SB_PAGELEFT:
    case SB_PAGERIGHT:
        // The window's own bar is not drawn here, so the pointer is never
        // beyond its thumb: paging goes by the page target.
        target = PageTarget(first, code == SB_PAGERIGHT);
        if (target == -1)
            return;
        break;
    case SB_THUMBTRACK:
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
        const int d = info.nTrackPos - pos;
        target = first;
        // The list moves only when the thumb is more than one column width from the current
        // position; smaller drags are ignored until they add up.
        if (d > cellWidth)
        {
            const int columns = d / cellWidth;
            if (columns >= 2)
                target += columns * column;
            target = std::min(target + column, m_rowCount - 1);
        }
        else if (-d > cellWidth)
        {
            const int columns = -d / cellWidth;
            if (columns >= 2)
                target = std::max(0, target - columns * column);
            if (target - column >= 0)
                target -= column;
        }
        else
            return;
        break;
    }
    default: return;
    }
    m_firstVisible = target;
    ScrollRowToLeft(target);
}

// Only the sign of delta counts, so each message moves one step. With Shift held the message is
// taken but nothing scrolls.
BOOL CGroupingListCtrl::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (flags & MK_SHIFT)
        return TRUE;
    if (VertBarShown())
    {
        if (m_viewMode == 1)
        {
            // Stays in force if the system setting cannot be read.
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            const int old = GetVertPos();
            // Mode 1 scrolls by pixels: 3 lines of 20 pixel cells move the list by 60.
            const int move = static_cast<int>(lines) * m_cellSize[1].cy;
            SetVertPos(delta < 0 ? old + move : old - move);
            Rescan(delta < 0);
            RedrawClient();
        }
        else
            PostMessage(WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    }
    else
        PostMessage(WM_HSCROLL, delta < 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
    return TRUE;
}

// ---- size and column header -----------------------------------------------------------------------

void CGroupingListCtrl::OnSize(UINT, int cx, int cy)
{
    if (m_vertBar.m_hWnd)
        m_vertBar.MoveWindow(cx - m_vertBarWidth, 0, m_vertBarWidth, cy);
    const int oldHorz = GetHorzPos();
    // A zero width or height, as when minimised, skips the layout and keeps the old row bounds.
    // The bars are updated after the layout because they depend on its result.
    const BOOL laid = cx && cy && RecalcLayout(cx, cy, FALSE);
    UpdateScrollBars();
    // A new layout can move every row, so the old range is no use as a start and the scan begins
    // at row 0.
    if (laid)
        UpdateVisibleRange(0, TRUE);
    else
    {
        if (m_vertMax < GetVertPos() + m_vertPage)
            UpdateVisibleRange(m_lastVisible, FALSE);
        else
            UpdateVisibleRange(0, TRUE);
        StretchGroupHeaders();
    }
    // Resizing keeps the focused row in view; without one the list goes back to its top.
    if (m_focusRow < 0)
        ScrollToRow(0, FALSE, FALSE);
    else
        EnsureVisible(m_focusRow, FALSE);
    // The header also has to be resized when its columns are narrower than the window, because its
    // width then follows the client.
    if (GetHorzPos() != oldHorz || GetHeaderWidth() < cx)
        PlaceHeaderCtrl(GetHorzPos());
    RedrawClient();
}

BOOL CGroupingListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
    if (header && header->hdr.hwndFrom == m_header.m_hWnd)
    {
        // The control sends the ANSI or the Unicode code, depending on the notify format, so both
        // are accepted.
        if ((header->hdr.code == HDN_ITEMCHANGINGW || header->hdr.code == HDN_ITEMCHANGINGA) && header->pitem &&
            (header->pitem->mask & HDI_WIDTH))
        {
            // Posted because the header still has its old width during this notification; the
            // handler runs after the change has been applied. The zero result allows the change.
            PostMessage(GLCM_COLUMNWIDTH, static_cast<WPARAM>(header->iItem), header->pitem->cxy);
            *pResult = 0;
            return TRUE;
        }
        if (header->hdr.code == HDN_ENDDRAG)
        {
            // The new order is applied only after this notification returns, so the redraw has to
            // wait for a posted message.
            PostMessage(GLCM_REDRAW);
            PostMessage(GLCM_COLUMNSREORDERED);
            *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CGroupingListCtrl::OnColumnWidth(WPARAM, LPARAM)
{
    // The message's own values are not used; the widths are all read again.
    SyncItemWidths();
    // Both are read first because UpdateHorzScrollBar changes the page and may pull back the
    // position.
    const int oldPos = GetHorzPos(), oldPage = m_horzPage;
    UpdateHorzScrollBar();
    // The old view reached past the new end. With position 200, page 300 and a new width of 400,
    // 400 < 500 holds: the header moves to 300 - 400 = -100 and the position becomes 100.
    if (m_horzMax < oldPos + oldPage)
    {
        CRect client;
        GetClientRect(&client);
        m_header.MoveWindow(m_horzPage - m_horzMax, 0, std::max(GetHeaderWidth(), client.Width()), kHeaderBarHeight);
        SetHorzPos(m_horzMax - m_horzPage);
    }
    RedrawClient();
    return 0;
}

// ---- the group animation --------------------------------------------------------------------------

void CGroupingListCtrl::DrawContent(HDC dc, int from, int to, int destY, int clipTop, int clipBottom, int scanFrom)
{
    if (clipBottom <= clipTop || to <= from)
        return;
    CDC* out = CDC::FromHandle(dc);
    // The clip must be undone before returning: the animation calls this twice per frame on one
    // DC, with different bands.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, clipTop, 1 << 20, clipBottom);
    const int hpos = GetHorzPos();
    // A scanFrom equal to the row count draws nothing; the animation uses that when no group
    // follows.
    for (int r = std::max(0, scanFrom); r < m_rowCount; ++r)
    {
        const Item_Tag& t = Row(r);
        if (!t.shown || t.bounds.bottom <= from)
            continue;
        if (t.bounds.top >= to)
            break;
        CRect box(t.bounds);
        // Maps the content line from to destY on the surface, so one row can be drawn at a
        // different height in each frame.
        box.OffsetRect(-hpos, destY - from);
        DrawItem(out, box, r);
    }
    RestoreDC(dc, saved);
}

// Plays the motion by copying frames straight to the window, and returns when it is over. For both
// directions the rows must be laid out with the group open: the travel is the distance from the
// header's bottom to the next group's top. It changes neither the layout nor the scroll position.
void CGroupingListCtrl::AnimateGroupToggle(int header, BOOL expanding)
{
    if (!m_hWnd || !RowInRange(header))
        return;
    CRect client;
    GetClientRect(&client);
    const int vpos = GetVertPos();
    const Item_Tag h = Row(header);
    // A group's items directly follow its header, so this is the next header, or the row count for
    // the last group.
    const int next = header + h.itemCount + 1;
    const BOOL last = next >= m_rowCount;
    const int nextTop = last ? m_contentHeight : Row(next).bounds.top;
    const int hb = h.bounds.bottom - vpos;
    // The range is widened to the whole list and not restored. It remains a valid start for a
    // later Rescan in either direction.
    m_firstVisible = 0;
    m_lastVisible = m_rowCount - 1;

    HDC window = ::GetDC(m_hWnd);
    auto present = [&](HDC surface, int y, int height) {
        BitBlt(window, 0, y, client.Width(), height, surface, 0, 0, SRCCOPY);
        // GDI batches its calls; flushing makes each frame appear before the next one is composed.
        GdiFlush();
    };
    const COLORREF back = GetBkColor();

    if (!expanding && VertBarShown())
    {
        // The part of the group visible below its header, which is the height that collapsing
        // frees on screen.
        const int d = std::min<int>(client.Height(), nextTop - vpos) - hb;
        // Content still waiting below the window that can move up into the freed space.
        const int below = m_contentHeight - std::max(nextTop, vpos + client.Height());
        if (below < d && h.bounds.top - vpos > 0 && vpos > 0)
        {
            // The view will scroll back: the part above falls, the part after rises.
            Motion fall{std::min(vpos, d - below)};
            Motion rise{d - fall.total};
            FrameSurface surface(client.Width(), client.Height());
            if (!surface.dc)
            {
                ::ReleaseDC(m_hWnd, window);
                return;
            }
            while (true)
            {
                RECT all{0, 0, client.Width(), client.Height()};
                FillSolidRectDC(surface.dc, &all, back);
                const int nextY = nextTop - vpos - rise.covered;
                DrawContent(surface.dc, vpos - fall.covered, std::min(nextTop, vpos + client.Height()), 0, 0,
                            std::min(nextY, client.Height()), 0);
                DrawContent(surface.dc, nextTop, nextTop + client.Height() + rise.total, nextY, std::max(0, nextY),
                            client.Height(), last ? m_rowCount : next);
                present(surface.dc, 0, client.Height());
                if (onAnimationFrame)
                    onAnimationFrame(fall.covered, rise.covered);
                // Tested after the frame is shown, so the final position is drawn as well.
                if (fall.Done() && rise.Done())
                    break;
                for (Motion* m : {&fall, &rise})
                    if (!m->Done())
                        m->covered = std::min(m->total, m->covered + m->Advance());
            }
            ::ReleaseDC(m_hWnd, window);
            return;
        }
    }

    // Only the strip below the header is composed; the header itself stays as it is on screen.
    const int area = client.Height() - hb;
    int travel = nextTop - h.bounds.bottom;
    if (!expanding)
        travel = std::min(travel, area);
    if (last)
        travel = area;
    FrameSurface surface(client.Width(), area);
    if (!surface.dc || travel <= 0)
    {
        ::ReleaseDC(m_hWnd, window);
        return;
    }
    Motion slide{travel};
    // The height of the group currently showing. It grows from 0 when expanding and shrinks from
    // travel when collapsing, while the next group is drawn directly below it.
    int m = expanding ? 0 : travel;
    while (m >= 0 && m <= travel)
    {
        RECT all{0, 0, client.Width(), area};
        FillSolidRectDC(surface.dc, &all, back);
        DrawContent(surface.dc, h.bounds.bottom, h.bounds.bottom + m, 0, 0, m, header + 1);
        DrawContent(surface.dc, nextTop, nextTop + area, m, m, area, last ? m_rowCount : next);
        present(surface.dc, hb, area);
        if (onAnimationFrame)
            onAnimationFrame(m, 0);
        // Recomputed from m so that both directions speed up and slow down alike: collapsing
        // starts at m = travel, which is 0 covered.
        slide.covered = expanding ? m : travel - m;
        const int step = slide.Advance();
        m += expanding ? step : -step;
    }
    ::ReleaseDC(m_hWnd, window);
}
