/*
 * Runs a modal dialog in which the user gathers pictures into an ordered list, and hands the
 * result to a plug-in as a block of paths or to a component as a table of entries. A folder picked
 * in the tree is listed on a worker thread, which leaves its result in found under foundLock and
 * posts a message; a category item is searched at once. Both fill the source list, from which the
 * Add button or a drag feeds the chosen list. WM_DESTROY saves the chosen entries, and Run turns
 * them into paths once DoModal has returned.
 */
#include "Products/Lumio/browse/SelectItemsDialog.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SelectionProperties.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/SpecialFolders.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/ComponentManager.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/PlugInHostServices.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/browse/PlugInView.h"
#include "Products/Lumio/browse/ThumbnailViewCtrl.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Monitor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kSpareBytesPerPath = 20;
constexpr int kItemSpacing = 5;
constexpr UINT kSourceListId = 3105;
constexpr UINT kChosenListId = 3107;
// The category tree's rows stand this much taller than the tree's own.
constexpr int kCategoryRowExtra = 2;
// Query flags of the catalog searches of the category tab.
enum : WORD
{
    kQuerySubCategories = 0x2,
    kQueryMatchAll = 0x4,
    kQueryUncategorized = 0x8,
    kQueryAssetType = 0x200,
    kQueryCategories = 0x400,
    kQueryTagged = 0x1000,
};
// The phrase operators of the searches: equal, one of a list.
constexpr int kOperatorEquals = 1;
constexpr int kOperatorInList = 8;
constexpr const WCHAR* kAssetTypeColumn = u"AssetTypeID";
// The controls that the shorter dialog moves up (the tab, the source label
// and the source list get shorter instead).
constexpr int kMovedUp[] = {3001, 3109, 3112, 22149, 3107, 3114, 3101, 3006, 3111, 3113, IDOK, IDCANCEL};
constexpr int kShortened[] = {3103, 22148, 3105};

std::u16string TextOf(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : std::u16string(); }

// Gives the part after the last dot, without the dot: "a.tar.gz" yields "gz". A name without a
// dot, or one that ends in a dot, yields an empty string.
std::u16string ExtensionOf(const DirEntryRefCountPtr& entry)
{
    const std::u16string name = TextOf(entry->GetFileName());
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// Archives and shortcuts count as well by the arguments passed here, so a picture test that must
// leave out things to be opened asks this and not just for a plain folder.
bool IsContainer(const DirEntryRefCountPtr& entry)
{
    return entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/TRUE) != FALSE;
}
} // namespace

// Decides what the source list shows. A null entry is refused; without a request, a size or a
// filter everything else passes. The flags add up: each one that is set can only reject, so an
// entry has to pass all of them.
bool SelectFilterKeeps(const CXP_SelectRequest* request, const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    if (!request || request->size == 0 || !request->filter)
        return true;
    const uint32_t flags = request->filter->flags;
    if ((flags & CXP_SELECT_NO_ROOTS) && entry->IsRootPath())
        return false;
    if ((flags & CXP_SELECT_NO_CONTAINERS) && IsContainer(entry))
        return false;
    if ((flags & CXP_SELECT_NO_FILES) && entry->IsFile())
        return false;
    if ((flags & CXP_SELECT_IMAGES) && !entry->IsImage())
        return false;
    if ((flags & CXP_SELECT_NO_READ_ONLY) && entry->IsReadOnly(/*loadPolicy=*/1))
        return false;
    if (flags & CXP_SELECT_WRITABLE_FORMATS)
    {
        // Just the success of the lookup counts here; the index it fills in is not used.
        int formatIndex = -1;
        if (!GetPlugInManager().FindEncodersForExtension(ExtensionOf(entry).c_str(), &formatIndex))
            return false;
    }
    // This flag works only together with useExtensionList. The comparison ignores case but takes
    // no other spellings: "a.JPG" stays, "a.jpeg" goes.
    if ((flags & CXP_SELECT_BMP_JPG) && request->filter->useExtensionList)
    {
        const std::u16string extension = ExtensionOf(entry);
        if (_wcsicmp(extension.c_str(), u"bmp") != 0 && _wcsicmp(extension.c_str(), u"jpg") != 0)
            return false;
    }
    return true;
}

// The stricter test of the chosen list, independent of the request's filter. Filtered, Preview and
// the source preview button share it, so a change here alters what can be added and what can be
// previewed.
bool IsChoosableEntry(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && entry->IsImage() && !entry->IsArchiveFile() && !IsContainer(entry) &&
           !selectionproperties::IsMedia(*entry.Get());
}

// Builds a list of strings in which a zero byte ends each path and one more ends the list. A
// single path that cannot be converted makes the whole result null, as does a failed allocation.
// The block comes from calloc and passes to the caller.
void* MakeSelectResult(const std::vector<std::u16string>& paths, std::size_t* size)
{
    std::string bytes;
    for (const std::u16string& path : paths)
    {
        const std::optional<std::string> narrow = pluginhost::ToPlugInText(path);
        if (!narrow)
            return nullptr;
        bytes += *narrow;
        bytes += '\0';
    }
    bytes += '\0';
    // The spare room is allocated but not reported. Two converted paths of 10 bytes take 11 + 11 +
    // 1 = 23 bytes, the block gets 23 + 40 = 63, and size receives 23. calloc leaves the rest
    // zero.
    const std::size_t room = bytes.size() + kSpareBytesPerPath * paths.size();
    void* block = std::calloc(room, 1);
    if (!block)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    if (size)
        *size = bytes.size();
    return block;
}

// Returns the new order as old positions: element n names the entry that moves to place n. The
// index counts places in the list before the move, and the selected entries end up side by side in
// their old relative order. With five entries, 1 and 3 selected and index 4, the result is 0, 2,
// 1, 3, 4.
std::vector<int> MoveSelectionOrder(const std::vector<bool>& selected, int index)
{
    const int count = static_cast<int>(selected.size());
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::vector<int> taken;
    // Running from the back keeps the positions still to be visited valid while entries are
    // erased. An entry taken from in front of the target shifts the target down by one: in the
    // example above, index 4 becomes 3 and then 2.
    for (int i = count - 1; i >= 0; --i)
        if (selected[static_cast<std::size_t>(i)])
        {
            taken.insert(taken.begin(), order[static_cast<std::size_t>(i)]);
            order.erase(order.begin() + i);
            if (i < index)
                --index;
        }
    index = std::clamp(index, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + index, taken.begin(), taken.end());
    return order;
}

