/*
 * Keeps a file list's group table, its window and its per-entry state in step. Notifications and
 * commands change the group table; a refill then derives the flat entry list, the id-to-row map
 * and the window's rows from it. Rows are mere positions, so a selection that has to survive a
 * change is held as entry ids and turned back into rows afterwards. The marks behind the overlay
 * icons are loaded ahead into a map guarded by a lock, and painting copies them from there. Drags,
 * ratings, sorting and tips work on the same table and window.
 */
#include "Products/Lumio/browse/FileListController.h"

#include "Products/Lumio/fileops/NewItems.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryPathMap.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Common/items/Asset.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/ThumbSizeCtrl.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/TocPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace
{
// The options are taken by value, so the list kind can be set before the base constructor sees
// them without touching the caller's copy.
FileListControllerOptions BrowserList(FileListControllerOptions options)
{
    options.listKind = 1;
    return options;
}
} // namespace

CFileListController::CFileListController(const FileListControllerOptions& options)
    : CFileListControllerBase(BrowserList(options))
{
    SetPlainWalk(0); // the grouped walk over the window's visible runs
    // Nothing selected yet allows nothing (the start values would allow all).
    selectionProperties.Compute(CDirRefTable());
}

CFileListController::~CFileListController()
{
    // The fetch thread posts to the window: it ends before the window goes.
    EndThumbnailFetcher();
    if (infoTips && infoTips->GetSafeHwnd())
        infoTips->DestroyWindow();
    infoTips.reset();
    DestroyWindows();
    // DrawOverlayIcons loads these bitmaps on first use and keeps them, so they are owned here.
    // They are deleted after the windows, when no more painting can ask for them.
    for (HBITMAP& bitmap : overlayBitmaps)
        if (bitmap)
            DeleteObject(std::exchange(bitmap, nullptr));
}

// An earlier window is destroyed first. The base learns of the new window only once it exists, and
// a failed creation drops the object, so that the tests on the list elsewhere see no window.
BOOL CFileListController::CreateListWindow(CWnd* parent, UINT id, const RECT& rect)
{
    DestroyListWindow();
    list = std::make_unique<CAdvancedFileListCtrl>(this);
    if (!list->CreateList(parent, id, rect))
    {
        list.reset();
        return FALSE;
    }
    SetListWindow(list.get());
    return TRUE;
}

void CFileListController::DestroyListWindow()
{
    if (!list)
        return;
    // The base lets go of the window before it is destroyed, so nothing reaches it through the
    // base while it is going.
    SetListWindow(nullptr);
    if (list->GetSafeHwnd())
        list->DestroyWindow();
    list.reset();
}

// ---- the frame's notifications ------------------------------------------------------------

int CFileListController::Update(Observable* from, UpdateType* what)
{
    (void)from;
    if (!what)
        return 0;
    // The casts below rest on the kind alone, so a sender has to pair each kind with the matching
    // notification type.
    switch (what->kind)
    {
    case kUpdateEntriesChanged:
    case kUpdateEntriesModified:
        EntriesChanged(static_cast<DirEntriesChangedUT*>(what)->entries);
        // A changed entry can alter what the selection allows, so that kind also recomputes the
        // summary; a modified one only loses its marks and is repainted.
        if (what->kind == kUpdateEntriesChanged && GetSelectedCount() > 0)
            RefreshSelectionSummary();
        return 1;
    case kUpdateEntrySwapped: {
        const auto* swap = static_cast<DirEntrySwappedUT*>(what);
        if (swap->oldEntry.IsNull() || swap->newEntry.IsNull() ||
            !GetGroups().ReplaceEntry(swap->oldEntry, swap->newEntry))
            return 1;
        // The refill puts the new entry into the entry list and the row map before its marks are
        // dropped and its repaint is asked for.
        RefreshList();
        CDirRefTable swapped;
        swapped.Add(swap->newEntry);
        EntriesChanged(swapped);
        return 1;
    }
    case kUpdateEntriesAdded: OnEntriesAdded(*static_cast<DirEntriesAddedUT*>(what)); return 1;
    case kUpdateEntriesDeleted: {
        const CDirRefTable& gone = static_cast<DirEntriesDeletedUT*>(what)->entries;
        // One listed entry is enough: RemoveEntries takes the whole table of deleted entries, so
        // the loop stops there. When none is listed, the window is not refilled at all.
        for (int i = 0; i < gone.GetCount(); ++i)
            if (!gone.GetAt(i).IsNull() && GetGroups().ContainsEntry(gone.GetAt(i)))
            {
                RemoveEntries(gone);
                break;
            }
        return 1;
    }
    case kUpdateEntriesReplaced: OnEntriesReplaced(static_cast<DirEntriesReplacedUT*>(what)->entries); return 1;
    case kUpdateFoldersUpdated:
    case kUpdateHistoryInvoked:
    case kUpdateCalendarSelection:
    case kUpdateCatalogContentChanged:
    case kUpdateFilterCleared:
    case kUpdateCategoriesUpdated:
    case kUpdateCategoriesUpdated + 1: // CategoriesUpdatedUT
    case kUpdateSearchUpdated:
    case kUpdateSimpleSearch:
    case kUpdateBrowseSpecial: ClearForNewView(); return 0;
    case kUpdatePartialResults:
        OnSearchResults(static_cast<const CDirRefTable*>(static_cast<SearchResultsUT*>(what)->results), FALSE);
        return 0;
    case kUpdateRestoreChanged: // the search ended without results
        ShowBusyIndicator(FALSE);
        return 0;
    case kUpdateFinalResults:
        OnSearchResults(static_cast<const CDirRefTable*>(static_cast<SearchResultsUT*>(what)->results), TRUE);
        return 0;
    case kUpdateOptions: {
        // The restyle flag is tested first and wins when both are set. A restyle changes the cell
        // layout, so the overlay positions and the wrapper are laid out again after the view style
        // has been applied.
        const DWORD changed = static_cast<OptionsUpdatedUT*>(what)->changeFlags;
        if (!list || !list->GetSafeHwnd())
            return 1;
        if (changed & kOptionsRestyle)
        {
            ++restyles;
            list->SetThumbGamma();
            list->ApplyViewStyle();
            LayoutHeaderIcons();
            LayoutWrapper();
        }
        else if (changed & kOptionsRepaint)
        {
            list->RedrawAll(FALSE);
        }
        return 1;
    }
    case kUpdateActiveModeAgain: // the file-list layout changed elsewhere
        LayoutWrapper();
        return 0;
    default:
        return 0;
    }
}

void CFileListController::ShowBusyIndicator(BOOL on)
{
    if (list && list->GetSafeHwnd())
        list->ShowBusyAnimation(on);
}

BOOL CFileListController::ViewShowsFolder(const DirEntryRefCountPtr& folder)
{
    // The folder is matched by id or by path, since the same folder may be held as two entries
    // with different ids. The single filter folder is asked first, then each folder of the filter
    // state, so a view over several folders matches any of them.
    IBrowser* browser = GetHost();
    if (!browser || folder.IsNull())
        return FALSE;
    const CWideString wanted = folder->GetPath(/*followShortcut=*/FALSE);
    auto same = [&](const DirEntryRefCountPtr& shown) {
        return !shown.IsNull() && (shown->GetUniqueID() == folder->GetUniqueID() ||
                                   shown->GetPath(/*followShortcut=*/FALSE) == wanted);
    };
    DirEntryRefCountPtr single;
    if (browser->GetSingleFilterFolder(&single) && same(single))
        return TRUE;
    CDirRefTable shown;
    browser->GetFilterState(&shown, nullptr, nullptr);
    for (int i = 0; i < shown.GetCount(); ++i)
        if (same(shown.GetAt(i)))
            return TRUE;
    return FALSE;
}

