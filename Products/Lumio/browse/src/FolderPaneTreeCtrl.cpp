/*
 * Runs the folder tree's commands (cut, copy, paste, delete, rename, favourites, exclude), turns
 * selection changes into browsing requests to the host, and keeps open and closed folders in step
 * with other browsers. Most commands find their folder through GetTargetItem, and the context menu
 * steers them by highlighting its item with SelectDropTarget first. Notifications enter through
 * OnChildNotify and window messages through WindowProc. Selecting with the mouse goes on to
 * browsing at once, while selecting with the keyboard waits for a timer. The userInput counter and
 * the userOpening set separate expansions made by the user, which are announced, from those made
 * by the program, which are not.
 */
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"

#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ShellFolder.h"
#include "Common/items/ShellRoutines.h"
#include "Common/foundation/MenuPruning.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/AddToFavoritesDlg.h"
#include "Products/Lumio/browse/CopyPaste.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <utility>
#include <vector>

namespace
{
// The data manager's favourites folder among its fixed roots.
constexpr int kFavouritesRoot = 2;
// The shell's entry kinds that are never deleted from a tree.
bool IsUndeletableKind(const DirEntryRefCountPtr& e)
{
    const int kind = e->GetKind();
    // An archive file of kind 1, 2 or 3 does not count here, so CanDeleteFolder and
    // CanRenameFolder go on to their other tests for it.
    return (kind == 1 || kind == 2 || kind == 3) && !e->IsArchiveFile();
}

// A folder, an archive, or a shortcut to a folder: what the browser lists.
bool IsBrowsable(const DirEntryRefCountPtr& e)
{
    if (e.IsNull())
        return false;
    // A shortcut is judged by what it leads to and returns here, so it never reaches the archive
    // test below.
    if (e->IsShortcut())
        return e->IsFolder(FALSE, TRUE, TRUE) != FALSE;
    return e->IsFolder(FALSE, FALSE, FALSE) || e->IsArchiveFile();
}
} // namespace

CFolderTreeCtrl::CFolderTreeCtrl(const Options& options) : CBaseFolderTreeCtrl(options)
{
    // Nothing chosen yet allows nothing (the start values would allow all).
    selectionProperties.Compute(CDirRefTable());
}

DirEntryRefCountPtr CFolderTreeCtrl::GetCurrentEntry() const
{
    // GetTargetItem needs somewhere to put the item's data; the value is not used here. With no
    // target the result may be a null entry, so callers test IsNull before using it.
    DWORD_PTR data = 0;
    return GetItemEntry(GetTargetItem(data));
}

BOOL CFolderTreeCtrl::CanCreateIn() const
{
    DirEntryRefCountPtr e = GetCurrentEntry();
    return !e.IsNull() && e->CanCreateFolders();
}

BOOL CFolderTreeCtrl::CutOrCopy(bool cut)
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull())
        return FALSE;
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    // The clipboard is filled before any mark changes, so a failure returns with an earlier cut's
    // marks and status message untouched by this method.
    if (!CCopyPaste::CutOrCopy(owner, entry, cut ? CCopyPaste::kEffectMove : CCopyPaste::kEffectCopy))
        return FALSE;
    // A cut before this one ends (its looks in every tree).
    ClearCutMarks(nullptr);
    // This comes before SetStatusMessage below; the other way round it would end the cut that is
    // just starting.
    if (host)
        host->ClearStatusMessage(/*endCut=*/1, /*ignored=*/0);
    if (cut)
    {
        // The host watches the clipboard's text, the folder's path, to end
        // this one.
        SetItemState(item, TVIS_CUT, TVIS_CUT);
        const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
        if (host && path.GetText())
            host->SetStatusMessage(CString(path.GetText()));
    }
    SelectDropTarget(nullptr);
    return TRUE;
}

