// The folder pane tree's drags: a folder dragged out of it, and files and
// folders dropped on its folders, moved, copied or linked there through the
// file-operation engine.

#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"

#include "ProgramText.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/DragDrop.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/CopyPaste.h"
#include "Products/Lumio/browse/DropMenu.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Products/Lumio/fileops/DropDataReader.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"

#include <sys/stat.h>

// Named: the unity build puts other files' helpers beside these.
namespace tree_drop
{
// The tree's answers to the drags over it.
class TreeDropTarget : public win::DragTarget
{
public:
    explicit TreeDropTarget(CFolderTreeCtrl& tree) : tree(tree) {}
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override
    {
        return tree.OnDragOver(data, keyState, client, allowed);
    }
    void DragLeave() override { tree.OnDragLeave(); }
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override
    {
        return tree.OnDrop(data, keyState, client, effect, allowed);
    }

private:
    CFolderTreeCtrl& tree;
};

// The device a path lies on; 0 when it cannot be read.
dev_t DeviceOf(const std::u16string& path)
{
    struct stat st{};
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 ? st.st_dev : 0;
}

// The files dragged, as the drop reader finds them (virtual files not written).
std::vector<std::u16string> DraggedFiles(const win::DragData& data)
{
    CDropDataReader reader;
    reader.ReadDataObject(data);
    reader.ResolveFiles(/*writeVirtualFiles=*/FALSE, /*acceptCategoryList=*/FALSE);
    return reader.GetFileNames();
}

// The entry kinds no drop goes into where they stand under the computer or
// the network: the desktop, the computer, the network, the documents, the
// profile, the recycle bin and the libraries (1, 2, 3, 7, 9, 11, 14).
bool IsClosedKind(int kind)
{
    switch (kind)
    {
    case 1: case 2: case 3: case 7: case 9: case 11: case 14: return true;
    default: return false;
    }
}
// A drive kind that takes drops whatever its entry kind: removable (2).
constexpr UINT kRemovableDrive = 2;
// The offline media root (entry kind 5) and the libraries root (14).
constexpr int kOfflineRootKind = 5;
constexpr int kLibrariesKind = 14;
} // namespace tree_drop

CFolderTreeCtrl::~CFolderTreeCtrl() { DetachFromHost(); }

DirEntryRefCountPtr CFolderTreeCtrl::GetDropTargetEntry(POINT client, int highlight)
{
    UINT flags = 0;
    HTREEITEM item = HitTest(CPoint(client), &flags);
    if (!(flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT)))
        item = nullptr;
    if (highlight != -1)
        SelectDropTarget(highlight && item ? item : nullptr);
    return GetItemEntry(item);
}

BOOL CFolderTreeCtrl::IsUnderShortcutRoot(HTREEITEM item)
{
    if (!item)
        return FALSE;
    if (CFolderTree::Node* node = NodeOfItem(item))
        return model->GetShortcutMode(node) ? TRUE : FALSE;
    for (HTREEITEM at = item; at; at = GetParentItem(at))
        if (!GetParentItem(at) && !rootLabelShortcuts.IsEmpty() && GetItemText(at) == rootLabelShortcuts)
            return TRUE;
    return FALSE;
}