// Translates a tree item into a catalog query. A category takes precedence over a special item.
// Where no search can be made, the result returns before its kind is set, and SearchCategoryItem
// tests for that case.
SelectItemsSearch MakeSelectItemsSearch(const CCategory* category, const CCategoryTreeBaseItem* item,
                                        bool includeSub, bool matchAll, INT64 ratingField, INT64 imageAssetType)
{
    SelectItemsSearch search;
    CatalogAssetQuery& query = search.query;
    // Field and type ids go into the phrases as the unsigned decimal of their low 32 bits, so
    // 0x100000005 is written as "5".
    auto lowDigits = [](INT64 id) { return win32::Format(u"%u", UINT(static_cast<UINT64>(id) & 0xFFFFFFFFu)); };
    if (category)
    {
        query.categories.push_back(*category);
        // With both options on, the flags are 0x400 | 0x2 | 0x4 = 0x406.
        query.searchFlags = WORD(kQueryCategories | (includeSub ? kQuerySubCategories : 0) |
                                 (matchAll ? kQueryMatchAll : 0));
        search.kind = SelectItemsSearch::kQuery;
        return search;
    }
    if (!item)
        return search;
    switch (item->GetKind())
    {
    case kItemRating:
    {
        // A field id of 0 means that the caller found no rating field, so there is nothing to
        // compare with.
        if (ratingField == 0)
            return search;
        const int rating = static_cast<const CCategoryTreeRatingItem*>(item)->GetRating();
        query.phrases.emplace_back(lowDigits(ratingField).c_str(), kOperatorInList,
                                   win32::Format(u"%d", rating).c_str(), nullptr, nullptr);
        break;
    }
    case kItemImageWell:
        query.searchFlags = kQueryAssetType;
        query.phrases.emplace_back(kAssetTypeColumn, kOperatorEquals, lowDigits(imageAssetType).c_str(), nullptr,
                                   nullptr);
        break;
    case kItemEmbedPending: search.kind = SelectItemsSearch::kEmbedPending; return search;
    case kItemUncategorized: query.searchFlags = kQueryUncategorized; break;
    case kItemTagged: query.searchFlags = kQueryTagged; break;
    case kItemMetadataValue:
    {
        // The cast relies on the kind tested by the switch; the other casts to item classes here
        // do the same.
        const std::vector<const CMetadataValueNode*> values = {static_cast<const CMetadataValueNode*>(item)};
        BuildQueryPhrases(values, matchAll ? TRUE : FALSE, query.phrases);
        // A query without phrases would carry no condition for the value, so it is not offered as
        // a search.
        if (query.phrases.empty())
            return search;
        break;
    }
    default: return search;
    }
    search.kind = SelectItemsSearch::kQuery;
    return search;
}

// ---- the lists ---------------------------------------------------------------------------------

CSelectItemsFileList::CSelectItemsFileList(const FileListControllerOptions& options, Mode mode,
                                           const CXP_SelectRequest* request)
    : CFileListControllerBase(options), mode(mode), request(mode == kSourceList ? request : nullptr)
{
}

CSelectItemsFileList::~CSelectItemsFileList()
{
    // The window first, while the controller it asks still stands.
    if (list && list->GetSafeHwnd())
        win::RevokeDragTarget(list->GetSafeHwnd());
    // The list goes before the fetcher is ended, and the drag target is revoked while the window
    // handle is still valid.
    list.reset();
    EndThumbnailFetcher();
}

// Goes by the selection, not the focus, and does nothing unless exactly one entry is selected. The
// dialog sets openFolder on the source list alone, so the chosen list does not open folders.
void CSelectItemsFileList::OpenFocusedItem()
{
    if (!list || !openFolder)
        return;
    const std::vector<int> selected = list->GetSelectedIndices();
    if (selected.size() != 1)
        return;
    const DirEntryRefCountPtr entry = GetEntry(selected[0]);
    if (!entry.IsNull() && IsContainer(entry))
        openFolder(entry);
}

// On failure the list pointer is empty again, and the methods that can run without a window test
// for that. Only the chosen list becomes a drop target; the source list can merely start drags.
bool CSelectItemsFileList::CreateList(CWnd* parent, UINT id, const RECT& rect)
{
    list = std::make_unique<CFileListCtrl>();
    if (!list->Create(parent, id, this, /*clientEdge=*/TRUE))
    {
        list.reset();
        return false;
    }
    list->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (mode == kChosenList)
        win::RegisterDragTarget(list->GetSafeHwnd(), this);
    return true;
}

int CSelectItemsFileList::GetStyle() { return kStyleThumbnails; }

void CSelectItemsFileList::GetThumbSpacing(int& x, int& y)
{
    x = kItemSpacing;
    y = kItemSpacing;
}

// The single gate for entries coming in: AddEntries and InsertEntriesAt both go through it, and
// UpdateButtons uses the chosen list's version to see whether Add would have any effect.
CDirRefTable CSelectItemsFileList::Filtered(const CDirRefTable& entries) const
{
    CDirRefTable kept;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (mode == kSourceList ? SelectFilterKeeps(request, entry) : IsChoosableEntry(entry))
            kept.Add(entry);
    }
    return kept;
}

// Replaces the contents of the source list but appends to the chosen list. An empty table
// therefore clears the source and leaves the chosen entries as they were.
void CSelectItemsFileList::AddEntries(const CDirRefTable& entries)
{
    const CDirRefTable kept = Filtered(entries);
    CDirRefTable shown;
    if (mode == kChosenList)
        CopyEntries(shown);
    for (int i = 0; i < kept.GetCount(); ++i)
        shown.Add(kept.GetAt(i));
    SetEntries(shown);
    if (list)
    {
        list->DeselectAll();
        // The focused index can be negative when nothing has the focus, hence the lower bound of
        // 0.
        list->ResetItemCount(mode == kChosenList ? std::max(0, list->GetFocusedIndex()) : 0);
    }
}

void CSelectItemsFileList::CopyEntries(CDirRefTable& out)
{
    for (int i = 0; i < GetItemCount(1); ++i)
        out.Add(GetEntry(i));
}

// One flag per entry, in list order. Indices outside the entry table are skipped, and without a
// list window all flags are false, which makes the move methods do nothing.
std::vector<bool> CSelectItemsFileList::SelectedFlags()
{
    std::vector<bool> selected(static_cast<std::size_t>(GetItemCount(1)), false);
    if (list)
        for (int i : list->GetSelectedIndices())
            if (i >= 0 && i < static_cast<int>(selected.size()))
                selected[static_cast<std::size_t>(i)] = true;
    return selected;
}

