#include "Products/Lumio/browse/CrossModeViewState.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browse/FolderTreeState.h"

namespace cross_mode_view_state
{
// The pane of each snapshot key.
UINT PaneOfKey(int key)
{
    switch (key)
    {
    case BrowserViewState::kFolderTree: return 2001;
    case BrowserViewState::kPrivateFolderTree: return 1998;
    case BrowserViewState::kFavoritesTree: return 1997;
    default: return 0;
    }
}
constexpr UINT kCategoryPane = 2002;

CFolderTreeBar* TreePane(CBrowser& browser, int key)
{
    return dynamic_cast<CFolderTreeBar*>(browser.FindPane(PaneOfKey(key)));
}

std::unique_ptr<FolderTreeStateBase> EmptyStateOf(int key)
{
    switch (key)
    {
    case BrowserViewState::kPrivateFolderTree: return std::make_unique<PrivateFolderTreeState>();
    case BrowserViewState::kFavoritesTree: return std::make_unique<FavoritesTreeState>();
    default: return std::make_unique<FolderTreeState>();
    }
}

constexpr int kKeys[] = {BrowserViewState::kFolderTree, BrowserViewState::kPrivateFolderTree,
                         BrowserViewState::kFavoritesTree};

DirEntryRefCountPtr ParentOf(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    if (!entry.IsNull())
        entry->GetParent(parent, /*followShortcut=*/FALSE);
    return parent;
}
} // namespace cross_mode_view_state

using namespace cross_mode_view_state;

// ---- BrowserViewState ----

BrowserViewState::BrowserViewState()
{
    for (int key : kKeys)
        treeStates[key] = EmptyStateOf(key);
}

BrowserViewState::~BrowserViewState() = default;

void BrowserViewState::Took(DWORD bit)
{
    partFlags |= bit;
    holds = 1;
}

void BrowserViewState::Forget(DWORD bit)
{
    partFlags &= ~bit;
    holds = partFlags != 0 ? 1 : 0;
}

int BrowserViewState::SingleKey(int mask)
{
    for (int key : kKeys)
        if (mask == key)
            return key;
    return 0;
}

FolderTreeStateBase* BrowserViewState::GetTreeState(int key) const
{
    const auto found = treeStates.find(key);
    return found == treeStates.end() ? nullptr : found->second.get();
}

void BrowserViewState::CaptureTreeStates(CBrowser& browser, int mask)
{
    for (int key : kKeys)
    {
        if (!(mask & key))
            continue;
        std::unique_ptr<FolderTreeStateBase> taken;
        if (CFolderTreeBar* pane = TreePane(browser, key))
            taken = pane->SaveTreeState();
        if (taken)
            treeStates[key] = std::move(taken);
        else
            treeStates[key]->Clear();
    }
    if (AnyTreeStateValid())
        Took(kTreeStatesPart);
}

void BrowserViewState::ApplyTreeStates(CBrowser& browser)
{
    for (int key : kKeys)
        if (CFolderTreeBar* pane = TreePane(browser, key))
            pane->RestoreTreeState(*treeStates[key]);
}

void BrowserViewState::ForgetTreeStates(int mask, int dropped)
{
    for (int key : kKeys)
        if (mask & key)
            treeStates[key]->Forget(dropped);
    if (!AnyTreeStateValid())
        partFlags &= ~DWORD(kTreeStatesPart);
    holds = partFlags != 0 ? 1 : 0;
}

bool BrowserViewState::AnyTreeStateValid() const
{
    for (const auto& [key, state] : treeStates)
        if (state->IsValid())
            return true;
    return false;
}

void BrowserViewState::SetTreeExpandedEntries(int mask, const CDirRefTable& table)
{
    if (const int key = SingleKey(mask))
    {
        treeStates[key]->SetExpandedEntries(table);
        Took(kTreeStatesPart);
    }
}

void BrowserViewState::SetTreeSelection(int mask, const CDirRefTable& selected, const DirEntryRefCountPtr& caret,
                                        const CDirRefTable& marked)
{
    if (const int key = SingleKey(mask))
    {
        treeStates[key]->SetSelection(&selected, &caret, &marked);
        Took(kTreeStatesPart);
    }
}

const CDirRefTable& BrowserViewState::GetTreeExpandedEntries(int mask) const
{
    const int key = SingleKey(mask);
    return GetTreeState(key ? key : int(kFolderTree))->GetExpandedEntries();
}