DWORD CFolderTreeCtrl::FolderTargetEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                           const std::vector<std::u16string>& files, DWORD keyState, DWORD allowed)
{
    const std::u16string folder = EntryPathText(target, /*followShortcut=*/TRUE);
    if (folder.empty() || files.empty())
        return DROPEFFECT_NONE;
    const int kind = target->GetKind();
    if (kind == tree_drop::kOfflineRootKind || target->IsOnOfflineMedia() || kind == tree_drop::kLibrariesKind ||
        target->IsLibrary())
        return DROPEFFECT_NONE;
    const bool underComputer = kind == 2 || kind == 3 || target->IsUnderComputer() || target->IsUnderNetwork();
    if (!target->IsArchiveFile() && target->GetDriveType() != tree_drop::kRemovableDrive && underComputer &&
        tree_drop::IsClosedKind(kind))
        return DROPEFFECT_NONE;
    if (!target->CanCreateFolders())
        return DROPEFFECT_NONE; // a folder that takes no files
    // Never into a dragged folder or below it, nor back where they are.
    for (const std::u16string& file : files)
    {
        const size_t slash = file.find_last_of(u'/');
        const std::u16string parent = slash == 0 ? u"/" : file.substr(0, slash == std::u16string::npos ? 0 : slash);
        if (CCopyPaste::IsSameOrBelow(file, folder) || parent == folder)
            return DROPEFFECT_NONE;
    }
    const bool ctrl = (keyState & MK_CONTROL) != 0, shift = (keyState & MK_SHIFT) != 0;
    if (IsUnderShortcutRoot(item) && !ctrl && !shift)
        return allowed & DROPEFFECT_LINK;
    if (ctrl && shift)
        return allowed & DROPEFFECT_LINK;
    if (ctrl)
        return allowed & DROPEFFECT_COPY;
    if (shift)
        return allowed & DROPEFFECT_MOVE;
    // A move on the same volume, a copy across volumes, as the desktop does.
    const dev_t device = tree_drop::DeviceOf(folder);
    bool sameVolume = device != 0;
    for (const std::u16string& file : files)
        sameVolume = sameVolume && tree_drop::DeviceOf(file) == device;
    const DWORD preferred = sameVolume ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    if (allowed & preferred)
        return preferred;
    return allowed & ((allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
}

DWORD CFolderTreeCtrl::OfferedEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                      const std::vector<std::u16string>& files, DWORD allowed)
{
    DWORD offered = DROPEFFECT_NONE;
    for (const DWORD keys : {DWORD{0}, DWORD{MK_CONTROL}, DWORD{MK_SHIFT}, DWORD{MK_CONTROL | MK_SHIFT}})
        offered |= CFolderTreeCtrl::FolderTargetEffects(item, target, files, keys, allowed);
    return offered;
}

DWORD CFolderTreeCtrl::OnDragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed)
{
    // Which button drags: the one held alone (both: as it was).
    const DWORD buttons = keyState & (MK_LBUTTON | MK_RBUTTON);
    if (buttons == MK_RBUTTON || buttons == MK_LBUTTON)
        rightButtonDrag = buttons == MK_RBUTTON;
    const std::vector<std::u16string> files = tree_drop::DraggedFiles(data);
    UINT flags = 0;
    HTREEITEM item = HitTest(CPoint(client), &flags);
    if (!(flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT)))
        item = nullptr;
    DWORD effect = DROPEFFECT_NONE;
    if (item)
    {
        // Both buttons pressed anew: the item opens or closes at once.
        const DWORD both = MK_LBUTTON | MK_RBUTTON;
        if ((keyState & both) == both && (lastDragKeys & both) != both)
        {
            KillTimer(kTimerDragHover);
            hoverItem = item;
            Expand(item, TVE_TOGGLE);
        }
        const DirEntryRefCountPtr target = GetItemEntry(item);
        if (!target.IsNull() && target->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, FALSE))
        {
            effect = FolderTargetEffects(item, target, files, keyState, allowed);
            if (item != hoverItem)
            {
                hoverItem = item;
                SetTimer(kTimerDragHover, kDragHoverDelay, nullptr);
            }
        }
        // A file is no drop target here: no program is run from the tree.
    }
    SelectDropTarget(effect != DROPEFFECT_NONE ? item : nullptr);
    lastDragKeys = keyState;
    return effect;
}

void CFolderTreeCtrl::OnDragLeave()
{
    KillTimer(kTimerDragHover);
    hoverItem = nullptr;
    lastDragKeys = 0;
    rightButtonDrag = FALSE;
    SelectDropTarget(nullptr);
}