BOOL CFolderTreeCtrl::PasteIntoFolder()
{
    DirEntryRefCountPtr entry = GetCurrentEntry();
    // The cut marks go even when the paste is then refused for a missing entry or an archive.
    ClearCutMarks(nullptr);
    if (entry.IsNull() || entry->IsArchiveFile())
        return FALSE;
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    int flags = 0;
    const bool pasted =
        CCopyPaste::PasteFiles(entry->GetDataManager(), host, owner, entry, &flags, /*refreshView=*/true);
    if (pasted)
    {
        if (host)
            host->Rescan();
        SelectDropTarget(nullptr);
    }
    return pasted ? TRUE : FALSE;
}

BOOL CFolderTreeCtrl::CanDeleteFolder() const
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull() || IsUndeletableKind(entry) || !entry->CanDelete())
        return FALSE;
    // A node with a shortcut mode other than zero cannot be deleted from the tree. An item without
    // a model node passes this test.
    CFolderTree::Node* node = NodeOfItem(item);
    return node && model->GetShortcutMode(node) ? FALSE : TRUE;
}

BOOL CFolderTreeCtrl::DeleteFolder()
{
    // The Delete key comes straight here from WindowProc without the menu's checks, so the test is
    // made again.
    if (!CanDeleteFolder())
        return FALSE;
    DirEntryRefCountPtr entry = GetCurrentEntry();
    // The path is copied now because it is needed again after the deletion, to see whether the
    // folder is really gone.
    const std::u16string path = entry->GetPath(FALSE).GetText() ? entry->GetPath(FALSE).GetText() : u"";
    // These values hold when there is no host or no options: use the recycle bin and ask first.
    BOOL recycle = TRUE, confirmFolders = TRUE, confirmFiles = TRUE;
    if (COptions* options = host ? host->GetOptions() : nullptr)
    {
        // The lock ends with this block, before the shell operation, which can keep a dialog open
        // for a long time.
        auto ops = options->GetFileOperationOptions().Lock();
        recycle = ops->useRecycleBin;
        confirmFolders = ops->confirmDirectoryDelete;
        confirmFiles = ops->confirmDelete;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool isFolder = entry->IsFolder(FALSE, FALSE, FALSE) != FALSE;
    // Ctrl drops the question and Shift bypasses the recycle bin. With the options all on, Shift
    // gives flags 0 (permanent, but asked), Ctrl gives FOF_ALLOWUNDO with FOF_NOCONFIRMATION, and
    // both together give FOF_NOCONFIRMATION alone.
    const bool confirm = isFolder ? (confirmFolders && !ctrl) : (confirmFiles && !ctrl);
    // SHFileOperationW reads pFrom as a list of null-ended names closed by one more null, so the
    // terminators are added explicitly. The string must outlive the call, as op holds only a
    // pointer into it.
    std::u16string list = path;
    list.push_back(u'\0');
    list.push_back(u'\0');
    SHFILEOPSTRUCTW op{};
    op.hwnd = GetSafeHwnd();
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = static_cast<FILEOP_FLAGS>((recycle && !shift ? FOF_ALLOWUNDO : 0) | (confirm ? 0 : FOF_NOCONFIRMATION));
    // A zero result is not enough: the path must also be gone. Otherwise the tree would drop a
    // folder that is still on disk.
    if (SHFileOperationW(&op) != 0 || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
        SetFocus();
        return FALSE;
    }
    CDirRefTable removed;
    removed.Add(entry);
    if (host)
        host->EntriesRemoved(removed);
    // The tree's own model is told directly, so the item goes even when there is no host to pass
    // the news on.
    model->OnEntriesDeleted(removed);
    SelectDropTarget(nullptr);
    SetFocus();
    return TRUE;
}

BOOL CFolderTreeCtrl::RenameFolder()
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    if (!item)
    {
        SelectDropTarget(nullptr);
        return FALSE;
    }
    // TRUE means that label editing began, not that the folder has a new name.
    return EditLabel(item) != nullptr;
}

