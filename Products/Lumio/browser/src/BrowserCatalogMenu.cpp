/*
 * Answers the browser's catalog commands: adding files, tagging, export and import, rebuilding
 * thumbnails, excluding folders, backup and restore. OnCmdMsg passes foreign ids on, lets OnUpdate
 * set the menu state, or runs the command's method, which checks its own conditions again. The
 * longer catalog operations first refuse to run beside other windows, then work between
 * BeginCatalogCommand and FinishCatalogCommand; a successful restore skips the latter and asks for
 * a restart. The entries worked on come from the folder tree or the list, and the view is
 * refreshed where its contents may have changed.
 */
#include "Products/Lumio/browser/BrowserCatalogMenu.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/VirtualFolder.h"
#include "Common/items/SelectionProperties.h"
#include "Common/ui/PPMessageBox.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CatalogMaintenance.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <memory>

namespace browser_catalog_menu
{
// String resource ids, loaded through Text(). Those quoted with a placeholder serve as
// win32::Format patterns, so their text must keep the same placeholders in the same order.
enum : UINT
{
    kTextCataloguingTitle = 22164, // the progress window's title
    kTextCataloguingLine = 22165,  // "%d of %d files"
    kTextPickFolder = 22166,       // the folder dialog's title
    kTextImportTitle = 22168,      // the import's open dialog
    kTextImportFailed = 22169,     // the document could not be merged
    kTextCaption = 1034,
    kTextExcludeQuestion = 22162, // "%d": the folders
    kTextExcludedFolders = 1065,  // the question's caption
    kTextDontShowAgain = 853,
    kTextBackedUp = 22161,        // "%s": the backup's folder
    kTextBackupFailed = 22160,
    kTextRestored = 767,         // the program starts again
    kTextRestoreFailed = 11493,
};

// The data folder: the one holding the catalog's folder.
std::u16string DataFolderOf(const std::u16string& catalog)
{
    // The search starts one character before the last, so a closing slash is not taken for the
    // separator: "/a/b/" and "/a/b" both give "/a". A path without a slash gives an empty string.
    const size_t slash = catalog.find_last_of(u'/', catalog.size() > 1 ? catalog.size() - 2 : 0);
    return slash == std::u16string::npos ? std::u16string() : catalog.substr(0, slash);
}

bool IsFolderEntry(const DirEntryRefCountPtr& entry)
{
    // Archives and shortcuts to folders are not counted as folders by these flags, so the callers
    // here handle them as files.
    return !entry.IsNull() && entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
}

std::u16string Text(UINT id)
{
    // The null test is needed because a std::u16string must not be built from a null pointer.
    const CString text = LoadAppString(id);
    return text.GetString() ? std::u16string(text.GetString()) : std::u16string();
}
} // namespace browser_catalog_menu

namespace bcm = browser_catalog_menu;

bool CanCatalogFolder(const DirEntryRefCountPtr& entry)
{
    // The parent is asked about too, so a folder inside an excluded one is refused as well. A null
    // entry gives false.
    return !entry.IsNull() && !entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) &&
           !entry->IsOfflineMediaEntry() && !entry->IsShelfDiscFolder(/*followShortcut=*/FALSE);
}