// Expects order as MoveSelectionOrder returns it, with selected and focusItem still in old
// positions. Selection and focus follow their entries to the new places.
void CSelectItemsFileList::Reorder(const std::vector<int>& order, const std::vector<bool>& selected, int focusItem)
{
    // The new table is completed before SetEntries, because GetEntry reads the table that
    // SetEntries replaces.
    CDirRefTable shown;
    for (int from : order)
        shown.Add(GetEntry(from));
    SetEntries(shown);
    if (!list)
        return;
    list->ResetItemCount(0);
    list->DeselectAll();
    int focusAt = -1;
    for (int at = 0; at < static_cast<int>(order.size()); ++at)
    {
        // The list has just been reset and deselected, so the marks are set again by new position,
        // looked up through the old one.
        const int from = order[static_cast<std::size_t>(at)];
        if (selected[static_cast<std::size_t>(from)])
            list->SelectItem(at, true);
        if (from == focusItem)
            focusAt = at;
    }
    if (focusAt >= 0)
    {
        list->SetFocusItem(focusAt, list->IsSelected(focusAt));
        list->EnsureVisible(focusAt);
    }
    list->Invalidate();
}

// The index is a gap in the present list, from 0 for the top to the entry count for the end;
// MoveSelectionOrder corrects it for the entries that are taken out.
void CSelectItemsFileList::MoveSelectedTo(int index)
{
    const std::vector<bool> selected = SelectedFlags();
    if (std::find(selected.begin(), selected.end(), true) == selected.end())
        return;
    Reorder(MoveSelectionOrder(selected, index), selected, list ? list->GetFocusedIndex() : -1);
}

// Puts the selection in front of the entry before the first selected one. With 2 and 4 selected
// out of five, the target is 1 and the order becomes 0, 2, 4, 1, 3. A selection that already
// starts at the top is just gathered there.
void CSelectItemsFileList::MoveUp()
{
    const std::vector<bool> selected = SelectedFlags();
    const auto first = std::find(selected.begin(), selected.end(), true);
    if (first == selected.end())
        return;
    MoveSelectedTo(std::max(0, static_cast<int>(first - selected.begin()) - 1));
}

void CSelectItemsFileList::MoveDown()
{
    const std::vector<bool> selected = SelectedFlags();
    // Searching backwards finds the last selected entry; rend() minus this position is its index
    // plus one, hence the subtraction below.
    const auto last = std::find(selected.rbegin(), selected.rend(), true);
    if (last == selected.rend())
        return;
    const int lastIndex = static_cast<int>(selected.rend() - last) - 1;
    // The target has to lie behind the next entry, which is two gaps on from the last selected
    // one. With entry 1 of four selected, the target is 3 and the order becomes 0, 2, 1, 3. At the
    // end of the list the count limits it.
    MoveSelectedTo(std::min(lastIndex + 2, static_cast<int>(selected.size())));
}

// Rebuilds the table from the unselected entries and clears the selection, whose indices would
// otherwise point at other entries. Only this list changes, not the files.
void CSelectItemsFileList::RemoveSelected()
{
    std::vector<bool> selected = SelectedFlags();
    CDirRefTable kept;
    for (int i = 0; i < static_cast<int>(selected.size()); ++i)
        if (!selected[static_cast<std::size_t>(i)])
            kept.Add(GetEntry(i));
    SetEntries(kept);
    if (list)
    {
        list->DeselectAll();
        list->ResetItemCount(0);
    }
}

// One unsuitable entry refuses the whole drop. This test is looser than IsChoosableEntry, which
// InsertEntriesAt applies afterwards, so an accepted drop can still add fewer entries than it
// carried.
bool CSelectItemsFileList::AcceptsDrop(const CDirRefTable& dropped) const
{
    if (mode != kChosenList || dropped.GetCount() == 0)
        return false;
    for (int i = 0; i < dropped.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = dropped.GetAt(i);
        if (entry.IsNull() || !entry->IsImage() || IsContainer(entry))
            return false;
    }
    return true;
}

// Inserts in front of the entry at index and keeps the order of the incoming entries. Putting X at
// index 1 of A, B gives A, X, B; an index beyond the end appends. If the filter leaves nothing,
// the list is not touched.
void CSelectItemsFileList::InsertEntriesAt(const CDirRefTable& entries, int index)
{
    const CDirRefTable kept = Filtered(entries);
    if (kept.GetCount() == 0)
        return;
    CDirRefTable shown;
    CopyEntries(shown);
    index = std::clamp(index, 0, shown.GetCount());
    CDirRefTable merged;
    for (int i = 0; i < index; ++i)
        merged.Add(shown.GetAt(i));
    for (int i = 0; i < kept.GetCount(); ++i)
        merged.Add(kept.GetAt(i));
    for (int i = index; i < shown.GetCount(); ++i)
        merged.Add(shown.GetAt(i));
    SetEntries(merged);
    if (list)
    {
        list->DeselectAll();
        list->ResetItemCount(0);
        list->EnsureVisible(index);
        list->Invalidate();
    }
}

int CSelectItemsFileList::InsertionIndexAt(POINT client)
{
    const int count = GetItemCount(1);
    if (!list)
        return count;
    // The point may fall into the gap between thumbnails, so two further probes look 2 pixels to
    // the right and 2 pixels up (5 / 2, rounded down). A hit means insertion in front of that
    // entry; no hit means the end of the list.
    int hit = list->HitTest(client);
    if (hit < 0)
        hit = list->HitTest(POINT{client.x + kItemSpacing / 2, client.y});
    if (hit < 0)
        hit = list->HitTest(POINT{client.x, client.y - kItemSpacing / 2});
    return hit < 0 || hit > count ? count : hit;
}

// Keeps at most one mark on screen: the old one is erased before the new one is drawn, and an
// unchanged index draws nothing, which matters because DragOver calls this again and again. An
// index of -1 just removes the mark.
void CSelectItemsFileList::MarkInsertion(int index)
{
    if (index == markedIndex)
        return;
    if (markedIndex >= 0)
        DrawInsertMark(markedIndex, /*erase=*/TRUE);
    markedIndex = index;
    if (index >= 0)
        DrawInsertMark(index, /*erase=*/FALSE);
}

