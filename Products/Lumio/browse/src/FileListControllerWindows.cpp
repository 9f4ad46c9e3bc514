// The browser's list's window family: the wrapper and the parts inside it.

#include "Products/Lumio/browse/FileListController.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/ui/GroupingListCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/ThumbSizeCtrl.h"
#include "Products/Lumio/browse/TocPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <utility>
#include <vector>

namespace
{
// Gives an empty string when there is no such text; a longer text is cut to the 255 characters
// that fit beside the terminator.
CString Text(UINT id)
{
    WCHAR buffer[256] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 256) > 0 ? CString(buffer) : CString();
}
} // namespace

// Destroys any earlier set first, so it can be called again. The wrapper is made before the rest
// because it is their parent, then the list. Those two are required and their failure returns
// FALSE; a later part that can't be created is reset to null and the wrapper runs without it.
BOOL CFileListController::CreateWindows(CWnd* parent, const RECT& rect, const WrapperWndOptions& options, UINT listId)
{
    DestroyWindows();
    wrapper = std::make_unique<CWrapperWnd>(options);
    if (!wrapper->Create(parent, rect))
    {
        wrapper.reset();
        return FALSE;
    }
    if (!CreateListWindow(wrapper.get(), listId, CRect(0, 0, 10, 10)))
    {
        DestroyWindows();
        return FALSE;
    }
    listToolBar = std::make_unique<CFileListToolBar>();
    if (listToolBar->Create(wrapper.get(), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, kListToolBarId))
    {
        listToolBar->LoadToolBar(kListToolBarButtons, kListToolBarImages);
        listToolBar->SetWindowText(Text(kListToolBarText));
        // With no host the button is added too. It goes in before SetDefaultButtons and
        // RestoreOriginalState, so both work on a bar that already has it.
        if (!GetHost() || !GetHost()->IsOnlineView())
        {
            // A text button: the bar's images have none for it.
            CBCGPToolbarButton customize(kCustomizeCommand, -1, Text(kCustomizeText));
            customize.m_bText = TRUE;
            listToolBar->InsertButton(customize);
        }
        listToolBar->SetDefaultButtons();
        listToolBar->RestoreOriginalState();
    }
    else
        listToolBar.reset();
    bottomToolBar = std::make_unique<CLumioToolBar>();
    if (bottomToolBar->Create(wrapper.get(), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, kBottomToolBarId))
    {
        bottomToolBar->LoadToolBar(kBottomToolBarButtons);
        // The index is looked up afresh for each command, as removing a button shifts those after
        // it: with the two at 4 and 5, taking out the first leaves the other at 4.
        for (const auto& [feature, command] :
             {std::pair{kCompareFeature, kCompareCommand}, std::pair{kImageBasketFeature, kImageBasketCommand}})
            if (!IsFeatureAvailable(feature))
                bottomToolBar->RemoveButton(bottomToolBar->CommandToIndex(command));
        bottomToolBar->SetDefaultButtons();
        bottomToolBar->RestoreOriginalState();
    }
    else
        bottomToolBar.reset();
    viewPane = std::make_unique<CViewPane2>(ViewPaneOptions{.frame = options.frame, .options = GetOptionsStore()});
    if (!viewPane->Create(wrapper.get()))
        viewPane.reset();
    COptions* store = GetOptionsStore();
    // The lambdas hold the store by pointer and read it at each call, so a setting changed later
    // is seen; a null store counts as off. The store must outlive the pane.
    selectivePane = std::make_unique<CSelectiveBrowsingPane>(SelectiveBrowsingPaneOptions{
        .frame = wrapper.get(),
        .wrapper = wrapper.get(),
        .tree = {.host = GetHost(),
                 .viewFilter = options.viewFilter,
                 .use24HourClock = [store] {
                     return store && store->GetCalendarViewOptions().Lock()->use24HourClock != 0;
                 },
                 .list = this,
                 .includeSubcategories = [store] {
                     return store && store->GetCategoryTreeOptions().Lock()->includeSubCategories != 0;
                 },
                 .matchAll = [store] { return store && store->GetCategoryTreeOptions().Lock()->matchAll != 0; }}});
    if (!selectivePane->Create(wrapper.get()))
        selectivePane.reset();
    // Takes the list's window handle, so the list has to be created before it.
    tocPane = std::make_unique<CAFLTOCPane>(wrapper.get(), wrapper.get(), list->GetSafeHwnd());
    if (!tocPane->Create(wrapper.get()))
        tocPane.reset();
    sizeStrip = std::make_unique<CThumbSizeCtrl>(ThumbSizeCtrlOptions{
        .options = GetOptionsStore(), .onSizeChanged = [this](BOOL committed) { OnThumbSizeChanged(committed); }});
    // The controller gets a plain pointer to the strip only once its window exists; DestroyWindows
    // takes it back before the strip is freed.
    if (sizeStrip->Create(wrapper.get(), CRect(0, 0, sizeStrip->GetPreferredWidth(), 20)))
        SetThumbSizeControl(sizeStrip.get());
    else
        sizeStrip.reset();
    captionBar = std::make_unique<CFilterCaptionBar>();
    if (!captionBar->Create(wrapper.get()))
        captionBar.reset();
    // Plain pointers for the wrapper's use; the parts made here stay owned by this object, and one
    // that failed is passed as null.
    WrapperParts parts;
    parts.viewFilterBar = viewFilterBar;
    parts.listToolBar = listToolBar.get();
    parts.viewPane = viewPane.get();
    parts.selectiveBrowsingPane = selectivePane.get();
    parts.sizeControl = sizeStrip.get();
    parts.list = list.get();
    parts.tocPane = tocPane.get();
    parts.captionBar = captionBar.get();
    parts.bottomToolBar = bottomToolBar.get();
    wrapper->SetParts(parts);
    FillTocPane();
    return TRUE;
}