const CDirRefTable& BrowserViewState::GetTreeMarkedEntries(int mask) const
{
    const int key = SingleKey(mask);
    return GetTreeState(key ? key : int(kFolderTree))->GetMarkedEntries();
}

void BrowserViewState::SetFileListSelection(const CDirRefTable& entries, const DirEntryRefCountPtr& caret)
{
    fileList.selectedIds.clear();
    fileList.caretId = -1;
    fileList.marker = 1;
    fileList.selectedPaths.clear();
    fileList.caretPath.clear();
    if (!caret.IsNull())
    {
        fileList.caretId = caret->GetUniqueID();
        fileList.caretPath = EntryPathText(caret);
    }
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull())
        {
            fileList.selectedIds.insert(entries.GetAt(i)->GetUniqueID());
            fileList.selectedPaths.insert(EntryPathText(entries.GetAt(i)));
        }
    fileList.holds = 1;
    fileList.empty = 0;
    Took(kFileListPart);
}

void BrowserViewState::SetViewFilterMode(DWORD mode)
{
    // The previous mode follows when exactly one of the two browses search results (0x10).
    if (((viewFilter.mode ^ mode) & 0x10) != 0)
        viewFilter.previousMode = viewFilter.mode;
    viewFilter.mode = mode;
    viewFilter.holds = 1;
    Took(kViewFilterPart);
}

void BrowserViewState::SetViewFilterFolders(const CDirRefTable& table)
{
    viewFilter.folders.clear();
    for (int i = 0; i < table.GetCount(); ++i)
        if (std::u16string path = EntryPathText(table.GetAt(i)); !path.empty())
            viewFilter.folders.push_back(std::move(path));
}

bool BrowserViewState::CaptureFileListPart(CBrowser& browser)
{
    IBrowserFolderView* view = browser.GetFolderView();
    fileList = FileListPart{};
    if (view)
    {
        const CDirRefTable selected = view->GetSelectedEntries();
        for (int i = 0; i < selected.GetCount(); ++i)
            if (!selected.GetAt(i).IsNull())
                fileList.selectedIds.insert(selected.GetAt(i)->GetUniqueID());
        if (const DirEntryRefCountPtr focused = view->GetFocusedEntry(); !focused.IsNull())
            fileList.caretId = focused->GetUniqueID();
    }
    fileList.holds = 1;
    fileList.empty = 0;
    fileList.marker = 0;
    Took(kFileListPart);
    return true;
}

void BrowserViewState::ApplyFileListPart(CBrowser& browser, bool immediate)
{
    (void)immediate; // the list fills as the browser goes to a folder: it shows what it will
    IBrowserFolderView* view = browser.GetFolderView();
    if (!view || !fileList.holds)
        return;
    const CDirRefTable shown = view->GetShownEntries();
    CDirRefTable chosen;
    DirEntryRefCountPtr caret;
    for (int i = 0; i < shown.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = shown.GetAt(i);
        if (entry.IsNull())
            continue;
        // The viewer's entry of a file is not the list's: its path tells.
        const std::u16string path = fileList.selectedPaths.empty() && fileList.caretPath.empty() ? std::u16string()
                                                                                                  : EntryPathText(entry);
        if (fileList.selectedIds.count(entry->GetUniqueID()) || (!path.empty() && fileList.selectedPaths.count(path)))
            chosen.Add(entry);
        if (entry->GetUniqueID() == fileList.caretId || (!path.empty() && path == fileList.caretPath))
            caret = entry;
    }
    if (chosen.GetCount() > 0)
        view->SelectEntries(chosen, caret);
}

void BrowserViewState::ForgetFileListPart()
{
    fileList = FileListPart{};
    Forget(kFileListPart);
}

bool BrowserViewState::CaptureViewFilterPart(CBrowser& browser)
{
    // Through the application's interface: the filter itself lives in the
    // search library, which builds on this one.
    IViewFilterScope* filter = browser.GetViewFilterScope();
    if (!filter)
        return false;
    viewFilter.mode = filter->GetMode();
    viewFilter.folders.clear();
    for (std::u16string& path : filter->GetFolderPaths())
        if (!path.empty())
            viewFilter.folders.push_back(std::move(path));
    viewFilter.holds = 1;
    Took(kViewFilterPart);
    return true;
}

