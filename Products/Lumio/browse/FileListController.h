// CFileListController: the model and controller of the browser's file list.
// It keeps the entries in a group table (one entry may stand in several
// groups), creates and owns the advanced list window (CAdvancedFileListCtrl),
// keeps the selection across refills by entry id, keeps the row map (for
// each entry id the rows that show it) and answers the window's questions
// about an item by group and item index. Its fetch thread walks the visible
// runs of groups the window hands over (the grouped walk).
//
// Threads: everything runs on the user-interface thread except the base's
// fetch thread, which reads the group table under the table's own lock and
// reports a new picture by posting the entry id to the window
// (RefreshItemById); the window resolves the rows on its own thread.
#pragma once

#include "Common/items/SelectionProperties.h"
#include "Common/foundation/Observer.h"
#include "Products/Lumio/browse/DropMenu.h"
#include "Products/Lumio/browse/DropTargetHandler.h"
#include "Products/Lumio/browse/EntryKeyMap.h"
#include "Products/Lumio/browse/FileListControllerBase.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

class CAdvancedFileListCtrl;
class CAFLTOCPane;
class CThumbnailInfoTips;
class CSelectiveBrowsingPane;
class CBaseThumbSizeCtrl;
class CFileListToolBar;
class CFilterCaptionBar;
class CLumioToolBar;
class CThumbSizeCtrl;
class CViewFilterCtrl;
class CViewPane2;
class CWrapperWnd;
struct WrapperWndOptions;
class CDirEntryPathMap;
class CCalendarDateRange;
class CMetadataValueNode;
struct DirEntriesAddedUT;
class CWnd;
namespace win
{
struct DragData;
}

// The category pane's marks as a filter of a list: the pictures in the
// categories (any of them, or all), with the ratings (0: not rated), in no
// category, tagged, or catalogued at all (the image well). Empty: no filter.
struct CategoryListFilter
{
    std::vector<INT64> categories;
    bool matchAll = false;
    bool includeSubcategories = false;
    std::vector<int> ratings;
    bool uncategorized = false;
    bool tagged = false;
    bool imageWell = false;
    // The saved searches marked (by name) and the tree's switch for them:
    // only a browser's view filter runs these.
    std::vector<std::u16string> savedSearches;
    bool savedSearchesMatchAll = false;
    bool IsEmpty() const
    {
        return categories.empty() && ratings.empty() && !uncategorized && !tagged && !imageWell;
    }
};

class CFileListController : public Observer, public CFileListControllerBase
{
public:
    // Bits of an options change (OptionsUpdatedUT::changeFlags) the list
    // acts on: the thumbnails' looks (its view style is applied again) and
    // the overlay marks (a repaint).
    static constexpr DWORD kOptionsRestyle = 0x23C00 | 0x48;
    static constexpr DWORD kOptionsRepaint = 0x200;
    // A selection kept by entry id across refills.
    struct SelectionRecord
    {
        LONG focusId = -1;
        std::set<LONG> ids;
        BOOL valid = FALSE;
    };
    // Column alignments (the header's format bits).
    enum ColumnFormat
    {
        kAlignLeft = 0,
        kAlignRight = 1,
        kAlignCenter = 2,
    };
    // The sort arrow's image in the header: ascending and descending.
    enum SortImage
    {
        kSortAscending = 0,
        kSortDescending = 1,
    };
    static constexpr int kContextMenuId = 410;

    explicit CFileListController(const FileListControllerOptions& options);
    ~CFileListController() override;

    // Creates the list window as a child of `parent`.
    BOOL CreateListWindow(CWnd* parent, UINT id, const RECT& rect);
    CAdvancedFileListCtrl* GetAdvancedList() const { return list.get(); }
    void DestroyListWindow();

