// The splitter's layout of shares, its panes and the dragging of its bars.

#include "Common/ui/SimpleSplitter.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
// Divides a window into panes, side by side or stacked, with draggable bars between them. The
// lasting state is each pane's share of a fixed whole; the layout turns shares into pixel
// positions, and the panes are then moved to those positions. A change of shares or of the
// window's size must therefore run RecalcLayout before ResizePanes. Dragging goes the other way:
// it moves one position and derives the shares of the two neighbouring panes from it.
constexpr int kSideBySideCursor = 30980;
constexpr int kStackedCursor = 30981;
} // namespace

BEGIN_MESSAGE_MAP(CSimpleSplitter, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CSimpleSplitter::CSimpleSplitter(const Options& options)
    : m_paneCount(std::max(1, options.paneCount)), m_arrangement(options.arrangement),
      m_minimumPane(options.minimumPane), m_barWidth(options.barWidth),
      m_panes(static_cast<std::size_t>(m_paneCount), nullptr), m_shares(static_cast<std::size_t>(m_paneCount)),
      m_positions(static_cast<std::size_t>(m_paneCount) + 1)
{
    // Rounded to the nearest share; the last pane takes what is left so that the sum is exact.
    // Were the whole 10000, three panes would get 3333, 3333 and 3334.
    const int each = (m_paneCount / 2 + kWholeShare) / m_paneCount;
    for (int i = 0; i < m_paneCount - 1; ++i)
        m_shares[static_cast<std::size_t>(i)] = each;
    m_shares.back() = kWholeShare - each * (m_paneCount - 1);
}

CSimpleSplitter::~CSimpleSplitter()
{
    // Destroyed here, while the members still exist, because messages sent during the destruction
    // can reach the handlers of this class.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSimpleSplitter::Create(CWnd* parent, UINT id)
{
    if (!parent)
        return FALSE;
    HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(),
                                   MAKEINTRESOURCEW(SideBySide() ? kSideBySideCursor : kStackedCursor));
    // Without a cursor in the resource module the system's sizing cursor serves.
    if (!cursor)
        cursor = ::LoadCursorW(nullptr, SideBySide() ? IDC_SIZEWE : IDC_SIZENS);
    // The class has no background brush: the panes cover the ground and OnPaint fills the bars.
    LPCWSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, cursor, nullptr, nullptr);
    CRect client;
    parent->GetClientRect(&client);
    if (!CWnd::Create(windowClass, nullptr, WS_CHILD | WS_VISIBLE, client, parent, id))
        return FALSE;
    // SWP_FRAMECHANGED makes the parent's frame be worked out again without the sunken edge.
    parent->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    // CreatePane reads the positions, so they must be valid before Create returns.
    RecalcLayout();
    return TRUE;
}

int CSimpleSplitter::ExtentAlong() const
{
    CRect client;
    GetClientRect(&client);
    return SideBySide() ? client.Width() : client.Height();
}

int CSimpleSplitter::ExtentAcross() const
{
    CRect client;
    GetClientRect(&client);
    return SideBySide() ? client.Height() : client.Width();
}

int CSimpleSplitter::Room() const
{
    // The pixels left for panes once the bars are taken off, 0 before the window exists. Three
    // panes with 4-pixel bars in 308 pixels have 300.
    return std::max(0, (m_hWnd ? ExtentAlong() : 0) - (m_paneCount - 1) * m_barWidth);
}

int CSimpleSplitter::PixelsOf(int share, int room) const
{
    // Rounds to the nearest pixel; the product is formed in 64 bits because a share times a width
    // may not fit an int.
    return static_cast<int>((static_cast<long long>(share) * room + kWholeShare / 2) / kWholeShare);
}

int CSimpleSplitter::ShareOf(int pixels, int room) const
{
    // The inverse of PixelsOf, also rounded; without room it gives 0 instead of dividing by zero.
    return room > 0 ? static_cast<int>((static_cast<long long>(pixels) * kWholeShare + room / 2) / room) : 0;
}