// Accepts dropped files only. Paths for which the data manager gives no entry are left out, and
// any other content gives an empty table, which AcceptsDrop refuses.
CDirRefTable CSelectItemsFileList::DroppedEntries(const win::DragData& data)
{
    CDirRefTable entries;
    CDataManager* dm = GetDataManager();
    if (!dm)
        return entries;
    const CFileListController::DropContents dropped = CFileListController::ReadDropData(data);
    if (dropped.what != CFileListController::kDropWhatFiles)
        return entries;
    for (const std::u16string& path : dropped.files)
    {
        const DirEntryRefCountPtr entry = dm->GetDirEntry(path.c_str());
        if (!entry.IsNull())
            entries.Add(entry);
    }
    return entries;
}

void CSelectItemsFileList::OnBeginDrag(POINT)
{
    CDirRefTable dragged;
    if (list)
        for (int i : list->GetSelectedIndices())
            dragged.Add(GetEntry(i));
    if (dragged.GetCount() == 0 || !list)
        return;
    // Tells DragOver and Drop of this same object that the entries are its own. A drag from the
    // source list sets the flag on the source object, so the chosen list treats it as a drop from
    // outside.
    dragFromHere = true;
    insertIndex = -1;
    auto* object = new DirEntriesDataObject;
    // Link is added to the offered effects because DragOver prefers it, so that a drop here does
    // not ask for the files to be moved.
    if (object->SetDirEntries(&dragged, /*allowShellObject=*/TRUE))
        win::DoDragDrop(list->GetSafeHwnd(), object, object->GetOkEffects() | DROPEFFECT_LINK);
    object->Release();
    dragFromHere = false;
    MarkInsertion(-1);
    // Dropped back onto this list: the selection moves there.
    if (insertIndex >= 0)
    {
        const int to = insertIndex;
        insertIndex = -1;
        MoveSelectedTo(to);
        if (changed)
            changed();
    }
}

