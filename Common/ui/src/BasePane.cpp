// The side pane's painting, grip dragging and auto-hide flags.

#include "Common/ui/BasePane.h"
#include "Common/ui/ControlsResources.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

namespace
{
// Lets the user resize a side pane by its grip and starts the timers that slide it shut or open. A
// press on the grip begins a drag, moves shift an inverted bar drawn on the frame, and the release
// erases the bar, makes its place the new grip and hands its right edge to SetWidth and
// ApplyWidth. With auto-hide on, hovering over or pressing a collapsed grip starts a timer
// instead. The flags for collapsed, collapsing and opening are shared by these paths, and
// m_savedCursor marks that hovering has taken the cursor and the capture.
constexpr UINT kHoverMs = 1000, kOpenMs = 40, kCollapseMs = 50;
constexpr UINT kGripBitmap = 508;
constexpr int kGripImageWidth = 3, kGripImageHeight = 35;
constexpr COLORREF kGripMask = RGB(255, 0, 255);
constexpr COLORREF kHatch = RGB(255, 255, 255);
} // namespace

BEGIN_MESSAGE_MAP(CBasePane, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
LUMIO_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint())
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBasePane::CBasePane(CWnd* frame, CWnd* neighbour) : m_frame(frame), m_neighbour(neighbour) {}

// The window is destroyed here, while this class's message map is still in force, so that
// OnDestroy runs and frees the brush.
CBasePane::~CBasePane()
{
    if (m_hWnd)
        DestroyWindow();
}

// The unary plus makes a temporary, so std::max does not bind a reference to the constant itself.
void CBasePane::SetWidth(int width) { m_width = std::max(width, +kCollapsedWidth); }

int CBasePane::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    // Without the bitmap the pane is still created; OnPaint tests the image list before it draws
    // the grip image.
    if (HBITMAP grips = ::LoadBitmapW(ControlsResources(), MAKEINTRESOURCEW(kGripBitmap)))
    {
        if (m_gripImages.Create(kGripImageWidth, kGripImageHeight, ILC_COLOR24 | ILC_MASK, 1, 1))
            ImageList_AddMasked(m_gripImages, grips, kGripMask);
        ::DeleteObject(grips);
    }
    m_hatchBrush.CreateHatchBrush(HS_DIAGCROSS, kHatch);
    return 0;
}

void CBasePane::OnDestroy()
{
    CWnd::OnDestroy();
    m_hatchBrush.DeleteObject();
}

// Turning it on sets the flags for a fresh slide shut and starts the collapse timer; without a
// window the flags alone change. Turning it off stops the hover and check timers and sends the
// neighbour its present size, to run its layout again.
void CBasePane::SetAutoHide(bool autoHide)
{
    m_autoHide = autoHide ? 1 : 0;
    if (autoHide)
    {
        // Slide shut.
        m_hoverTimerSet = 0;
        m_slideOpenPending = 0;
        m_collapsed = 0;
        m_openDone = 0;
        m_collapsing = 1;
        m_adjustResult = 1;
        if (m_hWnd)
            SetTimer(kCollapseTimer, kCollapseMs, nullptr);
        return;
    }
    if (m_hWnd)
    {
        KillTimer(kHoverTimer);
        KillTimer(kCheckTimer);
    }
    if (m_neighbour && m_neighbour->m_hWnd)
    {
        CRect client;
        m_neighbour->GetClientRect(&client);
        m_neighbour->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    }
}

void CBasePane::StartSlideOpen()
{
    if (!m_autoHide || !(m_collapsed || m_collapsing))
        return;
    KillTimer(kHoverTimer);
    m_hoverTimerSet = 0;
    m_slideOpenPending = 1;
    m_openDone = 0;
    m_collapsed = 0;
    SetTimer(kOpenTimer, kOpenMs, nullptr);
}

void CBasePane::ApplyWidth()
{
    if (!m_neighbour || !::IsWindow(m_neighbour->m_hWnd))
        return;
    if (!m_autoHide)
    {
        // The neighbour's layout places the pane anew.
        CRect client;
        m_neighbour->GetClientRect(&client);
        m_neighbour->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        return;
    }
    CRect rect;
    GetWindowRect(&rect);
    if (m_frame)
        m_frame->ScreenToClient(&rect);
    rect.right = rect.left + m_width;
    m_adjustResult = AdjustPaneRect(rect);
    MoveWindow(&rect, TRUE);
}

// OnPaint fills the whole client area with a gradient, so erasing first would just flicker.
BOOL CBasePane::OnEraseBkgnd(CDC*) { return TRUE; }