// Rewrites m_shares in place where panes fall under the minimum, so shares raised in a small
// window stay raised when it grows again.
void CSimpleSplitter::RecalcLayout()
{
    const int room = Room();
    const auto share = [&](int i) -> int& { return m_shares[static_cast<std::size_t>(i)]; };
    // Raise panes under the minimum, taking the room from the others in
    // proportion; each round settles at least one pane, so n rounds suffice.
    for (int round = 0; round <= m_paneCount; ++round)
    {
        bool changed = false;
        // oldFree and newFree are what the panes above the minimum hold before and after the
        // raising. With a whole of 10000, 1000 pixels, a minimum of 100 and shares 500, 4500,
        // 5000, the first pane rises to 1000, oldFree is 9500 and newFree 9000; the others shrink
        // to 4263 and 4737.
        int oldFree = kWholeShare, newFree = kWholeShare;
        for (int i = 0; i < m_paneCount; ++i)
        {
            if (PixelsOf(share(i), room) > m_minimumPane)
                continue;
            oldFree -= share(i);
            if (PixelsOf(share(i), room) < m_minimumPane)
            {
                // A room smaller than one minimum claims the whole share, which drives newFree to
                // 0 or less and leads into the branch below.
                share(i) = room < m_minimumPane ? kWholeShare : ShareOf(m_minimumPane, room);
                changed = true;
            }
            newFree -= share(i);
        }
        if (newFree <= 0)
        {
            // Too small for every minimum: minimum shares in order while they last.
            const int minimum = room ? static_cast<int>((room / 2 + static_cast<long long>(m_minimumPane) * kWholeShare) / room)
                                     : 0;
            // For example, with a whole of 10000, 250 pixels, a minimum of 100 and four panes, the
            // minimum share is 4000 and the panes get 4000, 4000, 2000 and 0.
            int left = kWholeShare;
            for (int i = 0; i < m_paneCount; ++i)
            {
                share(i) = std::min(minimum, left);
                left -= share(i);
            }
            break;
        }
        if (newFree != kWholeShare && oldFree > 0)
            for (int i = 0; i < m_paneCount; ++i)
                if (PixelsOf(share(i), room) != m_minimumPane)
                    share(i) = static_cast<int>((oldFree / 2 + static_cast<long long>(share(i)) * newFree) / oldFree);
        // Scaling the others down may have pushed one of them under the minimum, hence another
        // round after a change.
        if (!changed)
            break;
    }
    m_positions[0] = 0;
    for (int i = 0; i < m_paneCount - 1; ++i)
        m_positions[static_cast<std::size_t>(i) + 1] =
            m_positions[static_cast<std::size_t>(i)] + PixelsOf(share(i), room) + m_barWidth;
    // Taken from the room and not from the last share, so the last pane absorbs the rounding. The
    // entry lies one bar beyond the panes' end, which lets GetPaneRect subtract a bar for the last
    // pane as for the others.
    m_positions.back() = room + m_paneCount * m_barWidth;
}

// An index out of range yields the whole client area, not an empty rectangle.
void CSimpleSplitter::GetPaneRect(int index, CRect& rect) const
{
    GetClientRect(&rect);
    if (index < 0 || index >= m_paneCount)
        return;
    const int from = m_positions[static_cast<std::size_t>(index)];
    const int to = m_positions[static_cast<std::size_t>(index) + 1] - m_barWidth;
    if (SideBySide())
    {
        rect.left = from;
        rect.right = to;
    }
    else
    {
        rect.top = from;
        rect.bottom = to;
    }
}

void CSimpleSplitter::ResizePanes()
{
    for (int i = 0; i < m_paneCount; ++i)
        if (CWnd* pane = m_panes[static_cast<std::size_t>(i)]; pane && pane->m_hWnd)
        {
            CRect rect;
            GetPaneRect(i, rect);
            pane->MoveWindow(&rect, TRUE);
        }
}