std::vector<HTREEITEM> CFolderTreeCtrl::ChosenItems()
{
    std::vector<HTREEITEM> items;
    GetSelectedItems(items);
    // The target item stands in only when nothing is selected. The list can still be empty, when
    // there is no target either.
    if (items.empty())
    {
        DWORD_PTR data = 0;
        if (HTREEITEM item = GetTargetItem(data))
            items.push_back(item);
    }
    return items;
}

// Builds the link's file name from the given name or, when that is empty, from the last part of
// the path. Folder "/home/docs" gives "docs.desktop", file "/home/a.tar.gz" gives "a.tar.desktop"
// and file "/home/README" gives "README.desktop". A null entry or the path "/" gives an empty
// name, which callers skip. AnnounceDrop uses the same names to find links the file-operation
// engine made, so a change here must match the engine's naming.
std::u16string CFolderTreeCtrl::FavouriteLinkName(const DirEntryRefCountPtr& entry, const std::u16string& name)
{
    if (entry.IsNull())
        return {};
    std::u16string base = name;
    if (base.empty())
    {
        const CWideString path = entry->GetPath(FALSE);
        const std::u16string full = path.GetText() ? path.GetText() : u"";
        const size_t slash = full.find_last_of(u'/');
        base = slash == std::u16string::npos ? full : full.substr(slash + 1);
    }
    if (base.empty())
        return {};
    // A folder (a shortcut to one counts) keeps its name; a file's
    // extension becomes the link's.
    if (entry->IsFolder(FALSE, TRUE, TRUE))
        return base.back() == u'.' ? base + u"desktop" : base + u".desktop";
    // Only the last dot counts, and it is kept: for "a.tar.gz" the part up to and including the
    // second dot is "a.tar.", to which "desktop" is added.
    const size_t dot = base.find_last_of(u'.');
    return (dot == std::u16string::npos ? base + u"." : base.substr(0, dot + 1)) + u"desktop";
}

BOOL CFolderTreeCtrl::AddToFavourites()
{
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    const DirEntryRefCountPtr favourites = dm ? dm->GetFixedRoot(kFavouritesRoot) : DirEntryRefCountPtr();
    SelectDropTarget(nullptr);
    if (favourites.IsNull())
        return FALSE;
    const CWideString folderPath = favourites->GetPath(FALSE);
    const std::u16string folder = folderPath.GetText() ? folderPath.GetText() : u"";
    const std::vector<HTREEITEM> chosen = ChosenItems();
    // One item: the user names its favourite (cancelled: nothing is made).
    std::u16string typed;
    // With several items typed stays empty, so FavouriteLinkName takes a name from each entry's
    // own path.
    if (chosen.size() == 1)
    {
        CAddToFavoritesDlg dialog(host, CWnd::FromHandle(host && host->GetHostWindow() ? host->GetHostWindow()
                                                                                       : GetSafeHwnd()),
                                  GetItemEntry(chosen[0]));
        if (dialog.DoModal() != IDOK)
            return FALSE;
        typed = dialog.GetName();
    }
    CDirRefTable made;
    for (HTREEITEM item : chosen)
    {
        const DirEntryRefCountPtr entry = GetItemEntry(item);
        const std::u16string name = FavouriteLinkName(entry, typed);
        // The name is also empty for a null entry, so this test must stand before entry is
        // dereferenced below.
        if (name.empty() || folder.empty())
            continue;
        // The path is taken with shortcuts followed, so a favourite made from a shortcut points at
        // the shortcut's target.
        const CWideString target = entry->GetPath(TRUE);
        const std::u16string link = folder + u"/" + name;
        // A link that cannot be made skips just this item; the rest of the chosen items are still
        // tried.
        if (!target.GetText() || FAILED(CreateShellLinkToPath(target.GetText(), link.c_str(), nullptr)))
            continue;
        if (DirEntryRefCountPtr shortcut = dm->GetDirEntry(link.c_str(), favourites); !shortcut.IsNull())
            made.Add(shortcut);
    }
    // One link made is enough for success; FALSE means that none of them reached the table.
    if (made.GetCount() == 0)
        return FALSE;
    // Every frame hears them, this tree through its host.
    if (CLumioApp* app = GetLumioApp())
        app->BroadcastEntriesAdded(favourites, made, /*flag=*/1);
    else if (host)
        host->EntriesAdded(favourites, made, /*option=*/1);
    return TRUE;
}

