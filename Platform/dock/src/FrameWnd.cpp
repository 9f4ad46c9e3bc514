#include "Platform/dock/FrameWnd.h"

#include "Platform/dock/Workspace.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
bool Shown(HWND bar) { return bar && ::IsWindow(bar) && ::IsWindowVisible(bar); }

LONG HeightOf(HWND bar)
{
    RECT r{};
    ::GetWindowRect(bar, &r);
    return r.bottom - r.top;
}
} // namespace

CBCGPFrameWnd::CBCGPFrameWnd() = default;
CBCGPFrameWnd::~CBCGPFrameWnd() = default;

BOOL CBCGPFrameWnd::AddDockingPane(CBCGPDockingControlBar* pane, CBCGPDockingControlBar::DockEdge edge)
{
    if (!pane || !pane->m_hWnd)
        return FALSE;
    dockManager.AddControlBar(pane);
    pane->EnableDocking(dockAlignment);
    if (edge == CBCGPDockingControlBar::kNoEdge)
    {
        RecalcLayout();
        return TRUE;
    }
    return pane->DockControlBar(edge);
}

RECT CBCGPFrameWnd::GetDockingRoom() const
{
    RECT r{};
    if (!m_hWnd)
        return r;
    ::GetClientRect(m_hWnd, &r);
    for (HWND bar : topBars)
        if (Shown(bar))
            r.top += HeightOf(bar);
    for (HWND bar : bottomBars)
        if (Shown(bar))
            r.bottom -= HeightOf(bar);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

RECT CBCGPFrameWnd::GetViewRect() const
{
    return CBCGPDockManager::AdjustDockingLayout(m_hWnd, GetDockingRoom(), /*apply=*/FALSE);
}

void CBCGPFrameWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const LONG width = client.right - client.left;
    LONG top = client.top;
    for (HWND bar : topBars)
        if (Shown(bar))
        {
            const LONG height = HeightOf(bar);
            ::MoveWindow(bar, 0, top, width, height, TRUE);
            top += height;
        }
    LONG bottom = client.bottom;
    for (HWND bar : bottomBars)
        if (Shown(bar))
        {
            const LONG height = HeightOf(bar);
            bottom -= height;
            ::MoveWindow(bar, 0, bottom, width, height, TRUE);
        }
    const RECT view = CBCGPDockManager::AdjustDockingLayout(m_hWnd, GetDockingRoom());
    if (viewWindow && ::IsWindow(viewWindow))
        ::MoveWindow(viewWindow, view.left, view.top, std::max<LONG>(0, view.right - view.left),
                     std::max<LONG>(0, view.bottom - view.top), TRUE);
}

BOOL CBCGPFrameWnd::SaveDockState(LPCWSTR section, UINT frameId) const
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace || dockManager.GetControlBars().empty())
        return FALSE;
    return dockManager.SaveState(workspace->GetRegSectionPath(section).GetString(), frameId);
}

BOOL CBCGPFrameWnd::LoadDockState(LPCWSTR section, UINT frameId)
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace || dockManager.GetControlBars().empty())
        return FALSE;
    const BOOL loaded = dockManager.LoadState(workspace->GetRegSectionPath(section).GetString(), frameId);
    RecalcLayout();
    return loaded;
}

LRESULT CBCGPFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
    {
        const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam != SIZE_MINIMIZED)
            RecalcLayout();
        return result;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