// The pane is recorded only once its window exists. Only the pointer is kept and nothing here
// deletes it, so the caller must keep the object alive as long as the splitter uses it.
BOOL CSimpleSplitter::CreatePane(int index, CWnd* pane, DWORD style, DWORD exStyle, LPCWSTR className)
{
    if (!pane || index < 0 || index >= m_paneCount || !m_hWnd)
        return FALSE;
    CRect rect;
    GetPaneRect(index, rect);
    if (!pane->CreateEx(exStyle, className, nullptr, style | WS_CHILD | WS_VISIBLE, rect, this,
                        kFirstPaneId + static_cast<UINT>(index)))
        return FALSE;
    m_panes[static_cast<std::size_t>(index)] = pane;
    return TRUE;
}

// Puts an existing window, or null, into a slot. The window is moved but not given a new parent;
// as the rectangle is in the splitter's client coordinates, it should already be a child of the
// splitter.
void CSimpleSplitter::SetPane(int index, CWnd* pane)
{
    if (index < 0 || index >= m_paneCount)
        return;
    m_panes[static_cast<std::size_t>(index)] = pane;
    if (pane && pane->m_hWnd && m_hWnd)
    {
        CRect rect;
        GetPaneRect(index, rect);
        pane->MoveWindow(&rect, FALSE);
    }
}

CWnd* CSimpleSplitter::GetPane(int index) const
{
    return index >= 0 && index < m_paneCount ? m_panes[static_cast<std::size_t>(index)] : nullptr;
}

void CSimpleSplitter::SetActivePane(int index)
{
    if (CWnd* pane = GetPane(index); pane && pane->m_hWnd)
        pane->SetFocus();
}

// Counts a pane only if its own window has the focus. With the focus on a control inside a pane
// the result is null, and index is left untouched.
CWnd* CSimpleSplitter::GetActivePane(int* index) const
{
    HWND focus = ::GetFocus();
    for (int i = 0; i < m_paneCount; ++i)
        if (CWnd* pane = m_panes[static_cast<std::size_t>(i)]; pane && pane->m_hWnd && pane->m_hWnd == focus)
        {
            if (index)
                *index = i;
            return pane;
        }
    return nullptr;
}

// Copies shares, not pixels; the caller's array must hold one int per pane.
void CSimpleSplitter::GetSizes(int* sizes) const
{
    if (sizes)
        std::copy(m_shares.begin(), m_shares.end(), sizes);
}

// Accepts sizes in any unit, since only their proportion counts: 1, 1, 2 become a quarter, a
// quarter and half of the whole. The array must hold one int per pane, and the last share takes
// the rounding remainder.
bool CSimpleSplitter::SetSizes(const int* sizes)
{
    if (!sizes)
        return false;
    long long sum = 0;
    for (int i = 0; i < m_paneCount; ++i)
        sum += sizes[i];
    if (sum <= 0)
        return false; // nothing to divide by
    int left = kWholeShare;
    for (int i = 0; i < m_paneCount - 1; ++i)
    {
        m_shares[static_cast<std::size_t>(i)] = static_cast<int>((sum / 2 + static_cast<long long>(sizes[i]) * kWholeShare) / sum);
        left -= m_shares[static_cast<std::size_t>(i)];
    }
    m_shares.back() = left;
    // Before Create the shares are merely stored; Create then lays them out.
    if (m_hWnd)
    {
        RecalcLayout();
        ResizePanes();
    }
    return true;
}

void CSimpleSplitter::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
    ResizePanes();
}

void CSimpleSplitter::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // The base class goes first so that the flag is added to whatever it has set.
    CWnd::OnWindowPosChanging(lpwndpos);
    if (lpwndpos)
        lpwndpos->flags |= SWP_NOCOPYBITS; // the panes repaint themselves
}

BOOL CSimpleSplitter::OnEraseBkgnd(CDC*) { return TRUE; }