void CBasePane::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawGradientRect(dc.m_hDC, &client, GetSchemeColor<144>(), GetSchemeColor<145>(), /*horizontal=*/false, false);
    if (m_gripRect.IsRectEmpty())
        return;
    DrawGradientRect(dc.m_hDC, &m_gripRect, GetSchemeColor<146>(), GetSchemeColor<147>(), /*horizontal=*/true, false);
    // Half the 3 by 35 image, rounded down, is taken off the centre: a grip from x 100 to 109 has
    // its centre at 104, and the image covers 103 to 105.
    if (m_gripImages.m_hImageList)
        ImageList_Draw(m_gripImages, m_gripImage, dc.m_hDC, (m_gripRect.left + m_gripRect.right) / 2 - 1,
                       (m_gripRect.top + m_gripRect.bottom) / 2 - 17, ILD_NORMAL);
}

void CBasePane::OnNcPaint()
{
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    CBrush frame(GetSchemeColor<73>());
    dc.FrameRect(&window, &frame);
}

// Inverting twice restores the pixels, so a call that shows the bar needs a second one with the
// same m_barRect to erase it.
void CBasePane::InvertBar()
{
    if (!m_frame || !m_frame->m_hWnd || !m_hatchBrush.m_hObject)
        return;
    CClientDC dc(m_frame);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, m_hatchBrush);
    ::PatBlt(dc.m_hDC, m_barRect.left, m_barRect.top, m_barRect.Width(), m_barRect.Height(), PATINVERT);
    ::SelectObject(dc.m_hDC, old);
}

void CBasePane::RestoreCursor()
{
    if (!m_savedCursor)
        return;
    ::SetCursor(m_savedCursor);
    m_savedCursor = nullptr;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CBasePane::OnMouseMove(UINT nFlags, CPoint point)
{
    // Inside the drag range, measured in the neighbour's client area.
    CPoint inNeighbour = point;
    bool inRange = false;
    if (m_neighbour && m_neighbour->m_hWnd)
    {
        ClientToScreen(&inNeighbour);
        m_neighbour->ScreenToClient(&inNeighbour);
        CRect client;
        m_neighbour->GetClientRect(&client);
        inRange = inNeighbour.x >= GetDragMinOffset() + kCollapsedWidth &&
                  inNeighbour.x < GetDragMaxExtra() + client.Width();
    }
    // Out of range the last point stands in, so the bar's offset is 0 and it stays put. From
    // m_lastX 200, a move to 260 in range shifts it by 60.
    const CPoint at = inRange ? point : CPoint(m_lastX, m_lastY);
    if (m_dragging)
    {
        InvertBar();
        m_barRect.OffsetRect(at.x - m_lastX, 0);
        m_lastX = at.x;
        m_lastY = at.y;
        InvertBar();
    }
    else if (!m_gripRect.PtInRect(point))
        RestoreCursor();
    else if (m_autoHide && m_collapsed)
    {
        // Setting the timer again on each move would restart its wait, so it is set once.
        if (!m_hoverTimerSet)
        {
            SetTimer(kHoverTimer, kHoverMs, nullptr);
            m_hoverTimerSet = 1;
        }
    }
    else if (!m_savedCursor)
    {
        m_savedCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        // SetCursor returns null when there was no cursor, but null here means that nothing was
        // taken, so the arrow stands in.
        if (!m_savedCursor)
            m_savedCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        SetCapture();
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CBasePane::OnMouseLeave()
{
    if (!m_dragging)
        RestoreCursor();
    else if (m_autoHide && m_hoverTimerSet)
    {
        KillTimer(kHoverTimer);
        m_hoverTimerSet = 0;
    }
}

void CBasePane::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_dragging && m_gripRect.PtInRect(point))
    {
        if (m_autoHide && (m_collapsed || m_collapsing))
            StartSlideOpen(); // a click on a collapsed grip opens at once
        else
        {
            m_barRect = m_gripRect;
            if (m_frame)
            {
                // InvertBar draws on the frame, so the bar is kept in the frame's client
                // coordinates.
                ClientToScreen(&m_barRect);
                m_frame->ScreenToClient(&m_barRect);
            }
            m_dragging = 1;
            InvertBar();
            m_lastX = point.x;
            m_lastY = point.y;
            SetCapture();
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CBasePane::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_dragging)
    {
        // The bar must be erased before ApplyWidth moves anything, while the inverted pixels are
        // still there. A grip whose right edge was at 200, dragged by 60, gives a width of 260, as
        // client coordinates start at 0.
        InvertBar();
        m_dragging = 0;
        CRect grip = m_barRect;
        if (m_frame)
        {
            m_frame->ClientToScreen(&grip);
            ScreenToClient(&grip);
        }
        m_gripRect = grip;
        SetWidth(grip.right);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_savedCursor = nullptr;
        ApplyWidth();
    }
    CWnd::OnLButtonUp(nFlags, point);
}
