/*
 * Moves panes between five states: docked in a site window, floating in a mini frame, tabbed
 * inside a tabbed bar, waiting auto-hidden at a strip, or slid out from it. A drag on a docked
 * pane's caption floats it; the end of a mini frame drag posts a message back, and the pane picks
 * a tab, an edge or its old place. Window parentage decides who is tabbed, while each pane's edge
 * and order number, kept here, go with its place in the site's layout. Most changes end by making
 * the site lay itself out again.
 */
#include "Platform/dock/DockingControlBar.h"

#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/TabbedControlBar.h"
#include "Platform/dock/VisualManager.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/Input.h"

#include <algorithm>
#include <cstdlib>

// The system gives the same number for this string to whoever registers it, so a frame can
// recognise the message by registering the name itself. OnPressCloseButton sends it with the pane
// in lParam; a nonzero answer keeps the pane open.
const UINT BCGM_ON_PRESS_CLOSE_BUTTON = RegisterWindowMessageW(u"BCGM_ON_PRESS_CLOSE_BUTTON");

namespace
{
constexpr DWORD kMiniFrameStyle = WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN; // the kit draws the caption
constexpr SIZE kDefaultMinSize{100, 100};
// The id of the tabbed bars the kit makes.
constexpr UINT kTabbedBarId = 0xE900;

// Posted to the pane when its mini frame's caption drag ends (lParam: the
// pointer on the screen); the pane docks from its own message, so that the
// mini frame is not destroyed inside its own handler.
UINT MiniFrameDroppedMessage()
{
    // Registered on first use and then kept. Registration yields 0 on failure, which is also the
    // number of WM_NULL, so WindowProc checks for 0 before trusting a match.
    static const UINT id = RegisterWindowMessageW(u"BCGPMiniFrameDropped");
    return id;
}

RECT SiteRectOf(HWND window, HWND site)
{
    // Screen coordinates first, then both corners mapped together as two points into the site's
    // client area, the system in which MoveWindow places the site's children.
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, site, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The layout order's two ends: panes made take the next number up, a pane
// docked to an edge the next one down (user-interface thread only).
long long& LastOrder()
{
    // Incremented before use, so the first pane gets 1, the next 2, and so on.
    static long long order = 0;
    return order;
}

long long& FirstOrder()
{
    // Decremented before use: the first pane docked to an edge gets -1, the next -2. These stay
    // below each number LastOrder hands out, so an edge-docked pane sorts before panes that still
    // have the number they were made with.
    static long long order = 0;
    return order;
}

CRuntimeClass*& TabbedBarClass()
{
    // Null until a class is set; GetTabbedControlBarRTC then answers with the kit's own tabbed bar
    // class.
    static CRuntimeClass* runtimeClass = nullptr;
    return runtimeClass;
}

// Takes a tabbed pane out of its tabs; a tabbed bar the kit made goes with
// its last tab.
void LeaveTabs(CBCGPDockingControlBar* pane)
{
    CBCGPTabWnd* tabs = pane->GetParentTabWnd();
    if (!tabs)
        return;
    // The order matters. The bar is looked up while the pane is still inside the tabs, and the
    // pane moves out to its site before the bar can be destroyed; destroying the bar first would
    // destroy the pane's window too if it were still a descendant.
    tabs->RemoveTab(tabs->GetTabByWnd(pane->m_hWnd));
    auto* bar = dynamic_cast<CBCGPTabbedControlBar*>(CWnd::FromHandlePermanent(::GetParent(tabs->m_hWnd)));
    ::SetParent(pane->m_hWnd, pane->GetDockSite());
    if (bar && tabs->GetTabsNum() == 0)
        bar->DestroyWindow();
}
} // namespace

IMPLEMENT_DYNCREATE(CBCGPDockingControlBar, CObject)

void CBCGPDockingControlBar::SetTabbedControlBarRTC(CRuntimeClass* runtimeClass)
{
    // Passing null brings the default class back.
    TabbedBarClass() = runtimeClass;
}

CRuntimeClass* CBCGPDockingControlBar::GetTabbedControlBarRTC()
{
    return TabbedBarClass() ? TabbedBarClass() : RUNTIME_CLASS(CBCGPTabbedControlBar);
}

CBCGPTabWnd* CBCGPDockingControlBar::GetParentTabWnd() const
{
    // Being a tab is read from the window tree, not from a stored flag, so it follows each
    // SetParent by itself. A parent with no permanent object, or with one of another type, gives
    // null.
    return m_hWnd ? dynamic_cast<CBCGPTabWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))) : nullptr;
}

CBCGPTabbedControlBar* CBCGPDockingControlBar::GetParentTabbedBar() const
{
    CBCGPTabWnd* tabs = GetParentTabWnd();
    return tabs ? dynamic_cast<CBCGPTabbedControlBar*>(CWnd::FromHandlePermanent(::GetParent(tabs->m_hWnd)))
                : nullptr;
}

BOOL CBCGPDockingControlBar::IsTabbed() const
{
    return GetParentTabWnd() != nullptr;
}