DWORD CFolderTreeCtrl::OnDrop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed)
{
    KillTimer(kTimerDragHover);
    hoverItem = nullptr;
    lastDragKeys = 0;
    const BOOL right = rightButtonDrag || (keyState & MK_RBUTTON) != 0;
    rightButtonDrag = FALSE;
    UINT flags = 0;
    HTREEITEM item = HitTest(CPoint(client), &flags);
    const DirEntryRefCountPtr target = GetDropTargetEntry(client, /*highlight=*/-1);
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    if (target.IsNull() || !dm)
    {
        SelectDropTarget(nullptr);
        return DROPEFFECT_NONE;
    }
    // Virtual files are written now; the reader keeps them until the drop is done.
    CDropDataReader reader;
    reader.ReadDataObject(data);
    reader.ResolveFiles(/*writeVirtualFiles=*/TRUE, /*acceptCategoryList=*/FALSE);
    const std::vector<std::u16string> files = reader.GetFileNames();
    // The point must still take the files, with the effect its keys choose.
    if (!(flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT)) ||
        !target->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, FALSE))
    {
        SelectDropTarget(nullptr);
        return DROPEFFECT_NONE;
    }
    effect = FolderTargetEffects(item, target, files, keyState & (MK_CONTROL | MK_SHIFT), allowed);
    // The right button asks which, the folder highlighted meanwhile.
    if (right)
    {
        const DWORD offered = OfferedEffects(item, target, files, allowed);
        POINT screen = client;
        ::ClientToScreen(GetSafeHwnd(), &screen);
        effect = offered ? browse::ChooseDropMenuEffect(GetSafeHwnd(), screen, effect, offered) : DROPEFFECT_NONE;
    }
    SelectDropTarget(nullptr);
    if (effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    HWND owner = host && host->GetHostWindow() ? host->GetHostWindow() : GetSafeHwnd();
    // A folder of this tree moved by its drag asks first when the options say so.
    if (dragSourceActive && effect == DROPEFFECT_MOVE)
    {
        BOOL confirm = FALSE;
        if (COptions* options = host ? host->GetOptions() : nullptr)
            confirm = options->GetFolderTreeOptions().Lock()->confirmMove != 0;
        if (confirm &&
            ::MessageBoxW(owner, browse_text::LoadText(kTextConfirmMove).GetString(),
                          browse_text::LoadText(kTextConfirmMoveCaption).GetString(), MB_OKCANCEL | MB_ICONQUESTION) !=
                IDOK)
            return DROPEFFECT_NONE;
    }
    return DropInto(target, files, effect, owner);
}

DWORD CFolderTreeCtrl::DropInto(const DirEntryRefCountPtr& target, const std::vector<std::u16string>& files,
                                DWORD effect, HWND owner)
{
    CDataManager* dm = model ? model->GetDataManager() : nullptr;
    if (!dm)
        return DROPEFFECT_NONE;
    CDirRefTable sources;
    for (const std::u16string& file : files)
        if (DirEntryRefCountPtr entry = dm->GetDirEntry(file.c_str()); !entry.IsNull())
            sources.Add(entry);
    if (sources.GetCount() == 0)
        return DROPEFFECT_NONE;
    const int kind = effect == DROPEFFECT_MOVE   ? CFileOperation::kMove
                     : effect == DROPEFFECT_LINK ? CFileOperation::kShortcut
                                                 : CFileOperation::kCopy;
    CFileOperation request;
    request.kind = kind;
    request.includeWritable = 1;
    request.host.owner = owner;
    request.SetEntries(sources);
    const std::u16string folder = EntryPathText(target, /*followShortcut=*/TRUE);
    if (host)
        host->StopWatchingFolders();
    const int result = fileops::RunWithProgress(
        request, folder.c_str(),
        {.owner = owner, .dataManager = dm, .options = host ? host->GetOptions() : nullptr});
    if (host)
        host->StartWatchingFolders();
    // What the request did, it did, even when a later item failed.
    AnnounceDrop(kind, target, request);
    // The browser lists a folder shown again when the drop went into it.
    DirEntryRefCountPtr shown;
    if (host && host->GetSingleFilterFolder(&shown) && !shown.IsNull() && shown->IsSameEntry(target))
        host->Rescan();
    return result == CFileOperation::kDone ? effect : DROPEFFECT_NONE;
}