    // ---- the window family ----
    // Control ids of the parts inside the wrapper.
    static constexpr UINT kListWindowId = 114;
    static constexpr UINT kListToolBarId = 59394;
    static constexpr UINT kBottomToolBarId = 59399;
    static constexpr UINT kCustomizeCommand = 2016; // "VIEW_CUSTOMIZE", on the list's bar
    static constexpr UINT kCustomizeText = 1043;
    static constexpr UINT kListToolBarText = 1082;
    // The bars' button sets in the language library, and the list bar's images.
    static constexpr UINT kListToolBarButtons = 475;
    static constexpr UINT kListToolBarImages = 10708;
    static constexpr UINT kBottomToolBarButtons = 21810;
    // Buttons of the second bar that need a feature: {feature, command}.
    static constexpr int kCompareFeature = 7;
    static constexpr UINT kCompareCommand = 2528;     // "TOOLS_COMPARE"
    static constexpr int kImageBasketFeature = 34;
    static constexpr UINT kImageBasketCommand = 2144; // "EDIT_ADDTOIMAGEBASKET"
    // The wrapper "Wrapper" in `parent` at `rect`, and in it the list window
    // (`listId`), both tool bars, the caption bar, the view pane, the
    // selective-browsing pane, the table of contents and the size strip,
    // laid out. FALSE when the wrapper or
    // the list could not be made.
    BOOL CreateWindows(CWnd* parent, const RECT& rect, const WrapperWndOptions& options,
                       UINT listId = kListWindowId);
    CWrapperWnd* GetWrapper() const { return wrapper.get(); }
    CAFLTOCPane* GetTocPane() const { return tocPane.get(); }
    CSelectiveBrowsingPane* GetSelectiveBrowsingPane() const { return selectivePane.get(); }
    CThumbSizeCtrl* GetThumbSizeCtrl() const { return sizeStrip.get(); }
    CFileListToolBar* GetListToolBar() const { return listToolBar.get(); }
    CLumioToolBar* GetBottomToolBar() const { return bottomToolBar.get(); }
    CFilterCaptionBar* GetCaptionBar() const { return captionBar.get(); }
    CViewPane2* GetViewPane() const { return viewPane.get(); }
    // The view filter's bar (a child of the wrapper, owned by the view
    // filter) joins the wrapper's layout.
    void SetViewFilterBar(CViewFilterCtrl* bar);
    // The wrapper lays its parts out again.
    void LayoutWrapper();
    void ShowListToolBar(BOOL show);
    void ShowBottomToolBar(BOOL show);
    BOOL IsListToolBarVisible() const;
    BOOL IsBottomToolBarVisible() const;
    // The list's visible groups changed (its message 0x40C): the table of
    // contents moves its band.
    void OnVisibleGroupsChanged();

    // ---- the frame's notifications ----
    // Entries added to a shown folder (13) refill the list; deleted (14) or
    // replaced (18) entries leave it, the focus moving to the next that
    // stays; entries changed (15) or modified in place (17) have their
    // marks loaded again and their rows repainted; an entry swapped for
    // another (16) is replaced in the list; options changed (37): the
    // list's view style applied again, or only a repaint (Options* above).
    // A new view (19, 22, 27, 40 to 43) or a search starting (30, 31, 49)
    // empties the list and shows the busy bar; search results come in
    // pieces (32) and as the final results (34); 33 ends a search without
    // results. The file-list layout changed elsewhere (69): the wrapper lays
    // its parts out again. 0 for 19 to 49, 69 and a missing notification, 1
    // for the other kinds handled here, 0 for the kinds it ignores.
    int Update(Observable* from, UpdateType* what) override;
    // How often the options made the view style be applied again (tests).
    int GetRestyleCount() const { return restyles; }
    // Results arrive in pieces (32) until the final results (34).
    BOOL AreResultsArriving() const { return resultsArriving; }
    BOOL AreResultsComplete() const { return resultsComplete; }
    // The total size of every entry of the list, counted at the final results.
    UINT64 GetTotalEntriesSize() const { return totalEntriesSize; }
    // Shows or hides the list window's busy bar.
    void ShowBusyIndicator(BOOL on);