void CFileListController::AddToGroupTable(const CDirRefTable& added)
{
    // A grouped table places its entries one by one, while an ungrouped one takes the whole list
    // in a single call. Nothing is removed first, so later pieces of a search append to earlier
    // ones.
    CGroupTable& table = GetGroups();
    if (table.IsGrouped())
        for (int i = 0; i < added.GetCount(); ++i)
            table.AddEntry(added.GetAt(i));
    else
        table.AddEntriesUngrouped(added);
}

// Without a host the table is left as it was. Otherwise the table is emptied and filled with the
// host's current entries. Only the table changes here; the caller refills the window afterwards,
// having dealt with the selection.
BOOL CFileListController::FillGroupTableFromHost()
{
    IBrowser* browser = GetHost();
    if (!browser)
        return FALSE;
    CDirRefTable listed;
    browser->GetFilterEntries(&listed, /*force=*/1);
    ForgetAllMarks();
    GetGroups().RemoveAll();
    AddToGroupTable(listed);
    return TRUE;
}

void CFileListController::OnEntriesAdded(const DirEntriesAddedUT& added)
{
    // Entries added to a folder that this view does not show leave the list alone.
    if (!ViewShowsFolder(added.folder))
        return;
    if (added.option)
    {
        // The new entries take the selection.
        FillGroupTableFromHost();
        // An empty record makes the refill restore nothing, so the old selection does not mix with
        // the new entries selected below.
        pending = SelectionRecord{};
        RefillWindow();
        std::vector<LONG> ids;
        // An added entry may be missing from the refilled list, for instance when the host's
        // filter leaves it out. Only ids that have a row are selected, and the first of them takes
        // the focus.
        for (int i = 0; i < added.entries.GetCount(); ++i)
            if (!added.entries.GetAt(i).IsNull() && !GetRowsOfId(added.entries.GetAt(i)->GetUniqueID()).empty())
                ids.push_back(added.entries.GetAt(i)->GetUniqueID());
        if (!ids.empty())
            SelectEntriesById(ids, ids.front());
    }
    else
    {
        // The selection and the focus by id, taken while the rows still
        // name the old table's positions.
        SaveSelection();
        FillGroupTableFromHost();
        RefillWindow();
    }
    if (list && list->GetSafeHwnd())
        list->RedrawAll(FALSE);
}

void CFileListController::OnEntriesReplaced(CDirEntryPathMap* replaced)
{
    if (!replaced)
        return;
    // Every entry of the map, replaced or still pending.
    CDirRefTable gone;
    // The map is walked twice, once for its marked and once for its removed entries. Those listed
    // here are collected first and removed together, so the window is refilled once.
    for (DirEntryRefCountPtr e = replaced->GetFirstMarked(); !e.IsNull(); e = replaced->GetNextMarked())
        if (GetGroups().ContainsEntry(e))
            gone.Add(e);
    for (DirEntryRefCountPtr e = replaced->GetFirstRemoved(); !e.IsNull(); e = replaced->GetNextRemoved())
        if (GetGroups().ContainsEntry(e))
            gone.Add(e);
    if (gone.GetCount() == 0)
        return;
    // The window's rows name group positions: it is refilled with the table.
    RemoveEntries(gone);
    RefreshSelectionSummary();
}

void CFileListController::ClearForNewView()
{
    // Pieces of an earlier search no longer count.
    resultsArriving = FALSE;
    ForgetAllMarks();
    markedIds.clear();
    markKind = kMarkNone;
    GetGroups().RemoveAll();
    // The base's flat list is emptied along with the group table, so that no position still leads
    // to an entry of the old view.
    SetEntries(CDirRefTable());
    if (list && list->GetSafeHwnd())
        list->ClearList();
    else
        RebuildRowMap();
    // Shown until results arrive: OnSearchResults turns it off, and so does the notification of a
    // search that ended without any.
    ShowBusyIndicator(TRUE);
}

// Shows the pieces of a search as they come. For pieces A and B and then a final C, A empties the
// table and is shown, B and C are appended, and C lowers the flag, so that the next search starts
// by emptying the table again. A final call without results and without earlier pieces leaves an
// empty list.
void CFileListController::OnSearchResults(const CDirRefTable* results, BOOL final)
{
    // The selection by id, while the rows still name the table's positions.
    SaveSelection();
    // The first piece since the last final results, or final results with
    // no piece before them, replace what the list showed.
    const BOOL first = !resultsArriving;
    if (first)
    {
        ForgetAllMarks();
        GetGroups().RemoveAll();
    }
    ShowBusyIndicator(FALSE);
    if (final)
    {
        resultsComplete = TRUE;
        if (list && list->GetSafeHwnd())
            list->RefreshColumns(FALSE);
    }
    else
        resultsArriving = TRUE;
    // The results may be null; the window is still refilled, which shows an emptied table.
    if (results)
        AddToGroupTable(*results);
    RefillWindow();
    if (final)
    {
        // Each entry once, though it stands in several groups.
        CDirRefTable distinct;
        GetGroups().GetDistinctEntries(distinct);
        totalEntriesSize = 0;
        for (int i = 0; i < distinct.GetCount(); ++i)
        {
            double size = 0;
            // An entry that gives no size adds nothing to the total.
            if (!distinct.GetAt(i).IsNull() && distinct.GetAt(i)->GetFileSize(&size, /*loadPolicy=*/1))
                totalEntriesSize += static_cast<UINT64>(size);
        }
        if (list && list->GetSafeHwnd())
            list->RedrawAll(FALSE);
        // From here on the next results count as the first piece of a new search.
        resultsArriving = FALSE;
    }
}

// ---- list commands ---------------------------------------------------------------------------


BOOL CFileListController::NewFolder()
{
    // A new folder needs one definite place, so the command fails unless the view shows exactly
    // one filter folder.
    IBrowser* browser = GetHost();
    DirEntryRefCountPtr folder;
    if (!browser || !browser->GetSingleFilterFolder(&folder) || folder.IsNull() || !GetDataManager())
        return FALSE;
    std::u16string made;
    if (!fileops::CreateNewFolder(folder, &made, GetListWindowHandle()))
        return FALSE;
    const DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(made.c_str(), folder);
    if (entry.IsNull())
        return FALSE;
    CDirRefTable added;
    added.Add(entry);
    // The frames refill their lists from here.
    browser->EntriesAdded(folder, added, /*option=*/1);
    // Looked up after the host has announced the entry, since the row map learns of it through
    // that refill. Without a row the folder stays made, but no rename starts.
    const CSortedIntArray rows = GetRowsOfId(entry->GetUniqueID());
    if (list && list->GetSafeHwnd() && !rows.empty())
    {
        SelectEntriesById({entry->GetUniqueID()}, entry->GetUniqueID());
        list->SetEditRow(rows[0]);
        // Posted, so the edit begins once this command has returned to the message loop. The row
        // to edit is set beforehand.
        list->PostMessage(CAdvancedFileListCtrl::kStartRenameMessage);
    }
    return TRUE;
}

// ---- filling ------------------------------------------------------------------------------

void CFileListController::SetGroupedEntries(const CDirRefTable& listed, int groupField, int groupMode)
{
    // A new listing: what lies beside the files is looked at again.
    ForgetAllMarks();
    CGroupTable& table = GetGroups();
    table.RemoveAll();
    // Field and mode are set while the table is empty, so that each entry added afterwards is
    // placed by them. A negative field means no grouping.
    table.SetGroupField(groupField);
    table.SetGroupMode(groupMode);
    if (groupField < 0)
        table.AddEntriesUngrouped(listed);
    else
        for (int i = 0; i < listed.GetCount(); ++i)
            table.AddEntry(listed.GetAt(i));
    RefreshList();
}