void BrowserViewState::ApplyViewFilterPart(CBrowser& browser)
{
    // The browser goes back to the folder the filter showed, when it shows another.
    if (viewFilter.holds && !viewFilter.folders.empty() && viewFilter.folders.front() != browser.GetCurrentFolder())
        browser.Navigate(viewFilter.folders.front());
    viewFilter = ViewFilterPart{};
}

void BrowserViewState::ForgetViewFilterPart()
{
    viewFilter = ViewFilterPart{};
    Forget(kViewFilterPart);
}

bool BrowserViewState::CaptureCategoryTreePart(CBrowser& browser)
{
    auto* pane = dynamic_cast<CCategoryTreeBar*>(browser.FindPane(kCategoryPane));
    if (!pane || !pane->SaveTreeState(categoryTree))
        return false;
    Took(kCategoryTreePart);
    return true;
}

void BrowserViewState::ApplyCategoryTreePart(CBrowser& browser)
{
    if (auto* pane = dynamic_cast<CCategoryTreeBar*>(browser.FindPane(kCategoryPane)))
        pane->RestoreTreeState(categoryTree);
}

void BrowserViewState::ForgetCategoryTreePart()
{
    categoryTree.Clear();
    Forget(kCategoryTreePart);
}

void BrowserViewState::ApplyParts(CBrowser& browser, bool navigated)
{
    if (partFlags & kTreeStatesPart)
        ApplyTreeStates(browser);
    if (partFlags & kViewFilterPart)
        ApplyViewFilterPart(browser);
    // After the view filter: the list then shows the folder it selects in.
    if (partFlags & kFileListPart)
        ApplyFileListPart(browser, /*immediate=*/!navigated);
    if (partFlags & kCategoryTreePart)
        ApplyCategoryTreePart(browser);
    ClearParts();
}

void BrowserViewState::ClearParts()
{
    partFlags = 0;
    fileList = FileListPart{};
    viewFilter = ViewFilterPart{};
    categoryTree.Clear();
    for (auto& [key, state] : treeStates)
        state->Clear();
}

// ---- CrossModeViewState ----

void CrossModeViewState::SetTarget(BOOL select, const DirEntryRefCountPtr& folder)
{
    selectTarget = select ? 1 : 0;
    target = folder;
    flags |= kTargetSet;
}

void CrossModeViewState::CaptureBrowser(CBrowser* browser, int mode)
{
    if (!browser)
        return;
    parts.ClearParts();
    parts.CaptureTreeStates(*browser, BrowserViewState::kAllTrees);
    parts.CaptureFileListPart(*browser);
    parts.CaptureViewFilterPart(*browser);
    parts.CaptureCategoryTreePart(*browser);
    flags |= kBrowserState;
    capturedBrowser = browser;
    captureMode = mode;
}

void CrossModeViewState::RecordViewerEntry(Viewer* viewer, int mode, BOOL rebase)
{
    (void)mode;   // the image basket's hand-over: no basket yet
    (void)rebase; // the data manager has no library roots to rebase on
    viewerEntry = viewer ? viewer->GetCurrentEntry() : DirEntryRefCountPtr();
    viewerFolder = ParentOf(viewerEntry);
    flags |= kViewerEntry;
}

bool CrossModeViewState::GetCaptureMode(int& mode) const
{
    mode = captureMode;
    return capturedBrowser != nullptr;
}

bool CrossModeViewState::IsEntryShown(const DirEntryRefCountPtr& entry) const
{
    if (!parts.Holds() || !capturedBrowser || entry.IsNull())
        return false;
    IBrowserFolderView* view = capturedBrowser->GetFolderView();
    if (!view)
        return false;
    const CDirRefTable shown = view->GetShownEntries();
    const std::u16string path = EntryPathText(entry);
    for (int i = 0; i < shown.GetCount(); ++i)
        if (!shown.GetAt(i).IsNull() &&
            (shown.GetAt(i)->GetUniqueID() == entry->GetUniqueID() || (!path.empty() && EntryPathText(shown.GetAt(i)) == path)))
            return true;
    return false;
}