    // ---- list commands ----
    // Creates a folder under the first free new-folder name in the host's
    // single current folder (fileops::CreateNewFolder), tells the frames it
    // was added and, once the list shows it, selects it and starts renaming
    // it. FALSE when the host names no single folder or the folder takes or
    // makes none.
    BOOL NewFolder();
    // The name a pasted picture is saved under (made unique with the
    // file-operation option "RenameSeparator").
    static constexpr UINT kPastedPictureText = 963;
    // The frame's cut state ends (its ClearStatusMessage flag) as a paste begins.
    static constexpr int kEndCutState = 1;
    // A folder kind that takes no pasted picture.
    static constexpr int kExcludedFolderKind = 7;
    // Pastes into the host's single current folder: the frame is first told
    // that a paste begins, then the files on the clipboard are copied there (a name that is taken made unique), else a
    // picture on the clipboard is saved there as a JPEG file; the frames are
    // told of the new entries. The number of files made; 0 without a target
    // or when nothing was pasted.
    int Paste();
    // Copy (2104) and Cut (2103) of the selection: its entries' data object
    // on the clipboard with "Preferred DropEffect" copy, or move for a cut,
    // which the paste then does. FALSE when nothing is selected or the
    // clipboard cannot be had.
    BOOL CopySelectionToClipboard(BOOL cut);

    // ---- filling ----
    // Groups the entries by a metadata field (-1: one ungrouped list; mode
    // as the group table's) and shows them.
    void SetGroupedEntries(const CDirRefTable& listed, int groupField, int groupMode);
    // Re-reads the group table into the window; the selection and collapsed
    // groups are kept.
    void RefreshList();
    // Row map of the group table; the window's selection sync reads it.
    void RebuildRowMap();
    // The rows that show an entry id (ascending); empty when none.
    CSortedIntArray GetRowsOfId(LONG id) const;

    // ---- items by group and item ----
    DirEntryRefCountPtr GetEntryAt(int group, int item);
    LONG GetEntryId(int group, int item);
    BOOL GetEntryText(int group, int item, CWideString& out);
    CWideString GetGroupName(int group);
    BOOL IsGroupItemFolder(int group, int item);
    // The text of a details column for the item; FALSE when it has none.
    BOOL GetGroupItemColumnText(int group, int item, int column, CWideString& out);

    // ---- columns of the details view ----
    int GetColumnCount();
    CWideString GetColumnTitle(int column);
    int GetColumnWidth(int column);
    void SetColumnWidth(int column, int width);
    int GetColumnFormat(int column);
    // The sort column, -1 when none.
    int GetSortColumn();
    BOOL IsSortReverse();
    // The details options "ShowGrid", "FullRowSelect", "HighlightSortColumn".
    BOOL GetShowGrid();
    BOOL GetFullRowSelect();
    BOOL GetHighlightSortColumn();
    // "ClickToRename": a slow second click on a selected label renames.
    BOOL GetClickToRename();
    // The header's order (display position -> column); empty: natural.
    const std::vector<int>& GetColumnOrder() const { return columnOrder; }
    void SetColumnOrder(const std::vector<int>& order) { columnOrder = order; }
    // The current column becomes reversed, another becomes the sort column.
    virtual void SortByColumn(int column);
    // The view commands: the style becomes "FLStyle" and the list window
    // applies it (the details styles take their columns again); the wrapper
    // lays its parts out and the focus row stays in view.
    void SetViewStyle(int style);
    // The entries sorted again by "SortFieldTag" (the name while none is set)
    // in the direction "SortReverse" says; the header's sort mark follows.
    void Resort();
    // Told when the column layout changed (widths, order).
    virtual void OnColumnLayoutChanged() { ++columnLayoutChanges; }
    int GetColumnLayoutChanges() const { return columnLayoutChanges; }