DWORD CSelectItemsFileList::DragOver(const win::DragData& data, DWORD, POINT client, DWORD allowed)
{
    // A link where the drag offers one (the files stay where they are), else
    // a copy, which takes nothing from them either.
    const DWORD effect = (allowed & DROPEFFECT_LINK) ? DWORD(DROPEFFECT_LINK) : (allowed & DROPEFFECT_COPY);
    if (mode != kChosenList || effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    dragging = true;
    // Entries of this list need no test, since they passed the filter when they were added. For
    // others the data is read anew on each call, and a refused drag also takes the mark away.
    if (!dragFromHere && !AcceptsDrop(DroppedEntries(data)))
    {
        MarkInsertion(-1);
        return DROPEFFECT_NONE;
    }
    MarkInsertion(InsertionIndexAt(client));
    return effect;
}

void CSelectItemsFileList::DragLeave()
{
    dragging = false;
    MarkInsertion(-1);
}

DWORD CSelectItemsFileList::Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD, DWORD allowed)
{
    // The drop is judged by the same rules as the hover, and its place is worked out before
    // DragLeave. That call is needed because OLE sends no leave after a drop, and the mark would
    // stay on screen.
    const DWORD effect = DragOver(data, keyState, client, allowed);
    const int at = InsertionIndexAt(client);
    DragLeave();
    if (effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    if (dragFromHere)
    {
        // The move follows as the drag ends (OnBeginDrag).
        insertIndex = at;
        return effect;
    }
    InsertEntriesAt(DroppedEntries(data), at);
    if (changed)
        changed();
    return effect;
}

// ---- the dialog --------------------------------------------------------------------------------

CSelectItemsDialog::CSelectItemsDialog(const CXP_SelectRequest* request, IBrowser* owner, CWnd* parent)
    : CDialog(kTemplate, parent), request(request), owner(owner)
{
}

// The worker uses this object, so it is stopped first. The trees go before what they point at: the
// folder tree holds a plain pointer to model, the category tree one to metadata.
CSelectItemsDialog::~CSelectItemsDialog()
{
    StopListing();
    tree.reset();
    model.reset();
    categoryTree.reset();
    metadata.reset();
    source.reset();
    chosen.reset();
}

// Asks the worker to stop and waits for it, so the caller blocks until the listing notices the
// request. Without a running worker it does nothing, which lets BrowseFolder, Run and the
// destructor all call it.
void CSelectItemsDialog::StopListing()
{
    if (quit)
        quit->RequestQuit();
    if (worker.joinable())
        worker.join();
    quit.reset();
}

// Shortens the dialog when its lower edge lies below the monitor's work area. With the edge at
// 1100 and the work area ending at 1040, the overflow is 60: the dialog and the controls in
// kShortened lose 60 in height, those in kMovedUp go up by 60.
void CSelectItemsDialog::FitToWorkArea()
{
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info))
        return;
    const int overflow = window.bottom - info.rcWork.bottom;
    if (overflow <= 0)
        return;
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, window.right - window.left, window.bottom - window.top - overflow,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto rectOf = [this](HWND control) {
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    for (int id : kShortened)
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
        {
            // The difference can fall below zero for a low control, so the height stops at 0.
            const RECT r = rectOf(control);
            ::SetWindowPos(control, nullptr, 0, 0, r.right - r.left, std::max(0L, long(r.bottom - r.top - overflow)),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    for (int id : kMovedUp)
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
        {
            const RECT r = rectOf(control);
            ::SetWindowPos(control, nullptr, r.left, r.top - overflow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
}

BOOL CSelectItemsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // No context-help box in the title bar.
    ::SetWindowLongW(GetSafeHwnd(), GWL_EXSTYLE, ::GetWindowLongW(GetSafeHwnd(), GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    // Has to come before the lists and trees are made, because they take their rectangles from the
    // template's controls as this call leaves them.
    FitToWorkArea();
    CDataManager* data = owner ? owner->GetDatabase() : nullptr;

    // The two lists in the places the template keeps for them.
    FileListControllerOptions options;
    options.host = owner;
    options.dataManager = data;
    // Reads the rectangle of a template control in client coordinates and then destroys that
    // control, so that the list created there does not lie on top of it. It can be used once per
    // id.
    auto placeOf = [&](int id) {
        CRect r;
        HWND place = ::GetDlgItem(GetSafeHwnd(), id);
        ::GetWindowRect(place, &r);
        ScreenToClient(&r);
        ::DestroyWindow(place);
        return r;
    };
    const CRect sourceRect = placeOf(kSourcePlace), chosenRect = placeOf(kChosenPlace);
    source = std::make_unique<CSelectItemsFileList>(options, CSelectItemsFileList::kSourceList, request);
    chosen = std::make_unique<CSelectItemsFileList>(options, CSelectItemsFileList::kChosenList, nullptr);
    source->CreateList(this, kSourceListId, sourceRect);
    chosen->CreateList(this, kChosenListId, chosenRect);
    // Opening a folder in the source list lists it here and also moves the tree's selection to it,
    // so that the tree shows where the user is.
    source->openFolder = [this](const DirEntryRefCountPtr& folder) {
        if (model)
            model->SelectEntry(folder, /*keepSelection=*/0);
        BrowseFolder(folder);
    };
    chosen->changed = [this] { UpdateButtons(); };

    // The folder tree on the tab's first page, the category tree on its second.
    HWND tabs = ::GetDlgItem(GetSafeHwnd(), kTabs);
    int tab = 0;
    // The order of this list fixes the tab numbers that ShowTab relies on: 0 for folders, 1 for
    // categories.
    for (UINT text : {kTextFolders, kTextCategories})
    {
        WCHAR name[64] = {};
        LoadStringW(AfxGetResourceHandle(), text, name, 64);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name;
        ::SendMessageW(tabs, TCM_INSERTITEMW, tab++, reinterpret_cast<LPARAM>(&item));
    }
    CRect page;
    ::GetWindowRect(tabs, &page);
    ScreenToClient(&page);
    ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(static_cast<RECT*>(&page)));
    // Without a database there are no trees; the dialog still opens with its two lists.
    if (data)
    {
        CFolderTree::Options m;
        m.root = data->GetFixedRoot(CFolderFactory::RootOfAll);
        m.dataManager = data;
        m.acceptAnyEntry = FALSE;
        if (!m.root.IsNull())
        {
            model = std::make_unique<CFolderTree>(m);
            CBaseFolderTreeCtrl::Options t;
            t.host = owner;
            t.model = model.get();
            // The desktop, favourites and offline entries stand at the top, as in the folder chooser;
            // with none of them the tree would show nothing.
            t.styleFlags = CBaseFolderTreeCtrl::kRootDesktop | CBaseFolderTreeCtrl::kRootFavourites |
                           CBaseFolderTreeCtrl::kRootOffline;
            tree = std::make_unique<CBaseFolderTreeCtrl>(t);
            // If the window cannot be made, the tree pointer is emptied but model stays.
            // StartFolder asks for both and then lists the folder itself.
            if (!tree->CreateTree(this, page, kFolderTree, WS_BORDER | WS_TABSTOP))
                tree.reset();
        }
        MakeCategoryTree(page);
    }
    ShowTab(0);
    UpdateButtons();
    return TRUE;
}

// Needs a database that is a catalog with access to it; otherwise the second tab stays empty. The
// tree is created hidden, and ShowTab brings it up.
void CSelectItemsDialog::MakeCategoryTree(const RECT& page)
{
    CDataManager* data = owner ? owner->GetDatabase() : nullptr;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(data);
    if (!catalog || !catalog->GetCatalogAccess())
        return;
    // The program's shared tree of this catalog, else one of the dialog's own.
    if (CLumioApp* app = GetLumioApp())
        if (app->GetCategoryTreeCache().GetCatalog() == data)
            categories = app->GetCategoryTree(data, /*rebuild=*/FALSE);
    if (!categories)
        categories = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(data));
    if (!categories)
        return;
    // These values hold when the browser has no options; otherwise the stored ones replace them
    // while the options are locked.
    bool icons = true;
    DWORD expanded = CBaseCategoryTreeCtrl::kExpandedCategories | CBaseCategoryTreeCtrl::kExpandedRatings |
                     CBaseCategoryTreeCtrl::kExpandedSpecialItems;
    if (COptions* store = owner->GetOptions())
    {
        auto held = store->GetCategoryTreeOptions().Lock();
        icons = held->showIcons != 0;
        expanded = DWORD(held->expandedStates);
    }
    // The metadata section as the category pane shows it (while its feature is on).
    metadata = MakeCatalogMetadataProvider(data, owner->GetOptions());
    // The control gets the metadata provider as a plain pointer, so metadata has to outlive
    // categoryTree. Without a provider the metadata heading is left out.
    CBaseCategoryTreeCtrl::Options o;
    o.tree = categories;
    o.provider = metadata.get();
    o.owner = this;
    o.flags = CBaseCategoryTreeCtrl::kCategoriesHeading | CBaseCategoryTreeCtrl::kRatingsHeading |
              (metadata ? DWORD(CBaseCategoryTreeCtrl::kMetadataHeading) : 0) |
              CBaseCategoryTreeCtrl::kSpecialItemsHeading | (icons ? DWORD(CBaseCategoryTreeCtrl::kIcons) : 0) |
              // A click on an item chooses it (and so searches).
              CBaseCategoryTreeCtrl::kClickSelects;
    o.metadataFeature = metadata != nullptr;
    categoryTree = std::make_unique<CBaseCategoryTreeCtrl>(o);
    if (!categoryTree->CreateTree(this, page, kCategoryTree))
    {
        categoryTree.reset();
        return;
    }
    categoryTree->ModifyStyle(0, WS_BORDER | WS_TABSTOP);
    categoryTree->SetItemHeight(SHORT(categoryTree->GetItemHeight() + kCategoryRowExtra));
    // The headings have to exist before they can be expanded, so filling comes first.
    categoryTree->Populate();
    // The headings open as the category pane last kept them.
    categoryTree->ExpandHeadings(expanded);
    categoryTree->ShowWindow(SW_HIDE);
}

// Also used to set the tab at the start. TCM_SETCURSEL does not send TCN_SELCHANGE, so the call
// from OnNotify does not come back here.
void CSelectItemsDialog::ShowTab(int tab)
{
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kTabs), TCM_SETCURSEL, tab, 0);
    if (tree)
        tree->ShowWindow(tab == 0 ? SW_SHOW : SW_HIDE);
    if (categoryTree)
        categoryTree->ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
}

// Runs the search for a tree item and replaces the source list with what it finds, even if that is
// nothing. When no search is possible or the query fails, it returns false and leaves the list as
// it was.
bool CSelectItemsDialog::SearchCategoryItem(HTREEITEM item)
{
    CDataManager* data = owner ? owner->GetDatabase() : nullptr;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(data);
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!categoryTree || !item || !access)
        return false;
    bool includeSub = false, matchAll = false;
    if (COptions* store = owner->GetOptions())
    {
        auto held = store->GetCategoryTreeOptions().Lock();
        includeSub = held->includeSubCategories != 0;
        matchAll = held->matchAll != 0;
    }
    CCategory category;
    bool isCategory = false;
    {
        // The category tree can be shared with the program, so its node is read under the tree's
        // lock. The category is copied so that the query can run after the lock is released.
        std::lock_guard<std::mutex> hold(categories->GetLock());
        if (CCategoryTree::CCategoryTreeNode* node = categoryTree->GetCategoryNode(item))
            if (const CCategory* found = node->GetCategory())
            {
                category = *found;
                isCategory = true;
            }
    }
    // The rating's field: the catalog's id of the metadata tag table's group 21.
    constexpr int kRatingTag = 21;
    CMetadataHandler* handler = data->GetMetadataHandler();
    const MetadataField* rating = handler ? handler->GetTagField(METADATA_TAG(kRatingTag)) : nullptr;
    const SelectItemsSearch search =
        MakeSelectItemsSearch(isCategory ? &category : nullptr, categoryTree->GetSpecialItem(item), includeSub,
                              matchAll, rating ? rating->GetQueryId() : 0, access->GetImageAssetTypeID());
    CDirRefTable found;
    if (search.kind == SelectItemsSearch::kNothing)
        return false;
    // Files waiting for their data to be embedded are not found through a query; a separate call
    // lists them.
    if (search.kind == SelectItemsSearch::kEmbedPending)
    {
        const DWORD mask[2] = {kCatalogBrowseColumns, kOfflineEditColumns2};
        ListOfflineEditFilesNow(data, found, mask, {});
    }
    else if (!access->QueryAssetEntries(search.query, found))
        return false;
    source->AddEntries(found);
    UpdateButtons();
    return true;
}