CDirRefTable CFolderTreeCtrl::GetChosenEntries()
{
    CDirRefTable chosen;
    for (HTREEITEM item : ChosenItems())
        if (const DirEntryRefCountPtr entry = GetItemEntry(item); !entry.IsNull())
            chosen.Add(entry);
    return chosen;
}

void CFolderTreeCtrl::UpdateSelectionProperties()
{
    const CDirRefTable chosen = GetChosenEntries();
    selectionProperties.Compute(chosen);
    if (chosen.GetCount() > 1)
    {
        // The values are read from a copy because Set writes to the very object they come from.
        const CSelectionProperties all = selectionProperties;
        selectionProperties.Set(all.canDelete, all.canMove, all.canCopy, all.canRename, all.anyFile, all.anyFolder,
                                all.allPictures);
    }
}

BOOL CFolderTreeCtrl::ClearFolderSelection()
{
    ClearSelection();
    Invalidate(FALSE);
    selectionProperties.Compute(CDirRefTable());
    // The host gets an empty table here on purpose. BrowseSelection makes no call when its table
    // is empty, so it could not tell the host that nothing is chosen.
    if (host)
        host->BrowseFolders(CDirRefTable(), /*keepSelection=*/1, 0);
    return TRUE;
}

void CFolderTreeCtrl::BrowseSelection(int keepSelection)
{
    std::vector<HTREEITEM> items;
    GetSelectedItems(items);
    CDirRefTable folders;
    for (HTREEITEM item : items)
    {
        DirEntryRefCountPtr e = GetItemEntry(item);
        if (IsBrowsable(e))
            folders.Add(e);
    }
    // Entries that cannot be browsed were left out above. When none remain, the host is not called
    // and goes on showing what it had.
    if (host && folders.GetCount() > 0)
        host->BrowseFolders(folders, keepSelection, 0);
}

void CFolderTreeCtrl::OnSelectionChanged(NMTREEVIEWW* nm)
{
    // A newer change overrides a keyboard move still waiting. Left running, the timer would later
    // replace the selection with the old keyboardItem.
    KillTimer(kTimerKeyboardSelection);
    itemAfterMultiSelect = nm->itemNew.hItem;
    // The tree view's own selection of a pressed item: its click follows.
    if (nm->action == TVC_BYMOUSE && IsClickPending(nm->itemNew.hItem))
        return;
    if (nm->action == TVC_BYKEYBOARD)
    {
        keyboardItem = nm->itemNew.hItem;
        // Another arrow key stops and restarts this timer, so running through ten folders browses
        // the one where the user rests, not the nine passed on the way.
        SetTimer(kTimerKeyboardSelection, kKeyboardRest, nullptr);
        return;
    }
    if (nm->action == TVC_UNKNOWN)
    {
        // The program's own change: nothing to browse, but what it allows follows.
        UpdateSelectionProperties();
        return;
    }
    // A mouse change to an item outside the multiple selection replaces that selection. An item
    // already in it leaves the selection as it is.
    if (nm->action == TVC_BYMOUSE && nm->itemNew.hItem && !IsItemSelected(nm->itemNew.hItem))
    {
        ClearSelection();
        AddToSelection(nm->itemNew.hItem);
        SetCaretItem(nm->itemNew.hItem);
    }
    std::vector<HTREEITEM> items;
    GetSelectedItems(items);
    UpdateSelectionProperties();
    // One item chosen with TVC_BYMOUSE gives 0; two items give 1 whatever the action, and so does
    // a toggle or a Ctrl or Shift action that leaves one item.
    const int keep = items.size() > 1 || nm->action == kActionToggle || nm->action == kActionCtrlOrShift ? 1 : 0;
    BrowseChosen(keep);
}