// Works in two passes: first all files under the folders are gathered, then each is added to the
// catalog if it is not there yet. Gathering first gives step a fixed total. Returns how many files
// were added.
int CatalogFolderTree(const CDirRefTable& folders, const std::function<bool(int done, int count)>& step)
{
    CDirRefTable files;
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& folder = folders.GetAt(i);
        // Anything that is not a folder, or must not be catalogued, is passed over without notice;
        // a null entry is caught here too.
        if (!bcm::IsFolderEntry(folder) || !CanCatalogFolder(folder))
            continue;
        CDirRefTable listed;
        // The listing goes down through the sub-folders. It is given an empty quit thread and step
        // is not called during it, so progress and cancelling begin only with the second pass.
        BrowseFolderNow(folder, listed, CQuitThreadPtr(), /*foldersAndExtensionsOnly=*/0, /*recurse=*/1,
                        /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                        /*keepShortcutImages=*/0);
        for (int k = 0; k < listed.GetCount(); ++k)
            if (const DirEntryRefCountPtr& e = listed.GetAt(k); !e.IsNull() && !bcm::IsFolderEntry(e))
                files.Add(e);
    }
    int added = 0;
    const int count = files.GetCount();
    for (int k = 0; k < count; ++k)
    {
        // Called before each file with the number already dealt with: three files give (0, 3), (1,
        // 3) and (2, 3), and the call after the loop gives (3, 3). A false answer ends the loop,
        // and the files added so far stay in the catalog.
        if (step && !step(k, count))
            break;
        const DirEntryRefCountPtr& e = files.GetAt(k);
        // A file of an excluded sub-folder keeps out of the catalog.
        if (e->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) || e->GetAssetID(/*mode=*/1) != 0)
            continue;
        // A file that still has no id could not be added; it is left out of the count and the loop
        // goes on.
        if (e->GetAssetID(/*mode=*/2) != 0) // mode 2 adds the file
            ++added;
    }
    // Made after an early stop as well, and its answer is ignored. With no files it is step(0, 0),
    // so a caller must not divide by the count.
    if (step)
        step(count, count);
    return added;
}

CBrowserCatalogMenu::CBrowserCatalogMenu(const BrowserCatalogMenuOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserCatalogMenu::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const bool ours = id == ID_CATALOGFILES || id == ID_CATALOGCURRENTFOLDER || id == ID_CATALOGSELECTEDFOLDERS ||
                      id == ID_TOGGLETAG || id == ID_EXPORTDATABASEINFORMATION || id == ID_IMPORTDATABASE ||
                      id == ID_REBUILDTHUMBNAILS || id == ID_EXCLUDEFROMDATABASE ||
                      id == ID_BACKUP || id == ID_RESTORE;
    if (!ours)
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        OnUpdate(static_cast<CCmdUI*>(extra));
        return TRUE;
    }
    // These ids belong here, so any other code ends with FALSE and is not offered to next.
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    if (handlerInfo)
        return TRUE; // asked whether it is handled: it is
    switch (id)
    {
    case ID_TOGGLETAG: ToggleTag(); break;
    case ID_EXPORTDATABASEINFORMATION: ExportCatalogInformation(); break;
    case ID_IMPORTDATABASE: ImportCatalog(); break;
    case ID_REBUILDTHUMBNAILS: RebuildThumbnails(); break;
    case ID_EXCLUDEFROMDATABASE: ExcludeFromCatalog(); break;
    case ID_BACKUP: BackupCatalog(); break;
    case ID_RESTORE: RestoreCatalog(); break;
    case ID_CATALOGFILES:
        // The feature is tested when the command runs; OnUpdate keeps the menu item enabled either
        // way.
        if (IsFeatureAvailable(kFeatureCatalogFiles))
            CatalogFiles(nullptr);
        break;
    case ID_CATALOGCURRENTFOLDER:
        // The folder is looked up afresh, since the tree's current entry may have changed after
        // the menu state was set.
        if (const DirEntryRefCountPtr folder = CurrentCatalogableFolder(); !folder.IsNull())
        {
            CDirRefTable one;
            one.Add(folder);
            CatalogFiles(&one);
        }
        break;
    case ID_CATALOGSELECTEDFOLDERS:
        if (const CDirRefTable chosen = SelectedCatalogableFolders(); chosen.GetCount() > 0)
            CatalogFiles(&chosen);
        break;
    default: break;
    }
    return TRUE;
}

