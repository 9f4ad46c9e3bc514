/*
 * Adapts the BCG tabbed docking bar and its tab window. RegisterTabbedBarClasses gives the library
 * the two runtime classes, so that it can create these types itself. With several tabs the bar
 * keeps a thin border, and switching tabs moves the focus.
 */
#include "Products/Lumio/app/VorTabbedControlBar.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

namespace
{
constexpr int kTabbedInset = 1; // left, right and bottom while several tabs share the bar
} // namespace

IMPLEMENT_DYNCREATE(CVorTabbedControlBar, CBCGPTabbedControlBar)
IMPLEMENT_DYNCREATE(CVorTabWnd, CBCGPTabWnd)

void RegisterTabbedBarClasses()
{
    CBCGPDockingControlBar::SetTabbedControlBarRTC(RUNTIME_CLASS(CVorTabbedControlBar));
    CBCGPTabbedControlBar::SetTabWndRTC(RUNTIME_CLASS(CVorTabWnd));
}

BOOL CVorTabbedControlBar::AddTab(CBCGPDockingControlBar* bar, BOOL visible, BOOL setActive)
{
    const BOOL added = CBCGPTabbedControlBar::AddTab(bar, visible, setActive);
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, so the border follows the new tab count.
    if (added && visible)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return added;
}

// Empty rectangles reserve no tab area along either edge.
void CVorTabbedControlBar::GetTabArea(RECT& top, RECT& bottom) const
{
    top = RECT{0, 0, 0, 0};
    bottom = RECT{0, 0, 0, 0};
}

BOOL CVorTabbedControlBar::CanAcceptBar(const CBCGPDockingControlBar* bar) const
{
    // A floating bar takes others only once it is tabbed.
    return bar && bar->IsKindOf(RUNTIME_CLASS(CBCGPDockingControlBar)) && (!IsFloating() || IsTabbed());
}

LRESULT CVorTabbedControlBar::OnChangeActiveTab(WPARAM tab, LPARAM tabWnd)
{
    CBCGPTabbedControlBar::OnChangeActiveTab(tab, tabWnd);
    if (CBCGPTabWnd* tabs = GetUnderlinedWindow())
        if (CWnd* wnd = tabs->GetTabWnd(static_cast<int>(tab)))
            ::SetFocus(wnd->m_hWnd);
    return 0;
}

LRESULT CVorTabbedControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE)
    {
        // The base class must compute the client rectangle first, as the inset is taken from its
        // result.
        const LRESULT result = CBCGPTabbedControlBar::WindowProc(message, wParam, lParam);
        const CBCGPTabWnd* tabs = GetUnderlinedWindow();
        if (tabs && tabs->GetTabsNum() > 1)
        {
            // lParam starts with a RECT in both forms of this message. A client 200 wide, 0 to
            // 200, becomes 1 to 199.
            RECT* client = reinterpret_cast<RECT*>(lParam);
            client->left += kTabbedInset;
            client->right -= kTabbedInset;
            client->bottom -= kTabbedInset;
        }
        return result;
    }
    return CBCGPTabbedControlBar::WindowProc(message, wParam, lParam);
}

BOOL CVorTabWnd::SetActiveTab(int tab)
{
    CBCGPTabWnd::SetActiveTab(tab);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 1;
}