// Looks for the stored default folder and falls back to the pictures folder if the entry is
// missing, does not exist or is not on a fixed drive. The fallback also rewrites the stored
// setting. The result can still be null or absent on disk, so StartFolder checks again.
DirEntryRefCountPtr CSelectItemsDialog::FindStartFolder()
{
    CDataManager* data = owner ? owner->GetDatabase() : nullptr;
    if (!data)
        return DirEntryRefCountPtr();
    COptions* store = owner->GetOptions();
    auto lookUp = [&](bool stored) {
        std::u16string path;
        ITEMIDLIST* list = nullptr;
        if (stored && store && store->GetBrowserOptions().Lock()->GetDefaultFolder(&list) && list)
        {
            WCHAR buffer[MAX_PATH] = {};
            // Fails for shell folders that have no file system path. The path then stays empty and
            // the pictures folder below takes over.
            if (SHGetPathFromIDListW(list, buffer))
                path = buffer;
            ShellFree(list);
        }
        if (path.empty())
        {
            CWideString name, parsing;
            GetPicturesFolderInfo(name, parsing);
            path = TextOf(parsing);
        }
        return path.empty() ? DirEntryRefCountPtr() : data->GetDirEntry(path.c_str());
    };
    DirEntryRefCountPtr start = lookUp(/*stored=*/true);
    if (start.IsNull() || start->GetDriveType() != DRIVE_FIXED ||
        !start->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
    {
        // The stored folder goes back to the pictures folder.
        LPITEMIDLIST pictures = nullptr;
        if (store && GetMyPicturesPIDL(&pictures) && pictures)
        {
            store->GetBrowserOptions().Lock()->SetDefaultFolder(pictures);
            ShellFree(pictures);
        }
        start = lookUp(/*stored=*/false);
    }
    return start;
}

// With a tree, the selection change comes back through OnNotify, which calls BrowseFolder; calling
// it here as well would list the folder twice.
void CSelectItemsDialog::StartFolder()
{
    const DirEntryRefCountPtr start = FindStartFolder();
    if (start.IsNull() || !start->Exists(/*recheck=*/FALSE, /*followShortcut=*/FALSE))
        return;
    // The tree's selection lists the folder; without a tree it is listed here.
    if (model && tree)
        model->SelectEntry(start, /*keepSelection=*/0);
    else
        BrowseFolder(start);
}

// Shows one picture across the dialog and returns after the user has ended the preview. The loop
// below dispatches messages, so previewing keeps a second preview from starting inside the first.
bool CSelectItemsDialog::Preview(const DirEntryRefCountPtr& entry)
{
    if (!IsChoosableEntry(entry) || previewing)
        return false;
    // Every control goes while the picture covers the dialog.
    std::vector<HWND> hidden;
    // The visible controls are noted, so that those already hidden, such as the tree of the other
    // tab, stay hidden afterwards.
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
        {
            hidden.push_back(child);
            ::ShowWindow(child, SW_HIDE);
        }
    RECT client{};
    GetClientRect(&client);
    HWND area = ::CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, client.right,
                                  client.bottom, GetSafeHwnd(), reinterpret_cast<HMENU>(kPreviewArea),
                                  AfxGetInstanceHandle(), nullptr);
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ImageView* view = area ? new ImageView(AfxGetResourceHandle(), area) : nullptr;
    if (view)
    {
        auto* picture = new Image(TextOf(entry->GetPath(/*followShortcut=*/TRUE)).c_str(), nullptr);
        picture->ReadInfo();
        view->SetImage(picture, ImageView::kOwnsImage, -1);
        view->SetFitSize(client.right, client.bottom);
        // The view as large as the fitted picture, in the middle.
        const double zoom = view->GetZoom();
        // The half rounds to the nearest pixel, and the limit keeps rounding from going past the
        // client area. A width of 4000 at zoom 0.125 gives 500, and in a client width of 800 the
        // view starts at (800 - 500) / 2 = 150.
        const int width = std::min(static_cast<int>(picture->GetOriginalWidth(-1) * zoom + 0.5), int(client.right));
        const int height = std::min(static_cast<int>(picture->GetOriginalHeight(-1) * zoom + 0.5), int(client.bottom));
        ::MoveWindow(view->GetWindow(), (client.right - width) / 2, (client.bottom - height) / 2, width, height, TRUE);
        view->UpdateChildPosition();
        view->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    }
    ::SetCursor(before);

    // The preview's own loop: a close, a double click or a right click end it
    // at once (not dispatched); a key pressed is swallowed and ends it when it
    // is let go.
    previewing = true;
    bool keyDown = false;
    MSG msg{};
    while (previewing && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        const UINT m = msg.message;
        if (m == WM_CLOSE || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONUP)
            break;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
        {
            keyDown = true;
            continue;
        }
        // A key release counts only after a press seen in this loop. Otherwise letting go of the
        // key that started the preview would end it at once.
        if ((m == WM_KEYUP || m == WM_SYSKEYUP) && keyDown)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // This loop has taken WM_QUIT out of the queue, so it is posted again for the dialog's own
    // message loop.
    if (msg.message == WM_QUIT)
        ::PostQuitMessage(static_cast<int>(msg.wParam));
    previewing = false;
    for (HWND child : hidden)
        ::ShowWindow(child, SW_SHOW);
    if (view)
    {
        // The render thread draws into the view, so it stops before the view is deleted, and the
        // view goes before the window that contains it.
        view->StopRenderThread();
        view->DeleteThis();
    }
    if (area)
        ::DestroyWindow(area);
    return true;
}

// Replaces any listing still under way, so at most one worker exists. A null folder leaves the
// running one alone. The source list keeps its old contents until the new result arrives, and for
// good if the listing fails.
void CSelectItemsDialog::BrowseFolder(const DirEntryRefCountPtr& folder)
{
    if (folder.IsNull())
        return;
    StopListing();
    quit = std::make_shared<CQuitThread>();
    const HWND dialog = GetSafeHwnd();
    // The worker does not touch the controls; it gets the window handle and its own share of the
    // quit object as copies.
    worker = std::thread([this, folder, dialog, stop = quit] {
        CDirRefTable listed;
        if (!BrowseFolderNow(folder, listed, stop, /*foldersAndExtensionsOnly=*/0, /*recurse=*/0,
                             /*includeArchives=*/1, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                             /*keepShortcutImages=*/1) ||
            stop->IsQuitRequested())
            return;
        {
            std::lock_guard<std::mutex> hold(foundLock);
            found = listed;
        }
        ::PostMessageW(dialog, WM_SELECT_ITEMS_LISTED, 0, 0);
    });
}

// Works out the button states from scratch, so it can be called at any time, even before the lists
// exist. Handlers call it after whatever might have changed a selection or the focus.
void CSelectItemsDialog::UpdateButtons()
{
    auto enable = [&](int id, bool on) { ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), on ? TRUE : FALSE); };
    CDirRefTable picked;
    if (source && source->GetList())
        for (int i : source->GetList()->GetSelectedIndices())
            picked.Add(source->GetEntry(i));
    // Add is enabled as soon as one selected entry passes the chosen list's filter; the others are
    // dropped when the button is pressed.
    enable(kAddButton, chosen && chosen->Filtered(picked).GetCount() > 0);
    std::vector<int> marked = chosen && chosen->GetList() ? chosen->GetList()->GetSelectedIndices() : std::vector<int>();
    const int count = chosen ? chosen->GetItemCount(1) : 0;
    const bool any = !marked.empty();
    // Up is off while the first entry is selected, Down while the last one is. With four entries
    // and 1 and 3 selected, Up is on and Down is off.
    enable(kUpButton, any && std::find(marked.begin(), marked.end(), 0) == marked.end());
    enable(kDownButton, any && std::find(marked.begin(), marked.end(), count - 1) == marked.end());
    const DirEntryRefCountPtr focused = source ? source->GetFocusedEntry() : DirEntryRefCountPtr();
    enable(kPreviewSource, IsChoosableEntry(focused));
    enable(kPreviewChosen, chosen && !chosen->GetFocusedEntry().IsNull());
}