void CBrowserCatalogMenu::OnUpdate(CCmdUI* ui)
{
    switch (ui->m_nID)
    {
    case ID_TOGGLETAG:
    {
        CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
        ui->Enable(p && p->GetCount() > 0 && !p->AnyExcluded());
        return;
    }
    case ID_EXPORTDATABASEINFORMATION:
    {
        CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
        // No selection properties still enables the command, because an export with nothing
        // selected takes every asset.
        ui->Enable(!p || !p->AnyExcluded());
        return;
    }
    case ID_REBUILDTHUMBNAILS:
    {
        CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
        ui->Enable(p && (p->AnyFile() || p->AnyFolder()));
        return;
    }
    // Uses the same function that supplies the command with its folders, so the item is enabled
    // exactly when there is something to exclude.
    case ID_EXCLUDEFROMDATABASE: ui->Enable(FoldersToExclude().GetCount() > 0); return;
    case ID_BACKUP:
    case ID_RESTORE:
    case ID_IMPORTDATABASE:
    case ID_CATALOGFILES: ui->Enable(TRUE); return;
    case ID_CATALOGCURRENTFOLDER: ui->Enable(!CurrentCatalogableFolder().IsNull()); return;
    case ID_CATALOGSELECTEDFOLDERS: ui->Enable(SelectedCatalogableFolders().GetCount() > 0); return;
    default: return;
    }
}

DirEntryRefCountPtr CBrowserCatalogMenu::CurrentCatalogableFolder() const
{
    // Without a folder pane of this class the current entry is empty, which the test below turns
    // into an empty result.
    auto* folders = dynamic_cast<CFolderTreeBar*>(frame.GetPane(CBrowserFrame::kFolders));
    const DirEntryRefCountPtr current = folders ? folders->GetCurrentEntry() : DirEntryRefCountPtr();
    return bcm::IsFolderEntry(current) && CanCatalogFolder(current) ? current : DirEntryRefCountPtr();
}

// Keeps the folders that can be catalogued and drops the rest, so a mixed selection still gives a
// usable table.
CDirRefTable CBrowserCatalogMenu::SelectedCatalogableFolders() const
{
    CDirRefTable chosen;
    const CDirRefTable selected = frame.ActiveSelection();
    for (int i = 0; i < selected.GetCount(); ++i)
        if (const DirEntryRefCountPtr& e = selected.GetAt(i); bcm::IsFolderEntry(e) && CanCatalogFolder(e))
            chosen.Add(e);
    return chosen;
}

// Gives the selected files one common tag state. Returns 1 when they end tagged, 0 when untagged
// and -1 when there was nothing to tag.
int CBrowserCatalogMenu::ToggleTag()
{
    CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
    if (!p || p->GetCount() == 0)
        return -1;
    const CDirRefTable selected = frame.ActiveSelection();
    CDirRefTable files;
    // Folders and files without an asset are left out; they neither get the tag nor count in the
    // comparison below.
    for (int i = 0; i < selected.GetCount(); ++i)
        if (const DirEntryRefCountPtr& e = selected.GetAt(i); !e.IsNull() && !bcm::IsFolderEntry(e) && e->GetAsset())
            files.Add(e);
    if (files.GetCount() == 0)
        return -1;
    // Mixed tags end tagged; tags that agree flip.
    BOOL first = FALSE;
    files.GetAt(0)->GetFlagField24(&first, AccessDefault);
    bool differ = false;
    for (int i = 1; i < files.GetCount() && !differ; ++i)
    {
        BOOL tagged = FALSE;
        files.GetAt(i)->GetFlagField24(&tagged, AccessDefault);
        // Both sides are reduced to true or false first, as two BOOLs can be set and still hold
        // different non-zero numbers.
        differ = (tagged != FALSE) != (first != FALSE);
    }
    // Tags 1, 0, 1 differ, so all become 1; tags 1, 1 become 0, and 0, 0 become 1. A single file
    // simply flips.
    const BOOL tag = differ ? TRUE : !first;
    for (int i = 0; i < files.GetCount(); ++i)
        files.GetAt(i)->SetFlagField24(tag, AccessDefault);
    frame.Note(win32::Format(u"browser tag %d %d", tag ? 1 : 0, files.GetCount()));
    // The list repaints them and the observers hear of them (kind 17).
    frame.EntriesModified(files);
    return tag ? 1 : 0;
}