    // ---- overlay icons ----
    // The overlay switches of the thumbnail options.
    enum OverlaySwitch
    {
        kOverlayMetadata = 0,
        kOverlayCategory = 1,
        kOverlayAudio = 2,
        kOverlayRatings = 3,
        kOverlayIcon = 4,
        kOverlayOffline = 5,
        kOverlayExcluded = 6,
        kOverlayShortcut = 7,
        kOverlayTagged = 8,
        kOverlayUntagged = 9,
        kOverlayAutoRotate = 10,
        kOverlayDeveloped = 11,
        kOverlayEdited = 12,
        kOverlayGeotagged = 13,
    };
    static constexpr int kOverlayPositionCount = 12;
    static constexpr int kOverlayIconSize = 16;
    static constexpr int kOverlayBitmapCount = 18;
    // The overlay bitmaps, by index: ratings 1 to 5, metadata, category,
    // audio, audio playing, offline, excluded, tagged, untagged, two
    // auto-rotate marks, developed, edited, geotagged.
    static constexpr UINT kOverlayBitmaps[kOverlayBitmapCount] = {2115, 2116, 2117, 2118, 2119, 2134,
                                                                  2133, 2132, 2192, 4,    2427, 10658,
                                                                  10657, 11025, 11014, 22021, 22022, 22102};
    enum OverlayBitmap
    {
        kBitmapMetadata = 5,
        kBitmapCategory = 6,
        kBitmapAudio = 7,
        kBitmapAudioPlaying = 8,
        kBitmapOffline = 9,
        kBitmapExcluded = 10,
        kBitmapTagged = 11,
        kBitmapUntagged = 12,
        kBitmapAutoRotate = 13,
        kBitmapAutoRotateLinked = 14,
        kBitmapDeveloped = 15,
        kBitmapEdited = 16,
        kBitmapGeotagged = 17,
    };
    // Where each overlay is drawn (positions 1 to 12).
    enum OverlayDrawPosition
    {
        kOfflinePosition = 1,
        kExcludedPosition = 2,
        kCategoryPosition = 3,
        kAudioPosition = 4,
        kRatingPosition = 5,
        kTypeIconPosition = 6,
        kMetadataPosition = 7,
        kTagPosition = 8,
        kAutoRotatePosition = 9,
        kDevelopedPosition = 10,
        kEditedPosition = 11,
        kGeotaggedPosition = 12,
    };
    // The field of a picture's position: its GPS latitude.
    static constexpr int kGpsLatitudeField = 128;
    // An entry reports metadata when it has a caption or keywords; its
    // auto-rotate state is the thumbnail-rotated field (1: turned as its
    // orientation says).
    static constexpr int kAutoRotated = 1;
    // How painting reads the entry's values: only what is in memory (the
    // fetch thread loaded it with the thumbnail).
    static constexpr int kOverlayLoadPolicy = 3;
    // How the fetch thread loads them: the known value, else the catalog,
    // never the file.
    static constexpr int kMarksLoadPolicy = 1;
    // What the fetch thread found out about an entry for its marks: facts of
    // its location and of the files beside it, which painting must not ask
    // the file system for.
    struct EntryMarks
    {
        bool offline = false;
        bool excluded = false;
        bool audio = false;      // a sound companion beside the picture
        bool categories = false; // the catalog puts it in categories
        // No picture of its own (a folder, a file no decoder reads): the
        // cell carries its type's small icon (the system list's index).
        bool typeIcon = false;
        int iconIndex = -1;
    };
    // The marks the fetch thread loaded for an entry id; FALSE while none.
    BOOL GetEntryMarks(LONG id, EntryMarks& out) const;
    // The entries changed (a value, a companion file): their marks are
    // loaded again and their cells repainted.
    void EntriesChanged(const CDirRefTable& changed);
    static constexpr BYTE kOverlayAlphaSelected = 255;
    static constexpr BYTE kOverlayAlphaNormal = 150;
    struct OverlayPosition
    {
        int overlay = -1; // the switch bound to the position
        RECT rect{};      // relative to the thumbnail cell
    };
    // The twelve positions on a thumbnail cell of width x height (position
    // 1 at index 0).
    static void ComputeOverlayPositions(int width, int height, OverlayPosition out[kOverlayPositionCount]);
    // The positions for the list window's cell.
    void LayoutHeaderIcons();
    const OverlayPosition& GetOverlayPosition(int position) const { return overlayPositions[position - 1]; }
    // The thumbnail cell the overlays are placed on: the picture frame with
    // its margins.
    SIZE GetOverlayCellSize();
    BOOL IsOverlaySwitchOn(int overlay);
    // Draws the item's overlay icons on the cell at origin.
    void DrawOverlayIcons(int group, int item, HDC dc, POINT origin, BOOL selected);
    // A click on an overlay icon of the item's cell at origin: 1 when handled
    // (the selection stays as it was).
    int OnOverlayClick(int group, int item, POINT origin, POINT point, int flag);
    // What a click on overlay `overlay` of an entry does; 1 when handled.
    virtual int ActivateEntry(int overlay, const DirEntryRefCountPtr& entry, POINT screen, int flag)
    {
        (void)entry, (void)screen, (void)flag;
        activatedOverlays.push_back(overlay);
        return 1;
    }
    const std::vector<int>& GetActivatedOverlays() const { return activatedOverlays; }