// Handles the dialog's own buttons and then refreshes their states. Other commands, OK and Cancel
// among them, go to the base class.
BOOL CSelectItemsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case kAddButton:
    {
        CDirRefTable picked;
        for (int i : source->GetList()->GetSelectedIndices())
            picked.Add(source->GetEntry(i));
        chosen->AddEntries(picked);
        break;
    }
    case kRemoveButton: chosen->RemoveSelected(); break;
    case kSelectAllSource: source->SelectAll(); break;
    case kSelectAllChosen: chosen->SelectAll(); break;
    case kUpButton: chosen->MoveUp(); break;
    case kDownButton: chosen->MoveDown(); break;
    case kPreviewSource: Preview(source->GetFocusedEntry()); break;
    case kPreviewChosen: Preview(chosen->GetFocusedEntry()); break;
    default: return CDialog::OnCommand(wParam, lParam);
    }
    UpdateButtons();
    return TRUE;
}

// The base class sees the notification first and its answer is returned. Selection changes in
// either tree fill the source list, a tab change swaps the trees, and the buttons are refreshed
// after any notification.
BOOL CSelectItemsDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const BOOL handled = CDialog::OnNotify(wParam, lParam, pResult);
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kFolderTree) && hdr->code == TVN_SELCHANGEDW && tree)
        if (HTREEITEM selected = tree->GetSelectedItem())
            BrowseFolder(tree->GetItemEntry(selected));
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kCategoryTree) && hdr->code == TVN_SELCHANGEDW && categoryTree)
    {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        // Only a choice, not an item taken out of the selection.
        if (change->itemNew.hItem && categoryTree->IsItemSelected(change->itemNew.hItem))
            SearchCategoryItem(change->itemNew.hItem);
    }
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kTabs) && hdr->code == TCN_SELCHANGE)
        ShowTab(static_cast<int>(::SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
    UpdateButtons();
    return handled;
}

LRESULT CSelectItemsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SELECT_ITEMS_LISTED)
    {
        CDirRefTable listed;
        {
            // The result is copied under the lock, so that the worker is not held up while the
            // list is being filled.
            std::lock_guard<std::mutex> hold(foundLock);
            listed = found;
        }
        if (source)
            source->AddEntries(listed);
        UpdateButtons();
        return 0;
    }
    // A close sent straight to the window does not pass through the preview's message loop.
    // Clearing the flag ends that loop, and the dialog itself stays open.
    if (message == WM_CLOSE && previewing)
    {
        previewing = false;
        return 0;
    }
    // The parent gets WM_DESTROY before its child windows go, so the chosen list is still complete
    // here. Run reads the copy after DoModal.
    if (message == WM_DESTROY && chosen)
    {
        chosenAtClose = CDirRefTable();
        chosen->CopyEntries(chosenAtClose);
    }
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // These catch clicks and keys that reach the dialog itself. CCXSelectItemsDialog sends a
    // WM_KEYUP for just this effect.
    if (message == WM_LBUTTONUP || message == WM_KEYUP)
        UpdateButtons();
    return result;
}