// Adds the files of the given folders, or of one the user picks when folders is null. Returns the
// number added, or -1 when other windows are open, no catalog is at hand or no folder was picked.
int CBrowserCatalogMenu::CatalogFiles(const CDirRefTable* folders)
{
    if (frame.RefuseWhenOtherWindowsOpen())
        return -1;
    const HWND owner = frame.GetSafeHwnd();
    CDirRefTable chosen;
    if (folders)
        chosen = *folders;
    else
    {
        // The user picks the folder, starting at the one shown.
        WCHAR path[MAX_PATH] = {};
        const std::u16string& shown = frame.GetCurrentFolder();
        // The buffer is zeroed and at most MAX_PATH - 1 characters are copied, so it stays
        // terminated; a longer path is cut.
        shown.copy(path, std::min<size_t>(shown.size(), MAX_PATH - 1));
        const std::u16string title = bcm::Text(bcm::kTextPickFolder);
        CDataManager* data = frame.GetDatabase();
        if (!data || !BrowseForFolderPath(owner, path, title.c_str(), /*newFolderButton=*/false))
            return -1;
        // The dialog has put its choice in path. Should this give a null entry, CatalogFolderTree
        // passes over it.
        chosen.Add(data->GetDirEntry(path));
    }
    // Begun only after the folder is chosen, so the returns above have nothing to finish. Any
    // return added below this point must call FinishCatalogCommand with start.
    CBrowser::CatalogCommandStart start = frame.BeginCatalogCommand();
    frame.StopWatchingFolders();
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), owner, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(bcm::kTextCataloguingTitle);
    progress->EnableCancel(TRUE);
    progress->Show();
    const std::u16string line = bcm::Text(bcm::kTextCataloguingLine);
    // The step keeps the window alive by pumping its messages, and the answer of PumpMessages
    // decides whether the loop goes on. With no files the position is 0 of 1, which avoids an
    // empty range.
    const int added = CatalogFolderTree(chosen, [&](int done, int count) {
        progress->SetText(win32::Format(line.c_str(), done, count).c_str());
        progress->SetPos(done, count > 0 ? count : 1);
        return progress->PumpMessages() != FALSE;
    });
    progress->Close();
    frame.Note(win32::Format(u"browser catalogued %d", added));
    frame.FinishCatalogCommand(start);
    // The list shows its items' catalog state afresh.
    frame.RescanView();
    return added;
}

// Exports the selection, or the whole catalog when no id results from it. Returns FALSE without
// starting when there is no catalog or other windows are open.
BOOL CBrowserCatalogMenu::ExportCatalogInformation(const std::u16string& target)
{
    CDataManager* data = frame.GetDatabase();
    if (!data || frame.RefuseWhenOtherWindowsOpen())
        return FALSE;
    CBrowser::CatalogCommandStart start = frame.BeginCatalogCommand();
    // Selected folders the catalog keeps go out with their assets; else
    // the selected files (each added to the catalog when it is not yet in
    // it); nothing selected: every asset.
    std::vector<INT64> folderIds, assetIds;
    // Folder ids are asked for without creating any, so a folder the catalog does not hold is
    // ignored here and the export adds no folder records.
    const CDirRefTable selected = frame.ActiveSelection();
    for (int i = 0; i < selected.GetCount(); ++i)
        if (const DirEntryRefCountPtr& e = selected.GetAt(i); bcm::IsFolderEntry(e))
            if (INT64 id = 0; e->GetCatalogFolderID(&id, /*create=*/FALSE) && id != 0)
                folderIds.push_back(id);
    // Files are looked at only when no folder gave an id. With two catalogued folders and five
    // files selected, just the two folders are exported.
    if (folderIds.empty())
        for (int i = 0; i < selected.GetCount(); ++i)
            if (const DirEntryRefCountPtr& e = selected.GetAt(i); !e.IsNull() && !bcm::IsFolderEntry(e))
                if (const INT64 id = e->GetAssetID(/*mode=*/2); id != 0)
                    assetIds.push_back(id);
    const bool folders = !folderIds.empty();
    const std::vector<INT64>& ids = folders ? folderIds : assetIds;
    // Export and import work through the open data manager and leave both folder paths empty;
    // backup and restore fill them in.
    CDBMaintenance maintenance(/*catalogFolder=*/u"", /*dataFolder=*/u"");
    // No ids are passed as a null pointer with a count of 0 and kind kExportAssets, which is the
    // request for every asset.
    const BOOL written = maintenance.ExportInformation(
        frame.GetSafeHwnd(), data, folders ? CDBMaintenance::kExportFolders : CDBMaintenance::kExportAssets,
        ids.empty() ? nullptr : ids.data(), int(ids.size()), target);
    frame.Note(win32::Format(u"browser export catalog %s %d %s", folders ? u"folders" : u"assets", int(ids.size()),
                             written ? maintenance.GetLastDocument().c_str() : u"-"));
    frame.FinishCatalogCommand(start);
    return written;
}

