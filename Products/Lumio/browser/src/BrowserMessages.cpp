// The frame's cut state (the text a cut put on the clipboard, watched by
// timer 6 until something else is there), the folder layer's reports of
// its listings and scans, and the catalog's entry broadcasts.
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/ui/AnimateControl.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/windows/Message.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FolderTreeBar.h"

#include <memory>

namespace browser_messages
{
// The value goes through decimal digits in UTF-8, so a negative count keeps its minus sign and no
// grouping is added.
std::u16string Count(long long value) { return win32::Utf8ToUtf16(std::to_string(value)); }

// Whether the clipboard still offers the cut's text. A clipboard another
// window holds open is asked again at the next tick.
bool ClipboardStillHolds(HWND owner, const std::u16string& text)
{
    if (!OpenClipboard(owner))
        return true;
    bool same = false;
    // No Unicode text on the clipboard gives null here. The answer then stays false, so a
    // clipboard that now holds, say, only a picture ends the cut.
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(block)))
        {
            // The block may carry no end mark within its size.
            const std::size_t units = GlobalSize(block) / sizeof(char16_t);
            // The copy is bounded by the block's size and then shortened at the first null. The
            // string's own terminator stops the length count even when the block has none. A block
            // of 8 bytes holding "ab" and two nulls gives 4 units, a length of 2 and the text
            // "ab".
            std::u16string held(chars, units);
            held.resize(std::char_traits<char16_t>::length(held.c_str()));
            same = held == text;
        }
        GlobalUnlock(block);
    }
    // Reached on each path after a successful open, since no other window can open the clipboard
    // until this one closes it. The block still belongs to the clipboard, so it is unlocked but
    // not freed.
    CloseClipboard();
    return same;
}

// The cut look off every item of a tree, each root's branch in turn.
void ClearCutLooks(CFolderTreeCtrl& tree)
{
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
        tree.ClearCutMarks(root);
}
} // namespace browser_messages

// Begins the watch over a cut: the text is kept for comparison and the timer started. A second cut
// replaces the text and restarts the same timer, because the window and timer id are the same. A
// null string is kept as empty, which OnCutWatchTimer takes as no cut and ends at its next tick.
void CBrowserFrame::SetStatusMessage(const CString& cutText)
{
    cutClipboardText = cutText.GetString() ? std::u16string(cutText.GetString()) : std::u16string();
    if (hwnd)
        SetTimer(hwnd, kCutWatchTimer, kCutWatchPeriod, nullptr);
    Note(u"browser cut watched");
}

// Ends the cut when endCut is nonzero: marks off the trees, timer stopped, text forgotten. With
// zero it changes nothing. Both the timer and the report of a paste elsewhere come here, so it
// must bear being called when no cut is being watched.
void CBrowserFrame::ClearStatusMessage(int endCut, DWORD ignored)
{
    (void)ignored;
    if (!endCut)
        return;
    // The folder trees' cut looks (folders, favourites, private folders).
    for (UINT id : {kFolders, kFavourites, kPrivateFolders})
        if (auto* pane = dynamic_cast<CFolderTreeBar*>(GetPane(id)))
            if (CFolderTreeCtrl* tree = pane->GetTree(); tree && tree->GetSafeHwnd())
                browser_messages::ClearCutLooks(*tree);
    // Taken before the text is cleared, so that the note is written only if a cut was really being
    // watched.
    const bool watched = !cutClipboardText.empty();
    if (hwnd)
        KillTimer(hwnd, kCutWatchTimer);
    cutClipboardText.clear();
    if (watched)
        Note(u"browser cut ends");
}

void CBrowserFrame::OnCutWatchTimer()
{
    // The empty text is tested first, so the clipboard is not opened when there is nothing to
    // compare.
    if (cutClipboardText.empty() || !browser_messages::ClipboardStillHolds(hwnd, cutClipboardText))
        ClearStatusMessage(/*endCut=*/1, /*ignored=*/0);
    else
        Note(u"browser cut holds");
}

// ---- the folder layer's reports and the catalog's entry broadcasts ----