BOOL CFolderTreeCtrl::CanRenameFolder() const
{
    DWORD_PTR data = 0;
    const DirEntryRefCountPtr entry = GetItemEntry(GetTargetItem(data));
    return !entry.IsNull() && !IsUndeletableKind(entry) && entry->CanRename();
}

// Decides both which commands PruneFolderMenu leaves in the menu and whether the chosen one may
// still run. A new command needs a case here as well as in RunFolderCommand: the default answers
// FALSE, and the menu would lose it.
BOOL CFolderTreeCtrl::CanRunFolderCommand(UINT id) const
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return FALSE;
    switch (id)
    {
    case kCommandNewFolder: return CanCreateIn();
    case kCommandDelete: return CanDeleteFolder();
    case kCommandRename: return CanRenameFolder();
    case kCommandCut:
    case kCommandCopy: return entry->CanCopy() && !entry->IsRootPath();
    case kCommandPaste: return CanCreateIn() && !entry->IsArchiveFile() && CanPasteFromClipboard(/*filesOnly=*/TRUE);
    case kCommandAddToFavourites: return TRUE;
    case kCommandExclude: return IsExcludableAtCursor();
    default: return FALSE;
    }
}

BOOL CFolderTreeCtrl::IsExcludableAtCursor() const
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // A folder of the file system on fixed storage that the catalog may
    // hold and does not leave out yet; offline discs and their folders,
    // archives and shortcuts are not excluded from here.
    if (entry.IsNull() || !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) ||
        entry->IsShortcut() || entry->IsOnOfflineMedia() || entry->IsOfflineMediaEntry() ||
        entry->IsShelfDiscFolder(/*followShortcut=*/FALSE) ||
        entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE))
        return FALSE;
    // The storage test belongs to a set of entries, so the entry goes into a table of one. A local
    // object is used so that the tree's own selectionProperties stay as they are.
    CDirRefTable one;
    one.Add(entry);
    CSelectionProperties properties;
    properties.Compute(one);
    return !properties.AnyNotFixedFolder();
}

BOOL CFolderTreeCtrl::ExcludeFromCatalog()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !host)
        return FALSE;
    return host->ExcludeFolder(entry, GetSafeHwnd(), /*a=*/1, /*b=*/1, /*c=*/0) > 0;
}

void CFolderTreeCtrl::PruneFolderMenu(HMENU commands, const DirEntryRefCountPtr& entry) const
{
    // Offline items are never excluded; then every command that cannot run
    // on the folder goes, and the separators left at the ends or doubled.
    if (!entry.IsNull() && (entry->IsOnOfflineMedia() || entry->IsOfflineMediaEntry()))
        DeleteMenu(commands, kCommandExclude, MF_BYCOMMAND);
    // The loop runs from the end because deleting by position moves later items up: with position
    // 2 deleted, the old 3 becomes 2, which is already checked. Separators have id 0 and are
    // passed over.
    for (int i = GetMenuItemCount(commands) - 1; i >= 0; --i)
        if (const UINT id = GetMenuItemID(commands, i); id != 0 && id != MENU_ITEM_NONE && !CanRunFolderCommand(id))
            DeleteMenu(commands, UINT(i), MF_BYPOSITION);
    // This comes last, as the deletions above are what bring separators together or leave them at
    // the ends.
    RemoveDuplicateSeparators(commands);
}

// TRUE means that the id is one of these commands, not that the command succeeded; the results of
// the calls are dropped.
BOOL CFolderTreeCtrl::RunFolderCommand(UINT id)
{
    switch (id)
    {
    case kCommandNewFolder: CreateNewFolder(); return TRUE;
    case kCommandAddToFavourites: AddToFavourites(); return TRUE;
    case kCommandDelete: DeleteFolder(); return TRUE;
    case kCommandRename: RenameFolder(); return TRUE;
    case kCommandCut: CutFolder(); return TRUE;
    case kCommandCopy: CopyFolder(); return TRUE;
    case kCommandPaste: PasteIntoFolder(); return TRUE;
    case kCommandExclude: ExcludeFromCatalog(); return TRUE;
    default: return FALSE;
    }
}