BOOL CBrowserCatalogMenu::ImportCatalog(const std::u16string& source)
{
    CDataManager* data = frame.GetDatabase();
    if (!data || frame.RefuseWhenOtherWindowsOpen())
        return FALSE;
    CBrowser::CatalogCommandStart start = frame.BeginCatalogCommand();
    frame.StopWatchingFolders();
    CDBMaintenance maintenance(/*catalogFolder=*/u"", /*dataFolder=*/u"");
    const BOOL imported = maintenance.Import(frame.GetSafeHwnd(), data, bcm::kTextImportTitle, source);
    frame.Note(win32::Format(u"browser import catalog %s %d", maintenance.GetLastDocument().c_str(),
                             maintenance.GetLastStatus()));
    // The message needs a document to be about: a failed import that names none ends without one.
    if (!imported && !maintenance.GetLastDocument().empty())
        MessageBoxW(frame.GetSafeHwnd(), bcm::Text(bcm::kTextImportFailed).c_str(),
                    bcm::Text(bcm::kTextCaption).c_str(), MB_OK | MB_ICONWARNING);
    // A merge leaves the catalog in place: no new start is needed.
    frame.FinishCatalogCommand(start);
    if (imported)
        frame.ReinitialiseView(); // the shown entries as the catalog has them now
    return imported;
}

int CBrowserCatalogMenu::RebuildThumbnails()
{
    // The earlier cursor is kept to be put back at the end; if there was none, the arrow is set
    // instead.
    const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const BOOL interrupted = frame.InterruptBrowsing();
    const CDirRefTable selected = frame.ActiveSelection();
    if (IBrowserFolderView* view = frame.GetFolderView(); view && selected.GetCount() > 0)
        view->RebuildThumbnails(selected);
    // Scans again only if there was browsing to interrupt, so a list already complete is not read
    // a second time.
    if (interrupted)
        frame.RescanView();
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    frame.Note(win32::Format(u"browser rebuild thumbnails %d", selected.GetCount()));
    // This is the size of the selection, not a count of thumbnails made; without a folder view it
    // is returned just the same.
    return selected.GetCount();
}