    // ---- thumbnail size ----
    // The size strip that Ctrl with the wheel steps (null: none).
    void SetThumbSizeControl(CBaseThumbSizeCtrl* control) { sizeControl = control; }
    // The strip's size 20 larger or smaller.
    void StepThumbSize(BOOL grow);
    // The stored thumbnail size changed: the cells are laid out again; once
    // committed, the visible thumbnails are fetched at the new size.
    virtual void OnThumbSizeChanged(BOOL committed);

    // ---- dragging inside the list, drops ----
    // Within this many pixels of the press, both ways, a drag inside the
    // list does nothing: the two details styles, the other styles.
    static constexpr int kDragDeadZoneDetails = 15;
    static constexpr int kDragDeadZone = 25;
    enum DropEffect
    {
        kDropNone = 0,
        kDropCopy = 1,
        kDropMove = 2,
        kDropLink = 4, // shortcuts to the files
    };
    enum InsertSide
    {
        kInsertBefore = 0,
        kInsertAfter = 1,
    };
    // Whether the list may be put into an order of the user's: the host's
    // answer; without a host, when the list is not grouped.
    virtual BOOL AllowsManualOrder();
    // Drags the selection's files (copy or move), with either button: the
    // list sees the drag as any drop target does, so released on an
    // insertion place of an orderable list the selection moves there, on a
    // folder item the files go into it; once the pointer leaves the list the
    // other programs may take them, and OnFilesDraggedOut hears what they did.
    void BeginDrag();
    // The files dragged out of the list were copied or moved by another
    // program (DROPEFFECT_*, NONE when none took them).
    virtual void OnFilesDraggedOut(DWORD effect) { (void)effect; }
    BOOL IsDraggingHere() const { return draggingHere; }
    // ---- drags over the list: this program's and other programs' ----
    // The named formats of a dragged rating (a 32-bit 0 to 5) and category
    // (its 64-bit id), little-endian.
    static constexpr char16_t kRatingDropFormat[] = u"LumioRatingDrop";
    static constexpr char16_t kCategoryDropFormat[] = u"LumioCategoryDrop";
    // What a drag brings: a rating (what 1), categories (2) or files (0).
    struct DropContents
    {
        int what = kDropWhatFiles;
        int rating = -1;
        std::vector<INT64> categories;
        std::vector<std::u16string> files;
    };
    static DropContents ReadDropData(const win::DragData& data);
    // The effect (DROPEFFECT_*) a drop at the client point would take: a
    // rating or categories onto the item there; files into the folder there
    // or the folder shown, or onto a program there (CMyDropTargetHandler:
    // a move on the same volume, else a copy; Ctrl copies, Shift moves,
    // both link; never into the folder that holds one of them; a folder into
    // its own tree only as a link). A drag from this list that no folder
    // takes marks an insertion place instead. Near the edges the list
    // scrolls. The first call of a drag notes whether the right button drags.
    int DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed);
    // The drag left the list: no insertion place, no highlight.
    void DragLeave();
    // The drop at the client point with the effect DragOver chose; a drag
    // with the right button first asks through menu 408 (move, copy, link
    // or cancel; send-to onto a program). Files dropped on a program start
    // it once per file. The effect taken (NONE: nothing done). On an
    // insertion place the reordering follows when the drag ends (BeginDrag).
    int Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed);
    // The commands of the right-button drop's menu (408, DropMenu.h).
    using enum browse::DropMenuCommand;
    static constexpr UINT kDropMenu = browse::kDropMenu;
    // The right-button drop's choice at the client point from `allowed`
    // (default: `effect`); NONE when cancelled or the menu is missing.
    int ChooseDropEffect(POINT client, DWORD effect, DWORD allowed);
    int GetInsertRow() const { return insertRow; }
    int GetInsertSide() const { return insertSide; }
    // Moves the selected items of an ungrouped list to `position` (a place
    // in the list before the move), keeping their order, and makes the new
    // order the entries' own; FALSE for a grouped list or no selection.
    BOOL MoveSelectionTo(int position);
    // A rating (0 to 5) dropped on the item under the client point: the
    // whole selection when that item is selected, else that item alone.
    // FALSE when there is no item there.
    BOOL DropRating(POINT client, int rating);
    // Categories dropped at a client point of the list: the selection when
    // the item there is selected, else that item alone, gets each of them
    // (AssignCategoryToEntries). FALSE when no item is there.
    BOOL DropCategories(POINT client, const std::vector<INT64>& categoryIds);
    // Files another program dropped at a client point of the list: into the
    // folder under the point, else the folder the list shows
    // (GetDropFolder), copied or, with kDropMove, moved, under a free name
    // ("RenameSeparator"); folders and files already there are left alone.
    // The host watches no folders meanwhile. Every frame then hears of the
    // moved files as removed and of the new ones as added to the target
    // folder, and the host lists its folders again (Rescan). The number of
    // files copied or moved.
    virtual int DropFiles(const std::vector<std::u16string>& paths, POINT client, DWORD effect);
    // The folder dropped files go to: the host's single current folder.
    virtual BOOL GetDropFolder(DirEntryRefCountPtr& folder);
    // What a drop brings (GetDropTarget's `what`).
    enum DropWhat
    {
        kDropWhatFiles = 0,
        kDropWhatRating = 1,
        kDropWhatCategories = 2,
    };
    // The entry a drop at the client point goes to: for a rating or
    // categories the item there; for files a folder item there, else the
    // folder dropped files go to (GetDropFolder). With `highlight` the item's
    // row becomes the drop-highlight row; a point on no such item clears it.
    // Null when there is no target.
    DirEntryRefCountPtr GetDropTarget(POINT client, BOOL highlight, int what);
    // A drag left the list or ended: no drop highlight.
    void FilesDragLeft();
    // What a successful drop brought, as DropFeedback hears it.
    enum DropFeedbackKind
    {
        kDropFeedbackFiles = 0,
        kDropFeedbackCategories = 1,
        kDropFeedbackRating = 2,
    };
    // A drop of files, categories or a rating succeeded (the host watched
    // no folders while it ran). Nothing here; a list that answers a drop
    // with its own feedback overrides it.
    virtual void DropFeedback(int kind) { (void)kind; }
    // Gives the entries a rating from 0 to 5 (folders, excluded entries and
    // other values are left alone); the number of entries changed.
    virtual int SetRating(int rating, const CDirRefTable& entries);

    // ---- selection by categories ----
    // Selects, in every row that shows them, the entries the catalog puts
    // in the categories (mode as the catalog's category search takes it),
    // the first one focused; the others lose the selection. Nothing for an
    // empty list or no categories, or when the catalog does not answer.
    void SelectByCategories(const std::vector<INT64>& categoryIds, int mode);
    // The catalog's answer for each of the entries (non-zero: it belongs);
    // FALSE when there is no catalog or it does not answer.
    virtual BOOL AreEntriesInCategories(const CDirRefTable& entries, const std::vector<INT64>& categoryIds, int mode,
                                        std::vector<int>& answers);
    // The entries (in their order) that pass the filter, as the list's
    // catalog answers for them (files it does not hold pass none); FALSE,
    // `kept` empty, when there is no catalog or it does not answer.
    BOOL FilterByCategories(const CDirRefTable& entries, const CategoryListFilter& filter, CDirRefTable& kept);

    // ---- marks: the items the selective browsing pane points at ----
    // What the marks were made of (0: none).
    enum MarkKind
    {
        kMarkNone = 0,
        kMarkFolder = 1,
        kMarkRating = 2,
        kMarkDateRange = 3,
        kMarkValue = 4,
        kMarkCategories = 5,
    };
    // The match mode of MarkCategories: 0 any of them, plus these.
    enum MarkCategoryMode
    {
        kMarkIncludeSubcategories = 0x02,
        kMarkMatchAll = 0x04,
        kMarkUncategorised = 0x08,   // with no categories: the files in none
        kMarkImageWell = 0x200,      // with no categories: every catalogued file
    };
    // Each marks the list's items that match and unmarks the others, then
    // repaints the list; the number marked. Nothing (0, the marks as they
    // were) on an empty list. MarkFolder marks the items that lie in the
    // folder (or below it) and scrolls to the first; MarkRating those of the
    // catalog's rating (0: not rated); MarkDateRange those whose calendar
    // date (the calendar's date field, else the modification time) lies in
    // the range; MarkValue those whose value of the node's field reads as
    // the node's value; MarkCategories those the catalog puts in the
    // categories (mode above; no categories and no uncategorised or image
    // well bit: nothing).
    int MarkFolder(const DirEntryRefCountPtr& folder);
    int MarkRating(int rating);
    int MarkDateRange(const CCalendarDateRange& range);
    int MarkValue(const CMetadataValueNode& value);
    int MarkCategories(const std::vector<INT64>& categoryIds, int mode);
    // No marks (kind 0); the list repainted.
    void ClearMarks();
    int GetMarkKind() const { return markKind; }
    BOOL IsEntryMarked(LONG id) const { return markedIds.count(id) != 0; }
    BOOL IsItemMarked(int group, int item);
    int GetMarkedCount() const { return static_cast<int>(markedIds.size()); }

    // ---- selection across refills ----
    void SaveSelection(SelectionRecord* record = nullptr);
    void ClearPendingSelection() { pending = SelectionRecord{}; }
    void RestoreSelection(LONG focusId, BOOL merge);
    void SetSavedSelection(const SelectionRecord& record) { saved = record; }
    const SelectionRecord& GetPendingSelection() const { return pending; }

    // ---- the window's requests ----
    // The visible runs of groups and the page capacity, for the fetch thread.
    virtual void RequestGroupThumbnails(const std::vector<IntTriple_tag>& runs, int capacity);
    // Told on the window's idle call after a selection change.
    void RefreshSelectionSummary() override;
    // How often the selection summary was recomputed (tests).
    int GetSelectionSummaryCount() const { return selectionSummaries; }
    // What the selection allows, computed at each summary.
    CSelectionProperties& GetSelectionProperties() { return selectionProperties; }
    // The item under the mouse while hot-tracking; (-1, -1) none.
    virtual void OnFocusChanged(int group, int item) { (void)group, (void)item; }

    // ---- base operations given the grouped list's bodies ----
    int GetItemCount(int all) override;
    int GetVisibleRanges(CVisibleRangeArray& ranges, int refresh) override;
    void RequestVisibleThumbnails() override;
    void RefreshItemById(LONG id) override;
    int GetSelectedEntries(CDirRefTable& out) override;
    void RemoveEntries(const CDirRefTable& gone) override;

    // ---- the information tip with a picture ----
    // The preview-picture width of thumbnails from which a thumbnail style
    // shows no picture in its tips.
    static constexpr int kLeastTiplessThumbWidth = 240;
    // A tip's picture is fitted into this square, never enlarged.
    static constexpr int kTipPictureSide = 320;
    // While "ShowTipThumbs" asks for a picture (never in a thumbnail style of
    // thumbnails 240 wide or more, never for a folder): the item's tip with
    // its picture (the embedded one first while "UseEmbeddedThumbnails" is
    // on, else the file's first page; the icon when neither decodes) and the
    // text beside it, at the screen point; TRUE then. FALSE when no picture
    // is wanted: the text tip is the list window's own.
    BOOL ShowItemTipWithPreview(int item, POINT screen, const WCHAR* text, HWND window);
    void HideInfoTip();
    CThumbnailInfoTips* GetInfoTips() const { return infoTips.get(); }