void CFolderTreeCtrl::AnnounceDrop(int kind, const DirEntryRefCountPtr& target, CFileOperation& request)
{
    CDirRefTable made, removed;
    fileops::CollectFileOperationResults(request, false, &made, &removed, nullptr, nullptr);
    // Of the moved entries only those whose files went are gone.
    CDirRefTable gone;
    if (kind == CFileOperation::kMove)
        for (int i = 0; i < removed.GetCount(); ++i)
        {
            const CWideString path = removed.GetAt(i)->GetPath(FALSE);
            if (path.GetText() && GetFileAttributesW(path.GetText()) == INVALID_FILE_ATTRIBUTES)
                gone.Add(removed.GetAt(i));
        }
    // The new entries directly in the target folder (a copied folder's
    // contents come with it).
    const std::u16string folder = EntryPathText(target, /*followShortcut=*/TRUE);
    CDirRefTable created;
    for (int i = 0; i < made.GetCount(); ++i)
    {
        const CWideString path = made.GetAt(i)->GetPath(FALSE);
        const std::u16string p = path.GetText() ? path.GetText() : u"";
        const size_t slash = p.find_last_of(u'/');
        if (slash != std::u16string::npos && p.substr(0, slash == 0 ? 1 : slash) == folder)
            created.Add(made.GetAt(i));
    }
    // A link request tells of no link it made: each dropped entry's link
    // is where its name says (as the engine names it), when it was made.
    if (kind == CFileOperation::kShortcut)
        if (CDataManager* dm = model ? model->GetDataManager() : nullptr)
            for (int i = 0; i < request.GetItemCount(); ++i)
            {
                const std::u16string name = FavouriteLinkName(request.GetItem(i));
                const std::u16string link = folder + u"/" + name;
                if (name.empty() || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
                    continue;
                if (DirEntryRefCountPtr entry = dm->GetDirEntry(link.c_str(), target); !entry.IsNull())
                    created.Add(entry);
            }
    CLumioApp* app = GetLumioApp();
    // This tree follows at once; the frames' trees when they hear it.
    if (gone.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesDeleted(gone);
        else if (host)
            host->EntriesRemoved(gone);
        if (model)
            model->OnEntriesDeleted(gone);
    }
    if (created.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesAdded(target, created, /*flag=*/0);
        else if (host)
            host->EntriesAdded(target, created, /*option=*/0);
        if (model)
            model->OnEntriesAdded(target, created);
    }
}

DWORD CFolderTreeCtrl::BeginDrag(HTREEITEM item)
{
    const DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry.IsNull())
        return DROPEFFECT_NONE;
    CDirRefTable dragged;
    dragged.Add(entry);
    auto* object = new DirEntriesDataObject;
    DWORD effect = DROPEFFECT_NONE;
    if (object->SetDirEntries(&dragged, /*allowShellObject=*/TRUE))
    {
        // What its folder lets be done with it; a volume's root only linked.
        dragSourceActive = TRUE;
        effect = win::DoDragDrop(GetSafeHwnd(), object, object->GetOkEffects());
        dragSourceActive = FALSE;
    }
    object->Release();
    return effect;
}

void CFolderTreeCtrl::RegisterAsDropTarget()
{
    dropTarget = std::make_unique<tree_drop::TreeDropTarget>(*this);
    win::RegisterDragTarget(GetSafeHwnd(), dropTarget.get());
    // Folders may be dragged out of it.
    EnableDragDrop(TRUE);
}