// SaveSelection reads the rows through the group table. A caller that reorders the table therefore
// saves first and calls RefillWindow itself, as SortByColumn does.
void CFileListController::RefreshList()
{
    SaveSelection();
    RefillWindow();
}

// Brings all that is derived from the group table up to date, in a fixed order: entry list, row
// map, window rows, selection. The selection comes last because it finds its rows through the new
// map. It is taken from the pending record, which the caller must have filled or emptied before.
void CFileListController::RefillWindow()
{
    CDirRefTable flat;
    GetGroups().AppendAllEntries(flat);
    ResetThumbnailRequests();
    SetEntries(flat);
    RebuildRowMap();
    if (list && list->GetSafeHwnd())
    {
        // Taken before the fill, which replaces the rows that show which groups are collapsed.
        list->RememberCollapsedGroups();
        list->FillFromGroupTable(GetGroups());
    }
    FillTocPane();
    RestoreSelection(-1, FALSE);
}

// Row numbers have to match the window's. A grouped list counts a header row before each group,
// while in an ungrouped one the flat position is the row.
void CFileListController::RebuildRowMap()
{
    CGroupTable& table = GetGroups();
    if (table.IsGrouped())
        rowMap.Rebuild(table);
    else
    {
        CDirRefTable flat;
        table.AppendAllEntries(flat);
        rowMap.Rebuild(flat);
    }
}

// Empty when the id is not listed, and several rows when the entry stands in several groups. The
// result is a copy, so it outlasts a rebuild of the map.
CSortedIntArray CFileListController::GetRowsOfId(LONG id) const
{
    CSortedIntArray rows;
    rowMap.Lookup(static_cast<int>(id), rows);
    return rows;
}

// ---- items ---------------------------------------------------------------------------------

DirEntryRefCountPtr CFileListController::GetEntryAt(int group, int item)
{
    if (group < 0 || item < 0)
        return DirEntryRefCountPtr();
    return GetGroups().GetEntry(group, item);
}

// -1 stands for no entry, whether the position is negative or the table has nothing there.
LONG CFileListController::GetEntryId(int group, int item)
{
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    return entry.IsNull() ? -1 : entry->GetUniqueID();
}

BOOL CFileListController::GetEntryText(int group, int item, CWideString& out)
{
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    if (entry.IsNull())
        return FALSE;
    out = entry->GetDisplayName();
    return TRUE;
}

CWideString CFileListController::GetGroupName(int group)
{
    CWideString name;
    GetGroups().GetGroupName(group, name);
    return name;
}

BOOL CFileListController::IsGroupItemFolder(int group, int item)
{
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    return !entry.IsNull() && entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
}

BOOL CFileListController::GetGroupItemColumnText(int group, int item, int column, CWideString& out)
{
    out = CWideString();
    // Without options the column count is 0, so this range test also keeps the lock below from
    // being taken on missing options.
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    int32_t tag = -1;
    ListOptions().Lock()->GetColumnTag(column, tag);
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    if (entry.IsNull() || tag < 0)
        return FALSE;
    // The first column shows the display name whatever tag it carries; in the others only the name
    // tag does.
    if (column == 0 || tag == TagName)
    {
        out = entry->GetDisplayName();
        return out.GetLength() > 0;
    }
    return FormatEntryField(entry, tag, out);
}

// ---- columns -------------------------------------------------------------------------------

int CFileListController::GetColumnCount()
{
    return ListOptions().IsNull() ? 0 : ListOptions().Lock()->GetColumnCount();
}

CWideString CFileListController::GetColumnTitle(int column)
{
    // The tag stays -1 when there are no options or the column has none, and the title is then
    // empty. It is also empty without a metadata handler or a field for the tag.
    int32_t tag = -1;
    if (!ListOptions().IsNull())
        ListOptions().Lock()->GetColumnTag(column, tag);
    CMetadataHandler* handler = GetMetadataHandler();
    if (!handler || tag < 0)
        return CWideString();
    MetadataField* field = handler->GetTagField(static_cast<METADATA_TAG>(tag));
    return field ? field->GetDisplayName() : CWideString();
}

int CFileListController::GetColumnWidth(int column)
{
    return ListOptions().IsNull() ? CFileListOptions::kDefaultColumnWidth
                                  : ListOptions().Lock()->GetColumnWidth(column);
}

void CFileListController::SetColumnWidth(int column, int width)
{
    if (!ListOptions().IsNull())
        ListOptions().Lock()->SetColumnWidth(column, width);
}

int CFileListController::GetColumnFormat(int column)
{
    int32_t tag = -1;
    if (!ListOptions().IsNull())
        ListOptions().Lock()->GetColumnTag(column, tag);
    CMetadataHandler* handler = GetMetadataHandler();
    // Left alignment is the fallback wherever the tag, the handler or the field is missing.
    if (!handler || tag < 0)
        return kAlignLeft;
    MetadataField* field = handler->GetTagField(static_cast<METADATA_TAG>(tag));
    return field && field->IsRightAligned() ? kAlignRight : kAlignLeft;
}

int CFileListController::GetSortColumn()
{
    if (ListOptions().IsNull())
        return -1;
    int32_t index = -1;
    return ListOptions().Lock()->GetSortColumnIndex(index) ? index : -1;
}

BOOL CFileListController::GetShowGrid()
{
    // Without options the list's switches fall back to fixed answers: grid, sort highlight and
    // reverse order are off, full row select and click to rename are on.
    return !ListOptions().IsNull() && ListOptions().Lock()->showGrid != 0;
}

BOOL CFileListController::GetFullRowSelect()
{
    return ListOptions().IsNull() || ListOptions().Lock()->fullRowSelect != 0;
}

BOOL CFileListController::GetHighlightSortColumn()
{
    return !ListOptions().IsNull() && ListOptions().Lock()->highlightSortColumn != 0;
}

BOOL CFileListController::GetClickToRename()
{
    return ListOptions().IsNull() || ListOptions().Lock()->clickToRename != 0;
}

BOOL CFileListController::IsSortReverse()
{
    return !ListOptions().IsNull() && ListOptions().Lock()->sortReverse != 0;
}

void CFileListController::SortByColumn(int column)
{
    if (ListOptions().IsNull() || column < 0 || column >= GetColumnCount())
        return;
    int32_t tag = -1;
    {
        auto held = ListOptions().Lock();
        held->GetColumnTag(column, tag);
        // The current sort column is asked for before the field changes. A click on another column
        // sorts it forwards, a second click on it backwards, a third forwards again.
        if (column == GetSortColumn())
            held->sortReverse = held->sortReverse ? 0 : 1;
        else
        {
            held->SetSortFieldTag(tag);
            held->sortReverse = 0;
        }
    }
    // The selection is taken by entry while the rows still show the old
    // order, so that it follows its entries to their new rows.
    SaveSelection();
    GetGroups().SortGroupEntries(GetDataManager(), tag, IsSortReverse(), /*folderTestArgument=*/0, /*foldersFirst=*/1,
                                 /*useSortOrder=*/0, /*useCustomPositions=*/0, /*loadPolicy=*/1);
    RefillWindow();
    if (list && list->GetSafeHwnd())
        list->RefreshColumns(FALSE);
}