void CSimpleSplitter::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    for (int i = 1; i < m_paneCount; ++i)
    {
        // Position i is where pane i starts, which is also the end of the bar before it.
        const int end = m_positions[static_cast<std::size_t>(i)];
        CRect bar = client;
        if (SideBySide())
        {
            bar.left = end - m_barWidth;
            bar.right = end;
        }
        else
        {
            bar.top = end - m_barWidth;
            bar.bottom = end;
        }
        dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
    }
}

// ---- dragging -----------------------------------------------------------------

void CSimpleSplitter::InvertTracker()
{
    // A halftone strip just before the dragged position; drawn twice it is gone.
    CClientDC dc(this);
    // One WORD for each row, because CreateBitmap expects rows aligned to two bytes.
    const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH halftone = ::CreatePatternBrush(bits);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, halftone);
    if (SideBySide())
        ::PatBlt(dc.m_hDC, m_dragPosition - m_barWidth, 0, m_barWidth, m_trackLength, PATINVERT);
    else
        ::PatBlt(dc.m_hDC, 0, m_dragPosition - m_barWidth, m_trackLength, m_barWidth, PATINVERT);
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(halftone);
    ::DeleteObject(bits);
}

void CSimpleSplitter::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    const int at = Along(point);
    int bar = 0;
    // Takes the first bar that ends at or after the click; 0 can mean "none" because bars are
    // numbered from 1.
    for (int i = 1; i < m_paneCount && !bar; ++i)
        if (m_positions[static_cast<std::size_t>(i)] >= at)
            bar = i;
    if (!bar)
        return; // beyond the last bar: the last pane's ground, nothing to drag
    // With the capture, moves and the release arrive here even when the mouse is over a pane or
    // outside the window.
    SetCapture();
    m_dragBar = bar;
    m_dragPosition = m_positions[static_cast<std::size_t>(bar)];
    // Keeps the grabbed point under the mouse: a bar ending at 104 and gripped at 102 gives -2, so
    // a mouse at 152 puts the bar's end at 154.
    m_dragOffset = at - m_dragPosition;
    m_trackLength = ExtentAcross();
    InvertTracker();
}

void CSimpleSplitter::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd::OnMouseMove(nFlags, point);
    if (!m_dragBar || ::GetCapture() != m_hWnd)
        return;
    // The old strip must be inverted away before m_dragPosition changes, or it would stay on the
    // screen.
    InvertTracker();
    // Both neighbours keep the minimum. With 4-pixel bars, a minimum of 50 and neighbouring
    // positions 0 and 304, the dragged one may run from 54 to 250.
    const int most = m_positions[static_cast<std::size_t>(m_dragBar) + 1] - m_minimumPane - m_barWidth;
    const int least = m_positions[static_cast<std::size_t>(m_dragBar) - 1] + m_minimumPane + m_barWidth;
    int position = Along(point) - m_dragOffset;
    if (position > most)
        position = most;
    else if (position < least)
        position = least;
    m_dragPosition = position;
    InvertTracker();
}

void CSimpleSplitter::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    if (!m_dragBar || ::GetCapture() != m_hWnd)
        return;
    // Removes the last strip while m_dragPosition still tells where it is.
    InvertTracker();
    ReleaseCapture();
    const auto at = [&](int i) { return m_positions[static_cast<std::size_t>(i)]; };
    m_positions[static_cast<std::size_t>(m_dragBar)] = m_dragPosition;
    const int room = Room();
    // Only the two panes beside the bar get new shares; the other panes keep theirs.
    m_shares[static_cast<std::size_t>(m_dragBar) - 1] = ShareOf(at(m_dragBar) - at(m_dragBar - 1) - m_barWidth, room);
    m_shares[static_cast<std::size_t>(m_dragBar)] = ShareOf(at(m_dragBar + 1) - at(m_dragBar) - m_barWidth, room);
    m_dragBar = 0;
    // RecalcLayout is not run here, so the panes land exactly on the dropped position with no
    // rounding through shares.
    ResizePanes();
    Invalidate(FALSE);
}
