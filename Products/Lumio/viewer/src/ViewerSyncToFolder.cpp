// The viewer following a folder (2283): the command, and each listing
// merged into the list.
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/viewer/src/FrameSupport.h"

#include <algorithm>
#include <map>
#include <set>

using viewer::frame::PathOf;

namespace
{
// The folder of the entry's file; empty without one.
std::u16string FolderOfEntry(const DirEntryRefCountPtr& entry)
{
    const std::u16string path = PathOf(entry);
    WCHAR folder[MAX_PATH] = {};
    // A path that is empty or that GetFolderOfPath cannot split gives an empty folder. Both
    // callers compare the result with the folder to follow, so without a shown file a non-empty
    // folder counts as another one.
    if (path.empty() || !GetFolderOfPath(path.c_str(), folder, MAX_PATH))
        return {};
    return folder;
}

std::u16string ProductKey()
{
    // A missing app object and an app with an empty key both fall back to the built-in constant.
    CLumioApp* app = GetLumioApp();
    return app && !app->GetProductKey().empty() ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY);
}
} // namespace

// Works as a toggle: while a folder is followed, the command only stops that. Otherwise it fills
// folderSync from the options and the shown entry, lets the dialog change it, and starts following
// once the dialog is confirmed.
void CViewerFrame::SyncToFolder()
{
    if (!IsFeatureAvailable(kSyncFeature))
        return;
    if (folderSync.IsRunning())
    {
        folderSync.Stop();
        return;
    }
    COptions* options = viewer.GetOptions();
    folderSync.instance = AfxGetResourceHandle();
    folderSync.window = viewer.GetSafeHwnd();
    folderSync.message = ViewerFolderSync::kSyncMessage;
    folderSync.productKey = ProductKey();
    folderSync.helpFile = HelpFilePath;
    if (options)
    {
        // The lock lives only in this block, so it is not held while the modal dialog runs. The
        // same holds for the block that saves below.
        auto locked = options->GetViewerOptions().Lock();
        folderSync.showNewImmediately = locked->syncShowNewImmed;
        folderSync.ignoreOpen = locked->syncIgnoreOpen;
        folderSync.sort = locked->syncSort;
    }
    const std::u16string shownFolder = FolderOfEntry(GetCurrentEntry());
    folderSync.folder = shownFolder;
    // Read before StopSlideShow, so that it holds the state at the moment of the command and not
    // the one after the stop.
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    // The flag must cover exactly the dialog's run; left set, the frame would go on believing that
    // a modal dialog is up.
    modalDialogUp = true;
    const bool confirmed = folderSync.RunDialog();
    modalDialogUp = false;
    if (!confirmed)
    {
        folderSync.Stop();
        return;
    }
    if (options)
    {
        // The options take the dialog's choices only after it was confirmed; a cancel returns
        // above and leaves them as they were.
        auto locked = options->GetViewerOptions().Lock();
        locked->syncShowNewImmed = folderSync.showNewImmediately;
        locked->syncIgnoreOpen = folderSync.ignoreOpen;
        locked->syncSort = folderSync.sort;
        locked->Save();
    }
    // Another folder: its pictures replace the list. Letter case counts:
    // "Photos" and "photos" are two folders here.
    if (folderSync.folder != shownFolder)
        ClearViewer();
    // Comes after ClearViewer, so that following another folder begins with the old folder's
    // pictures already gone.
    folderSync.Start(data);
    if (slideShowRan)
        StartSlideShow();
}

// Follows a given folder without the dialog, on the saved options. Unlike the command it is no
// toggle: a sync already running is stopped and started anew. False comes back when the feature is
// off, otherwise the answer of Start.
bool CViewerFrame::StartSyncToFolder(const std::u16string& folder)
{
    if (!IsFeatureAvailable(kSyncFeature))
        return false;
    folderSync.Stop();
    folderSync.instance = AfxGetResourceHandle();
    folderSync.window = viewer.GetSafeHwnd();
    folderSync.message = ViewerFolderSync::kSyncMessage;
    folderSync.productKey = ProductKey();
    folderSync.helpFile = HelpFilePath;
    if (COptions* options = viewer.GetOptions())
    {
        auto locked = options->GetViewerOptions().Lock();
        folderSync.showNewImmediately = locked->syncShowNewImmed;
        folderSync.ignoreOpen = locked->syncIgnoreOpen;
        folderSync.sort = locked->syncSort;
    }
    // Cut to the longest folder the sync takes. The comparison below uses the cut text, since that
    // is the folder that will be followed.
    folderSync.folder = folder.substr(0, ViewerFolderSync::kMostFolderChars);
    if (folderSync.folder != FolderOfEntry(GetCurrentEntry()))
        ClearViewer();
    return folderSync.Start(data);
}