void CFileListController::SetViewStyle(int style)
{
    // The style is stored even when there is no window yet, and before the window is told to apply
    // it.
    if (!ListOptions().IsNull())
        ListOptions().Lock()->flStyle = style;
    if (!list || !list->GetSafeHwnd())
        return;
    // Changing the style lays the rows out anew, so the focused row is noted here and scrolled
    // back into view at the end.
    const int focusRow = list->GetFocusRow();
    list->ApplyViewStyle();
    if (style == kStyleDetails || style == kStyleDetailsWithThumbnails)
        list->RefreshColumns(TRUE);
    LayoutHeaderIcons();
    LayoutWrapper();
    if (focusRow >= 0)
        list->EnsureVisible(focusRow, FALSE);
}

void CFileListController::Resort()
{
    // Sorts by the stored field without touching it or the direction, unlike a click on a column.
    // With no options or no stored field the name is used.
    int32_t tag = -1;
    if (!ListOptions().IsNull())
        ListOptions().Lock()->GetSortFieldTag(tag);
    if (tag < 0)
        tag = TagName;
    // The selection is taken by entry while the rows still show the old
    // order, so that it follows its entries to their new rows.
    SaveSelection();
    GetGroups().SortGroupEntries(GetDataManager(), tag, IsSortReverse(), /*folderTestArgument=*/0, /*foldersFirst=*/1,
                                 /*useSortOrder=*/0, /*useCustomPositions=*/0, /*loadPolicy=*/1);
    RefillWindow();
    if (list && list->GetSafeHwnd())
        list->RefreshColumns(FALSE);
}

// ---- overlay icons ------------------------------------------------------------------------------

void CFileListController::ComputeOverlayPositions(int width, int height, OverlayPosition out[kOverlayPositionCount])
{
    // The switches bound to positions 1 to 12.
    static constexpr int kBound[kOverlayPositionCount] = {6, 5, 1, 2, 3, 4, 0, 8, 10, 11, 12, 13};
    constexpr int kTop = 3, kBottomRise = 20, kCorner = 20, kCornerInset = 4, kLeft = 4;
    // The top row has five equal slots with the icon centred in each, two pixels to the right. For
    // a width of 200 and a 16-pixel icon, say, s is 40 and x0 is 12 + 2 = 14, so the icons start
    // at 14, 54, 94, 134 and 174. In a narrow cell the centring term stops at 0.
    const int s = width / 5;
    const int x0 = std::max(0, (s - kOverlayIconSize) / 2) + 2;
    auto at = [](int x, int y) { return RECT{x, y, x + kOverlayIconSize, y + kOverlayIconSize}; };
    const int bottom = height - kBottomRise;
    // Positions 1 and 2 have the same rectangle, and so do 9 and 12. Position 8 is tied to the
    // right edge and the others to the left, so their distance changes with the cell width.
    const RECT rects[kOverlayPositionCount] = {
        at(x0, kTop),         at(x0, kTop),         at(x0 + s, kTop),     at(x0 + 2 * s, kTop),
        at(x0 + 3 * s, kTop), at(x0 + 4 * s, kTop), at(x0 + 3 * s, bottom),
        RECT{width - kCorner, bottom, width - kCornerInset, height - kCornerInset},
        at(kLeft, bottom),    at(x0 + s, bottom),   at(x0 + 2 * s, bottom), at(kLeft, bottom),
    };
    for (int i = 0; i < kOverlayPositionCount; ++i)
        out[i] = OverlayPosition{kBound[i], rects[i]};
}

SIZE CFileListController::GetOverlayCellSize()
{
    int w = 0, h = 0;
    GetThumbSize(w, h);
    CThumbnail painter;
    painter.SetLayout(ThumbnailLayout{.settings = this});
    // The edge is needed on both sides: a thumbnail of 100 by 80 with an edge of 6 gives a cell of
    // 112 by 92.
    const int edge = painter.Border(w, h) + painter.Margin(w, h);
    return SIZE{w + 2 * edge, h + 2 * edge};
}

void CFileListController::LayoutHeaderIcons()
{
    // Worked out from the current thumbnail size, so painting and clicking both call it first and
    // agree on where the icons are.
    const SIZE cell = GetOverlayCellSize();
    ComputeOverlayPositions(cell.cx, cell.cy, overlayPositions);
}

BOOL CFileListController::IsOverlaySwitchOn(int overlay)
{
    COptions* options = GetOptionsStore();
    if (!options)
        return FALSE;
    return options->GetThumbnailOptions().Lock()->GetOverlay(overlay) != 0;
}

namespace
{
// A value of the entry's, read by the load policy, that is there and not
// zero (or not empty).
bool ReportsValue(const DirEntryRefCountPtr& entry, int field, int loadPolicy)
{
    MetadataValue value;
    if (!entry->GetMetadataValue(field, value, loadPolicy, /*followMode=*/1) || !value.IsValid())
        return false;
    // The number is tried first, so a numeric zero counts as nothing to report even though it
    // would format as text. A value that is no number counts when its text is not empty.
    double number = 0;
    if (value.GetNumber(&number))
        return number != 0;
    CWideString text;
    return value.Format(text) && text.GetLength() > 0;
}

// The auto-rotate state the entry reports at the load policy.
int AutoRotateState(const DirEntryRefCountPtr& entry, int loadPolicy)
{
    MetadataValue value;
    double number = 0;
    if (!entry->GetMetadataValue(TagThumbnailRotated, value, loadPolicy, /*followMode=*/1) || !value.IsValid() ||
        !value.GetNumber(&number))
        return 0;
    return static_cast<int>(number);
}

bool IsPictureEntry(const DirEntryRefCountPtr& entry)
{
    // This rules out folders and archives only; any other file passes, whether it is an image or
    // not.
    return !entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
}
} // namespace

BOOL CFileListController::GetEntryMarks(LONG id, EntryMarks& out) const
{
    // The marks are copied out under the lock, so the caller can use them while another thread
    // changes the map. When there are none, the output stays as the caller set it.
    std::lock_guard<std::mutex> held(marksLock);
    const auto found = marks.find(id);
    if (found == marks.end())
        return FALSE;
    out = found->second;
    return TRUE;
}

void CFileListController::ForgetAllMarks()
{
    std::lock_guard<std::mutex> held(marksLock);
    marks.clear();
}

// Loads an entry's marks once and tells whether its cell needs painting again. The lock is held
// for the look into the map and for the store, not while the catalog is read, so painting does not
// wait for that. An id already in the map returns false at once; EntriesChanged erases it to have
// it loaded again.
bool CFileListController::LoadEntryMarks(const DirEntryRefCountPtr& entry)
{
    const LONG id = entry->GetUniqueID();
    {
        std::lock_guard<std::mutex> held(marksLock);
        if (marks.count(id))
            return false;
    }
    // The values the marks show come into memory from the catalog, where
    // painting reads them.
    int rating = 0;
    entry->GetRating(&rating, kMarksLoadPolicy);
    CAsset* asset = entry->GetAsset();
    const bool tagged = asset && asset->IsTagged(AccessCatalog);
    bool values = false;
    // The call stands to the left of the "or" on purpose: each field has to be read to bring it
    // into memory. The other way round, the first value found would skip the rest.
    for (const int field : {kGpsLatitudeField, int(TagDeveloped), int(TagEdited), int(TagCaption), int(TagKeywords),
                            int(TagThumbnailRotated)})
        values = ReportsValue(entry, field, kMarksLoadPolicy) || values;
    EntryMarks found;
    found.offline = entry->IsOnOfflineMedia() != FALSE;
    found.excluded = entry->IsExcluded(FALSE, FALSE) != FALSE;
    // Audio is asked about only for entries that are neither folders nor archives and have an
    // asset.
    found.audio = asset && IsPictureEntry(entry) && asset->HasAudioFile(nullptr);
    // The catalog's categories of the entry (their names need not format).
    MetadataValue categories;
    std::vector<MetadataCategoryEntry> assigned;
    found.categories = asset && asset->GetCategories(categories) && categories.GetCategories(assigned) &&
                       !assigned.empty();
    // Anything that is not an image gets the icon of its type, and the icon index is fetched here
    // so that painting need not look it up.
    found.typeIcon = !entry->IsImage();
    if (found.typeIcon)
        found.iconIndex = entry->GetIconIndex(/*openState=*/FALSE, /*skipShortcut=*/FALSE);
    {
        std::lock_guard<std::mutex> held(marksLock);
        marks[id] = found;
    }
    // Cells painted before show none of these yet.
    return found.offline || found.excluded || found.audio || found.categories || found.typeIcon || tagged || values ||
           (rating >= 1 && rating <= 5);
}