BOOL CFolderTreeCtrl::ShowContextMenu(POINT screen)
{
    HTREEITEM item = nullptr;
    // WM_CONTEXTMENU carries -1, -1 when the keyboard asked for the menu, so there is no point to
    // hit-test and the item with the caret is used.
    const bool byKeyboard = screen.x == -1 && screen.y == -1;
    if (byKeyboard)
    {
        item = GetCaretItem() ? GetCaretItem() : GetSelectedItem();
        RECT label{};
        if (!item || !GetItemRect(item, &label, TRUE))
            return FALSE;
        // The menu opens at the middle of the label: one spanning 40 to 100 across and 20 to 36
        // down gives (70, 28), still in client coordinates until the next call.
        screen = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        ::ClientToScreen(GetSafeHwnd(), &screen);
    }
    else
    {
        POINT client = screen;
        ::ScreenToClient(GetSafeHwnd(), &client);
        UINT flags = 0;
        item = HitTest(CPoint(client), &flags);
        // A hit on the expand button or the indent does not count here, whereas the drag code
        // accepts both.
        if (!(flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)))
            item = nullptr;
    }
    const DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull())
        return FALSE;
    // The commands act on the item the menu is for.
    SelectDropTarget(item);
    // The desktop's menu with the modifier (Shift, or Ctrl when Shift+F10
    // asked), unless the option makes it the default.
    auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    // With F10 down, Shift is part of the key that asked for the menu, so Ctrl is tested instead.
    // Ctrl also counts when Shift is not held.
    const bool modifier = held(VK_SHIFT) && !held(VK_F10) ? true : held(VK_CONTROL);
    bool shellDefault = false;
    if (COptions* options = host ? host->GetOptions() : nullptr)
        shellDefault = options->GetGenericOptions().Lock()->showShellContextAsDefault != 0;
    const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
    // The two must differ for the shell's menu: option off with the modifier, or option on without
    // it. An entry with no path text gets the program's menu in either case.
    if (modifier != shellDefault && path.GetText() && *path.GetText())
    {
        ShowShellContextMenu(GetSafeHwnd(), {path.GetText()}, screen.x, screen.y);
        SelectDropTarget(nullptr);
        return TRUE;
    }
    return ShowProgramMenu(item, screen);
}

BOOL CFolderTreeCtrl::ShowProgramMenu(HTREEITEM, POINT screen)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFolderMenu));
    // The loaded resource is a menu bar whose first submenu is the popup. Destroying the bar
    // destroys the popup too, so commands must not be used after DestroyMenu.
    HMENU commands = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!commands)
    {
        if (menu)
            DestroyMenu(menu);
        SelectDropTarget(nullptr);
        return FALSE;
    }
    // The entry comes from the highlight that ShowContextMenu set, so SelectDropTarget must have
    // run before this.
    PruneFolderMenu(commands, GetCurrentEntry());
    // With TPM_RETURNCMD the id comes back as the result, 0 when the menu is dismissed, and no
    // WM_COMMAND is sent.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(commands, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                          screen.x, screen.y, 0, GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    // The command is tested again because things such as the clipboard can change while the menu
    // is open.
    if (chosen && CanRunFolderCommand(chosen))
        RunFolderCommand(chosen);
    // Rename and New Folder keep the highlight until their label is edited.
    if (chosen != kCommandRename && chosen != kCommandNewFolder)
        SelectDropTarget(nullptr);
    return TRUE;
}