// Takes the folders from the pane that has the focus: the tree's current one, or the list's
// selection. With the focus elsewhere, or an unsuitable folder, the table is empty and the command
// does nothing.
CDirRefTable CBrowserCatalogMenu::FoldersToExclude()
{
    CDirRefTable folders;
    const int area = frame.GetCurrentFocusArea();
    if (area == CBrowserFrame::kFocusFolders)
    {
        // The tree's folder: one the catalog keeps, a file-system folder on
        // fixed storage.
        auto* pane = dynamic_cast<CFolderTreeBar*>(frame.GetPane(CBrowserFrame::kFolders));
        const DirEntryRefCountPtr current = pane ? pane->GetCurrentEntry() : DirEntryRefCountPtr();
        if (!bcm::IsFolderEntry(current) || current->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE))
            return folders;
        CDirRefTable one;
        one.Add(current);
        // Computed for this single folder so that the tree's choice meets the same fixed-storage
        // test as a selection in the list.
        CSelectionProperties p;
        p.Compute(one);
        if (!p.AnyNotFixedFolder())
            folders = one;
        return folders;
    }
    if (area != CBrowserFrame::kFocusList)
        return folders;
    CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/TRUE);
    // All or nothing: one entry that is already excluded or not on fixed storage empties the
    // result, instead of being dropped from it.
    if (!p || p->GetCount() == 0 || p->AnyExcluded() || p->AnyNotFixedFolder())
        return folders;
    return frame.ActiveSelection();
}

int CBrowserCatalogMenu::ExcludeFromCatalog() { return ExcludeFromCatalog(FoldersToExclude(), nullptr); }

// Asks the user if need be, then excludes each folder. Returns how many were really excluded; 0
// also stands for an empty table or a refusal. A null owner puts the question over the frame.
int CBrowserCatalogMenu::ExcludeFromCatalog(const CDirRefTable& folders, HWND owner)
{
    if (folders.GetCount() == 0)
        return 0;
    if (!owner)
        owner = frame.GetSafeHwnd();
    // Asked while "InformAboutFolderExclusion" is on; its box, ticked when
    // the user goes ahead, switches the question off.
    COptions* store = frame.GetOptions();
    // With no options store the question is asked every time. The lock ends with this condition,
    // so it is not held while the message box is open.
    if (!store || store->GetBrowserOptions().Lock()->informAboutFolderExclusion)
    {
        const std::u16string text = win32::Format(bcm::Text(bcm::kTextExcludeQuestion).c_str(), folders.GetCount());
        const std::u16string box = bcm::Text(bcm::kTextDontShowAgain);
        const std::u16string caption = bcm::Text(bcm::kTextExcludedFolders);
        MessageBoxParams params;
        InitMessageBoxParams(&params);
        // Only the pointer is stored, so box must live until PPMessageBox returns.
        params.checkBoxText = box.c_str();
        const int answer = PPMessageBox(owner, text.c_str(), caption.c_str(),
                                        PPMB_OKCANCEL | PPMB_ICONQUESTION | PPMB_CHECKBOX, &params);
        // The answer carries the button and the state of the box in one number. The box's bit is
        // masked out first, or OK with the box ticked would not equal IDOK and would be taken for
        // a refusal.
        if ((answer & ~PPMB_CHECKBOXCHECKED) != IDOK)
            return 0;
        if ((answer & PPMB_CHECKBOXCHECKED) && store)
            store->GetBrowserOptions().Lock()->informAboutFolderExclusion = 0;
    }
    // The view is set up afresh after: the scans need not be read again.
    frame.InterruptBrowsing();
    int excluded = 0;
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& folder = folders.GetAt(i);
        // The folder's catalog record first: its exclusion is kept there.
        INT64 id = 0;
        // Called for its effect of creating the record; the id itself is not used afterwards.
        folder->GetCatalogFolderID(&id, /*create=*/TRUE);
        const CWideString path = folder->GetPath(/*followShortcut=*/FALSE);
        // A folder without a folder object or a path is skipped and not counted, so the result can
        // be smaller than the table.
        if (CVirtualFolderPtr object = folder->GetFolder(); !object.IsNull() && path.GetText() &&
                                                            object->SetExcluded(path.GetText(), /*exclude=*/TRUE))
            ++excluded;
    }
    frame.Note(win32::Format(u"browser excluded %d of %d", excluded, folders.GetCount()));
    // The folder tree and the list show the folders' new state.
    if (auto* pane = frame.GetPane(CBrowserFrame::kFolders); pane && pane->GetSafeHwnd())
        ::InvalidateRect(pane->GetSafeHwnd(), nullptr, TRUE);
    frame.ReinitialiseView();
    return excluded;
}