// Throws away what is known of the entries and asks for it again. Erasing the marks comes before
// the repaint request, so a repaint does not show the stale ones; until they are loaded again the
// icons that depend on them are absent.
void CFileListController::EntriesChanged(const CDirRefTable& changed)
{
    for (int i = 0; i < changed.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = changed.GetAt(i);
        if (entry.IsNull())
            continue;
        {
            std::lock_guard<std::mutex> held(marksLock);
            marks.erase(entry->GetUniqueID());
        }
        RefreshItemById(entry->GetUniqueID());
    }
    // The fetch thread walks the visible cells again and loads their marks
    // (the same request as the last one would not wake it).
    ResetThumbnailRequests();
    RequestVisibleThumbnails();
}

void CFileListController::DrawOverlayIcons(int group, int item, HDC dc, POINT origin, BOOL selected)
{
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    if (entry.IsNull() || !AreOverlaysShown())
        return;
    LayoutHeaderIcons();
    // Only what is in memory is read here: the values at the overlays' load
    // policy, the rest from the marks the fetch thread loaded.
    EntryMarks known;
    // When the marks are not loaded yet, the record keeps its initial values.
    GetEntryMarks(entry->GetUniqueID(), known);
    HDC source = CreateCompatibleDC(dc);
    auto drawWith = [&](int position, int bitmap, BYTE alpha) {
        // A reference into the cache, so a bitmap loaded here is kept for later cells. A failed
        // load leaves the slot null: the icon is skipped and the load is tried again next time.
        HBITMAP& loaded = overlayBitmaps[bitmap];
        if (!loaded)
            loaded = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kOverlayBitmaps[bitmap]));
        if (!loaded)
            return;
        const RECT& r = GetOverlayPosition(position).rect;
        // The previous bitmap is selected back after drawing. A bitmap can be held by one device
        // context at a time, and these are used again for every cell.
        HGDIOBJ old = SelectObject(source, loaded);
        // The last member is 0, so the bitmap's own pixels carry no transparency and the one alpha
        // value applies to the whole icon.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
        AlphaBlend(dc, origin.x + r.left, origin.y + r.top, kOverlayIconSize, kOverlayIconSize, source, 0, 0,
                   kOverlayIconSize, kOverlayIconSize, blend);
        SelectObject(source, old);
    };
    const BYTE alpha = selected ? kOverlayAlphaSelected : kOverlayAlphaNormal;
    auto draw = [&](int position, int bitmap) { drawWith(position, bitmap, alpha); };
    auto reports = [&](int field) { return ReportsValue(entry, field, kOverlayLoadPolicy); };
    const bool picture = IsPictureEntry(entry);
    if (IsOverlaySwitchOn(kOverlayOffline) && known.offline)
        draw(kOfflinePosition, kBitmapOffline);
    if (IsOverlaySwitchOn(kOverlayExcluded) && known.excluded)
        draw(kExcludedPosition, kBitmapExcluded);
    if (IsOverlaySwitchOn(kOverlayCategory) && known.categories)
        draw(kCategoryPosition, kBitmapCategory);
    if (IsOverlaySwitchOn(kOverlayGeotagged) && reports(kGpsLatitudeField))
        draw(kGeotaggedPosition, kBitmapGeotagged);
    if (IsOverlaySwitchOn(kOverlayAudio) && picture && known.audio)
        draw(kAudioPosition, kBitmapAudio);
    int rating = 0;
    // The rating bitmaps come first in the table: ratings 1 to 5 use the bitmaps 0 to 4. An
    // unrated entry, or one out of range, shows none.
    if (IsOverlaySwitchOn(kOverlayRatings) && entry->GetRating(&rating, kOverlayLoadPolicy) && rating >= 1 &&
        rating <= 5)
        draw(kRatingPosition, rating - 1);
    if (IsOverlaySwitchOn(kOverlayIcon) && known.typeIcon && known.iconIndex >= 0)
    {
        const RECT& r = GetOverlayPosition(kTypeIconPosition).rect;
        ImageList_Draw(win::SystemImageList(/*small=*/true), known.iconIndex, dc, origin.x + r.left, origin.y + r.top,
                       ILD_TRANSPARENT);
    }
    if (IsOverlaySwitchOn(kOverlayMetadata) && (reports(TagCaption) || reports(TagKeywords)))
        draw(kMetadataPosition, kBitmapMetadata);
    // An excluded entry shows no tag icon at all. For the others the untagged icon needs its own
    // switch besides the tag switch.
    if (picture && IsOverlaySwitchOn(kOverlayTagged) && !known.excluded)
    {
        const bool tagged = entry->GetAsset() && entry->GetAsset()->IsTagged(kOverlayLoadPolicy);
        if (tagged)
            draw(kTagPosition, kBitmapTagged);
        else if (IsOverlaySwitchOn(kOverlayUntagged))
            draw(kTagPosition, kBitmapUntagged);
    }
    if (IsOverlaySwitchOn(kOverlayDeveloped) && reports(TagDeveloped))
        draw(kDevelopedPosition, kBitmapDeveloped);
    if (IsOverlaySwitchOn(kOverlayEdited) && reports(TagEdited))
        drawWith(kEditedPosition, kBitmapEdited, kOverlayAlphaSelected);
    // Entries here are never linked to a source entry of their own, so the
    // auto-rotate mark is always the unlinked one.
    if (picture && IsOverlaySwitchOn(kOverlayAutoRotate) &&
        AutoRotateState(entry, kOverlayLoadPolicy) == kAutoRotated)
        draw(kAutoRotatePosition, kBitmapAutoRotate);
    DeleteDC(source);
}

// Finds the overlay icon under the pointer and activates it; 0 means that the click was not taken.
// The origin is the cell's corner, and both it and the point are in client coordinates.
int CFileListController::OnOverlayClick(int group, int item, POINT origin, POINT point, int flag)
{
    if (!AreOverlaysShown() || !IsThumbnailStyle())
        return 0;
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    if (entry.IsNull())
        return 0;
    LayoutHeaderIcons();
    constexpr int kClickablePositions = 9, kTagOverlay = 8, kTagRotate = 10;
    // Positions above 9 do not react to clicks. Where two positions share a place, the lower one
    // whose switch is on takes the click.
    for (int position = 1; position <= kClickablePositions; ++position)
    {
        const OverlayPosition& p = GetOverlayPosition(position);
        RECT r = p.rect;
        // The stored rectangles are relative to the cell; the copy is moved, so the shared
        // positions stay as they are.
        OffsetRect(&r, origin.x, origin.y);
        if (!PtInRect(&r, point) || !IsOverlaySwitchOn(p.overlay))
            continue;
        const bool tagged = entry->GetAsset() && entry->GetAsset()->IsTagged(AccessDefault);
        // With the untagged switch off, an untagged entry shows no icon here, so there is nothing
        // to click.
        if (p.overlay == kTagOverlay && !IsOverlaySwitchOn(kOverlayUntagged) && !tagged)
            return 0;
        // A plain click acts on the switches 8 and 10 only, which sit at positions 8 and 9. A
        // non-zero flag makes every clickable icon act.
        if (flag || p.overlay == kTagOverlay || p.overlay == kTagRotate)
        {
            POINT screen = point;
            if (const HWND window = GetListWindowHandle())
                ClientToScreen(window, &screen);
            return ActivateEntry(p.overlay, entry, screen, flag);
        }
        return 0;
    }
    return 0;
}

