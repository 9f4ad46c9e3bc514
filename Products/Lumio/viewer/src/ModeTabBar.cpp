// The viewer's least mode tab bar.
#include "Products/Lumio/viewer/ModeTabBar.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

namespace viewer
{
// Both windows start with makeshift sizes. The view host gets its real place from the next WM_SIZE
// after it exists.
BOOL CModeTabBar::Create(HWND frame)
{
    target = frame;
    if (!CreateEx(0, nullptr, kWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                  frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCreateId))))
        return FALSE;
    return viewHost.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kTabHeight, 10, 0, m_hWnd,
                             nullptr);
}

// Moves the highlight and nothing more: no request is posted to the target. An index out of range
// or the tab already chosen is ignored.
void CModeTabBar::SelectTab(int tab, int keep)
{
    (void)keep;
    if (tab < 0 || tab >= kTabCount || tab == current)
        return;
    current = tab;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The right edge of one tab is the left edge of the next. PtInRect leaves out right and bottom
// edges, so a point on the border belongs to one tab.
RECT CModeTabBar::GetTabRect(int tab) const { return RECT{tab * kTabWidth, 0, (tab + 1) * kTabWidth, kTabHeight}; }

RECT CModeTabBar::GetViewArea() const
{
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // In a window lower than the tab strip, top equals bottom, which gives the area height 0
    // instead of a negative one.
    client.top = std::min<LONG>(client.bottom, kTabHeight);
    return client;
}

void CModeTabBar::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Just the strip is filled, since the view host covers the area below and paints its own
    // background.
    RECT strip{0, 0, client.right, kTabHeight};
    HBRUSH back = CreateSolidBrush(GetSchemeColor<125>());
    ::FillRect(dc, &strip, back);
    DeleteObject(back);
    ::SetBkMode(dc, TRANSPARENT);
    for (int tab = 0; tab < kTabCount; ++tab)
    {
        RECT box = GetTabRect(tab);
        if (tab == current)
        {
            // The same scheme colour fills the view host, so the chosen tab runs into the area
            // under it.
            HBRUSH chosen = CreateSolidBrush(GetSchemeColor<151>());
            ::FillRect(dc, &box, chosen);
            DeleteObject(chosen);
        }
        ::SetTextColor(dc, tab == current ? RGB(255, 255, 255) : GetSchemeColor<123>());
        const CString text = LoadAppString(kTabTexts[tab]);
        ::DrawTextW(dc, text.GetString(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CModeTabBar::CViewHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
    {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH back = CreateSolidBrush(GetSchemeColor<151>());
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, back);
        DeleteObject(back);
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CModeTabBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE:
        // The first WM_SIZE comes while the bar itself is being created, before the view host has
        // a window.
        if (viewHost.GetSafeHwnd())
        {
            const RECT area = GetViewArea();
            ::MoveWindow(viewHost.GetSafeHwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top,
                         TRUE);
        }
        return 0;
    // Reports the background as done, because Paint fills the whole strip and erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    // A click leaves current as it is and posts the tab's request, even for the chosen tab. The
    // highlight changes when SelectTab is called. Posting lets this handler finish before the
    // target acts.
    case WM_LBUTTONDOWN: {
        // The casts to short keep the sign, as mouse coordinates can be negative.
        const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        for (int tab = 0; tab < kTabCount; ++tab)
        {
            const RECT box = GetTabRect(tab);
            if (PtInRect(&box, at))
            {
                if (target)
                    ::PostMessageW(target, kTabRequests[tab], 0, 0);
                return 0;
            }
        }
        return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
} // namespace viewer