BOOL CFolderTreeCtrl::OnTimerId(UINT id)
{
    if (id == kTimerDragHover)
    {
        // The folder a drag rested on opens.
        KillTimer(kTimerDragHover);
        // The item may have been deleted while the timer ran; OnChildNotify then sets hoverItem to
        // null.
        if (hoverItem)
            Expand(hoverItem, TVE_EXPAND);
        hoverItem = nullptr;
        return TRUE;
    }
    if (id != kTimerKeyboardSelection)
        return CBaseFolderTreeCtrl::OnTimerId(id);
    // Window timers repeat until killed, so this goes first to make the keyboard selection act
    // once for each rest.
    KillTimer(kTimerKeyboardSelection);
    ClearSelection();
    if (keyboardItem)
    {
        AddToSelection(keyboardItem);
        SetCaretItem(keyboardItem);
    }
    Invalidate(FALSE);
    UpdateSelectionProperties();
    BrowseSelection(/*keepSelection=*/1);
    return TRUE;
}

// ---- expansion in step with the other browsers ----------------------------------------------

int CFolderTreeCtrl::Update(Observable* from, UpdateType* what)
{
    if (!host || from != static_cast<Observable*>(host))
        return CBaseFolderTreeCtrl::Update(from, what);
    if (!what || what->kind != kUpdateFolderTreeExpansionSync || !GetSafeHwnd())
        return 0;
    const auto* sync = dynamic_cast<const FolderTreeExpansionSyncUT*>(what);
    // The host's own announcements carry it as the sender and are ignored, since the tree that
    // made them already shows the change.
    if (!sync || sync->sender == host || sync->folder.IsNull())
        return 0;
    // Posted: the item changes outside the other tree's notification call.
    auto copy = std::make_unique<ExpansionSync>(ExpansionSync{sync->folder, sync->expanded});
    // A posted message owns the copy, and WindowProc takes it back and frees it. When posting
    // fails, the smart pointer still owns it and frees it here.
    if (PostMessage(kMsgExpansionSync, 0, reinterpret_cast<LPARAM>(copy.get())))
        copy.release();
    return 1;
}

void CFolderTreeCtrl::AnnounceExpansion(HTREEITEM item, BOOL expanded)
{
    const DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!host || entry.IsNull())
        return;
    // The notice lives on the stack for the length of Notify, which is why Update copies the
    // folder and the state before posting.
    FolderTreeExpansionSyncUT sync(host, entry, expanded ? 1 : 0);
    host->Notify(&sync);
}

void CFolderTreeCtrl::FollowExpansion(const ExpansionSync& sync)
{
    // The other frame's entry of the folder, or this tree's own of its path.
    HTREEITEM item = nullptr;
    if (model)
    {
        // The lock covers just the lookup. It is released before Expand, which sends notifications
        // back through this class.
        win32::SectionLock hold(model->GetLock());
        item = ItemOfNode(model->FindNodeOfItem(sync.folder));
    }
    if (!item)
        return;
    // Nothing is done when the item already has the wanted state. Expansions made here run from a
    // posted message that does not raise userInput, so they are not announced back and two trees
    // do not keep answering each other.
    const bool open = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    if (open != (sync.expanded != 0))
        Expand(item, sync.expanded ? TVE_EXPAND : TVE_COLLAPSE);
}

void CFolderTreeCtrl::DetachFromHost()
{
    // Both WM_DESTROY and the destructor come here; the flag makes the second call do nothing.
    if (hostAttached && host)
        host->Detach(this);
    hostAttached = false;
}