// ---- selection across refills ----------------------------------------------------------------

void CFileListController::SaveSelection(SelectionRecord* record)
{
    // Without a record of the caller's own, the selection goes into the pending one, which the
    // next refill restores.
    SelectionRecord& into = record ? *record : pending;
    // Reset before the window is checked, so that a list without a window leaves an invalid record
    // and not an older selection.
    into = SelectionRecord{};
    if (!list || !list->GetSafeHwnd())
        return;
    into.valid = TRUE;
    int group = -1, item = -1;
    // A focus on a group header has no item and leaves the focus id unset.
    if (list->GetFocusedItem(group, item) >= 0 && item >= 0)
        into.focusId = GetEntryId(group, item);
    for (int row : list->m_selected)
        if (list->GetRowItem(row, group, item))
            into.ids.insert(GetEntryId(group, item));
}

void CFileListController::RestoreSelection(LONG focusId, BOOL merge)
{
    // A merge takes the saved record in place of the pending one, but only when that record is
    // valid.
    if (merge && saved.valid)
        pending = saved;
    if (!list || !list->GetSafeHwnd())
        return;
    // With nothing to restore, the two messages are still posted, so the selection and the
    // painting are brought up to date after a refill.
    if (!pending.valid || (pending.ids.empty() && pending.focusId < 0))
    {
        list->PostMessage(CAdvancedFileListCtrl::kSelectionMessage, static_cast<WPARAM>(-1), 1);
        list->PostMessage(CAdvancedFileListCtrl::kRepaintListMessage);
        return;
    }
    // A focus id given by the caller goes before the recorded one.
    const LONG focus = focusId >= 0 ? focusId : pending.focusId;
    list->ClearSelection();
    // An id that is no longer listed has no rows and drops out here. One that stands in several
    // groups is selected in each of them.
    for (LONG id : pending.ids)
        for (int row : GetRowsOfId(id))
            list->SelectItem(row, FALSE, FALSE);
    const CSortedIntArray focusRows = GetRowsOfId(focus);
    // The first row of the focused entry takes the focus and also becomes the anchor from which a
    // later range selection extends.
    if (!focusRows.empty())
    {
        list->SetFocusItem(focusRows.front());
        list->SetAnchor(focusRows.front());
        list->EnsureVisible(focusRows.front(), FALSE);
    }
    list->InvalidateChangedRows();
    list->PostMessage(CAdvancedFileListCtrl::kSelectionMessage, static_cast<WPARAM>(-1), 1);
    list->PostMessage(CAdvancedFileListCtrl::kRepaintListMessage);
}

// ---- the window's requests ---------------------------------------------------------------------

void CFileListController::RequestGroupThumbnails(const std::vector<IntTriple_tag>& runs, int capacity)
{
    GetRequests().PostRangesRequest(runs, capacity);
}

void CFileListController::RefreshSelectionSummary()
{
    ++selectionSummaries;
    CDirRefTable chosen;
    GetSelectedEntries(chosen);
    // Computed from the distinct entries, so an entry selected in two groups counts once. An empty
    // selection is passed on as well, which takes away what an earlier one allowed.
    selectionProperties.Compute(chosen);
    // The view pane previews the focused item.
    if (viewPane)
    {
        const DirEntryRefCountPtr focused = GetFocusedEntry();
        // With nothing focused the path is empty and the pane is told so; it does not go on
        // showing the last item.
        const CWideString path = focused.IsNull() ? CWideString() : focused->GetPath(/*followShortcut=*/FALSE);
        viewPane->SetCurrentItem(CString(path.GetText() ? path.GetText() : u""));
    }
}

int CFileListController::GetItemCount(int all)
{
    return GetGroups().GetTotalEntryCount(all ? TRUE : FALSE);
}

int CFileListController::GetVisibleRanges(CVisibleRangeArray& ranges, int refresh)
{
    (void)refresh;
    return list ? list->TakeVisibleRanges(ranges) : 0;
}

void CFileListController::RequestVisibleThumbnails()
{
    // Posted, so the window handles it on its own thread after the messages already waiting.
    if (list && list->GetSafeHwnd())
        list->PostMessage(CAdvancedFileListCtrl::kVisibleRowsMessage);
}

void CFileListController::RefreshItemById(LONG id)
{
    // The fetch thread: the row map belongs to the window's thread.
    const HWND window = GetListWindowHandle();
    if (window && IsWindow(window))
        PostMessageW(window, CAdvancedFileListCtrl::kRefreshEntryMessage, 0, static_cast<LPARAM>(id));
}

int CFileListController::GetSelectedEntries(CDirRefTable& out)
{
    if (!list || !list->GetSafeHwnd())
        return 0;
    // Entries are appended in row order and the output is not emptied first. The set keeps a
    // second row of the same entry from adding it again.
    std::set<LONG> seen;
    int added = 0;
    int group = -1, item = -1;
    for (int row : list->m_selected)
    {
        if (!list->GetRowItem(row, group, item))
            continue;
        DirEntryRefCountPtr entry = GetEntryAt(group, item);
        if (entry.IsNull() || !seen.insert(entry->GetUniqueID()).second)
            continue;
        out.Add(entry);
        ++added;
    }
    return added;
}

void CFileListController::RemoveEntries(const CDirRefTable& gone)
{
    // Works with ids, so an entry is found by identity wherever it stands. The new focus is chosen
    // while positions still mean the old list; the table, the entry list, the row map and the
    // window follow, and the selection comes last.
    std::set<LONG> goneIds;
    for (int i = 0; i < gone.GetCount(); ++i)
        goneIds.insert(gone.GetAt(i)->GetUniqueID());
    {
        std::lock_guard<std::mutex> held(marksLock);
        for (const LONG id : goneIds)
            marks.erase(id);
    }
    auto isGone = [&](int position) {
        DirEntryRefCountPtr entry = GetEntry(position);
        return entry.IsNull() || goneIds.count(entry->GetUniqueID()) != 0;
    };
    // The focus moves by flat positions: the first item after it that
    // stays (the next group's first when a group's last went), else the
    // last before it.
    const int count = CFileListControllerBase::GetItemCount(/*all=*/1);
    const int focus = list && list->GetSafeHwnd() ? list->GetFocusIndex() : -1;
    // Of five items with the focus on position 2, removing 2 and 3 moves it to 4; if 4 goes too,
    // it moves to 1. The entry is fetched on the next line, before the positions shift.
    const int newFocus = FocusAfterDeletion(focus, count, isGone);
    DirEntryRefCountPtr focusEntry = newFocus >= 0 ? GetEntry(newFocus) : DirEntryRefCountPtr();
    SelectionRecord keep;
    SaveSelection(&keep);
    // The removed ids leave the record, so that only the entries that stay are selected again.
    for (LONG id : goneIds)
        keep.ids.erase(id);
    keep.focusId = focusEntry.IsNull() ? -1 : focusEntry->GetUniqueID();
    GetGroups().RemoveEntries(gone);
    pending = keep;
    CDirRefTable flat;
    GetGroups().AppendAllEntries(flat);
    SetEntries(flat);
    RebuildRowMap();
    if (list && list->GetSafeHwnd())
    {
        list->RememberCollapsedGroups();
        list->FillFromGroupTable(GetGroups());
        // With no item left to focus, the window's focus is cleared. If the whole selection went,
        // the newly focused item becomes selected, so the list does not lose its selection.
        if (keep.focusId < 0)
            list->SetFocusItem(-1);
        else if (keep.ids.empty())
            keep.ids.insert(keep.focusId);
    }
    // Set again because the focused id may have been added to the record since.
    pending = keep;
    RestoreSelection(-1, FALSE);
}

