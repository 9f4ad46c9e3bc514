/*
 * Finds what appeared in or vanished from a shown folder by comparing the entries in the list with
 * a fresh listing from disk, both sorted by path. The frame's check then shows the folder again,
 * settles the selection and tells the application of additions and removals. The old selection and
 * focus have to be read before the folder is shown again.
 */
#include "Products/Lumio/browser/BrowserCatalogCommands.h"

#include "Common/items/DataManager.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Common/foundation/CWideString.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace catalog_check
{
std::u16string PathText(const CWideString& path) { return path.GetText() ? path.GetText() : u""; }

// The root keeps its slash: "/a.jpg" gives "/", while "/p/a.jpg" gives "/p". A path without a
// slash gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

struct Listed
{
    std::u16string path;
    DirEntryRefCountPtr entry;
};

// Null entries are dropped. The sort order must match the < used in CompareFolderListing, whose
// walk relies on both lists being sorted alike.
std::vector<Listed> ByPath(const CDirRefTable& entries)
{
    std::vector<Listed> out;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (const DirEntryRefCountPtr& e = entries.GetAt(i); !e.IsNull())
            out.push_back({PathText(e->GetPath(/*followShortcut=*/FALSE)), e});
    std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.path < b.path; });
    return out;
}

// Only A to Z are folded; any other letter, accented ones included, has to match exactly.
bool SameNameNoCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
               return lower(x) == lower(y);
           });
}
} // namespace catalog_check

using namespace catalog_check;

