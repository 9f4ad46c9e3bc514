/*
 * Adapts the general list of chosen files to the slide show dialogs. Entries are held by the base
 * classes, while this class decides on drops, cell sizes and what opening an item does, and tells
 * the owner window when the selection changes. The acceptDrops setting also decides whether
 * SetEntries replaces the content or adds to it.
 */
#include "Products/Lumio/slideshow/creator/NimboFileList.h"

#include "Common/items/DirEntry.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <algorithm>

namespace
{
// Built by a free function because the base class needs the result before this object's own
// members exist.
FileListControllerOptions ControllerOptions(const NimboFileListOptions& options)
{
    FileListControllerOptions out;
    out.host = options.host;
    out.dataManager = options.host ? options.host->GetDatabase() : nullptr;
    return out;
}
} // namespace

CNimboFileList::CNimboFileList(const NimboFileListOptions& options)
    : CSelectItemsFileList(ControllerOptions(options), kChosenList, nullptr), owner(options.owner),
      acceptDrops(options.acceptDrops)
{
    // If the control cannot be created, GetList may be null afterwards, which is why the other
    // methods test it.
    if (!owner || !CreateList(owner, options.id, options.rect))
        return;
    // The screen saver's list takes no drops.
    if (!acceptDrops)
        win::RevokeDragTarget(GetList()->GetSafeHwnd());
    // Without this style bit the list view does not offer editing of labels in place.
    const LONG_PTR style = ::GetWindowLongPtrW(GetList()->GetSafeHwnd(), GWL_STYLE);
    ::SetWindowLongPtrW(GetList()->GetSafeHwnd(), GWL_STYLE, style & ~LONG_PTR(LVS_EDITLABELS));
}

CNimboFileList::~CNimboFileList() = default;

// A list without drops is emptied first, so entries become its whole content; a list with drops
// keeps what it has and gets them added.
void CNimboFileList::SetEntries(const CDirRefTable& entries)
{
    if (!acceptDrops)
        CFileListControllerBase::SetEntries(CDirRefTable());
    AddEntries(entries);
    if (GetList())
        GetList()->Invalidate();
}

void CNimboFileList::GetEntries(CDirRefTable& entries)
{
    entries = CDirRefTable();
    CopyEntries(entries);
}

// The owner is told here as well, so its buttons are brought up to date after the removal.
void CNimboFileList::RemoveSelected()
{
    CSelectItemsFileList::RemoveSelected();
    OnListSelectionChanged();
}

void CNimboFileList::RemoveAll()
{
    CFileListControllerBase::SetEntries(CDirRefTable());
    if (CFileListCtrl* list = GetList())
    {
        list->DeselectAll();
        list->ResetItemCount(0);
    }
    OnListSelectionChanged();
}

void CNimboFileList::MoveSelection(bool up)
{
    if (up)
        MoveUp();
    else
        MoveDown();
}

void CNimboFileList::MoveSelectionTo(int index) { MoveSelectedTo(index); }

bool CNimboFileList::IsFirstSelected()
{
    CFileListCtrl* list = GetList();
    return list && list->GetItemCount() > 0 && list->IsSelected(0);
}

bool CNimboFileList::IsLastSelected()
{
    CFileListCtrl* list = GetList();
    return list && list->GetItemCount() > 0 && list->IsSelected(list->GetItemCount() - 1);
}

DirEntryRefCountPtr CNimboFileList::GetFocusedEntry()
{
    CFileListCtrl* list = GetList();
    const int focus = list ? list->GetFocusedIndex() : -1;
    // An empty list or a focus beyond the entries gives a null pointer: with 4 items, index 3 is
    // the last one accepted.
    return focus >= 0 && focus < GetItemCount(1) ? GetEntry(focus) : DirEntryRefCountPtr();
}

void CNimboFileList::RedrawItem(int index)
{
    if (CFileListCtrl* list = GetList())
        list->RedrawItem(index, /*thumbnailOnly=*/false);
}

DWORD CNimboFileList::DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed)
{
    return acceptDrops ? CSelectItemsFileList::DragOver(data, keyState, client, allowed) : DWORD(DROPEFFECT_NONE);
}

DWORD CNimboFileList::Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed)
{
    return acceptDrops ? CSelectItemsFileList::Drop(data, keyState, client, effect, allowed) : DWORD(DROPEFFECT_NONE);
}

// SendMessageW returns after the owner has handled the message. An owner without a window is
// skipped.
void CNimboFileList::OnListSelectionChanged()
{
    if (owner && owner->GetSafeHwnd())
        ::SendMessageW(owner->GetSafeHwnd(), WM_NIMBO_SELECTION_CHANGED, 0, 0);
}

void CNimboFileList::GetThumbSpacing(int& x, int& y)
{
    x = kSpacing;
    y = kSpacing;
}

void CNimboFileList::GetThumbSize(int& width, int& height)
{
    // The thumbnail options' small cells (80 pixels at the base size).
    width = height = kSmallThumbnail;
    COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
    LockedRefCountPtr<CThumbnailOptions> thumbs = options ? options->GetThumbnailOptions() : LockedRefCountPtr<CThumbnailOptions>();
    if (thumbs.IsNull())
        return;
    int32_t w = 0, h = 0;
    thumbs.Lock()->GetThumbSize(w, h, /*small=*/true);
    width = w;
    height = h;
}

void CNimboFileList::OpenFocusedItem()
{
    CFileListCtrl* list = GetList();
    if (!list || !GetHost())
        return;
    const std::vector<int> selected = list->GetSelectedIndices();
    // Opening works for exactly one selected item, and that has to be a folder; archives and
    // shortcuts to folders do not count, and pictures do nothing.
    if (selected.size() != 1)
        return;
    const DirEntryRefCountPtr entry = GetEntry(selected[0]);
    if (entry.IsNull() || !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        return;
    CDirRefTable folders;
    folders.Add(entry);
    GetHost()->BrowseFolders(folders, 0, 0);
}