// ---- dragging inside the list, drops ---------------------------------------------------------

BOOL CFileListController::AllowsManualOrder()
{
    // The host decides when there is one. Without it, an ungrouped list allows its own order.
    if (IBrowser* browser = GetHost())
        return browser->AllowsManualOrder() != 0;
    return !GetGroups().IsGrouped();
}

void CFileListController::BeginDrag()
{
    // The drag runs its own message loop until the drop, so this could be entered again meanwhile;
    // the flag prevents that.
    if (dragging || !list || !list->GetSafeHwnd())
        return;
    dragging = TRUE;
    insertRow = drawnRow = -1;
    insertSide = drawnSide = kInsertBefore;
    std::vector<std::u16string> paths;
    // The dragged entries travel in one data object; the table outlives it.
    CDirRefTable dragged;
    auto* object = new DirEntriesDataObject;
    // The selected paths, the entries and the data object all have to be ready, or no drag starts;
    // the object is released either way.
    if (!list->m_selected.empty() && GetSelectedShellPaths(paths) && GetSelectedEntries(dragged) > 0 &&
        object->SetDirEntries(&dragged, /*allowShellObject=*/TRUE))
    {
        if (IBrowser* host = GetHost())
            host->AnnounceKinds47And46();
        dragStart = list->GetPressPoint();
        // While this is set, DragOverOwnList treats the drag as one from this very list.
        draggingHere = TRUE;
        droppedHere = FALSE;
        const DWORD effect = win::DoDragDrop(list->GetSafeHwnd(), object, object->GetOkEffects());
        draggingHere = FALSE;
        EraseInsertMark();
        // This flag was cleared before the drag and tells where it ended. A drop elsewhere is
        // reported with its effect, while one in this list may move the selection.
        if (!droppedHere)
            OnFilesDraggedOut(effect);
        else if (insertRow >= 0 && AllowsManualOrder())
            MoveSelectionTo(std::min(list->m_rowCount, insertRow + insertSide));
        insertRow = -1;
    }
    // The object is reference counted: giving up this reference, not deleting it, lets another
    // holder finish with it.
    object->Release();
    dragging = FALSE;
}

int CFileListController::DragOverOwnList(POINT client)
{
    if (!draggingHere || !list || !AllowsManualOrder())
        return kDropNone;
    const int mode = list->GetViewMode();
    // In these two modes the items lie below one another, so the vertical half of a row decides
    // the side; in the others the horizontal half does.
    const bool details = mode == 1 || mode == 4;
    const int zone = details ? kDragDeadZoneDetails : kDragDeadZone;
    // The pointer has to leave the zone around the press point on at least one axis, so a slight
    // slip does not reorder anything.
    if (std::abs(client.x - dragStart.x) <= zone && std::abs(client.y - dragStart.y) <= zone)
        return kDropNone;
    CPoint at(client);
    int row = -1, kind = 0, part = 0;
    list->CGroupingListCtrl::HitTest(at, row, kind, part, FALSE);
    if (row >= 0 && kind == kRowItem)
    {
        CRect r;
        list->GetRowRect(row, r, TRUE);
        insertRow = row;
        insertSide = (details ? client.y > r.CenterPoint().y : client.x > r.CenterPoint().x) ? kInsertAfter
                                                                                                : kInsertBefore;
    }
    else
    {
        // Beside the items, the mark goes after the end of the line the pointer is in.
        insertRow = list->GetLineEndAt(CPoint(client));
        insertSide = kInsertAfter;
    }
    // Redrawn only when the place changes, which avoids flicker. The old mark is erased first,
    // because erasing needs the row and side it was drawn with.
    if (insertRow != drawnRow || insertSide != drawnSide)
    {
        EraseInsertMark();
        list->DrawInsertMarker(insertRow, /*erase=*/FALSE, insertSide == kInsertAfter);
        drawnRow = insertRow;
        drawnSide = insertSide;
    }
    return kDropMove;
}

void CFileListController::DragLeave()
{
    EraseInsertMark();
    // Without an insert row, BeginDrag moves nothing should the drag end outside.
    insertRow = -1;
    FilesDragLeft();
    dragOverList = FALSE;
    rightButtonDrag = FALSE;
    pointEffects = 0;
    if (dropHandler)
        dropHandler->OnDragLeave();
}

void CFileListController::EraseInsertMark()
{
    // The drawn row is reset even without a window, so calling this twice erases once.
    if (drawnRow >= 0 && list && list->GetSafeHwnd())
        list->DrawInsertMarker(drawnRow, /*erase=*/TRUE, drawnSide == kInsertAfter);
    drawnRow = -1;
}

// Moves the selected entries as one block, keeping their order. In A B C D E with B and D selected
// and position 4, removing D lowers the position to 3 and removing B to 2; the block goes into A C
// E there and gives A C B D E. A grouped table is refused, as the order covers a single group.
BOOL CFileListController::MoveSelectionTo(int position)
{
    CGroupTable& table = GetGroups();
    if (table.IsGrouped() || !list || !list->GetSafeHwnd() || list->m_selected.empty())
        return FALSE;
    constexpr int kListGroup = 0;
    // The selection by id, before the rows change under it.
    SelectionRecord kept;
    SaveSelection(&kept);
    std::vector<int> chosen;
    for (int row : list->m_selected)
        if (const int p = list->PositionOfRow(row); p >= 0)
            chosen.push_back(p);
    std::sort(chosen.begin(), chosen.end());
    std::vector<DirEntryRefCountPtr> moving;
    // Walking from the last to the first keeps the positions still to be removed valid. Inserting
    // at the front of the block restores the original order.
    for (auto p = chosen.rbegin(); p != chosen.rend(); ++p)
    {
        moving.insert(moving.begin(), table.GetEntry(kListGroup, *p));
        table.RemoveEntryAt(kListGroup, *p);
        if (*p < position)
            --position;
    }
    // The table is shorter by now, so the position is brought back into its range before the block
    // goes in.
    position = std::clamp(position, 0, table.GetGroupEntryCount(kListGroup, TRUE));
    for (size_t k = 0; k < moving.size(); ++k)
        table.InsertEntry(kListGroup, position + static_cast<int>(k), moving[k]);
    // The new order becomes the entries' own: each its 1-based place.
    const int count = table.GetGroupEntryCount(kListGroup, TRUE);
    for (int i = 0; i < count; ++i)
        if (DirEntryRefCountPtr e = table.GetEntry(kListGroup, i); !e.IsNull())
            e->SetCustomPosition(i + 1);
    RefreshList();
    // RefreshList has just saved the selection through rows that no longer matched the table, so
    // the record taken at the start replaces it.
    pending = kept;
    RestoreSelection(/*focusId=*/-1, /*merge=*/FALSE);
    if (IBrowser* browser = GetHost())
        browser->ApplyCustomOrder();
    return TRUE;
}