void CrossModeViewState::MapPrivateFolderToRoot(CDataManager* dataManager, DirEntryRefCountPtr& folder)
{
    if (folder.IsNull() || !dataManager || !folder->IsFolder(FALSE, FALSE, TRUE) ||
        folder->GetFolderKind() != kPrivateFolderKind)
        return;
    const DirEntryRefCountPtr parent = ParentOf(folder);
    const DirEntryRefCountPtr root = dataManager->GetFixedRoot(CFolderFactory::PrivateFolders);
    if (parent.IsNull() || root.IsNull())
        return;
    // The store of the open private folders (none while they are locked):
    // each private folder is an archive of its own in it, so the folder
    // stands in the store or in one of the store's archives.
    DirEntryRefCountPtr open = root->GetStorageEntry();
    if (open.IsNull())
        return;
    const DirEntryRefCountPtr above = ParentOf(parent);
    if (open->IsSameEntry(parent) ||
        (parent->GetFolderKind() == kPrivateFolderKind && !above.IsNull() && open->IsSameEntry(above)))
        folder = root;
}

void CrossModeViewState::SelectFolderInTrees(int mask, const CDirRefTable& folders)
{
    const DirEntryRefCountPtr caret = folders.GetCount() > 0 ? folders.GetAt(0) : DirEntryRefCountPtr();
    parts.SetTreeSelection(mask, folders, caret, CDirRefTable());
    parts.SetViewFilterMode(kFolderBrowsingMode);
    parts.SetViewFilterFolders(folders);
}

void CrossModeViewState::ApplyToBrowser(CBrowser* browser, int mode)
{
    if (!browser)
    {
        Reset();
        return;
    }
    const bool sameMode = capturedBrowser && captureMode == mode;
    bool navigated = !sameMode;
    const bool present = (flags & kBrowserState) && parts.Holds();
    const bool goToTarget = ((flags & kTargetSet) && selectTarget) || !present;
    if (flags & kViewerEntry)
    {
        if (viewerEntry.IsNull())
            parts.ForgetFileListPart();
        else if (IsEntryShown(viewerEntry))
        {
            if (parts.GetFileListPart().selectedIds.size() <= 1)
            {
                CDirRefTable one;
                one.Add(viewerEntry);
                parts.SetFileListSelection(one, viewerEntry);
            }
        }
        else
        {
            const bool privateFolder = !viewerFolder.IsNull() && viewerFolder->GetFolderKind() == kPrivateFolderKind;
            if (privateFolder)
                MapPrivateFolderToRoot(browser->GetDatabase() ? browser->GetDatabase() : viewerFolder->GetDataManager(),
                                       viewerFolder);
            CDirRefTable folders;
            if (!viewerFolder.IsNull())
                folders.Add(viewerFolder);
            SelectFolderInTrees(privateFolder ? BrowserViewState::kPrivateFolderTree : BrowserViewState::kFolderTree,
                                folders);
            CDirRefTable one;
            one.Add(viewerEntry);
            parts.SetFileListSelection(one, viewerEntry);
            if (goToTarget)
            {
                target = viewerFolder;
                parts.ForgetViewFilterPart();
            }
            flags |= kBrowserState;
            navigated = true;
        }
    }
    // A target without its selection: the folder pane keeps its selection, not its expansion.
    if ((flags & kTargetSet) && !selectTarget)
        parts.ForgetTreeStates(BrowserViewState::kFolderTree, FolderTreeStateBase::kExpansion);
    if (goToTarget)
    {
        // An empty target leaves the browser where it is.
        if (const std::u16string folder = EntryPathText(target); !folder.empty() && folder != browser->GetCurrentFolder())
            browser->Navigate(folder);
        navigated = true;
    }
    if (flags & kBrowserState)
    {
        if (sameMode)
        {
            parts.ForgetCategoryTreePart();
            parts.ForgetCalendarPart();
            parts.ForgetSearchPart();
        }
        if (!navigated)
        {
            parts.ForgetTreeStates(BrowserViewState::kAllTrees, FolderTreeStateBase::kBoth);
            parts.ForgetViewFilterPart();
            parts.ForgetPathBoxPart();
        }
        parts.ApplyParts(*browser, navigated);
    }
    Reset();
}

void CrossModeViewState::Reset()
{
    flags = 0;
    capturedBrowser = nullptr;
    captureMode = 0;
    parts.ClearParts();
    viewerEntry = DirEntryRefCountPtr();
    viewerFolder = DirEntryRefCountPtr();
    selectTarget = 0;
    target = DirEntryRefCountPtr();
}

namespace
{
std::unique_ptr<ICrossModeViewState> MakeCrossModeViewState() { return std::make_unique<CrossModeViewState>(); }
} // namespace

void InstallCrossModeViewState() { SetCrossModeViewStateMaker(&MakeCrossModeViewState); }
