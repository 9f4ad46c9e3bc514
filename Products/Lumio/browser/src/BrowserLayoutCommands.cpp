// The browse mode's frame's layout commands: full screen (2075, left by
// ESCAPE 2162) and the maximised file list (2181), with their update
// handlers ahead of the shell browser's.
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Platform/dock/DockManager.h"
#include "Platform/dock/TabWnd.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/windows/Monitor.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <utility>

namespace browserlayout
{
constexpr DWORD kFrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
} // namespace browserlayout

// The states of the layout commands; what it has none for, the shell
// browser's commands decide.
class CBrowserFrame::LayoutCommands : public CCmdTarget
{
public:
    explicit LayoutCommands(CBrowserFrame& frame) : frame(frame) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override
    {
        if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        CCmdTarget* shell = frame.CBrowser::GetCommandStates();
        return shell && shell->OnCmdMsg(id, code, extra, handlerInfo);
    }

private:
    void OnUpdateFullScreen(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck(frame.fullScreen ? 1 : 0);
    }
    void OnUpdateEscape(CCmdUI* ui) { ui->Enable(frame.fullScreen); }
    void OnUpdateEmbedChosen(CCmdUI* ui) { ui->Enable(frame.CanEmbedChosen()); }
    void OnUpdateMaximizeList(CCmdUI* ui)
    {
        ui->Enable(!frame.fullScreen);
        ui->SetCheck(frame.listMaximized ? 1 : 0);
    }

    CBrowserFrame& frame;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBrowserFrame::LayoutCommands, CCmdTarget)
ON_UPDATE_COMMAND_UI(CBrowserFrame::kFullScreenCommand, OnUpdateFullScreen)
ON_UPDATE_COMMAND_UI(CBrowserFrame::kEscapeCommand, OnUpdateEscape)
ON_UPDATE_COMMAND_UI(CBrowserFrame::kMaximizeListCommand, OnUpdateMaximizeList)
ON_UPDATE_COMMAND_UI(CBrowserFrame::kEmbedChosenCommand, OnUpdateEmbedChosen)
END_MESSAGE_MAP()

CCmdTarget* CBrowserFrame::GetCommandStates() const
{
    if (!layoutCommands)
        layoutCommands = std::make_unique<LayoutCommands>(const_cast<CBrowserFrame&>(*this));
    return layoutCommands.get();
}

BOOL CBrowserFrame::OnLayoutCommand(UINT id)
{
    switch (id)
    {
    case kFullScreenCommand: SetFullScreen(!fullScreen); return TRUE;
    case kEscapeCommand:
        if (fullScreen)
            SetFullScreen(FALSE);
        return TRUE;
    case kMaximizeListCommand:
        if (!fullScreen)
            SetListMaximized(!listMaximized);
        return TRUE;
    default: return FALSE;
    }
}

void CBrowserFrame::SetFullScreen(BOOL on)
{
    using namespace browserlayout;
    if ((on != FALSE) == (fullScreen != FALSE))
        return;
    const HWND bars[] = {GetMenuBar() ? GetMenuBar()->m_hWnd : nullptr, GetToolBar(), GetStatusBar()};
    if (on)
    {
        // The rectangle for the way back (maximising a normal window first
        // would have the window system place it again after this).
        wasZoomed = IsZoomed(hwnd);
        GetWindowRect(hwnd, &rectBeforeFullScreen);
        fullScreen = TRUE;
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~LONG(kFrameStyles));
        // Every bar and pane goes; each one shown comes back as it leaves.
        for (size_t i = 0; i < std::size(bars); ++i)
        {
            barsShownBeforeFullScreen[i] = bars[i] && IsWindowVisible(bars[i]);
            if (bars[i])
                ShowWindow(bars[i], SW_HIDE);
        }
        if (CBCGPDockManager* docks = GetDockManager())
            docks->ShowControlBars(FALSE);
        // Over the whole monitor the window is on, its edges just past it.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& m = monitor.rcMonitor;
        SetWindowPos(hwnd, HWND_TOP, m.left - 1, m.top - 1, m.right - m.left + 4, m.bottom - m.top + 4,
                     SWP_SHOWWINDOW | SWP_NOCOPYBITS | SWP_NOREDRAW);
        Note(u"browser full screen on");
    }
    else
    {
        fullScreen = FALSE;
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | LONG(kFrameStyles));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        // Back where it was, maximised (its state never left it) or normal.
        const RECT& r = rectBeforeFullScreen;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        if (CBCGPDockManager* docks = GetDockManager())
            docks->ShowControlBars(TRUE);
        for (size_t i = 0; i < std::size(bars); ++i)
            if (bars[i] && barsShownBeforeFullScreen[i])
                ShowWindow(bars[i], SW_SHOW);
        Note(u"browser full screen off");
    }
    LayoutChrome();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

void CBrowserFrame::SetListMaximized(BOOL on)
{
    if ((on != FALSE) == (listMaximized != FALSE))
        return;
    const HWND mainBar = GetToolBar();
    if (on)
    {
        // What shows now comes back, exactly, when the list is restored.
        paneWasVisible.clear();
        frontTabs.clear();
        toolBarWasVisible = mainBar && IsWindowVisible(mainBar);
        for (const auto& pane : panes)
        {
            const UINT id = UINT(::GetDlgCtrlID(pane->GetSafeHwnd()));
            if (id == kPrivateFolders && !PrivateFoldersAllowed())
                continue;
            const bool shown = pane->IsVisible() != FALSE;
            paneWasVisible.emplace_back(id, shown);
            // The tab in front of its bar, taken before any tab hides.
            if (CBCGPTabWnd* tabs = pane->GetParentTabWnd();
                shown && tabs && tabs->GetActiveTab() == tabs->GetTabByWnd(pane->GetSafeHwnd()))
                frontTabs.push_back(id);
        }
        for (const auto& [id, shown] : paneWasVisible)
            if (CLumioDockingControlBar* pane = GetPane(id); pane && shown)
                pane->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
        listMaximized = TRUE;
        if (CLumioMenuAndModeBar* bar = GetMenuBar())
            ShowWindow(bar->m_hWnd, SW_SHOW);
    }
    else
    {
        if (mainBar)
            ShowWindow(mainBar, toolBarWasVisible ? SW_SHOW : SW_HIDE);
        for (const auto& [id, shown] : paneWasVisible)
            if (CLumioDockingControlBar* pane = GetPane(id); pane && shown)
                pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/FALSE);
        // The first tab shown again came to the front; the one before goes back there.
        for (const UINT id : frontTabs)
            if (CLumioDockingControlBar* pane = GetPane(id))
                if (CBCGPTabWnd* tabs = pane->GetParentTabWnd())
                    tabs->SetActiveTab(tabs->GetTabByWnd(pane->GetSafeHwnd()));
        listMaximized = FALSE;
    }
    LayoutChrome();
    Note(on ? u"browser list maximised" : u"browser list restored");
}
