#include "Products/Lumio/browser/BrowserPlugInCommands.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/PlugInSettings.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/dock/DockManager.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/PaneExtensions.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <string>

namespace
{
std::u16string Number(long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The docking pane around a plug-in's pane window: the window fills it;
// its close button asks the plug-in first.
class CPlugInPaneBar : public CLumioDockingControlBar
{
public:
    CPlugInPaneBar(CPaneExtensions& panes, UINT id) : panes(panes), id(id) {}

    BOOL OnPressCloseButton() override
    {
        if (const HWND window = panes.GetPaneWindow(id); window && !panes.ClosePaneWindow(window))
        {
            NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + u" stays");
            return FALSE;
        }
        NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + u" closed");
        return CLumioDockingControlBar::OnPressCloseButton();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE)
            if (const HWND window = panes.GetPaneWindow(id))
            {
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                ::MoveWindow(window, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
            }
        return result;
    }

private:
    CPaneExtensions& panes;
    UINT id;
};

// The size a plug-in pane docks with (96 DPI).
constexpr SIZE kPaneSize{240, 320};
} // namespace

CBrowserPlugInCommands::CBrowserPlugInCommands(const BrowserPlugInCommandsOptions& options)
    : frame(*options.frame), commands(*options.commands), panes(options.panes), next(options.next)
{
}

CBrowserPlugInCommands::~CBrowserPlugInCommands() = default;

CLumioDockingControlBar* CBrowserPlugInCommands::GetPaneBar(UINT id) const
{
    const auto it = bars.find(id);
    return it == bars.end() ? nullptr : it->second.get();
}

int CBrowserPlugInCommands::ShowPane(UINT id)
{
    CPaneInfo* pane = panes ? panes->FindByCommandId(id) : nullptr;
    if (!pane)
        return 0;
    std::unique_ptr<CLumioDockingControlBar>& bar = bars[id];
    if (!bar)
    {
        auto made = std::make_unique<CPlugInPaneBar>(*panes, id);
        if (!made->Create(pane->GetName().GetString(), CWnd::FromHandle(frame.GetSafeHwnd()),
                          RECT{0, 0, kPaneSize.cx, kPaneSize.cy}, id, WS_CHILD | WS_CLIPCHILDREN))
        {
            bars.erase(id);
            return 0;
        }
        frame.GetDockManager()->AddControlBar(made.get());
        made->EnableDocking(CBRS_ALIGN_ANY);
        made->DockControlBar(CBCGPDockingControlBar::kEdgeRight);
        bar = std::move(made);
    }
    bar->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
    int shown = 1;
    if (!pane->GetWindow())
        shown = panes->StartPaneByCommand(bar->GetSafeHwnd(), id);
    if (!shown)
        bar->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
    frame.RelayoutPanes();
    NoteFrameJournal(u"browser plug-in pane " + Number(static_cast<long>(id)) + (shown ? u" shown" : u" failed"));
    return shown;
}

BOOL CBrowserPlugInCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (id == kPlugInSettings)
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        {
            if (!extra)
                return FALSE;
            static_cast<CCmdUI*>(extra)->Enable(GetPlugInResourceModule() != nullptr);
            return TRUE;
        }
        if (code != static_cast<int>(CN_COMMAND))
            return FALSE;
        if (!handlerInfo)
            ShowPlugInSettings();
        return TRUE;
    }
    if (id == kQuarantinedFiles)
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        {
            if (!extra)
                return FALSE;
            static_cast<CCmdUI*>(extra)->Enable(GetPlugInQuarantine() != nullptr);
            return TRUE;
        }
        if (code != static_cast<int>(CN_COMMAND))
            return FALSE;
        if (!handlerInfo)
            ShowQuarantinedFiles();
        return TRUE;
    }
    if (panes && panes->FindByCommandId(id))
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        {
            if (!extra)
                return FALSE;
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
            return TRUE;
        }
        if (code != static_cast<int>(CN_COMMAND))
            return FALSE;
        if (!handlerInfo)
            ShowPane(id);
        return TRUE;
    }
    if (!commands.FindByCommandId(id))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    if (!handlerInfo)
        RunCommand(id);
    return TRUE;
}

int CBrowserPlugInCommands::ShowQuarantinedFiles()
{
    CQuarantine* quarantine = GetPlugInQuarantine();
    const int result = quarantine ? quarantine->ShowQuarantineDialog(frame.GetSafeHwnd()) : -1;
    NoteFrameJournal(u"browser quarantine " + Number(result));
    return result;
}

int CBrowserPlugInCommands::ShowPlugInSettings()
{
    const int result = ::ShowPlugInSettings(GetPlugInResourceModule(), frame.GetSafeHwnd(), &HelpBridge,
                                            /*kindMask=*/PLUGIN_ALL_KINDS);
    NoteFrameJournal(u"browser plug-in settings " + Number(result));
    return result;
}

int CBrowserPlugInCommands::RunCommand(UINT id)
{
    const CDirRefTable selection = frame.ActiveSelection();
    NoteFrameJournal(u"browser plug-in command " + Number(static_cast<long>(id)) + u" on " +
                     Number(selection.GetCount()));
    const int changed = commands.InvokeByCommandId(frame.GetSafeHwnd(), selection, id, &frame);
    if (changed)
        frame.Rescan();
    return changed;
}