CBCGPTabbedControlBar* CBCGPDockingControlBar::AttachToTabWnd(CBCGPDockingControlBar* target)
{
    // Returns the tabbed bar the pane ended up in, or null if it could not join. A floating target
    // is refused, as is the pane itself.
    if (!target || target == this || !m_hWnd || !target->m_hWnd || target->IsFloating())
        return nullptr;
    // Onto a pane that is a tab already: into its tabbed bar.
    if (CBCGPTabWnd* tabs = target->GetParentTabWnd())
        if (auto* bar = dynamic_cast<CBCGPTabbedControlBar*>(CWnd::FromHandlePermanent(::GetParent(tabs->m_hWnd))))
            target = bar;
    if (!target->CanAcceptBar(this))
        return nullptr;
    if (IsFloating())
    {
        // The empty rectangle is only a stopover: the pane must be a child of the site again and
        // rid of its mini frame before it becomes a tab.
        RECT none{0, 0, 0, 0};
        DockPane(none);
    }
    // Must come before LeaveTabs. If this pane were the only tab of that bar, leaving would
    // destroy the bar that target points to.
    if (CBCGPTabWnd* mine = GetParentTabWnd();
        mine && target == dynamic_cast<CBCGPTabbedControlBar*>(CWnd::FromHandlePermanent(::GetParent(mine->m_hWnd))))
        return static_cast<CBCGPTabbedControlBar*>(target); // already one of its tabs
    LeaveTabs(this);
    if (auto* bar = dynamic_cast<CBCGPTabbedControlBar*>(target))
        return bar->AddTab(this) ? bar : nullptr;

    // A new tabbed bar takes the target's place in its site.
    CRuntimeClass* barClass = GetTabbedControlBarRTC();
    // The class set by SetTabbedControlBarRTC may be any runtime class, so its ancestry is checked
    // before the static_cast below. With a wrong class, or one that cannot create objects, the
    // kit's own bar is made instead.
    CObject* made = barClass->IsDerivedFrom(RUNTIME_CLASS(CBCGPTabbedControlBar)) ? barClass->CreateObject() : nullptr;
    std::unique_ptr<CBCGPTabbedControlBar> bar(made ? static_cast<CBCGPTabbedControlBar*>(made)
                                                    : new CBCGPTabbedControlBar);
    HWND site = ::GetParent(target->m_hWnd);
    RECT place{};
    ::GetWindowRect(target->m_hWnd, &place);
    ::MapWindowPoints(nullptr, site, reinterpret_cast<POINT*>(&place), 2);
    WCHAR title[256] = {};
    ::GetWindowTextW(target->m_hWnd, title, 255);
    if (!bar->Create(title, CWnd::FromHandle(site), place, kTabbedBarId))
        return nullptr;
    // Ownership changes hands only after the window exists. If Create fails, the unique_ptr still
    // frees the bar and the target has not been moved; from here on the window's end deletes the
    // object, so the pointer has to let go.
    bar->SetAutoDelete(TRUE);
    CBCGPTabbedControlBar* tabbed = bar.release(); // deletes itself with its window
    // The bar keeps the target's room in the site's layout.
    tabbed->m_dockEdge = target->m_dockEdge;
    // Taking the target's number rather than the new bar's own keeps the bar at the target's turn
    // in the layout. With target 3 and a new bar numbered 9, the bar would otherwise be laid out
    // after panes 4 to 8.
    tabbed->m_dockOrder = target->m_dockOrder;
    tabbed->AddTab(target, TRUE, FALSE);
    tabbed->AddTab(this);
    return tabbed;
}