BOOL CFileListController::DropRating(POINT client, int rating)
{
    CDirRefTable entries;
    // Returning before the watch is stopped keeps stop and start in pairs.
    if (!DropEntriesAt(client, entries))
        return FALSE;
    IBrowser* host = GetHost();
    // Watching is stopped while the ratings are written, so these writes are not noticed as
    // outside changes, and it starts again once they are done.
    if (host)
        host->StopWatchingFolders();
    SetRating(rating, entries);
    if (host)
        host->StartWatchingFolders();
    DropFeedback(kDropFeedbackRating);
    return TRUE;
}

BOOL CFileListController::DropCategories(POINT client, const std::vector<INT64>& categoryIds)
{
    CDirRefTable entries;
    if (!DropEntriesAt(client, entries))
        return FALSE;
    IBrowser* host = GetHost();
    if (host)
        host->StopWatchingFolders();
    // The categories are assigned one after another within a single pause of the folder watch.
    for (const INT64 id : categoryIds)
        AssignCategoryToEntries(id, entries);
    if (host)
        host->StartWatchingFolders();
    DropFeedback(kDropFeedbackCategories);
    return TRUE;
}

BOOL CFileListController::DropEntriesAt(POINT client, CDirRefTable& entries)
{
    if (!list || !list->GetSafeHwnd())
        return FALSE;
    CPoint at(client);
    int row = -1, kind = 0, part = 0;
    list->CGroupingListCtrl::HitTest(at, row, kind, part, FALSE);
    int group = -1, item = -1;
    // Only an item can take the drop; a group header or empty space gives FALSE.
    if (row < 0 || kind != kRowItem || !list->GetRowItem(row, group, item))
        return FALSE;
    DirEntryRefCountPtr target = GetEntryAt(group, item);
    if (target.IsNull())
        return FALSE;
    // A drop on a selected item applies to the whole selection, a drop on any other item to that
    // one alone, leaving the selection out of it.
    if (list->m_rows[row].state & GLIS_SELECTED)
        GetSelectedEntries(entries);
    else
        entries.Add(target);
    return TRUE;
}

// Returns how many entries really changed. Of three entries, where one already has the rating and
// one is a folder, the result is 1. A rating outside 0 to 5 changes nothing.
int CFileListController::SetRating(int rating, const CDirRefTable& entries)
{
    constexpr int kLowestRating = 0, kHighestRating = 5;
    if (rating < kLowestRating || rating > kHighestRating)
        return 0;
    int changed = 0;
    CDirRefTable rated;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull() || e->IsExcluded(FALSE, FALSE) ||
            e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) || !e->GetAsset())
            continue;
        int now = -1;
        // An entry that already has the rating is not written again and is not announced.
        if (e->GetRating(&now, /*loadPolicy=*/1) && now == rating)
            continue;
        if (e->GetAsset()->SetRating(rating, AccessDefault, /*noMark=*/false))
        {
            ++changed;
            rated.Add(e);
        }
    }
    if (changed > 0)
    {
        // The host hears of all the changed entries in one call, and not at all when there were
        // none.
        if (IBrowser* browser = GetHost())
            browser->EntriesModified(rated);
        if (list && list->GetSafeHwnd())
            list->RedrawAll(FALSE);
    }
    return changed;
}

// ---- thumbnail size ------------------------------------------------------------------------------

void CFileListController::StepThumbSize(BOOL grow)
{
    if (!sizeControl || !sizeControl->GetSafeHwnd())
        return;
    if (grow)
        sizeControl->StepLarger(CBaseThumbSizeCtrl::kZoomStep);
    else
        sizeControl->StepSmaller(CBaseThumbSizeCtrl::kZoomStep);
}

void CFileListController::OnThumbSizeChanged(BOOL committed)
{
    if (!list || !list->GetSafeHwnd())
        return;
    list->UpdateCellSize();
    // While the size is still moving, the cells are only resized and redrawn; thumbnails are asked
    // for once it is settled.
    list->RedrawAll(FALSE);
    if (committed)
        RequestVisibleThumbnails();
}

// ---- the information tip with a picture -------------------------------------------------------------

namespace
{
// The picture of a tip: decoded into the square, never enlarged; the
// embedded one first when asked for.
HBITMAP TipPicture(const DirEntryRefCountPtr& entry, bool embeddedFirst, int side)
{
    constexpr int kDecodeWhole = 1;
    constexpr int kDecodeEmbedded = 4;
    constexpr DWORD kOpenWithoutPrompts = 0x2;
    std::unique_ptr<Image> image(entry->OpenImage(kOpenWithoutPrompts));
    if (!image)
        return nullptr;
    ImageLoadOptions options;
    options.maxWidth = options.maxHeight = side;
    options.mode = embeddedFirst ? kDecodeEmbedded : kDecodeWhole;
    // A load counts only when the first page was really decoded. If the embedded picture fails
    // this test, the image is unloaded and decoded whole.
    bool loaded = image->Load(options) && image->IsPageDecoded(0);
    if (!loaded && embeddedFirst)
    {
        image->Unload(true);
        options.mode = kDecodeWhole;
        loaded = image->Load(options) && image->IsPageDecoded(0);
    }
    CDIBPtr picture = loaded ? image->GetPageDIB(0) : CDIBPtr();
    CDIBPtr fitted;
    if (picture.IsNull() || !ScaleImageToFit(picture, side, side, /*squareSize=*/0, /*square=*/false, fitted) ||
        fitted.IsNull())
        return nullptr;
    // The new bitmap outlives the image and the scaled copy; it is passed on to the caller.
    return fitted->CreateHBITMAP();
}
} // namespace

BOOL CFileListController::ShowItemTipWithPreview(int item, POINT screen, const WCHAR* text, HWND window)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    if (entry.IsNull() || ListOptions().IsNull())
        return FALSE;
    int showThumbs = 0, animate = 0, autoHide = 0, embedded = 0;
    {
        // The switches are copied under the lock, which is released before the slow work of
        // opening and decoding the picture.
        auto held = ListOptions().Lock();
        showThumbs = held->showTipThumbs;
        animate = held->useAnimations;
        autoHide = held->autoHideInfoTips;
        embedded = held->useEmbeddedThumbnails;
    }
    int thumbWidth = 0, thumbHeight = 0;
    GetThumbSize(thumbWidth, thumbHeight);
    // A picture in the tip is of use only where the view shows no thumbnails or shows them smaller
    // than the limit.
    const bool wanted = showThumbs && (!IsThumbnailStyle() || thumbWidth < kLeastTiplessThumbWidth);
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        // A shortcut shows the picture of what it leads to. If the target cannot be found, the
        // shortcut's own entry is kept.
        if (!target.IsNull())
            entry = target;
    }
    if (!wanted || entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        return FALSE;
    // This may be null when the picture cannot be decoded; the tip is shown all the same.
    HBITMAP preview = TipPicture(entry, embedded != 0, kTipPictureSide);
    // The tip window is made on first use and kept for later tips until the destructor takes it
    // down.
    if (!infoTips)
        infoTips = std::make_unique<CThumbnailInfoTips>(AfxGetInstanceHandle(), nullptr);
    return infoTips->ShowTip(CString(text ? text : u""), entry, screen, autoHide, /*withPreview=*/TRUE, /*showText=*/TRUE, animate, window,
                             preview);
}

void CFileListController::HideInfoTip()
{
    if (infoTips)
        infoTips->HideTip();
}