// The wrapper lets go of its part pointers first, then the parts are freed. The wrapper goes last:
// it is the parent, and destroying its window would take theirs along while their objects still
// live.
void CFileListController::DestroyWindows()
{
    if (wrapper)
        wrapper->ReleaseParts(); // its bars saved while they are there
    SetThumbSizeControl(nullptr);
    DestroyListWindow();
    sizeStrip.reset();
    tocPane.reset();
    selectivePane.reset();
    viewPane.reset();
    captionBar.reset();
    bottomToolBar.reset();
    listToolBar.reset();
    wrapper.reset();
    viewFilterBar = nullptr;
}

// The bar isn't owned here. CreateWindows clears the field through DestroyWindows, so a bar has to
// be set after it; the other parts are read back and passed on unchanged.
void CFileListController::SetViewFilterBar(CViewFilterCtrl* bar)
{
    viewFilterBar = bar;
    if (!wrapper)
        return;
    WrapperParts parts = wrapper->GetParts();
    parts.viewFilterBar = bar;
    wrapper->SetParts(parts);
}

void CFileListController::LayoutWrapper()
{
    if (wrapper && wrapper->GetSafeHwnd())
        wrapper->Layout(FALSE);
}

void CFileListController::ShowListToolBar(BOOL show)
{
    if (listToolBar && listToolBar->GetSafeHwnd() && wrapper)
        wrapper->ShowFileListToolBar(show);
}

void CFileListController::ShowBottomToolBar(BOOL show)
{
    if (bottomToolBar && bottomToolBar->GetSafeHwnd() && wrapper)
        wrapper->ShowBottomToolBar(show);
}

BOOL CFileListController::IsListToolBarVisible() const
{
    // IsWindowVisible needs the parents visible too, so a bar switched on inside a hidden wrapper
    // answers FALSE.
    return listToolBar && listToolBar->GetSafeHwnd() && listToolBar->IsWindowVisible();
}

BOOL CFileListController::IsBottomToolBarVisible() const
{
    return bottomToolBar && bottomToolBar->GetSafeHwnd() && bottomToolBar->IsWindowVisible();
}

void CFileListController::FillTocPane()
{
    if (!tocPane || !tocPane->GetSafeHwnd())
        return;
    CGroupTable& table = GetGroups();
    // Read before the pane changes: the wrapper is laid out again when the pane had no groups
    // until now or loses those it had, while a refresh of a filled pane skips that.
    const bool hadGroups = tocPane->HasGroups();
    if (!table.IsGrouped())
    {
        tocPane->Reset();
        if (hadGroups)
            LayoutWrapper();
        return;
    }
    std::vector<CAFLTOCPane::Group> groups;
    int firstRow = 0;
    for (int g = 0; g < table.GetGroupCount(); ++g)
    {
        CAFLTOCPane::Group group;
        CWideString name;
        table.GetGroupName(g, name);
        group.name = CString(name.GetText() ? name.GetText() : u"");
        group.items = table.GetGroupEntryCount(g, TRUE);
        group.firstRow = firstRow;
        // Groups of 3 and 5 entries start at rows 0 and 4, and a third would start at row 10.
        firstRow += group.items + 1; // the header row, then the items
        groups.push_back(group);
    }
    tocPane->SetGroups(groups);
    if (!hadGroups)
        LayoutWrapper();
    OnVisibleGroupsChanged();
}

void CFileListController::OnVisibleGroupsChanged()
{
    if (!tocPane || !tocPane->GetSafeHwnd() || !list || !list->GetSafeHwnd())
        return;
    int first = -1, firstState = 0, last = -1, lastState = 0;
    list->GetVisibleGroups(first, firstState, last, lastState);
    tocPane->SetVisibleGroups(first, firstState, last, lastState);
}
