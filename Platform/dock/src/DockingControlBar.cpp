#include "Platform/dock/DockingControlBar.h"

#include "Platform/dock/VisualManager.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

namespace
{
constexpr DWORD kMiniFrameStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr SIZE kDefaultMinSize{100, 100};
} // namespace

BOOL CBCGPMiniFrameWnd::Create(LPCWSTR title, HWND owner, const RECT& screen)
{
    return CreateEx(0, nullptr, title, kMiniFrameStyle, screen.left, screen.top, screen.right - screen.left,
                    screen.bottom - screen.top, owner, nullptr);
}

CBCGPDockingControlBar::CBCGPDockingControlBar() : m_minSize(kDefaultMinSize) {}

CBCGPDockingControlBar::~CBCGPDockingControlBar()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_miniFrame && m_miniFrame->m_hWnd)
        m_miniFrame->DestroyWindow();
}

BOOL CBCGPDockingControlBar::Create(LPCWSTR title, CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (!CWnd::Create(nullptr, title, style | WS_CHILD, rect, parent, id))
        return FALSE;
    m_site = parent ? parent->m_hWnd : nullptr;
    return TRUE;
}

HWND CBCGPDockingControlBar::GetOwnerFrame() const
{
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
    if (!m_hWnd || IsFloating() || !CanFloat())
        return FALSE;
    WCHAR title[256] = {};
    ::GetWindowTextW(m_hWnd, title, 255);
    auto frame = std::make_unique<CBCGPMiniFrameWnd>();
    if (!frame->Create(title, GetOwnerFrame(), screen))
        return FALSE;
    m_miniFrame = std::move(frame);
    ::SetParent(m_hWnd, m_miniFrame->m_hWnd);
    RECT client{};
    ::GetClientRect(m_miniFrame->m_hWnd, &client);
    ::MoveWindow(m_hWnd, 0, 0, client.right, client.bottom, TRUE);
    m_miniFrame->ShowWindow(SW_SHOWNA);
    OnAfterFloat();
    return TRUE;
}

BOOL CBCGPDockingControlBar::DockPane(const RECT& rect)
{
    if (!m_hWnd || !IsFloating() || !m_site)
        return FALSE;
    ::SetParent(m_hWnd, m_site);
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    m_miniFrame->DestroyWindow();
    m_miniFrame.reset();
    OnAfterDock();
    return TRUE;
}

LRESULT CBCGPDockingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && !IsFloating())
    {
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
        dc.DrawText(title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(dc.m_hDC, old);
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