// Paths are filled only for IDOK. With unicodeCheck, the first path that cannot be converted shows
// a message and empties the list, yet the result is still IDOK, so a caller has to look at paths
// as well.
INT_PTR CSelectItemsDialog::Run(bool unicodeCheck, std::vector<std::u16string>& paths)
{
    paths.clear();
    const INT_PTR result = DoModal();
    // The window is gone but the dialog object is not, so a listing still running is ended here
    // and not left until the destructor.
    StopListing();
    if (result != IDOK)
        return result;
    for (int i = 0; i < chosenAtClose.GetCount(); ++i)
    {
        const std::u16string path = TextOf(chosenAtClose.GetAt(i)->GetPath(/*followShortcut=*/FALSE));
        if (unicodeCheck && !pluginhost::ToPlugInText(path))
        {
            ShowUnicodeErrorOver(GetParent() ? GetParent()->GetSafeHwnd() : nullptr, CString(path.c_str()));
            paths.clear();
            return IDOK;
        }
        paths.push_back(path);
    }
    return IDOK;
}

CCXSelectItemsDialog::CCXSelectItemsDialog(const CXP_SelectRequest* request, IBrowser* owner, CWnd* parent)
    : CSelectItemsDialog(request, owner, parent)
{
}

// Adds what a plug-in's request can ask for: a title, a start folder and a first selection. The
// base class has to run before the last two, since it creates the trees and lists they use.
BOOL CCXSelectItemsDialog::OnInitDialog()
{
    const CXP_SelectRequest* request = GetRequest();
    if (request && request->title)
        SetWindowText(CString(pluginhost::FromPlugInText(request->title).c_str()));
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const BOOL result = CSelectItemsDialog::OnInitDialog();
    StartFolder();
    // The pictures chosen at the start.
    CDataManager* data = GetOwnerBrowser() ? GetOwnerBrowser()->GetDatabase() : nullptr;
    if (request && request->initialSelection && data && Chosen())
    {
        CDirRefTable initial;
        // Walks the form that MakeSelectResult writes: strings that each end in a zero byte, with
        // an empty one closing the list. For "ab" the step is 2 + 1 = 3 bytes to the next string.
        for (const char* at = static_cast<const char*>(request->initialSelection); *at; at += std::strlen(at) + 1)
        {
            const DirEntryRefCountPtr entry = data->GetDirEntry(pluginhost::FromPlugInText(at).c_str());
            if (!entry.IsNull() && entry->IsImage())
                initial.Add(entry);
        }
        Chosen()->AddEntries(initial);
    }
    ::SetCursor(before);
    SendMessage(WM_KEYUP); // the buttons follow the lists
    return result;
}

// Answers a plug-in with 0 for OK, -6 for cancel and -1 for any other end of the dialog. OK with
// no paths also gives 0 and leaves request->result as it was, so 0 alone does not promise a block.
int32_t RunSelectItemsDialog(CXP_SelectRequest* request, IBrowser* owner)
{
    CWnd* parent = request && request->parent ? CWnd::FromHandle(static_cast<HWND>(request->parent)) : nullptr;
    CCXSelectItemsDialog dialog(request, owner, parent);
    std::vector<std::u16string> paths;
    const INT_PTR result = dialog.Run(/*unicodeCheck=*/true, paths);
    if (result == IDCANCEL)
        return -6;
    if (result != IDOK)
        return -1;
    if (!paths.empty())
        request->result = MakeSelectResult(paths);
    return 0;
}

void InstallSelectItemsDialog() { pluginhost::SetSelectItemsRunner(&RunSelectItemsDialog); }

// Lets a component pick pictures. Null means cancelled, or that there is no database or frame
// window. After OK the caller receives a new table, which may be empty, because paths without an
// entry are left out.
CIDirRefTable* SelectEntriesForComponent(IBrowser* consumer)
{
    CDataManager* data = consumer ? consumer->GetDatabase() : nullptr;
    const HWND host = consumer ? consumer->GetHostWindow() : nullptr;
    const HWND frame = host ? ::GetAncestor(host, GA_ROOT) : nullptr;
    if (!data || !frame)
        return nullptr;
    constexpr uint32_t kFilterSize = 12;
    CXP_SelectFilter filter{kFilterSize, CXP_SELECT_IMAGES, /*useExtensionList=*/0};
    CXP_SelectRequest request{};
    request.size = CXP_SELECT_REQUEST_SIZE;
    request.parent = frame;
    request.filter = &filter;
    request.value24 = 1;
    request.value28 = -1;
    // The dialog keeps pointers to request and filter, so both are locals declared before it. This
    // is the base dialog, which does not apply a title, start folder or first selection.
    CSelectItemsDialog dialog(&request, consumer, CWnd::FromHandle(frame));
    std::vector<std::u16string> paths;
    // The paths stay in UTF-16 from here on, so the check for plug-in text is not needed.
    if (dialog.Run(/*unicodeCheck=*/false, paths) != IDOK)
        return nullptr;
    auto* table = new CIDirRefTable;
    for (const std::u16string& path : paths)
    {
        CIDirEntryRefCountPtr handle = data->GetInterfaceEntry(path.c_str(), /*flags=*/0);
        if (!handle.IsNull())
            table->Add(handle);
    }
    return table;
}

// Hands the component host the functions that create its thumbnail view, entry selection and
// plug-in view, and so has to run before a component asks for one of them.
void InstallComponentWindows()
{
    ComponentManagerHostAdapter::SetThumbnailViewMaker(
        [](CDataManager*, HWND parent) { return CThumbnailViewCtrl::CreateThumbnailView(parent); });
    ComponentManagerHostAdapter::SetEntrySelector(&SelectEntriesForComponent);
    ComponentManagerHostAdapter::SetPlugInViewMaker([](COptions* options, HWND parent) -> IPlugInView* {
        auto* view = new CPlugInView({.options = options, .preview = true});
        if (!view->Create(parent, ComponentManagerHostAdapter::kViewId))
        {
            // Nobody else has the view yet, so its reference is given back here when the window
            // cannot be created.
            view->Release();
            return nullptr;
        }
        // Shown with a border, over the parent's whole client area.
        ::SetWindowLongW(view->GetWindow(), GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN);
        RECT client{};
        ::GetClientRect(parent, &client);
        ::SetWindowPos(view->GetWindow(), nullptr, 0, 0, client.right, client.bottom,
                       SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        return view;
    });
}