// Copies the catalog and tells the user how it went. The result is FALSE, with no message from
// here, when the application or the catalog is missing or other windows are open.
BOOL CBrowserCatalogMenu::BackupCatalog()
{
    CLumioApp* app = GetLumioApp();
    CDataManager* data = frame.GetDatabase();
    if (!app || !data || frame.RefuseWhenOtherWindowsOpen())
        return FALSE;
    CBrowser::CatalogCommandStart start = frame.BeginCatalogCommand();
    const std::u16string catalog = app->GetCatalogFolder();
    // The parent of the catalog's folder, passed both to the maintenance object and to Backup.
    const std::u16string dataFolder = bcm::DataFolderOf(catalog);
    CDBMaintenance maintenance(catalog, dataFolder);
    const BOOL copied = maintenance.Backup(frame.GetSafeHwnd(), dataFolder, data);
    // The reminder's interval starts again from a completed backup.
    if (copied)
        CDBMaintenance::NoteBackupTime(app->GetProductKey().c_str());
    frame.Note(win32::Format(u"browser backup %s %d", copied ? maintenance.GetLastDocument().c_str() : u"-",
                             maintenance.GetLastStatus()));
    // Success names the document that was written; failure has a fixed text and a warning icon.
    const std::u16string text =
        copied ? win32::Format(bcm::Text(bcm::kTextBackedUp).c_str(), maintenance.GetLastDocument().c_str())
               : bcm::Text(bcm::kTextBackupFailed);
    MessageBoxW(frame.GetSafeHwnd(), text.c_str(), bcm::Text(bcm::kTextCaption).c_str(),
                MB_OK | (copied ? MB_ICONINFORMATION : MB_ICONWARNING));
    // Comes after the message box, so the catalog command stays open until the user has closed it.
    frame.FinishCatalogCommand(start);
    return copied;
}

// Replaces the catalog from a backup. On success it asks for a restart and returns TRUE; otherwise
// the catalog command is finished normally and the program carries on.
BOOL CBrowserCatalogMenu::RestoreCatalog(const std::u16string& source)
{
    CLumioApp* app = GetLumioApp();
    CDataManager* data = frame.GetDatabase();
    if (!app || !data || frame.RefuseWhenOtherWindowsOpen())
        return FALSE;
    // Only the failure path hands start back to FinishCatalogCommand.
    CBrowser::CatalogCommandStart start = frame.BeginCatalogCommand();
    frame.StopWatchingFolders();
    const std::u16string catalog = app->GetCatalogFolder();
    CDBMaintenance maintenance(catalog, bcm::DataFolderOf(catalog));
    const BOOL restored = maintenance.Restore(frame.GetSafeHwnd(), data, source);
    frame.Note(win32::Format(u"browser restore %s %d", maintenance.GetLastDocument().empty()
                                                           ? u"-"
                                                           : maintenance.GetLastDocument().c_str(),
                             maintenance.GetLastStatus()));
    if (restored)
    {
        // The program's catalog access and caches are the old catalog's:
        // the flag stays set and the program starts again.
        MessageBoxW(frame.GetSafeHwnd(), bcm::Text(bcm::kTextRestored).c_str(), bcm::Text(bcm::kTextCaption).c_str(),
                    MB_OK | MB_ICONWARNING);
        frame.RequestRestart();
        return TRUE;
    }
    // A restore that failed before naming a document ends without this message.
    if (!maintenance.GetLastDocument().empty())
        MessageBoxW(frame.GetSafeHwnd(), bcm::Text(bcm::kTextRestoreFailed).c_str(),
                    bcm::Text(bcm::kTextCaption).c_str(), MB_OK | MB_ICONWARNING);
    frame.FinishCatalogCommand(start);
    return FALSE;
}