BOOL CFolderTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY)
        switch (reinterpret_cast<NMHDR*>(lParam)->code)
        {
        case TVN_SELCHANGEDW:
            OnSelectionChanged(reinterpret_cast<NMTREEVIEWW*>(lParam));
            *pResult = 0;
            return TRUE;
        case TVN_BEGINDRAGW:
        case TVN_BEGINRDRAGW:
        {
            // What opens while the drag runs (a folder it rests on) is the
            // program's doing.
            const int held = std::exchange(userInput, 0);
            BeginDrag(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem);
            userInput = held;
            *pResult = 0;
            return TRUE;
        }
        case TVN_ITEMEXPANDINGW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            // A folder still to be listed opens once its children are in.
            if (userInput > 0 && nm->action == TVE_EXPAND)
                userOpening.insert(nm->itemNew.hItem);
            break;
        }
        case TVN_ITEMEXPANDEDW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            const BOOL handled = CBaseFolderTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
            // The erase stands first so that it runs even when userInput is above zero; with the
            // order turned, a stale item could stay in the set.
            const bool byUser = userOpening.erase(nm->itemNew.hItem) > 0 || userInput > 0;
            if (byUser)
                AnnounceExpansion(nm->itemNew.hItem, nm->action == TVE_EXPAND);
            return handled;
        }
        case TVN_DELETEITEMW:
        {
            // A deleted item's handle must not be kept: it could be expanded by the hover timer or
            // be mistaken for a later item. The break lets the base class see the notification
            // too.
            HTREEITEM gone = reinterpret_cast<NMTREEVIEWW*>(lParam)->itemOld.hItem;
            if (gone == hoverItem)
                hoverItem = nullptr;
            userOpening.erase(gone);
            break;
        }
        default: break;
        }
    return CBaseFolderTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CFolderTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user's clicks and keys: what they open or close is told.
    const bool input = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN ||
                       message == WM_CHAR;
    // A count rather than a flag, since one input message can be handled inside another.
    if (input)
        ++userInput;
    // The destructor lowers the count on whichever return leaves WindowProc.
    struct Leave
    {
        int& depth;
        bool on;
        ~Leave()
        {
            if (on)
                --depth;
        }
    } leave{userInput, input};
    if (message == kMsgExpansionSync)
    {
        // Ownership is taken back at once, so the copy is freed whether or not an item is found
        // for it.
        std::unique_ptr<ExpansionSync> sync(reinterpret_cast<ExpansionSync*>(lParam));
        if (sync)
            FollowExpansion(*sync);
        return 0;
    }
    if (message == WM_DESTROY)
    {
        // Detaching comes first so that the host's notices cannot post another copy behind the
        // loop below. The loop then frees copies still queued, which would otherwise leak with the
        // window.
        DetachFromHost();
        MSG pending;
        while (::PeekMessageW(&pending, GetSafeHwnd(), kMsgExpansionSync, kMsgExpansionSync, PM_REMOVE))
            std::unique_ptr<ExpansionSync>(reinterpret_cast<ExpansionSync*>(pending.lParam)).reset();
    }
    if (message == kMsgBrowseNode)
    {
        CDirRefTable one;
        {
            win32::SectionLock hold(model->GetLock());
            auto* node = reinterpret_cast<CFolderTree::Node*>(wParam);
            // The node may have left the tree since the message was sent, so its entry is read
            // only when an item is found for it, with the model locked. The host is called after
            // the lock is released.
            if (ItemOfNode(node))
                one.Add(node->entry);
        }
        if (host && one.GetCount())
            host->BrowseFolders(one, 0, 0);
        return 0;
    }
    if (message == WM_CREATE)
    {
        // The base class goes first, as registration needs a finished window. A result of -1 means
        // creation failed, and then nothing is registered or attached.
        const LRESULT r = CBaseFolderTreeCtrl::WindowProc(message, wParam, lParam);
        if (r != -1)
        {
            RegisterAsDropTarget();
            // The host's notices: the other browsers' expansions.
            if (host && !hostAttached)
                hostAttached = host->Attach(this) != 0;
        }
        return r;
    }
    if (message == WM_CONTEXTMENU)
    {
        // The signed macros matter: they keep the keyboard's -1, -1, and negative positions on a
        // monitor left of or above the main one.
        ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_DELETE)
    {
        DeleteFolder();
        return 0;
    }
    // Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste folders.
    if (message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000))
        switch (wParam)
        {
        case 'X': CutFolder(); return 0;
        case 'C': CopyFolder(); return 0;
        case 'V': PasteIntoFolder(); return 0;
        default: break;
        }
    return CBaseFolderTreeCtrl::WindowProc(message, wParam, lParam);
}