BOOL CBCGPMiniFrameWnd::Create(LPCWSTR title, HWND owner, const RECT& screen, CBCGPDockingControlBar* pane)
{
    m_pane = pane;
    // The style has no WS_CAPTION. WM_NCCALCSIZE in WindowProc reserves the caption's height and
    // PaintCaption fills it, which is why the frame is recalculated once more after creation.
    if (!CreateEx(0, nullptr, title, kMiniFrameStyle, screen.left, screen.top, screen.right - screen.left,
                  screen.bottom - screen.top, owner, nullptr))
        return FALSE;
    // The client area below the caption, whatever the window saw while it was made.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

void CBCGPMiniFrameWnd::PaintCaption()
{
    // A window DC, because the caption lies outside the client area. Its origin is the window's
    // top left corner, not the client's.
    CWindowDC dc(this);
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    // The border sizes come from where the client area really starts. With the window at (100,
    // 100) and the client origin at (108, 130), left is 8 and top is 30, so the caption is the
    // band of kCaptionHeight that ends at y = 30.
    const int left = origin.x - window.left, top = origin.y - window.top;
    CRect caption(left, top - kCaptionHeight, left + client.right, top);
    // GetFocus sees only this thread's windows, so the caption turns inactive when another
    // application has the focus.
    const HWND focus = ::GetFocus();
    const BOOL active = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    const COLORREF text = CBCGPVisualManager::GetInstance()->OnDrawPaneCaption(&dc, this, caption, active);
    WCHAR title[256] = {};
    ::GetWindowTextW(m_hWnd, title, 255);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    caption.DeflateRect(4, 0);
    dc.DrawText(title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc.m_hDC, old);
}

bool CBCGPMiniFrameWnd::OnCaptionDrag(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returns true for messages it has used up. Moving the window here, rather than leaving it to
    // the system's own move loop, lets the frame see the button release and tell the pane about
    // it.
    switch (message)
    {
    case WM_NCLBUTTONDOWN:
    {
        if (wParam != HTCAPTION)
            return false;
        // Nonclient messages carry screen coordinates. The casts to short keep the sign: on a
        // monitor left of the primary one, x = -10 arrives as 0xFFF6 and would otherwise read as
        // 65526.
        m_pressedAt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        m_windowAt = POINT{window.left, window.top};
        m_dragging = true;
        m_moved = false;
        ::SetCapture(m_hWnd);
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    {
        // Moves and releases without a caption press go on to the normal handling.
        if (!m_dragging)
            return false;
        // Unlike the press, these messages carry client coordinates. They must become screen
        // coordinates to be compared with m_pressedAt, all the more so because the client area
        // moves along with the window.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &at);
        const int distance = std::max(1, GetSystemMetrics(SM_CXDRAG));
        // Sticky on purpose: once the pointer has gone beyond the drag distance in either
        // direction, coming back near the start still counts as a drag.
        m_moved = m_moved || std::abs(at.x - m_pressedAt.x) > distance || std::abs(at.y - m_pressedAt.y) > distance;
        if (message == WM_MOUSEMOVE)
        {
            // The position is worked out from the press, not from the previous move, so rounding
            // or skipped moves cannot add up. Pressed at (300, 200) with the window at (250, 190),
            // a pointer at (320, 260) puts the window at (270, 250).
            if (m_moved)
                ::SetWindowPos(m_hWnd, nullptr, m_windowAt.x + at.x - m_pressedAt.x, m_windowAt.y + at.y - m_pressedAt.y,
                               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        }
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this method at
        // once.
        m_dragging = false;
        ::ReleaseCapture();
        // A press let go where it began is no drag.
        if (m_moved && m_pane && m_pane->m_hWnd)
            ::PostMessageW(m_pane->m_hWnd, MiniFrameDroppedMessage(), 0, MAKELPARAM(at.x, at.y));
        return true;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away ends the drag without a drop: the frame stays where it was moved to
        // and the pane gets no message. False lets the base class see the change as well.
        m_dragging = false;
        return false;
    default: return false;
    }
}

LRESULT CBCGPMiniFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnCaptionDrag(message, wParam, lParam))
        return 0;
    switch (message)
    {
    case WM_NCCALCSIZE:
    {
        // Both forms start with the window's rectangle, which becomes the client area.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The caption is cut from the top of the client area. The min keeps the rectangle from
        // turning inside out when the window is lower than the caption.
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            rect->top = std::min(rect->top + kCaptionHeight, rect->bottom);
        return result;
    }
    case WM_NCHITTEST:
    {
        const LRESULT hit = CWnd::WindowProc(message, wParam, lParam);
        // Sizing borders, corners and the client area keep the base class's answer, so resizing
        // still works. The reserved band is not known to the system as a caption and shows up as
        // border or nowhere.
        if (hit != HTBORDER && hit != HTNOWHERE)
            return hit;
        POINT origin{0, 0};
        ::ClientToScreen(m_hWnd, &origin);
        // Only the kCaptionHeight rows directly above the client area count as caption. The
        // HTCAPTION answer is what makes a press there arrive in OnCaptionDrag as a caption press.
        const int y = static_cast<short>(HIWORD(lParam));
        return y < origin.y && y >= origin.y - kCaptionHeight ? HTCAPTION : hit;
    }
    case WM_NCPAINT:
    {
        // The base class paints the borders first; the caption then goes on top of them.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        PaintCaption();
        return result;
    }
    case WM_SETTEXT:
    {
        // The base class has to store the new text first, since PaintCaption reads it back from
        // the window when the frame is redrawn.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return result;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

CBCGPDockingControlBar::CBCGPDockingControlBar() : m_minSize(kDefaultMinSize), m_dockOrder(++LastOrder()) {}

void CBCGPDockingControlBar::RecalcSiteLayout() const
{
    // The site is held as a bare handle, and its window may be gone before the pane object is.
    if (!m_site || !::IsWindow(m_site))
        return;
    // The site is told its own current size again. SendMessage returns only after the site has
    // handled it, so the layout it does in its WM_SIZE handler is done by the time the caller goes
    // on.
    RECT client{};
    ::GetClientRect(m_site, &client);
    ::SendMessageW(m_site, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

CBCGPDockingControlBar::~CBCGPDockingControlBar()
{
    // Its button goes with it (and the strip with its last button).
    if (CBCGPAutoHideToolBar* bar = m_autoHideBar)
    {
        // Cleared before RemovePane, so that any call coming back into this pane already finds it
        // without a strip.
        m_autoHideBar = nullptr;
        if (bar->m_hWnd)
            bar->RemovePane(this);
    }
    if (m_hWnd)
    {
        // Leaving the tabs first also lets a bar that lost its last tab go. The window is
        // destroyed here, while this class's WindowProc and members are still there to handle
        // WM_DESTROY.
        LeaveTabs(this);
        DestroyWindow();
    }
    if (m_miniFrame && m_miniFrame->m_hWnd)
        m_miniFrame->DestroyWindow();
}

BOOL CBCGPDockingControlBar::Create(LPCWSTR title, CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (!CWnd::Create(nullptr, title, style | WS_CHILD, rect, parent, id))
        return FALSE;
    // The parent at creation becomes the site the pane returns to, even while a mini frame or a
    // tab window is its actual parent. The first rectangle serves as the docking place until
    // FloatPane records a newer one.
    m_site = parent ? parent->m_hWnd : nullptr;
    m_dockedRect = rect;
    return TRUE;
}

HWND CBCGPDockingControlBar::GetOwnerFrame() const
{
    // Found through the site, so the answer is the same whether the pane is docked, tabbed or
    // floating.
    return m_site ? GetAncestor(m_site, GA_ROOT) : nullptr;
}

HWND CBCGPDockingControlBar::GetRootWindow() const
{
    if (m_miniFrame)
        return m_miniFrame->m_hWnd;
    return m_hWnd ? GetAncestor(m_hWnd, GA_ROOT) : nullptr;
}

BOOL CBCGPDockingControlBar::FloatPane(const RECT& screen)
{
    // Floating fails without any change for a pane that already floats or that CanFloat refuses.
    if (!m_hWnd || IsFloating() || !CanFloat())
        return FALSE;
    // Where it docks back when let go over its site: its place, or its tabbed bar's.
    if (m_site)
    {
        // Recorded before LeaveTabs, which may destroy the bar and takes the pane out of the place
        // being measured.
        CBCGPTabbedControlBar* bar = GetParentTabbedBar();
        m_dockedRect = SiteRectOf(bar ? bar->m_hWnd : m_hWnd, m_site);
        // A handle rather than a pointer, because the bar may be destroyed while the pane floats.
        // DockAt looks the handle up again and finds no object if the bar is gone.
        m_dockedTabs = bar ? bar->m_hWnd : nullptr;
    }
    LeaveTabs(this);
    WCHAR title[256] = {};
    ::GetWindowTextW(m_hWnd, title, 255);
    // Held locally until its window exists, so a failed creation leaves m_miniFrame null and the
    // pane not marked as floating.
    auto frame = std::make_unique<CBCGPMiniFrameWnd>();
    if (!frame->Create(title, GetOwnerFrame(), screen, this))
        return FALSE;
    m_miniFrame = std::move(frame);
    ::SetParent(m_hWnd, m_miniFrame->m_hWnd);
    RECT client{};
    ::GetClientRect(m_miniFrame->m_hWnd, &client);
    ::MoveWindow(m_hWnd, 0, 0, client.right, client.bottom, TRUE);
    // Shown without being activated, so floating a pane does not take activation from the frame
    // the user works in.
    m_miniFrame->ShowWindow(SW_SHOWNA);
    OnAfterFloat();
    RecalcSiteLayout();
    return TRUE;
}

BOOL CBCGPDockingControlBar::DockPane(const RECT& rect)
{
    // Only a floating pane with a site can be docked here; PlaceInSite also handles panes that are
    // already in the site.
    if (!m_hWnd || !IsFloating() || !m_site)
        return FALSE;
    ::SetParent(m_hWnd, m_site);
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    m_dockEdge = kNoEdge; // the layout finds its edge from the new place
    // The pane is a child of the site again by now. Destroyed any earlier, the mini frame would
    // take the pane's window down with it.
    m_miniFrame->DestroyWindow();
    m_miniFrame.reset();
    OnAfterDock();
    RecalcSiteLayout();
    return TRUE;
}

BOOL CBCGPDockingControlBar::PlaceInSite(const RECT& rect)
{
    if (!m_hWnd || !m_site)
        return FALSE;
    if (IsFloating())
        return DockPane(rect);
    // Asked before LeaveTabs, after which the pane is no longer a tab. OnAfterDock is called only
    // for a pane that really came back from tabs or from floating, not for a move within the site.
    const BOOL wasTabbed = IsTabbed();
    LeaveTabs(this);
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    // The edge is forgotten because the place is new. Callers that know the edge must set it after
    // this method, or it would be wiped here.
    m_dockEdge = kNoEdge;
    if (wasTabbed)
        OnAfterDock();
    return TRUE;
}

// Tries the targets in a fixed order: a docked pane's caption, a site edge, the tabs the pane
// floated from, then its former place. A drop outside the site and off the docked captions returns
// FALSE and the pane keeps floating.
BOOL CBCGPDockingControlBar::DockAt(POINT screen)
{
    if (!m_hWnd || !IsFloating() || !m_site)
        return FALSE;
    bool onCaption = false; // over a docked pane's caption: that pane is the target, not the edge
    // Walks the site's children from the top of the z-order down, so where captions overlap the
    // front pane is tried first.
    for (HWND child = ::GetWindow(m_site, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        auto* other = dynamic_cast<CBCGPDockingControlBar*>(CWnd::FromHandlePermanent(child));
        if (!other || other == this || !::IsWindowVisible(child))
            continue;
        RECT caption{};
        ::GetWindowRect(child, &caption);
        // Only the top band of the pane counts as caption, or the whole pane if it is lower than
        // that. Screen coordinates are used throughout, to match the drop point.
        caption.bottom = std::min(caption.bottom, caption.top + kCaptionHeight);
        if (!::PtInRect(&caption, screen))
            continue;
        // Stays set even if the pane could not be joined. A drop on a caption near the site's
        // border then goes back to the old place instead of docking to the edge.
        onCaption = true;
        if (AttachToTabWnd(other))
            return TRUE;
    }
    RECT site{};
    ::GetWindowRect(m_site, &site);
    if (!::PtInRect(&site, screen))
        return FALSE;
    if (const DockEdge edge = onCaption ? kNoEdge : EdgeAt(screen); edge != kNoEdge && CanDockAlong(edge))
        return DockToEdge(edge);
    // Back among the tabs it floated from, while their bar is there.
    if (auto* tabs = dynamic_cast<CBCGPTabbedControlBar*>(CWnd::FromHandlePermanent(m_dockedTabs));
        tabs && ::GetParent(tabs->m_hWnd) == m_site && AttachToTabWnd(tabs))
        return TRUE;
    return DockPane(m_dockedRect);
}

CBCGPDockingControlBar::DockEdge CBCGPDockingControlBar::EdgeAt(POINT screen) const
{
    if (!m_site)
        return kNoEdge;
    RECT site{};
    ::GetWindowRect(m_site, &site);
    if (!::PtInRect(&site, screen))
        return kNoEdge;
    const struct
    {
        // The order of the entries settles ties: the comparison below is strict, so at equal
        // distances left wins over top, top over right, and right over bottom. The -1 makes the
        // last pixel inside the site distance 0, like the first one: in a site from 0 to 500, x =
        // 499 is 0 from the right.
        DockEdge edge;
        LONG distance;
    } edges[] = {{kEdgeLeft, screen.x - site.left},
                 {kEdgeTop, screen.y - site.top},
                 {kEdgeRight, site.right - 1 - screen.x},
                 {kEdgeBottom, site.bottom - 1 - screen.y}};
    DockEdge nearest = kNoEdge;
    // Starting from the zone's depth rather than from a huge number means that a point kEdgeZone
    // or further from the borders finds no edge.
    LONG best = kEdgeZone;
    for (const auto& e : edges)
        if (e.distance < best)
        {
            best = e.distance;
            nearest = e.edge;
        }
    return nearest;
}

BOOL CBCGPDockingControlBar::CanDockAlong(DockEdge edge) const
{
    // kNoEdge falls through to FALSE, so the docking methods that ask here also refuse a missing
    // edge.
    switch (edge)
    {
    case kEdgeLeft: return (m_alignment & CBRS_ALIGN_LEFT) != 0;
    case kEdgeTop: return (m_alignment & CBRS_ALIGN_TOP) != 0;
    case kEdgeRight: return (m_alignment & CBRS_ALIGN_RIGHT) != 0;
    case kEdgeBottom: return (m_alignment & CBRS_ALIGN_BOTTOM) != 0;
    case kNoEdge: break;
    }
    return FALSE;
}

// Keeps the pane's size and puts it at the start of the edge. Unlike DockToEdge it neither
// stretches the pane, nor pushes neighbours aside, nor changes the layout order.
BOOL CBCGPDockingControlBar::DockControlBar(DockEdge edge)
{
    if (!m_hWnd || !m_site || !CanDockAlong(edge))
        return FALSE;
    RECT site{};
    ::GetClientRect(m_site, &site);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    RECT place{0, 0, width, height};
    switch (edge)
    {
    // In a site 800 wide a pane of 200 starts at 600. In one only 150 wide the offset would be
    // -50; the max holds the pane at 0, so its left part stays in view.
    case kEdgeRight: ::OffsetRect(&place, std::max<LONG>(0, site.right - width), 0); break;
    case kEdgeBottom: ::OffsetRect(&place, 0, std::max<LONG>(0, site.bottom - height)); break;
    default: break;
    }
    if (!PlaceInSite(place))
        return FALSE;
    // Only now, since PlaceInSite has just reset the edge.
    m_dockEdge = edge;
    RecalcSiteLayout();
    return TRUE;
}

BOOL CBCGPDockingControlBar::DockNextTo(CBCGPDockingControlBar* neighbour, DockEdge side)
{
    if (!m_hWnd || !m_site || !neighbour || neighbour == this || !neighbour->m_hWnd || neighbour->IsFloating() ||
        side == kNoEdge)
        return FALSE;
    // A tab's place is its tabbed bar's.
    CBCGPDockingControlBar* anchor = neighbour;
    if (CBCGPTabbedControlBar* bar = neighbour->GetParentTabbedBar())
        anchor = bar;
    // The pane takes over the neighbour's edge; side only says before or after along it. A
    // neighbour without an edge yields kNoEdge, which CanDockAlong refuses, and a neighbour from
    // another site is refused as well.
    const DockEdge edge = anchor->GetDockEdge();
    if (!CanDockAlong(edge) || ::GetParent(anchor->m_hWnd) != m_site)
        return FALSE;
    const RECT next = SiteRectOf(anchor->m_hWnd, m_site);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    // The same distance from the edge as the neighbour, the pane's own length along it.
    const bool across = edge == kEdgeLeft || edge == kEdgeRight;
    RECT place{};
    if (across)
    {
        place.left = next.left, place.right = next.right;
        // On a left or right edge, anything but kEdgeTop means below. With the neighbour from 100
        // to 300 and an own height of 80, the pane goes to 20..100 above it or 300..380 below it.
        place.top = side == kEdgeTop ? next.top - height : next.bottom;
        place.bottom = place.top + height;
    }
    else
    {
        place.top = next.top, place.bottom = next.bottom;
        place.left = side == kEdgeLeft ? next.left - width : next.right;
        place.right = place.left + width;
    }
    if (!PlaceInSite(place))
        return FALSE;
    // Set after PlaceInSite, which clears it. The order number is only ever raised: behind an
    // anchor numbered 3, a pane numbered 2 becomes 4, while one numbered 5 keeps its 5.
    m_dockEdge = edge;
    // Laid out after the neighbour, in its row.
    m_dockOrder = std::max(m_dockOrder, anchor->m_dockOrder + 1);
    RecalcSiteLayout();
    return TRUE;
}

// What gets shown or hidden depends on the pane's state: its tab, its slide, or its window with
// the mini frame around it. The activate argument matters only for tabs, and delay leaves out the
// final layout so that a caller can change several panes first.
void CBCGPDockingControlBar::ShowControlBar(BOOL show, BOOL delay, BOOL activate)
{
    if (!m_hWnd)
        return;
    if (CBCGPTabWnd* tabs = GetParentTabWnd())
    {
        const int tab = tabs->GetTabByWnd(m_hWnd);
        tabs->ShowTab(tab, show);
        if (show && activate)
            tabs->SetActiveTab(tab);
        if (CBCGPTabbedControlBar* bar = GetParentTabbedBar())
        {
            // The tabbed bar follows its tabs: it hides with the last visible one and comes back
            // with the first. When it floats, both the mini frame and the bar inside it have to be
            // switched.
            const bool any = tabs->GetVisibleTabsNum() > 0;
            const HWND window = bar->IsFloating() ? bar->GetRootWindow() : bar->m_hWnd;
            ::ShowWindow(window, any ? SW_SHOWNA : SW_HIDE);
            if (bar->IsFloating())
                ::ShowWindow(bar->m_hWnd, any ? SW_SHOWNA : SW_HIDE);
        }
    }
    else if (IsAutoHideMode())
    {
        // Its button stays on the strip; showing slides it out, hiding back in.
        Slide(show);
    }
    else
    {
        if (IsFloating())
            ::ShowWindow(m_miniFrame->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
        ::ShowWindow(m_hWnd, show ? SW_SHOWNA : SW_HIDE);
    }
    if (!delay)
        RecalcSiteLayout();
}

BOOL CBCGPDockingControlBar::IsVisible() const
{
    if (!m_hWnd)
        return FALSE;
    if (CBCGPTabWnd* tabs = GetParentTabWnd())
    {
        CBCGPTabbedControlBar* bar = GetParentTabbedBar();
        // A tab counts as visible when its label is shown and its bar is visible, even if another
        // tab is in front. The bar answers by the same method, so floating bars are covered too.
        return tabs->IsTabVisible(tabs->GetTabByWnd(m_hWnd)) && bar && bar->IsVisible();
    }
    if (IsAutoHideMode())
        return m_slidOut;
    if (IsFloating())
        return ::IsWindowVisible(m_miniFrame->m_hWnd);
    // The pane's own style bit, not IsWindowVisible, which would say no for a shown pane whenever
    // the site or its frame is hidden.
    return (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

BOOL CBCGPDockingControlBar::DockToEdge(DockEdge edge)
{
    if (!m_hWnd || !m_site || !CanDockAlong(edge))
        return FALSE;
    RECT site{};
    ::GetClientRect(m_site, &site);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    SIZE least{};
    GetMinSize(least);
    const bool across = edge == kEdgeLeft || edge == kEdgeRight; // a strip as high as the site
    const LONG room = across ? site.right : site.bottom;
    const LONG wanted = across ? own.right - own.left : own.bottom - own.top;
    const LONG smallest = across ? least.cx : least.cy;
    // At most half the site, but not below the minimum unless the site itself is smaller. With
    // room 1000 and minimum 100, a wanted 700 becomes 500 and a wanted 300 stays. With room 150,
    // half is 75, so the minimum of 100 wins; with room 80 the size is 80.
    const LONG size = std::max(std::min(wanted, room / 2), std::min(smallest, room));
    RECT strip = site;
    switch (edge)
    {
    case kEdgeLeft: strip.right = size; break;
    case kEdgeTop: strip.bottom = size; break;
    case kEdgeRight: strip.left = site.right - size; break;
    case kEdgeBottom: strip.top = site.bottom - size; break;
    case kNoEdge: break;
    }
    // The docked panes under the strip give way on its side.
    for (HWND child = ::GetWindow(m_site, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        auto* other = dynamic_cast<CBCGPDockingControlBar*>(CWnd::FromHandlePermanent(child));
        if (!other || other == this || !::IsWindowVisible(child))
            continue;
        RECT r = SiteRectOf(child, m_site);
        RECT overlap{};
        // Panes that merely touch the strip do not intersect it and stay where they are.
        if (!::IntersectRect(&overlap, &r, &strip))
            continue;
        // Its near side moves to the strip; one the strip covers wholly
        // moves beside it, as wide or high as it was (within the site).
        const LONG width = r.right - r.left, height = r.bottom - r.top;
        // For a left strip from 0 to 200, a pane at 100..400 is cut to 200..400. One at 0..150
        // lies wholly under it and becomes 200..350, or ends at the site's right border if that
        // comes first. The far side must be moved before the near one, since the test still needs
        // the old value.
        switch (edge)
        {
        case kEdgeLeft:
            if (r.right <= strip.right)
                r.right = std::min(site.right, strip.right + width);
            r.left = strip.right;
            break;
        case kEdgeTop:
            if (r.bottom <= strip.bottom)
                r.bottom = std::min(site.bottom, strip.bottom + height);
            r.top = strip.bottom;
            break;
        case kEdgeRight:
            if (r.left >= strip.left)
                r.left = std::max(site.left, strip.left - width);
            r.right = strip.left;
            break;
        case kEdgeBottom:
            if (r.top >= strip.top)
                r.top = std::max(site.top, strip.top - height);
            r.bottom = strip.top;
            break;
        case kNoEdge: break;
        }
        ::MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    const BOOL placed = PlaceInSite(strip);
    // Outermost along its edge from now on.
    m_dockEdge = edge;
    // A number below those given out so far, so a pane docked later to the same edge comes before
    // the ones docked there earlier.
    m_dockOrder = --FirstOrder();
    RecalcSiteLayout();
    return placed;
}

BOOL CBCGPDockingControlBar::SetAutoHideMode(BOOL on)
{
    // A call that would not change the mode returns FALSE. Both sides are compared with FALSE
    // first, because a BOOL may hold any nonzero value for true. Floating and tabbed panes cannot
    // auto-hide.
    if (!m_hWnd || !m_site || IsFloating() || IsTabbed() || (on != FALSE) == (IsAutoHideMode() != FALSE))
        return FALSE;
    if (!on)
    {
        // The local copy is needed to reach the strip after the member is cleared. The timers go
        // as well, so no late tick moves the pane after it is back at the place it had before
        // hiding.
        CBCGPAutoHideToolBar* bar = m_autoHideBar;
        m_autoHideBar = nullptr;
        bar->RemovePane(this);
        ::KillTimer(m_hWnd, kSlideTimer);
        ::KillTimer(m_hWnd, kLeaveWatchTimer);
        m_sliding = FALSE;
        m_slideShown = 0;
        ::MoveWindow(m_hWnd, m_autoHideRect.left, m_autoHideRect.top, m_autoHideRect.right - m_autoHideRect.left,
                     m_autoHideRect.bottom - m_autoHideRect.top, TRUE);
        ::ShowWindow(m_hWnd, SW_SHOW);
        m_slidOut = FALSE;
        RecalcSiteLayout();
        return TRUE;
    }
    // The nearest edge of the site to the pane's place.
    m_autoHideRect = SiteRectOf(m_hWnd, m_site);
    RECT site{};
    ::GetClientRect(m_site, &site);
    const struct
    {
        DockEdge edge;
        LONG distance;
    } edges[] = {{kEdgeLeft, m_autoHideRect.left - site.left},
                 {kEdgeTop, m_autoHideRect.top - site.top},
                 {kEdgeRight, site.right - m_autoHideRect.right},
                 {kEdgeBottom, site.bottom - m_autoHideRect.bottom}};
    // A pane taller than wide waits at the left or right, another at the top or bottom.
    const bool tall = m_autoHideRect.bottom - m_autoHideRect.top > m_autoHideRect.right - m_autoHideRect.left;
    // A pane at 10..210 across and 0..600 down in a site 800 wide is tall; it is 10 from the left
    // and 590 from the right, so it goes left. Equal distances choose left or top, and a square
    // pane counts as not tall.
    const auto* nearest = tall ? (edges[0].distance <= edges[2].distance ? &edges[0] : &edges[2])
                               : (edges[1].distance <= edges[3].distance ? &edges[1] : &edges[3]);
    CBCGPAutoHideToolBar* bar = CBCGPAutoHideToolBar::ForEdge(m_site, nearest->edge);
    // Up to here only the remembered place has changed, so giving up leaves the pane docked as it
    // was.
    if (!bar)
        return FALSE;
    m_autoHideBar = bar;
    bar->AddPane(this);
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_slidOut = FALSE;
    m_slideShown = 0;
    RecalcSiteLayout();
    return TRUE;
}

void CBCGPDockingControlBar::Slide(BOOL out)
{
    if (!IsAutoHideMode())
        return;
    // Only the direction changes here; OnSlideTick does the moving. m_slideShown is kept when the
    // pane is already in view, so a slide reversed halfway continues from where it is instead of
    // jumping.
    m_slidOut = out ? TRUE : FALSE;
    ::KillTimer(m_hWnd, kLeaveWatchTimer);
    // A hidden pane starts with nothing shown; placing it once here makes the window visible,
    // still fully behind its edge position, before the first tick.
    if (out && !::IsWindowVisible(m_hWnd))
        PlaceSliding(m_slideShown = 0);
    m_sliding = TRUE;
    ::SetTimer(m_hWnd, kSlideTimer, kSlideInterval, nullptr);
}

void CBCGPDockingControlBar::PlaceSliding(LONG shown)
{
    if (!m_autoHideBar || !m_autoHideBar->m_hWnd)
        return;
    RECT r = SlidOutRect();
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    // The pane is shifted, not resized, so its content does not reflow during the slide. For a
    // pane 200 wide at the left edge with 50 shown, the offset is -150: its right 50 pixels stand
    // clear of the strip.
    switch (m_autoHideBar->GetEdge())
    {
    case kEdgeLeft: ::OffsetRect(&r, shown - width, 0); break;
    case kEdgeTop: ::OffsetRect(&r, 0, shown - height); break;
    case kEdgeRight: ::OffsetRect(&r, width - shown, 0); break;
    case kEdgeBottom: ::OffsetRect(&r, 0, height - shown); break;
    default: break;
    }
    // Over the site's other windows, under its strip.
    ::SetWindowPos(m_hWnd, HWND_TOP, r.left, r.top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::SetWindowPos(m_autoHideBar->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBCGPDockingControlBar::OnSlideTick()
{
    // If the strip is gone there is nothing to slide from, so the timer stops itself.
    if (!m_autoHideBar || !m_autoHideBar->m_hWnd)
    {
        ::KillTimer(m_hWnd, kSlideTimer);
        m_sliding = FALSE;
        return;
    }
    // Read afresh on each tick, so a slide follows the strip if the site is laid out meanwhile.
    const RECT out = SlidOutRect();
    const int edge = m_autoHideBar->GetEdge();
    const LONG full = edge == kEdgeLeft || edge == kEdgeRight ? out.right - out.left : out.bottom - out.top;
    // Rounded up so that the slide does not need more ticks than kSlideSteps. If that were 8, a
    // pane 250 wide would move 32 at a time; seven ticks give 224 and the eighth is capped at 250.
    // The max of 1 keeps an empty pane from stalling on a zero step.
    const LONG step = std::max<LONG>(1, (full + kSlideSteps - 1) / kSlideSteps);
    m_slideShown = m_slidOut ? std::min(full, m_slideShown + step) : std::max<LONG>(0, m_slideShown - step);
    const bool arrived = m_slideShown == (m_slidOut ? full : 0);
    // At 0 the window is hidden rather than placed, because PlaceSliding would show it again.
    if (m_slideShown > 0)
        PlaceSliding(m_slideShown);
    else
        ::ShowWindow(m_hWnd, SW_HIDE);
    if (!arrived)
        return;
    ::KillTimer(m_hWnd, kSlideTimer);
    m_sliding = FALSE;
    if (m_slidOut)
    {
        // Asked for once the pane is out, since the pointer may not be over it at all. In that
        // case the leave message comes straight away and WatchPointerLeave decides whether the
        // pane goes back in.
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&leave);
    }
}

bool CBCGPDockingControlBar::PointerOverSlidPane() const
{
    // Works from the pointer's current position, not from a message, as the timer calls it too.
    // The window rectangle includes the pane's children.
    POINT at{};
    ::GetCursorPos(&at);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    if (::PtInRect(&own, at))
        return true;
    if (!m_autoHideBar || !m_autoHideBar->m_hWnd)
        return false;
    // The pane's button on the strip counts as part of it; otherwise the pane would slide back
    // while the pointer still rests on the button.
    for (int i = 0; i < m_autoHideBar->GetButtonCount(); ++i)
        if (m_autoHideBar->GetPane(i) == this)
        {
            RECT button = m_autoHideBar->GetButtonRect(i);
            ::MapWindowPoints(m_autoHideBar->m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
            return ::PtInRect(&button, at) != FALSE;
        }
    return false;
}

void CBCGPDockingControlBar::WatchPointerLeave()
{
    // Reached from WM_MOUSELEAVE and from its own timer. While the pane is sliding, hidden or no
    // longer auto-hiding there is nothing to watch, and the polling ends here.
    if (!IsAutoHideMode() || !m_slidOut || m_sliding)
    {
        ::KillTimer(m_hWnd, kLeaveWatchTimer);
        return;
    }
    // Over one of its children (which ends the tracking) or its button: look again soon.
    if (PointerOverSlidPane())
    {
        ::SetTimer(m_hWnd, kLeaveWatchTimer, kLeaveWatchInterval, nullptr);
        return;
    }
    ::KillTimer(m_hWnd, kLeaveWatchTimer);
    Slide(FALSE);
}

RECT CBCGPDockingControlBar::SlidOutRect() const
{
    RECT r = m_autoHideRect;
    if (!m_autoHideBar || !m_autoHideBar->m_hWnd || !m_site)
        return r;
    // Beside its strip, wherever the site's layout put the strip.
    const RECT strip = SiteRectOf(m_autoHideBar->m_hWnd, m_site);
    // Moves the pane inwards only as far as the strip covers its place. With the strip ending at
    // 24, a pane starting at 0 shifts by 24, while one starting at 30 is already clear and the max
    // turns -6 into 0.
    switch (m_autoHideBar->GetEdge())
    {
    case kEdgeLeft: ::OffsetRect(&r, std::max<LONG>(0, strip.right - r.left), 0); break;
    case kEdgeTop: ::OffsetRect(&r, 0, std::max<LONG>(0, strip.bottom - r.top)); break;
    case kEdgeRight: ::OffsetRect(&r, -std::max<LONG>(0, r.right - strip.left), 0); break;
    case kEdgeBottom: ::OffsetRect(&r, 0, -std::max<LONG>(0, r.bottom - strip.top)); break;
    default: break;
    }
    return r;
}

bool CBCGPDockingControlBar::OnCaptionDrag(UINT message, LPARAM lParam)
{
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message)
    {
    case WM_LBUTTONDOWN:
        // Only a docked pane that may float starts a drag, and only from its caption band; other
        // presses go on to the normal handling. The height test needs client coordinates, so it
        // comes before the conversion to the screen.
        if (IsFloating() || IsTabbed() || at.y >= kCaptionHeight || !CanFloat())
            return false;
        ::ClientToScreen(m_hWnd, &at);
        m_pressedAt = at;
        m_captionPressed = true;
        ::SetCapture(m_hWnd);
        return true;
    case WM_MOUSEMOVE:
    {
        if (!m_captionPressed)
            return false;
        ::ClientToScreen(m_hWnd, &at);
        const int distance = std::max(1, GetSystemMetrics(SM_CXDRAG));
        // Small movements are swallowed but keep the press alive, so an unsteady click does not
        // float the pane.
        if (std::abs(at.x - m_pressedAt.x) <= distance && std::abs(at.y - m_pressedAt.y) <= distance)
            return true;
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED at once, and FloatPane
        // must not run with a press still recorded.
        m_captionPressed = false;
        ::ReleaseCapture();
        // The mini frame keeps the pane's size and the pointer's place on its caption.
        RECT pane{};
        ::GetWindowRect(m_hWnd, &pane);
        ::OffsetRect(&pane, at.x - m_pressedAt.x, at.y - m_pressedAt.y);
        FloatPane(pane);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (!m_captionPressed)
            return false;
        // Ending before the drag distance is reached just forgets the press; the pane stays
        // docked.
        m_captionPressed = false;
        if (message == WM_LBUTTONUP)
            ::ReleaseCapture();
        return true;
    default: return false;
    }
}

RECT CBCGPDockingControlBar::GetCaptionButtonRect(CaptionButton button) const
{
    // An empty rectangle means no such button. Painting, hit testing and the title's width all
    // rely on this one answer, so they cannot disagree about which buttons exist.
    RECT r{0, 0, 0, 0};
    if (!m_hWnd || IsFloating() || IsTabbed() || button == kNoCaptionButton)
        return r;
    if ((button == kCloseButton && !CanBeClosed()) || (button == kPinButton && !CanAutoHide()))
        return r;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // From the right: close, then the pin (its place kept when there is no close).
    const int slot = button == kCloseButton ? 1 : 2;
    constexpr int kGap = 2;
    r.right = client.right - kGap - (slot - 1) * (kCaptionButtonSize + kGap);
    r.left = r.right - kCaptionButtonSize;
    r.top = client.top + (kCaptionHeight - kCaptionButtonSize) / 2;
    r.bottom = r.top + kCaptionButtonSize;
    if (r.left < client.left + kGap)
        r = RECT{0, 0, 0, 0}; // too narrow for it
    return r;
}

CBCGPDockingControlBar::CaptionButton CBCGPDockingControlBar::CaptionButtonAt(POINT client) const
{
    for (const CaptionButton button : {kCloseButton, kPinButton})
    {
        const RECT r = GetCaptionButtonRect(button);
        if (!::IsRectEmpty(&r) && ::PtInRect(&r, client))
            return button;
    }
    return kNoCaptionButton;
}

BOOL CBCGPDockingControlBar::OnPressCloseButton()
{
    if (!m_hWnd || !CanBeClosed())
        return FALSE;
    // The frame is asked before anything changes, and a nonzero answer cancels the close.
    // SendMessage is needed here because the answer decides what follows.
    if (const HWND frame = GetOwnerFrame())
        if (::SendMessageW(frame, BCGM_ON_PRESS_CLOSE_BUTTON, 0, reinterpret_cast<LPARAM>(this)) != 0)
            return FALSE;
    // A tabbed bar closes the tab in front; the bar goes with its last shown tab.
    if (auto* tabbed = dynamic_cast<CBCGPTabbedControlBar*>(this))
    {
        // Only the front tab is hidden, through its own ShowControlBar, which also hides this bar
        // when no visible tab is left.
        CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow();
        const int active = tabs ? tabs->GetActiveTab() : -1;
        auto* front = active >= 0 ? dynamic_cast<CBCGPDockingControlBar*>(tabs->GetTabWnd(active)) : nullptr;
        if (!front)
            return FALSE;
        front->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
        return TRUE;
    }
    // An auto-hidden pane leaves its strip, then hides at its place.
    if (IsAutoHideMode())
        SetAutoHideMode(FALSE);
    // Comes after leaving auto-hide mode, in which ShowControlBar would merely slide the pane in
    // and leave its button on the strip.
    ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
    return TRUE;
}

BOOL CBCGPDockingControlBar::OnPressPinButton()
{
    if (!CanAutoHide())
        return FALSE;
    return SetAutoHideMode(IsAutoHideMode() ? FALSE : TRUE);
}

bool CBCGPDockingControlBar::OnCaptionButton(UINT message, LPARAM lParam)
{
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message)
    {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click. Treated as a press, it keeps
    // fast repeated clicks on a button from being lost.
    case WM_LBUTTONDBLCLK:
    {
        const CaptionButton button = CaptionButtonAt(at);
        if (button == kNoCaptionButton)
            return false;
        // Remembered until release, and the capture makes sure the release arrives even if it
        // happens outside the pane.
        m_pressedButton = button;
        ::SetCapture(m_hWnd);
        const RECT r = GetCaptionButtonRect(button);
        ::InvalidateRect(m_hWnd, &r, TRUE);
        return true;
    }
    // Moves are held back while a button is down, so they do not reach the drag handling.
    case WM_MOUSEMOVE: return m_pressedButton != kNoCaptionButton;
    case WM_LBUTTONUP:
    {
        if (m_pressedButton == kNoCaptionButton)
            return false;
        // Copied because the member has to be cleared before ReleaseCapture; otherwise the
        // WM_CAPTURECHANGED it sends would be taken for a cancelled press.
        const CaptionButton pressed = m_pressedButton;
        m_pressedButton = kNoCaptionButton;
        ::ReleaseCapture();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        // Let go elsewhere: nothing happens.
        if (CaptionButtonAt(at) == pressed)
        {
            if (pressed == kCloseButton)
                OnPressCloseButton();
            else
                OnPressPinButton();
        }
        return true;
    }
    case WM_CAPTURECHANGED:
        if (m_pressedButton == kNoCaptionButton)
            return false;
        // Capture lost without a release: the press is dropped, the button is drawn raised again,
        // and no action runs.
        m_pressedButton = kNoCaptionButton;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return true;
    default: return false;
    }
}

void CBCGPDockingControlBar::PaintCaptionButtons(CDC& dc, COLORREF color) const
{
    // The pen belongs to this method: it is deleted at the end, after the old pen is selected
    // back, since a pen still selected into a DC cannot be deleted.
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(NULL_BRUSH));
    for (const CaptionButton button : {kCloseButton, kPinButton})
    {
        RECT r = GetCaptionButtonRect(button);
        if (::IsRectEmpty(&r))
            continue;
        // Shadow at the top and left with highlight at the bottom and right makes the held button
        // look sunken.
        if (button == m_pressedButton)
            dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        ::InflateRect(&r, -3, -3);
        // LineTo leaves out its end point, so each stroke aims one pixel beyond. In a box from 0
        // to 8, the first line drawn covers (0, 0) to (7, 7) and the other (7, 0) to (0, 7); the
        // second pass shifts both one pixel right.
        if (button == kCloseButton)
        {
            // A cross, two pixels thick.
            for (int d = 0; d < 2; ++d)
            {
                ::MoveToEx(dc.m_hDC, r.left + d, r.top, nullptr);
                ::LineTo(dc.m_hDC, r.right + d, r.bottom);
                ::MoveToEx(dc.m_hDC, r.right - 1 + d, r.top, nullptr);
                ::LineTo(dc.m_hDC, r.left - 1 + d, r.bottom);
            }
            continue;
        }
        // A pin: upright while the pane is pinned in place, lying down while it auto-hides.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Both shapes are a box for the head, a longer line across its end and a needle, laid out
        // around the centre so that they fit whatever the button's size is.
        if (IsAutoHideMode())
        {
            ::Rectangle(dc.m_hDC, cx - 1, r.top + 1, r.right, r.bottom - 1);
            ::MoveToEx(dc.m_hDC, cx - 1, r.top, nullptr);
            ::LineTo(dc.m_hDC, cx - 1, r.bottom);
            ::MoveToEx(dc.m_hDC, r.left, cy, nullptr);
            ::LineTo(dc.m_hDC, cx - 1, cy);
        }
        else
        {
            ::Rectangle(dc.m_hDC, r.left + 1, r.top, r.right - 1, cy + 1);
            ::MoveToEx(dc.m_hDC, r.left, cy + 1, nullptr);
            ::LineTo(dc.m_hDC, r.right, cy + 1);
            ::MoveToEx(dc.m_hDC, cx, cy + 1, nullptr);
            ::LineTo(dc.m_hDC, cx, r.bottom);
        }
    }
    ::SelectObject(dc.m_hDC, oldBrush);
    ::SelectObject(dc.m_hDC, oldPen);
    ::DeleteObject(pen);
}

LRESULT CBCGPDockingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A caption button takes its press before a drag could start.
    if (OnCaptionButton(message, lParam))
        return 0;
    // Gets only what the button handling did not use. Both return true for messages that must not
    // go any further.
    if (OnCaptionDrag(message, lParam))
        return 0;
    // The 0 test keeps a failed registration from turning each WM_NULL into a drop. The casts to
    // short restore negative coordinates packed by the mini frame.
    if (message == MiniFrameDroppedMessage() && message != 0)
    {
        DockAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    if (message == WM_TIMER && (wParam == kSlideTimer || wParam == kLeaveWatchTimer))
    {
        if (wParam == kSlideTimer)
            OnSlideTick();
        else
            WatchPointerLeave();
        return 0;
    }
    if (message == WM_MOUSELEAVE)
        WatchPointerLeave();
    // Slid out and still: the pane hears when the pointer leaves it.
    if (message == WM_MOUSEMOVE && m_slidOut && !m_sliding && IsAutoHideMode())
    {
        // Leave tracking fires once and then ends, so it is asked for again with each move over
        // the pane.
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&leave);
    }
    // Timers stop with the window. The message still continues below to the tab handling and the
    // base class.
    if (message == WM_DESTROY)
    {
        ::KillTimer(m_hWnd, kSlideTimer);
        ::KillTimer(m_hWnd, kLeaveWatchTimer);
    }
    if (message == WM_DESTROY)
        if (CBCGPTabWnd* tabs = GetParentTabWnd())
            tabs->RemoveTab(tabs->GetTabByWnd(m_hWnd)); // a destroyed pane leaves its tab
    if (message == WM_PAINT && !IsFloating() && !IsTabbed()) // a tab shows its label instead
    {
        // The base class paints and validates the window first; the caption is then drawn over the
        // result through a client DC, which is not clipped to the area that needed repainting.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        CClientDC dc(this);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        RECT caption{client.left, client.top, client.right, client.top + kCaptionHeight};
        // The pane's caption looks active while the focus is inside it.
        const HWND focus = ::GetFocus();
        const BOOL active = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
        const COLORREF text = CBCGPVisualManager::GetInstance()->OnDrawPaneCaption(&dc, this, caption, active);
        dc.Draw3dRect(&client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        WCHAR title[256] = {};
        ::GetWindowTextW(m_hWnd, title, 255);
        HGDIOBJ old = ::SelectObject(dc.m_hDC, GetStockObject(DEFAULT_GUI_FONT));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text);
        InflateRect(&caption, -4, 0);
        // The title stops short of the buttons.
        for (const CaptionButton button : {kCloseButton, kPinButton})
            if (const RECT r = GetCaptionButtonRect(button); !::IsRectEmpty(&r))
                caption.right = std::min(caption.right, r.left - 2);
        dc.DrawText(title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(dc.m_hDC, old);
        // Drawn last, in the text colour the visual manager returned, so the buttons match the
        // caption in both its active and inactive look.
        PaintCaptionButtons(dc, text);
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