protected:
    bool LoadEntryMarks(const DirEntryRefCountPtr& entry) override;

    std::unique_ptr<CAdvancedFileListCtrl> list;

private:
    // The entries a drop at the point goes to: the selection or the item.
    BOOL DropEntriesAt(POINT client, CDirRefTable& entries);
    // The entry of the item at the client point (a folder only, for files)
    // and its row; null and -1 when there is none.
    DirEntryRefCountPtr DropItemAt(POINT client, int what, int& row);
    // The window family; the wrapper goes last, after the parts inside it.
    std::unique_ptr<CWrapperWnd> wrapper;
    std::unique_ptr<CFileListToolBar> listToolBar;
    std::unique_ptr<CLumioToolBar> bottomToolBar;
    std::unique_ptr<CFilterCaptionBar> captionBar;
    std::unique_ptr<CViewPane2> viewPane;
    std::unique_ptr<CSelectiveBrowsingPane> selectivePane;
    std::unique_ptr<CAFLTOCPane> tocPane;
    std::unique_ptr<CThumbSizeCtrl> sizeStrip;
    CViewFilterCtrl* viewFilterBar = nullptr;
    std::unique_ptr<CThumbnailInfoTips> infoTips; // made on the first tip with a picture
    void DestroyWindows();
    // The table of contents from the group table: one entry per group with
    // its first row; emptied for an ungrouped list.
    void FillTocPane();
    CAFLDirEntryMap rowMap;
    SelectionRecord pending;
    SelectionRecord saved;
    std::vector<int> columnOrder;
    int columnLayoutChanges = 0;
    OverlayPosition overlayPositions[kOverlayPositionCount];
    // The overlay bitmaps, loaded at the first paint, freed at destruction.
    HBITMAP overlayBitmaps[kOverlayBitmapCount] = {};
    // Marks by entry id: written by the fetch thread, read by painting.
    mutable std::mutex marksLock;
    std::unordered_map<LONG, EntryMarks> marks;
    void ForgetAllMarks();
    // The marks of the selective browsing pane by entry id, and their kind.
    std::set<LONG> markedIds;
    int markKind = kMarkNone;
    // The list's entries, each once, in their order.
    CDirRefTable DistinctEntries();
    // Marks the entries the test passes (kind `kind`), unmarks the rest;
    // with `scroll` the first marked row comes into view.
    int MarkWhere(int kind, const std::function<bool(const DirEntryRefCountPtr&)>& test, bool scroll);
    int ApplyMarks(int kind, const CDirRefTable& matching, bool scroll);
    std::vector<int> activatedOverlays;
    int selectionSummaries = 0;
    CSelectionProperties selectionProperties;
    int restyles = 0;
    BOOL resultsArriving = FALSE;
    BOOL resultsComplete = FALSE;
    UINT64 totalEntriesSize = 0;
    // The frame's notifications, by what they ask of the list.
    void OnEntriesAdded(const DirEntriesAddedUT& added);
    void OnEntriesReplaced(CDirEntryPathMap* replaced);
    void OnSearchResults(const CDirRefTable* results, BOOL final);
    // Empties the list for a new view or a search; the busy bar shows.
    void ClearForNewView();
    // Whether the host's view shows the folder.
    BOOL ViewShowsFolder(const DirEntryRefCountPtr& folder);
    // The group table again from the host's view filter, keeping its
    // grouping; FALSE when the host has none.
    BOOL FillGroupTableFromHost();
    // The window's rows again from the group table; the pending selection
    // is restored.
    void RefillWindow();
    // Adds entries to the group table in its grouping.
    void AddToGroupTable(const CDirRefTable& added);
    // The drag inside the list: its guard, where it started, and the
    // insertion place (row and side, -1 none) with the one drawn last.
    CBaseThumbSizeCtrl* sizeControl = nullptr;
    BOOL dragging = FALSE;
    BOOL draggingHere = FALSE;
    // The drag over the list: whether one is under way, whether the right
    // button drags it, the effects its point allows (for the menu) and
    // whether the list's own drag ended in a drop here.
    BOOL dragOverList = FALSE;
    BOOL rightButtonDrag = FALSE;
    DWORD pointEffects = 0;
    BOOL droppedHere = FALSE;
    // The insertion place under the point of a drag from this list
    // (outside the dead zone around the press); the effect.
    int DragOverOwnList(POINT client);
    // The rules a drop of files follows (effects, keys, volumes, programs)
    // and the scrolling while a drag rests near the list's edges.
    std::unique_ptr<CMyDropTargetHandler> dropHandler;
    CMyDropTargetHandler& DropHandler();
    POINT dragStart{};
    int insertRow = -1;
    int insertSide = kInsertBefore;
    int drawnRow = -1;
    int drawnSide = kInsertBefore;
    void EraseInsertMark();
};