bool CBrowserFrame::OnFolderLayerMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // True tells the caller the message was one of these and is dealt with, even if it led to no
    // change; false leaves it to the caller. Which parameter carries a pointer, and whether it
    // must be freed, differs from case to case.
    switch (message)
    {
    case WM_LUMIO_BROWSE_DONE:
        // lParam is the scan manager's job, reached only through it.
        FinishListing(wParam ? kListingToScan : kListingOnly);
        return true;
    case WM_LUMIO_ENTRY_ID_DONE:
        // One file of the catalog scan done: shown again when what was read
        // gave it another rating.
        if (const auto it = catalogScanned.find(LONG(lParam)); it != catalogScanned.end())
        {
            int rating = 0;
            it->second.entry->GetRating(&rating, AccessCached);
            if (rating != it->second.rating)
            {
                // The remembered rating is renewed before the entry is announced, so a later
                // report with the same rating does nothing. A file remembered with 0 and now read
                // as 3 is announced once.
                it->second.rating = rating;
                CDirRefTable done;
                done.Add(it->second.entry);
                EntriesModified(done);
            }
        }
        return true;
    case WM_LUMIO_SCAN_DONE:
    {
        // The message carries ownership of the table, which is freed when this case ends. A null
        // table is allowed: FinishScan still stops the animation and does the pending refresh.
        std::unique_ptr<CDirRefTable> changed(reinterpret_cast<CDirRefTable*>(lParam));
        FinishScan(changed.get());
        return true;
    }
    // This message has two forms. With a nonzero wParam, lParam is a plain flag, so the case must
    // return before the cast below treats it as a pointer to free. DropQueuedReports makes the
    // same distinction.
    case WM_LUMIO_ENTRY_HANDLE_DONE:
        if (wParam)
        {
            // The cut was pasted elsewhere (lParam says whether as a copy).
            ClearStatusMessage(/*endCut=*/1, /*ignored=*/0);
            return true;
        }
        // An entry the folder layer finished: shown again, its handle freed.
        if (std::unique_ptr<DirEntryRefCountPtr> entry(reinterpret_cast<DirEntryRefCountPtr*>(lParam));
            entry && !entry->IsNull())
            if (IBrowserFolderView* view = GetFolderView())
            {
                DirEntriesChangedUT modified;
                modified.kind = kUpdateEntriesModified;
                modified.entries.Add(*entry);
                view->TakeNotice(&modified);
            }
        return true;
    case WM_LUMIO_BROWSE_END_ONLY:
        UpdateStatusBar(CDirRefTable());
        UpdateTotalSize(CListSizeWorkers::kFileList);
        if (busy)
            busy->Stop();
        RescanView();
        ShowViewFilterEmptyText();
        return true;
    case WM_LUMIO_ENTRIESCHANGED:
    case WM_LUMIO_ENTRY:
    {
        // The catalog's broadcast: the table is the receiver's.
        std::unique_ptr<CDirRefTable> table(reinterpret_cast<CDirRefTable*>(wParam));
        Note(std::u16string(message == WM_LUMIO_ENTRY ? u"browser entry " : u"browser entries ") +
             browser_messages::Count(table ? table->GetCount() : 0));
        if (table && table->GetCount() > 0)
        {
            // A single entry's message takes the route for modified entries, which refreshes the
            // status bar if one of them is selected. The other takes the route for changed
            // entries, which also renews the total size.
            if (message == WM_LUMIO_ENTRY)
                EntriesModified(*table);
            else
                NotifyEntriesChanged(*table);
        }
        return true;
    }
    case WM_LUMIO_SHELLCHANGE:
    {
        // Takes back the string that WatchDrives posted with the message. Without a payload the
        // root is empty, and OnDriveEvent ignores it.
        const std::unique_ptr<std::u16string> root = win::TakePayload<std::u16string>(lParam);
        OnDriveEvent(wParam, root ? *root : std::u16string());
        return true;
    }
    default: return false;
    }
}

// Frees the tables and entries of reports still waiting in the queue. The window must still exist,
// because hwnd selects its messages; a null handle would match those of the thread's other windows
// too.
void CBrowserFrame::DropQueuedReports()
{
    // What the window system would drop with the window, freed first.
    MSG pending;
    while (PeekMessageW(&pending, hwnd, WM_LUMIO_SCAN_DONE, WM_LUMIO_SCAN_DONE, PM_REMOVE))
        delete reinterpret_cast<CDirRefTable*>(pending.lParam);
    // Every waiting report is removed, but only those with a zero wParam own an entry. In the
    // others lParam is a flag and must not be deleted.
    while (PeekMessageW(&pending, hwnd, WM_LUMIO_ENTRY_HANDLE_DONE, WM_LUMIO_ENTRY_HANDLE_DONE, PM_REMOVE))
        if (!pending.wParam)
            delete reinterpret_cast<DirEntryRefCountPtr*>(pending.lParam);
}