LRESULT CViewerFrame::OnFolderSyncUpdate(const CDirRefTable* listed)
{
    if (!IsFeatureAvailable(kSyncFeature) || !listed)
        return 0;
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    const int countBefore = entries.GetCount();

    // Entries whose files went, from the last down, through the one removal routine.
    for (int i = entries.GetCount() - 1; i >= 0; --i)
    {
        if (EntryPresent(i))
            continue;
        // Going down keeps the indexes still to be visited valid. The entry on show has its own
        // routine, and current is compared anew on each round because a removal may have changed
        // it.
        if (i == current)
            RemoveCurrentItem();
        else
            RemoveEntryAt(i);
    }
    // Counted after the removals and before anything joins: 0 means that nothing old is left to
    // stay on, so a new picture is shown below even if the option says not to.
    const int countKept = entries.GetCount();

    // New pictures join the end; letter case counts in a path.
    std::set<std::u16string> known;
    for (int i = 0; i < entries.GetCount(); ++i)
        known.insert(PathOf(entries.GetAt(i)));
    DirEntryRefCountPtr firstNew;
    int showIndex = -1;
    for (int i = 0; i < listed->GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = listed->GetAt(i);
        const std::u16string path = PathOf(entry);
        // Skips pictures already in the list, and also a path that the listing itself holds twice,
        // since an accepted path goes into the set at once.
        if (path.empty() || known.count(path))
            continue;
        // Still being written by another program: it comes with a later listing.
        if (folderSync.ignoreOpen && folderSync.IsOpenElsewhere(path))
            continue;
        known.insert(path);
        entries.Add(entry);
        if (firstNew.IsNull())
        {
            // The entry itself is kept beside its index, because the sort below may move it and it
            // is then found again by its address.
            firstNew = entry;
            showIndex = entries.GetCount() - 1;
        }
    }
    const bool appended = !firstNew.IsNull();

    if (appended && folderSync.sort)
    {
        // The cached pictures and the entry on show follow their entries.
        std::map<const CDirEntry*, int> before;
        // Old index by entry address. For A, C and the new B, in that order, this is A 0, C 1, B
        // 2.
        for (int i = 0; i < entries.GetCount(); ++i)
            before.emplace(entries.GetAt(i).GetSafe(), i);
        // The loader stops before the entries are reordered and the cache is renumbered, so that
        // it does not work with old indexes meanwhile.
        StopLoader();
        entries.Sort(data, /*sortKey=*/4, /*descending=*/0, /*folderTestArgument=*/0, /*foldersFirst=*/0,
                     /*useSortOrder=*/0, /*useCustomPositions=*/0, /*loadPolicy=*/0);
        // Maps old index to new. If the sort turns A, C, B into A, B, C, moved becomes 0, 2, 1: a
        // current of 1 (C) turns into 2, and showIndex becomes 1 for B.
        std::vector<int> moved(size_t(entries.GetCount()), -1);
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const CDirEntry* e = entries.GetAt(i).GetSafe();
            if (const auto it = before.find(e); it != before.end())
                moved[size_t(it->second)] = i;
            if (e == firstNew.GetSafe())
                showIndex = i;
        }
        cache.Reindex([&](int index) { return index >= 0 && index < int(moved.size()) ? moved[size_t(index)] : -1; });
        if (current >= 0 && current < int(moved.size()))
            current = moved[size_t(current)];
    }
    if (appended && pane)
    {
        pane->ClearEntries();
        pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    }

    const int count = entries.GetCount();
    // An empty list leaves current at -1.
    if (current >= count)
        current = count - 1;
    showIndex = std::min(showIndex, count - 1);
    if (count != countBefore)
        randomOrder.Free();

    // showIndex is still -1 when nothing was appended, so a listing that only removed files, or
    // changed nothing, comes here as well.
    if ((!folderSync.showNewImmediately && countKept > 0) || showIndex < 0)
    {
        // Nothing new shows: the pictures cached for the old neighbours go.
        COptions* options = viewer.GetOptions();
        // Without options both sides are dropped. Each lock ends with its own statement, before
        // the loader is stopped.
        const bool dropAhead = !options || options->GetViewerOptions().Lock()->ssReadAhead;
        const bool dropBehind = !options || options->GetViewerOptions().Lock()->ssCacheBehind;
        StopLoader();
        if (dropAhead)
            cache.ReleaseAhead();
        if (dropBehind)
            cache.ReleaseBehind();
    }
    else
        ShowItem(showIndex);
    // Runs after either branch, once current, the cache and the list agree again.
    StartReadAhead();
    UpdateStatusText();
    if (slideShowRan)
        StartSlideShow();
    // Counts only listings that were merged; the early return at the top leaves it alone.
    ++syncListingsMerged;
    return 0;
}
