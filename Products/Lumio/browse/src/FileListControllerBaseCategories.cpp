// Giving a list's entries a dropped category.

#include "Products/Lumio/browse/FileListControllerBase.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/browse/src/ProgressRunner.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"

#include <vector>

struct CFileListControllerBase::CategoryJob
{
    INT64 categoryId = 0;
    CDirRefTable entries;
    int mode = kFolderFilesOnly;
    std::function<bool()> cancelled = [] { return false; };
    int handed = 0; // files given to the catalog
};

namespace
{
// Whether the entry takes part: not excluded, a shortcut only through a
// usable target (which replaces it). False: skip it.
bool Usable(DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || entry->IsExcluded(/*known=*/FALSE, /*useParent=*/FALSE))
        return false;
    if (!entry->IsShortcut())
        return true;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
    if (target.IsNull() || target->IsExcluded(FALSE, FALSE))
        return false;
    entry = target;
    return true;
}

bool IsFolderEntry(const DirEntryRefCountPtr& entry)
{
    return entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) != FALSE;
}

std::u16string NameOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    std::u16string name = path.GetText() ? path.GetText() : u"";
    while (name.size() > 1 && name.back() == u'/')
        name.pop_back();
    const size_t slash = name.find_last_of(u'/');
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

} // namespace

void CFileListControllerBase::AssignFolderTree(CategoryJob& job, const DirEntryRefCountPtr& folder, INT64 parentId)
{
    if (job.cancelled())
        return;
    const INT64 node = MakeChildCategory(parentId, NameOf(folder));
    if (node <= 0)
        return;
    CDirRefTable listed;
    BrowseFolderNow(folder, listed, nullptr, /*foldersAndExtensionsOnly=*/0, /*recurse=*/0, /*includeArchives=*/0,
                    /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0, /*keepShortcutImages=*/0);
    CDirRefTable files;
    for (int i = 0; i < listed.GetCount() && !job.cancelled(); ++i)
    {
        DirEntryRefCountPtr entry = listed.GetAt(i);
        if (entry.IsNull() || entry->IsExcluded(FALSE, FALSE))
            continue;
        if (IsFolderEntry(entry))
        {
            // Only the tree mode goes into sub-folders.
            if (job.mode == kFolderTree)
                AssignFolderTree(job, entry, node);
            continue;
        }
        if (Usable(entry))
            files.Add(entry);
    }
    if (files.GetCount() > 0 && AssignFiles(node, files))
        job.handed += files.GetCount();
}

void CFileListControllerBase::RunCategoryJob(CategoryJob& job)
{
    if (job.categoryId <= 0)
        return;
    CDirRefTable files;
    for (int i = 0; i < job.entries.GetCount() && !job.cancelled(); ++i)
    {
        const DirEntryRefCountPtr entry = job.entries.GetAt(i);
        if (!IsFolderEntry(entry))
        {
            files.Add(entry);
            continue;
        }
        if (job.mode != kFolderFilesOnly)
        {
            AssignFolderTree(job, entry, job.categoryId);
            continue;
        }
        // The files directly inside; sub-folders are not entered.
        CDirRefTable listed;
        BrowseFolderNow(entry, listed, nullptr, 0, /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, 0, 0, 0);
        for (int j = 0; j < listed.GetCount(); ++j)
        {
            DirEntryRefCountPtr inside = listed.GetAt(j);
            if (!inside.IsNull() && !IsFolderEntry(inside) && Usable(inside))
                files.Add(inside);
        }
    }
    if (files.GetCount() > 0 && AssignFiles(job.categoryId, files))
        job.handed += files.GetCount();
}

int CFileListControllerBase::AssignCategoryToEntries(INT64 categoryId, const CDirRefTable& entries)
{
    CategoryJob job;
    job.categoryId = categoryId;
    bool folders = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = entries.GetAt(i);
        if (!Usable(entry))
            continue;
        job.entries.Add(entry);
        folders = folders || IsFolderEntry(entry);
    }
    const bool progress = folders || job.entries.GetCount() > kAssignWithoutProgress;
    const HWND owner = GetListWindowHandle();
    if (folders)
    {
        // Cancelled, or an answer that is no mode: nothing changes.
        int mode = kFolderTree;
        const BOOL answered = categoryServices.askFolderMode ? categoryServices.askFolderMode(owner, mode)
                                                             : AskFolderMode(owner, mode);
        if (!answered || mode < kFolderFilesOnly || mode > kFolderTree)
            return 0;
        job.mode = mode;
    }
    if (host)
        host->SetHostValue(1); // work begins
    const CategoryAssignServices::Work work = [this, &job](const std::function<bool()>& cancelled) {
        job.cancelled = cancelled;
        RunCategoryJob(job);
    };
    if (!progress)
        work([] { return false; });
    else if (categoryServices.runWithProgress)
        categoryServices.runWithProgress(owner, work);
    else
        RunWithProgressDialog(owner, kAssignProgressText, kAssignProgressCaption, work);
    if (host)
    {
        host->SetHostValue(0);
        if (job.mode != kFolderFilesOnly)
            host->RefreshCategories(0);
        host->EntriesModified(job.entries);
        host->AnnounceKind45();
    }
    return job.handed;
}