// Ends a listing in a fixed order: observers hear of it first, then the selection stored by
// SelectAfterListing is applied. A listing without a scan stops there; otherwise the title, status
// bar and total size follow, with the shown entries and watched folders renewed when a scan is to
// come.
void CBrowserFrame::FinishListing(ListingEnd how)
{
    UpdateType listed;
    listed.kind = kUpdateListingArrived;
    Notify(&listed);
    IBrowserFolderView* view = GetFolderView();
    if (selectPending)
    {
        if (view)
        {
            view->SelectEntries(selectAfterListing, focusAfterListing);
            // What the list holds selected now, by name.
            std::u16string names;
            const CDirRefTable selected = SelectedEntries();
            for (int i = 0; i < selected.GetCount(); ++i)
                if (!selected.GetAt(i).IsNull())
                {
                    const CWideString name = selected.GetAt(i)->GetFileName();
                    // Each name gets a space in front, so two files give " a.jpg b.jpg", which
                    // joins directly onto the note's text.
                    names += u" " + std::u16string(name.GetText() ? name.GetText() : u"");
                }
            Note(u"browser listing selected" + names);
        }
        // The request holds for one listing and is dropped even if there was no view to select in.
        // Emptying the table and the focus lets go of the entries they referred to.
        selectPending = FALSE;
        selectAfterListing = CDirRefTable();
        focusAfterListing = DirEntryRefCountPtr();
    }
    Note(how == kListingOnly ? u"browser listing finished" : u"browser listing finished to scan");
    if (how == kListingOnly)
        return;
    UpdateTitle();
    if (how == kListingToScan)
    {
        RescanView();
        RenewWatchedFolders();
    }
    UpdateStatusBar(SelectedEntries());
    UpdateTotalSize(CListSizeWorkers::kFileList);
}

void CBrowserFrame::FinishScan(const CDirRefTable* changed)
{
    if (busy)
        busy->Stop();
    if (changed && changed->GetCount() > 0)
        NotifyEntriesChanged(*changed);
    if (refreshPending)
    {
        // Cleared before the rescan, so that a refresh requested while it runs stays pending
        // instead of being wiped out.
        refreshPending = FALSE;
        RescanView();
    }
    BOOL autoWidth = FALSE;
    if (COptions* options = GetOptions())
        autoWidth = options->GetFileListOptions().Lock()->GetColumnAutoWidth() != 0;
    // The tests run from left to right: columns are sized only if there is a view and the option
    // is on, and the note is written only if the view reports that it did so.
    if (IBrowserFolderView* view = GetFolderView(); view && autoWidth && view->SizeColumnsToContents())
        Note(u"browser columns to contents");
}

// Stores a selection for FinishListing to apply, since the entries may not be in the list yet. A
// second call before the listing ends replaces the first.
void CBrowserFrame::SelectAfterListing(const CDirRefTable& entries, const DirEntryRefCountPtr& focus)
{
    selectAfterListing = entries;
    focusAfterListing = focus;
    selectPending = TRUE;
}

void CBrowserFrame::NotifyEntriesChanged(const CDirRefTable& entries)
{
    AnnounceEntriesChanged(entries);
    if (IBrowserFolderView* view = GetFolderView())
    {
        DirEntriesChangedUT changed;
        changed.kind = kUpdateEntriesChanged;
        changed.entries = entries;
        view->TakeNotice(&changed);
    }
    UpdateTotalSize(CListSizeWorkers::kFileList);
}

// Passes the entries to the base class, then to the observers, then to the view directly. The
// status bar comes last, so it is renewed after all of them have heard.
void CBrowserFrame::EntriesModified(CDirRefTable entries)
{
    CBrowser::EntriesModified(entries);
    DirEntriesChangedUT modified;
    modified.kind = kUpdateEntriesModified;
    modified.entries = entries;
    Notify(&modified);
    IBrowserFolderView* view = GetFolderView();
    if (view)
        view->TakeNotice(&modified);
    // The status bar follows when one of them is selected.
    const CDirRefTable selected = SelectedEntries();
    // Entries are matched with IsSameEntry, not by their place in the tables. The first match
    // renews the status bar for the whole selection and ends the search, so several matches cause
    // one update.
    for (int i = 0; i < entries.GetCount(); ++i)
        for (int j = 0; j < selected.GetCount(); ++j)
            if (!entries.GetAt(i).IsNull() && !selected.GetAt(j).IsNull() &&
                entries.GetAt(i)->IsSameEntry(selected.GetAt(j)))
            {
                UpdateStatusBar(selected);
                return;
            }
}

// Starts no listing of its own: it hands the view its own shown entries back as modified, so that
// it takes up their present state.
void CBrowserFrame::RescanView()
{
    IBrowserFolderView* view = GetFolderView();
    if (!view)
        return;
    DirEntriesChangedUT shown;
    shown.kind = kUpdateEntriesModified;
    shown.entries = view->GetShownEntries();
    view->TakeNotice(&shown);
    Note(u"browser rescan view");
}

