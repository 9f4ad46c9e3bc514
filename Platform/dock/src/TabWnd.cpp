#include "Platform/dock/TabWnd.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <algorithm>

const UINT BCGM_CHANGE_ACTIVE_TAB = RegisterWindowMessageW(u"BCGM_CHANGE_ACTIVE_TAB");

IMPLEMENT_DYNCREATE(CBCGPTabWnd, CObject)

CBCGPTabWnd::~CBCGPTabWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBCGPTabWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CWnd::Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

CWnd* CBCGPTabWnd::GetTabWnd(int tab) const
{
    return tab >= 0 && tab < GetTabsNum() ? CWnd::FromHandlePermanent(m_tabs[static_cast<size_t>(tab)].wnd) : nullptr;
}

int CBCGPTabWnd::GetTabByWnd(HWND wnd) const
{
    for (int i = 0; i < GetTabsNum(); ++i)
        if (m_tabs[static_cast<size_t>(i)].wnd == wnd)
            return i;
    return -1;
}

CString CBCGPTabWnd::GetTabLabel(int tab) const
{
    return tab >= 0 && tab < GetTabsNum() ? m_tabs[static_cast<size_t>(tab)].label : CString();
}

void CBCGPTabWnd::AddTab(CWnd* wnd, LPCWSTR label, BOOL setActive)
{
    if (!wnd || !wnd->m_hWnd || GetTabByWnd(wnd->m_hWnd) >= 0)
        return;
    m_tabs.push_back(Tab{wnd->m_hWnd, label ? label : u""});
    ::SetParent(wnd->m_hWnd, m_hWnd);
    ::ShowWindow(wnd->m_hWnd, SW_HIDE);
    if (setActive || m_active < 0)
        SetActiveTab(GetTabsNum() - 1);
    // Panes that count their fellow tabs (their frame depends on it) look again.
    for (const Tab& tab : m_tabs)
        ::SetWindowPos(tab.wnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    LayoutActive();
    Invalidate();
}

BOOL CBCGPTabWnd::RemoveTab(int tab)
{
    if (tab < 0 || tab >= GetTabsNum())
        return FALSE;
    m_tabs.erase(m_tabs.begin() + tab);
    if (m_tabs.empty())
        m_active = -1;
    else if (tab <= m_active)
        m_active = std::max(0, m_active - 1);
    if (m_active >= 0)
        SetActiveTab(m_active);
    for (const Tab& left : m_tabs)
        ::SetWindowPos(left.wnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Invalidate();
    return TRUE;
}

BOOL CBCGPTabWnd::SetActiveTab(int tab)
{
    if (tab < 0 || tab >= GetTabsNum() || m_tabs[static_cast<size_t>(tab)].hidden)
        return FALSE;
    m_active = tab;
    for (int i = 0; i < GetTabsNum(); ++i)
        ::ShowWindow(m_tabs[static_cast<size_t>(i)].wnd, i == tab ? SW_SHOWNA : SW_HIDE);
    LayoutActive();
    Invalidate(FALSE);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, BCGM_CHANGE_ACTIVE_TAB, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(this));
    return TRUE;
}

BOOL CBCGPTabWnd::ShowTab(int tab, BOOL show)
{
    if (tab < 0 || tab >= GetTabsNum())
        return FALSE;
    m_tabs[static_cast<size_t>(tab)].hidden = !show;
    if (!show && tab == m_active)
    {
        ::ShowWindow(m_tabs[static_cast<size_t>(tab)].wnd, SW_HIDE);
        m_active = -1;
        for (int i = 0; i < GetTabsNum(); ++i)
            if (!m_tabs[static_cast<size_t>(i)].hidden)
            {
                SetActiveTab(i);
                break;
            }
    }
    else if (show && (m_active < 0 || m_tabs[static_cast<size_t>(m_active)].hidden))
        SetActiveTab(tab);
    Invalidate();
    return TRUE;
}

BOOL CBCGPTabWnd::IsTabVisible(int tab) const
{
    return tab >= 0 && tab < GetTabsNum() && !m_tabs[static_cast<size_t>(tab)].hidden;
}

int CBCGPTabWnd::GetVisibleTabsNum() const
{
    return static_cast<int>(std::count_if(m_tabs.begin(), m_tabs.end(), [](const Tab& t) { return !t.hidden; }));
}

void CBCGPTabWnd::GetTabArea(RECT& rect) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    rect = RECT{client.left, std::max(client.top, client.bottom - kTabAreaHeight), client.right, client.bottom};
}

void CBCGPTabWnd::GetWndArea(RECT& rect) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    rect = RECT{client.left, client.top, client.right, std::max(client.top, client.bottom - kTabAreaHeight)};
}

BOOL CBCGPTabWnd::GetTabRect(int tab, RECT& rect) const
{
    if (tab < 0 || tab >= GetTabsNum() || !m_hWnd || m_tabs[static_cast<size_t>(tab)].hidden)
        return FALSE;
    RECT area{};
    GetTabArea(area);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int left = area.left;
    for (int i = 0; i <= tab; ++i)
    {
        if (m_tabs[static_cast<size_t>(i)].hidden)
            continue;
        const CString& label = m_tabs[static_cast<size_t>(i)].label;
        SIZE extent{};
        GetTextExtentPoint32W(dc, label.GetString(), label.GetLength(), &extent);
        const int width = extent.cx + 2 * kTabPadding;
        if (i == tab)
            rect = RECT{left, area.top, left + width, area.bottom};
        left += width;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return TRUE;
}

void CBCGPTabWnd::LayoutActive()
{
    if (m_active >= 0 && m_active < GetTabsNum())
    {
        RECT area{};
        GetWndArea(area);
        ::MoveWindow(m_tabs[static_cast<size_t>(m_active)].wnd, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
}

void CBCGPTabWnd::Paint()
{
    CPaintDC dc(this);
    RECT area{};
    GetTabArea(area);
    dc.FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    if (m_tabs.empty())
    {
        RECT rest{};
        GetWndArea(rest);
        dc.FillSolidRect(&rest, GetSysColor(COLOR_APPWORKSPACE));
    }
    HGDIOBJ old = ::SelectObject(dc.m_hDC, GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetTabsNum(); ++i)
    {
        RECT tab{};
        if (!GetTabRect(i, tab))
            continue;
        const bool active = i == m_active;
        // The active tab joins the pane above it: window colour, no top edge.
        if (active)
            dc.FillSolidRect(&tab, GetSysColor(COLOR_WINDOW));
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen* oldPen = dc.SelectObject(&pen);
        dc.MoveTo(tab.right - 1, tab.top + (active ? 0 : 3));
        dc.LineTo(tab.right - 1, tab.bottom - 2);
        dc.LineTo(tab.left, tab.bottom - 2);
        if (!active)
        {
            dc.MoveTo(tab.left, tab.top);
            dc.LineTo(tab.right, tab.top);
        }
        dc.SelectObject(oldPen);
        dc.SetTextColor(GetSysColor(active ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        dc.DrawText(m_tabs[static_cast<size_t>(i)].label, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(dc.m_hDC, old);
}

LRESULT CBCGPTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE:
        LayoutActive();
        Invalidate();
        break;
    case WM_LBUTTONDOWN:
    {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        for (int i = 0; i < GetTabsNum(); ++i)
        {
            RECT tab{};
            if (GetTabRect(i, tab) && PtInRect(&tab, at))
            {
                if (i != m_active)
                    SetActiveTab(i);
                return 0;
            }
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
