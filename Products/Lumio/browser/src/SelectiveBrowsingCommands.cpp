#include "Products/Lumio/browser/SelectiveBrowsingCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace
{
using F = CBrowserFrame;
using C = CSelectiveBrowsingCommands;

// Each scope's command, its bit and the pane that edits it.
struct ScopeCommands
{
    UINT inScope, showPane;
    DWORD bit;
    UINT pane;
};
constexpr ScopeCommands kScopes[] = {
    {C::ID_SBPANE_FOLDER_INSCOPE, C::ID_SBPANE_SHOWFOLDERSPANE, CViewFilter::kModeFolders, F::kFolders},
    {C::ID_SBPANE_ORGANIZE_INSCOPE, C::ID_SBPANE_SHOWORGANIZEPANE, CViewFilter::kModeOrganize, F::kCategories},
    {C::ID_SBPANE_CALENDAR_INSCOPE, C::ID_SBPANE_SHOWCALENDARPANE, CViewFilter::kModeCalendar, F::kCalendar},
};
} // namespace

CSelectiveBrowsingCommands::CSelectiveBrowsingCommands(const SelectiveBrowsingCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

CViewFilter* CSelectiveBrowsingCommands::Filter() const
{
    IViewFilterScope* scope = frame.GetViewFilterScope();
    return scope ? scope->GetFilter() : nullptr;
}

void CSelectiveBrowsingCommands::ToggleSelectiveBrowsing()
{
    CViewFilter* filter = Filter();
    if (!filter)
        return;
    if (!filter->IsCombinedBrowsing())
    {
        filter->SetSelectiveBrowsing(true, 0);
        LayOutList();
        NoteFrameJournal(u"browser selective browsing on");
        return;
    }
    // Back to the mode of the first pane that shows.
    DWORD mode = CViewFilter::kModeFolders;
    for (const ScopeCommands& s : kScopes)
        if (frame.IsPaneVisible(s.pane))
        {
            mode = s.bit;
            break;
        }
    filter->SetSelectiveBrowsing(false, mode);
    LayOutList();
    NoteFrameJournal(u"browser selective browsing off");
}

void CSelectiveBrowsingCommands::LayOutList()
{
    // The list's wrapper shows or hides the pane by the filter's mode.
    if (auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView()))
        view->GetController().LayoutWrapper();
}

void CSelectiveBrowsingCommands::ShowPane(UINT pane)
{
    if (CLumioDockingControlBar* bar = frame.GetPane(pane))
    {
        bar->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
        ::BringWindowToTop(bar->GetSafeHwnd());
    }
    frame.RelayoutPanes();
}

BOOL CSelectiveBrowsingCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const ScopeCommands* scope = nullptr;
    for (const ScopeCommands& s : kScopes)
        if (s.inScope == id || s.showPane == id)
            scope = &s;
    const bool mine = id == ID_SELECTIVE_BROWSING || scope;
    if (!mine || handlerInfo || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    CViewFilter* filter = Filter();
    if (code == int(CN_UPDATE_COMMAND_UI))
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        if (!ui)
            return TRUE;
        if (id == ID_SELECTIVE_BROWSING)
        {
            ui->Enable(IsFeatureAvailable(kFeature) && filter);
            ui->SetCheck(filter && filter->IsCombinedBrowsing() ? 1 : 0);
        }
        else
        {
            ui->Enable(TRUE);
            if (id == scope->inScope)
                ui->SetCheck(filter && filter->HasModeBits(scope->bit) ? 1 : 0);
        }
        return TRUE;
    }
    if (id == ID_SELECTIVE_BROWSING)
    {
        if (IsFeatureAvailable(kFeature))
            ToggleSelectiveBrowsing();
    }
    else if (id == scope->inScope)
    {
        if (filter)
        {
            filter->SetModeBit(scope->bit, !filter->HasModeBits(scope->bit));
            // The pane draws the scope's title again (bold while in effect).
            UpdateType reset;
            reset.kind = kUpdateFilterCleared;
            frame.Notify(&reset);
            NoteFrameJournal(u"browser selective scope " + std::u16string(filter->HasModeBits(scope->bit) ? u"in " : u"out ") +
                             win32::Utf8ToUtf16(std::to_string(scope->bit)));
        }
    }
    else
        ShowPane(scope->pane);
    return TRUE;
}