// ---- drives and media ----

namespace browser_messages
{
// The last drive event and its drive, shared by every browser of the
// process: the shell may tell one change more than once.
struct LastDriveEvent
{
    // Together with the empty root this stands for no event yet. OnDriveEvent turns away empty
    // roots before comparing, so the first real event cannot match it.
    WPARAM event = 0;
    std::u16string root;
};
// One object serves all frames of the process, so once a frame has handled an event, the same
// event reaching another frame is dropped there.
LastDriveEvent& LastDrive()
{
    static LastDriveEvent last;
    return last;
}

std::u16string WithoutEndSlash(std::u16string path)
{
    // The last character is kept, so "/media/usb//" becomes "/media/usb" while "/" stays "/", the
    // form OnDrive tests for.
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

// The folder is the drive's root or lies below it.
bool OnDrive(const std::u16string& folder, const std::u16string& root)
{
    if (folder.empty() || root.empty())
        return false;
    // Every absolute path lies below "/", but the test below would miss it: in "/home" the
    // character after the root is "h", not a slash.
    if (root == u"/")
        return true;
    // The slash after the prefix keeps similar names apart. For the root "/media/usb", 10
    // characters long, "/media/usb/a" has a slash at index 10 and matches; "/media/usb2" has a "2"
    // there and does not. The size is compared first, for the root itself.
    return folder.compare(0, root.size(), root) == 0 && (folder.size() == root.size() || folder[root.size()] == u'/');
}
} // namespace browser_messages

void CBrowserFrame::WatchDrives()
{
    if (!hwnd || IsOnlineView())
        return;
    drives = std::make_unique<win32::MountWatch>();
    // The callback captures the window handle and not the frame, so it touches no member. It only
    // posts, and the work is done when the window handles the message.
    const HWND window = hwnd;
    drives->Start(
        [window](win32::MountEvent event, const std::u16string& root) {
            win::PostMessageWithPayload(window, WM_LUMIO_SHELLCHANGE,
                                        event == win32::MountEvent::Removed ? kDriveRemoved : kDriveAdded,
                                        std::make_unique<std::u16string>(root));
        },
        /*interval=*/0);
    // From here on a drive that comes or goes is told: the roots are learnt.
    Note(u"browser drives watched");
}

// Handles one media or drive event: repeats are dropped, the folder layer is told, then the
// program, and last this frame's view or folder tree is renewed. Both paths lose their end slashes
// before they are compared.
void CBrowserFrame::OnDriveEvent(WPARAM event, const std::u16string& drive)
{
    using namespace browser_messages;
    const std::u16string root = WithoutEndSlash(drive);
    if (root.empty())
        return;
    LastDriveEvent& last = LastDrive();
    // Only an immediate repeat is dropped. Added, added is handled once; added, removed, added is
    // handled three times.
    if (last.event == event && last.root == root)
        return;
    last.event = event;
    last.root = root;
    const bool shownThere = OnDrive(WithoutEndSlash(GetCurrentFolder()), root);
    CDataManager* data = GetDatabase();
    CFolderFactory* factory = data ? data->GetFolderFactory() : nullptr;
    CLumioDockingControlBar* burnBasket = GetPane(kBurnBasket);
    const HWND burnWindow = burnBasket ? burnBasket->GetSafeHwnd() : nullptr;
    switch (event)
    {
    case kMediaInserted:
    case kMediaRemoved:
    {
        CDirRefTable gone;
        if (factory)
            factory->OnMediaChange(LONG(event), root.c_str(), &gone);
        Note(std::u16string(event == kMediaInserted ? u"browser media in " : u"browser media out ") + root);
        // The drive's entry as the folder layer knows it now.
        if (const DirEntryRefCountPtr entry = data ? data->GetDirEntry(root.c_str()) : DirEntryRefCountPtr();
            !entry.IsNull())
            TellProgramOfDriveChange(event, root);
        if (shownThere)
            ReinitialiseView();
        else
            RefreshFolderTreeDrives();
        return;
    }
    case kDriveAdded:
    {
        const DirEntryRefCountPtr entry = factory ? factory->OnDriveChange(LONG(event), root.c_str()) : DirEntryRefCountPtr();
        Note(u"browser drive added " + root);
        DirEntryRefCountPtr parent;
        if (!entry.IsNull())
            entry->GetParent(parent, /*followShortcut=*/FALSE);
        // A drive the folder layer gives no entry or no parent for has no place in the tree, so
        // neither the program nor the burn basket is told.
        if (parent.IsNull())
            return;
        TellProgramOfDriveChange(event, root);
        // Posted rather than sent, so the basket acts on it after this handler has gone on.
        if (burnWindow)
            ::PostMessageW(burnWindow, kBurnBasketDrivesAdded, 0, 0);
        RefreshFolderTreeDrives();
        return;
    }
    case kDriveRemoved:
    {
        const DirEntryRefCountPtr entry = factory ? factory->OnDriveChange(LONG(event), root.c_str()) : DirEntryRefCountPtr();
        Note(u"browser drive removed " + root);
        if (!entry.IsNull())
        {
            TellProgramOfDriveChange(event, root);
            if (burnWindow)
                ::PostMessageW(burnWindow, kBurnBasketDrivesRemoved, 0, 0);
        }
        // Done even when the folder layer returned no entry, because the view may still be showing
        // a folder of the drive that has gone.
        if (shownThere)
            ReinitialiseView();
        else
            RefreshFolderTreeDrives();
        return;
    }
    default: return;
    }
}

// The frame passes itself along, so the program can tell which browser reported the change.
void CBrowserFrame::TellProgramOfDriveChange(WPARAM event, const std::u16string& root)
{
    if (CLumioApp* app = GetLumioApp())
        app->OnMediaChanged(this, LONG(event), root);
}

// Brings this frame in line with a change without handling the event itself: it tells neither the
// folder layer nor the program, so it starts no new round of reports.
void CBrowserFrame::FollowDriveChange(LONG event, const std::u16string& root)
{
    using namespace browser_messages;
    Note(u"browser follows drive change " + Count(event) + u" " + root);
    // An added drive renews just the tree, as in OnDriveEvent. For the other events the view
    // starts afresh if its folder is on that drive.
    if (event != LONG(kDriveAdded) && OnDrive(WithoutEndSlash(GetCurrentFolder()), WithoutEndSlash(root)))
        ReinitialiseView();
    else
        RefreshFolderTreeDrives();
}

void CBrowserFrame::RefreshFolderTreeDrives()
{
    // The folder tree lists its roots again, the drives among them.
    auto* folders = dynamic_cast<CFolderTreeBar*>(GetPane(kFolders));
    CFolderTree* model = folders ? folders->GetModel() : nullptr;
    if (!model)
        return;
    // The model's present settings are handed back to it, so the refresh keeps archives and hidden
    // folders shown or not, as before.
    model->StartRefresh(model->GetShowArchives(), model->GetShowHidden());
    Note(u"browser folder tree drives refreshed");
}

UINT CBrowserFrame::EmptyTextOfViewFilter()
{
    IViewFilterScope* scope = GetViewFilterScope();
    CViewFilter* filter = scope ? scope->GetFilter() : nullptr;
    return filter ? filter->GetTitleId() : CViewFilter::kTitleNone;
}

void CBrowserFrame::ShowViewFilterEmptyText()
{
    IBrowserFolderView* view = GetFolderView();
    if (!view)
        return;
    const UINT text = EmptyTextOfViewFilter();
    view->ShowEmptyText(text);
    Note(u"browser list empty text " + browser_messages::Count(text));
}

// Runs a search from the quick search text; an empty text does nothing. Watching stops before
// anyone is told, the filter starts after the observers have heard, and the empty text is asked
// for last because it depends on the filter's state.
void CBrowserFrame::StartQuickSearch(const CString& text)
{
    if (text.IsEmpty())
        return;
    SimpleSearchUT search;
    search.kind = kUpdateSimpleSearch;
    search.text = text;
    if (COptions* store = GetOptions())
        search.mode = store->GetBrowserOptions().Lock()->simpleSearch;
    // The results are no folder's: nothing shown is watched meanwhile.
    StopWatchingFolders();
    Note(u"browser quick search " + std::u16string(text.GetString()));
    Notify(&search);
    // The view filter runs it (it hears the frame's notices through the
    // frame, not as an observer).
    IViewFilterScope* scope = GetViewFilterScope();
    if (CViewFilter* filter = scope ? scope->GetFilter() : nullptr)
        filter->Update(this, &search);
    ShowViewFilterEmptyText();
}

// Used when the shown folder lies on a drive that changed. Observers hear that the catalog's
// content changed before the folder is scanned again, and the title is renewed last.
void CBrowserFrame::ReinitialiseView()
{
    UpdateType reinitialised;
    reinitialised.kind = kUpdateCatalogContentChanged;
    Notify(&reinitialised);
    Note(u"browser reinitialise view");
    Rescan();
    UpdateTitle();
}
