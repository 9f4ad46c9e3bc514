#include "Platform/dock/TabbedControlBar.h"

#include "Platform/windows/Window.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CBCGPTabbedControlBar, CBCGPDockingControlBar)

namespace
{
CRuntimeClass*& TabWndClass()
{
    static CRuntimeClass* runtimeClass = nullptr;
    return runtimeClass;
}
} // namespace

void CBCGPTabbedControlBar::SetTabWndRTC(CRuntimeClass* runtimeClass)
{
    TabWndClass() = runtimeClass;
}

CBCGPTabbedControlBar::CBCGPTabbedControlBar() = default;

CBCGPTabbedControlBar::~CBCGPTabbedControlBar()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBCGPTabbedControlBar::Create(LPCWSTR title, CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (!CBCGPDockingControlBar::Create(title, parent, rect, id, style))
        return FALSE;
    CRuntimeClass* tabClass = TabWndClass();
    CObject* made = tabClass && tabClass->IsDerivedFrom(RUNTIME_CLASS(CBCGPTabWnd)) ? tabClass->CreateObject() : nullptr;
    if (!made)
        made = new CBCGPTabWnd;
    m_tabWndObject.reset(made);
    m_tabWnd = static_cast<CBCGPTabWnd*>(made);
    if (!m_tabWnd->Create(this, RECT{0, 0, 0, 0}, kTabWndId))
        return FALSE;
    LayoutTabWnd();
    return TRUE;
}

BOOL CBCGPTabbedControlBar::AddTab(CBCGPDockingControlBar* bar, BOOL visible, BOOL setActive)
{
    if (!bar || !bar->m_hWnd || !m_tabWnd || bar == this || bar->IsFloating())
        return FALSE;
    WCHAR title[256] = {};
    ::GetWindowTextW(bar->m_hWnd, title, 255);
    m_tabWnd->AddTab(bar, title, setActive);
    if (!visible)
        ::ShowWindow(bar->m_hWnd, SW_HIDE);
    return TRUE;
}

BOOL CBCGPTabbedControlBar::RemoveTab(CBCGPDockingControlBar* bar)
{
    if (!bar || !m_tabWnd)
        return FALSE;
    return m_tabWnd->RemoveTab(m_tabWnd->GetTabByWnd(bar->m_hWnd));
}

void CBCGPTabbedControlBar::GetTabArea(RECT& top, RECT& bottom) const
{
    top = RECT{0, 0, 0, 0};
    bottom = RECT{0, 0, 0, 0};
    if (!m_tabWnd || !m_tabWnd->m_hWnd)
        return;
    m_tabWnd->GetTabArea(bottom);
    ::MapWindowPoints(m_tabWnd->m_hWnd, nullptr, reinterpret_cast<POINT*>(&bottom), 2);
}

void CBCGPTabbedControlBar::GetMinSize(SIZE& size) const
{
    size = SIZE{0, 0};
    if (m_tabWnd)
        for (int i = 0; i < m_tabWnd->GetTabsNum(); ++i)
            if (auto* pane = dynamic_cast<CBCGPDockingControlBar*>(m_tabWnd->GetTabWnd(i)))
            {
                SIZE least{};
                pane->GetMinSize(least);
                size.cx = std::max(size.cx, least.cx);
                size.cy = std::max(size.cy, least.cy);
            }
    size.cy += kCaptionHeight + CBCGPTabWnd::kTabAreaHeight;
}

void CBCGPTabbedControlBar::LayoutTabWnd()
{
    if (!m_tabWnd || !m_tabWnd->m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const LONG top = IsFloating() ? client.top : client.top + kCaptionHeight;
    ::MoveWindow(m_tabWnd->m_hWnd, client.left, top, client.right - client.left, std::max<LONG>(0, client.bottom - top),
                 TRUE);
}

LRESULT CBCGPTabbedControlBar::OnChangeActiveTab(WPARAM tab, LPARAM /*tabWnd*/)
{
    if (m_tabWnd)
    {
        const CString label = m_tabWnd->GetTabLabel(static_cast<int>(tab));
        ::SetWindowTextW(m_hWnd, label.GetString());
        Invalidate();
    }
    return 0;
}

LRESULT CBCGPTabbedControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BCGM_CHANGE_ACTIVE_TAB)
        return OnChangeActiveTab(wParam, lParam);
    const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        LayoutTabWnd();
    return result;
}

void CBCGPTabbedControlBar::PostNcDestroy()
{
    CBCGPDockingControlBar::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