// False means the folder is gone or could not be listed, and both tables are then left alone, so a
// failed listing is not taken for an emptied folder. Results are appended to the tables, which are
// not cleared first.
bool CompareFolderListing(const DirEntryRefCountPtr& folder, const CDirRefTable& known, CDirRefTable& added,
                          CDirRefTable& removed, bool removedOnly)
{
    if (folder.IsNull() || !folder->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
        return false;
    CDirRefTable listing;
    if (!BrowseFolderNow(folder, listing, CQuitThreadPtr(), /*foldersAndExtensionsOnly=*/0, /*recurse=*/0,
                         /*includeArchives=*/1, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                         /*keepShortcutImages=*/1))
        return false;
    const std::u16string folderPath = PathText(folder->GetPath(/*followShortcut=*/FALSE));
    std::vector<Listed> before = ByPath(known), now = ByPath(listing);
    // Here known may hold entries from other folders. They are not in this listing and would be
    // reported as removed if they stayed.
    if (removedOnly)
        before.erase(std::remove_if(before.begin(), before.end(),
                                    [&](const Listed& l) { return FolderOf(l.path) != folderPath; }),
                     before.end());
    // Both lists are walked together, and the smaller path is the one missing from the other side.
    // With a, c known and b, c listed: a is removed, b is added, c matches and both move on.
    size_t k = 0, n = 0;
    while (k < before.size() && n < now.size())
    {
        if (before[k].path == now[n].path)
            ++k, ++n;
        else if (before[k].path < now[n].path)
            removed.Add(before[k++].entry);
        else
        {
            if (!removedOnly)
                added.Add(now[n].entry);
            ++n;
        }
    }
    // At most one list has entries left; leftovers known before are gone, and leftovers just
    // listed are new.
    for (; k < before.size(); ++k)
        removed.Add(before[k].entry);
    for (; n < now.size() && !removedOnly; ++n)
        added.Add(now[n].entry);
    return true;
}

// One XMP file, or one folder named like the originals or developed folder, is enough to refuse
// the selection for the whole batch. An empty folder name is not compared.
bool NewEntriesMayTakeSelection(const CDirRefTable& added)
{
    const std::u16string originals = PathText(GetOriginalsFolderName()), developed = PathText(GetDevelopedFolderName());
    for (int i = 0; i < added.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& e = added.GetAt(i);
        if (e.IsNull())
            continue;
        if (e->IsXmpFile())
            return false;
        if (e->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        {
            const std::u16string path = PathText(e->GetPath(/*followShortcut=*/FALSE));
            const std::u16string name = path.substr(path.find_last_of(u'/') + 1);
            if ((!originals.empty() && SameNameNoCase(name, originals)) ||
                (!developed.empty() && SameNameNoCase(name, developed)))
                return false;
        }
    }
    return true;
}

// ---- View > Check for New Files --------------------------------------------------------------------------

void CBrowserFrame::CheckForNewFiles()
{
    // The catalog's data manager, else the one the list works over.
    CDataManager* data = GetDatabase();
    // The shown folder is asked only when the frame has no database; with neither, there is
    // nothing to resolve the paths with and the check ends.
    if (IBrowserFolderView* view = GetFolderView(); !data && view)
        if (const DirEntryRefCountPtr shown = view->GetShownFolder(); !shown.IsNull())
            data = shown->GetDataManager();
    if (!data)
        return;
    for (const std::u16string& folder : GetShownFolders())
    {
        Note(u"browser check for new files " + folder);
        CheckFolderForNewFiles(data->GetDirEntry(folder.c_str()), /*autoSelect=*/TRUE);
    }
}

// ---- the check for new files ------------------------------------------------------------------------------

int CBrowserFrame::CheckFolderForNewFiles(const DirEntryRefCountPtr& folder, BOOL autoSelect)
{
    IBrowserFolderView* view = GetFolderView();
    if (folder.IsNull() || !view)
        return 0;
    const std::u16string path = PathText(folder->GetPath(/*followShortcut=*/FALSE));
    const DirEntryRefCountPtr shown = view->GetShownFolder();
    // Only the folder the view is showing can be compared, since the known entries come from that
    // view. Other folders return 0 without being listed.
    if (shown.IsNull() || PathText(shown->GetPath(/*followShortcut=*/FALSE)) != path)
        return 0;
    const CDirRefTable selected = view->GetSelectedEntries();
    const DirEntryRefCountPtr focus = view->GetFocusedEntry();
    CDirRefTable added, removed;
    if (!CompareFolderListing(folder, view->GetShownEntries(), added, removed, /*removedOnly=*/false))
        return 0;
    // Listed again (the selection kept by path): what it shows of the
    // added entries is what it shows anew.
    view->ShowFolder(path);
    CDirRefTable shownAdded;
    {
        // The view may leave out some of the added entries. Only those found in it by path are
        // broadcast, selected and counted.
        const CDirRefTable now = view->GetShownEntries();
        std::vector<std::u16string> paths;
        for (int i = 0; i < now.GetCount(); ++i)
            paths.push_back(PathText(now.GetAt(i)->GetPath(/*followShortcut=*/FALSE)));
        for (int i = 0; i < added.GetCount(); ++i)
            if (std::find(paths.begin(), paths.end(), PathText(added.GetAt(i)->GetPath(FALSE))) != paths.end())
                shownAdded.Add(added.GetAt(i));
    }
    bool take = false;
    if (shownAdded.GetCount() > 0)
    {
        int autoSelectOption = 1;
        if (COptions* options = GetOptions())
            autoSelectOption = options->GetFileListOptions().Lock()->autoSelectNewFiles;
        // Judged on all added entries, not just the shown ones, so an XMP file the view leaves out
        // still keeps the selection where it was. Without options, the setting counts as on.
        take = autoSelect && autoSelectOption != 0 && NewEntriesMayTakeSelection(added);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesAdded(folder, shownAdded, take ? 1 : 0);
        // Set after the broadcast: either the new entries with the first of them focused, or the
        // selection and focus saved before the folder was shown again.
        if (take)
            view->SelectEntries(shownAdded, shownAdded.GetAt(0));
        else
            view->SelectEntries(selected, focus);
    }
    if (removed.GetCount() > 0)
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesDeleted(removed);
    Note(win32::Format(u"browser checked %s: %d new, %d gone%s", path.c_str(), shownAdded.GetCount(),
                       removed.GetCount(), take ? u", selected" : u""));
    return 1;
}
