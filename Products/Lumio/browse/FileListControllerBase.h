// CFileListControllerBase: the model behind every list of files. It holds
// the list's entries (in display order) and their groups, answers the list
// window and the thumbnail painters (IThumbnailInterface), and runs one
// background thread, "ThumbFetcherThreadFunc", that brings the thumbnails of
// the visible items, then of the items just beyond them, up to date in the
// frame's thumbnail cache.
//
// Threads and locks:
// - The list's user-interface thread fills the entries (SetEntries), stores
//   requests and reads the controller. The fetch thread reads entries by
//   index under the controller's entry lock, taking a handle of each; it
//   never holds that lock (or the queue's, or an options group's) while the
//   thumbnail cache works.
// - The fetch thread holds the file gate while the cache reads a picture;
//   renames and deletions take it around their file work, so that a file
//   the thread happens to be reading is never refused to the user (an open
//   picture may not be renamed or deleted meanwhile).
// - Dialog-style lists (the plain walk) learn of a new picture by message
//   0x8003 (wParam 0, lParam the entry id) posted to the list window; the
//   grouped walk calls RefreshItemById on the fetch thread.
// - Destruction stops the queue and waits for the thread to end before
//   anything it uses is freed (at most 2000 ms by design; a thread still
//   inside a long decode is waited for, never abandoned).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/RefCountPtr.h"
#include "Common/imaging/DIB.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/GroupTable.h"
#include "Common/items/VisibleRanges.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"
#include "Products/Lumio/browse/EntryKeyMap.h"
#include "Products/Lumio/browse/ThumbnailCache.h"
#include "Products/Lumio/browse/ThumbnailInterface.h"
#include "Products/Lumio/browse/ThumbnailRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IBrowser;
class CCatalogDataManager;
class CDataManager;
class CFileOperation;
class CMetadataHandler;
class COptions;
class CFileListOptions;
class CThumbnailOptions;

// Thumbnail ready: posted to a dialog-style list window, lParam the entry id.
constexpr UINT WM_THUMBNAIL_READY = 0x8003;
// A listed picture turned out no picture (no decoder reads the file): posted
// to the list's window by the fetch thread, lParam the entry id.
constexpr UINT WM_ENTRY_NO_PICTURE = 0x8004;

// What the controller's window-facing operations ask of its list window.
// The dialog file list implements it; controllers with other windows
// replace the operations that use it.
class IFileListWindow
{
public:
    virtual ~IFileListWindow() = default;
    virtual HWND GetListHwnd() = 0;
    // First item shown, items in one row, rows shown (partly shown included).
    virtual int GetTopIndex() = 0;
    virtual int GetItemsPerRow() = 0;
    virtual int GetVisibleRows() = 0;
    virtual bool IsItemVisible(int index) = 0;
    // Repaints one item: only its picture (thumbnail styles) or the whole row.
    virtual void RedrawItem(int index, bool thumbnailOnly) = 0;

    // ---- selection and focus, which the window keeps ----
    // Windows that do not keep a selection answer nothing selected.
    virtual int GetShownItemCount() { return 0; }
    virtual bool IsItemSelected(int index) { return (void)index, false; }
    virtual void SetItemSelected(int index, bool select) { (void)index, (void)select; }
    // The focused item, -1 when none; setting moves only the focus mark.
    virtual int GetFocusIndex() { return -1; }
    virtual void SetFocusIndex(int index) { (void)index; }
    // The item a Shift selection extends from.
    virtual void SetSelectionMark(int index) { (void)index; }
    virtual void ScrollIntoView(int index) { (void)index; }
    // Scrolls the item to the middle of the window.
    virtual void CentreItem(int index) { ScrollIntoView(index); }
    // Takes the controller's item count again, the focus on `focus`.
    virtual void ReloadItems(int focus) { (void)focus; }
    // Draws (erase false) or erases the drop insertion mark at one edge of
    // an item: its right edge in tiles style, its bottom in the others when
    // `after`, else its left or top edge.
    virtual void DrawInsertMark(int index, bool after, bool erase) { (void)index, (void)after, (void)erase; }
    // Tells the window that the selection changed.
    virtual void SelectionChanged() {}
    // The item at a client point, -1 when none.
    virtual int HitTest(POINT client) { return (void)client, -1; }
};

// Which catalog data a view needs: the eight overlay flags (metadata,
// categories, audio, ratings, tagged, auto-rotate, developed, edited), the
// tag tables of the columns, tiles, thumbnail lines and information tips,
// and whether the record was filled.
struct NeededDataRecord
{
    int metadata = 0;
    int categories = 0;
    int audio = 0;
    int ratings = 0;
    int tagged = 0;
    int autoRotate = 0;
    int developed = 0;
    int edited = 0;
    std::vector<int32_t> columnTags;
    std::vector<int32_t> tileTags;
    std::vector<int32_t> thumbTags;
    std::vector<int32_t> infoTipTags;
    int filled = 0;
};

// A span of dates, both ends included (local file times).
struct DateRange
{
    FILETIME start{};
    FILETIME end{};
};

struct FileListControllerOptions
{
    IBrowser* host = nullptr;
    // The options store; null: the host's.
    COptions* options = nullptr;
    // The file-list options group the list follows; null: the store's.
    LockedRefCountPtr<CFileListOptions> fileListOptions;
    // Where thumbnails come from; null: a cache of the controller's own that
    // decodes the files.
    IThumbnailCache* thumbnailCache = nullptr;
    int listKind = 0; // 1 the browser's list, 0 every other
    // Runs file operations and hands out the metadata handler; null: the
    // host's (GetDatabase), else the entries' own.
    CDataManager* dataManager = nullptr;
};

// What giving entries a category needs of the catalog and of the category
// tree. Unset parts: files go to the catalog of the controller's data
// manager (files it does not hold yet get their records there),
// sub-categories are made in the application's category tree (a tree of
// that catalog without an application), and the folders' question is the
// add-folder dialog (template 228).
struct CategoryAssignServices
{
    // Stores the assignment of the files (any thread); FALSE when it cannot.
    std::function<BOOL(INT64 categoryId, const CDirRefTable& files)> assignFiles;
    // A new child category below `parentId` named `name`, made unique among
    // its siblings (any thread); 0 when none could be made.
    std::function<INT64(INT64 parentId, const std::u16string& name)> makeChildCategory;
    // Asks over `owner` how folders are taken (mode 0, 1 or 2); FALSE when
    // the user cancelled.
    std::function<BOOL(HWND owner, int& mode)> askFolderMode;
    // Runs a long job behind a progress dialog over `owner`: `work` polls
    // its argument, which turns true once the user cancels (null: the
    // program's progress dialog, texts 1499 and 1498).
    using Work = std::function<void(const std::function<bool()>& cancelled)>;
    std::function<void(HWND owner, const Work& work)> runWithProgress;
};

class CFileListControllerBase : public IThumbnailInterface
{
public:
    // Walk results.
    enum WalkResult
    {
        kWalkStopped = 0,   // the queue is stopping, or an index yields no entry
        kWalkCompleted = 1, // the range was completed
        kWalkAbandoned = 2, // a newer request is pending
    };
    enum WalkStep
    {
        kStepDown = -1,
        kStepUp = 1,
    };
    // View styles (FLStyle).
    enum Style
    {
        kStyleThumbnails = 0,
        kStyleDetails = 1,
        kStyleList = 2,
        kStyleIcons = 3,
        kStyleTiles = 4,
        kStyleDetailsWithThumbnails = 5,
    };
    static constexpr DWORD kStopTimeoutMs = 2000;

    explicit CFileListControllerBase(const FileListControllerOptions& options);
    ~CFileListControllerBase() override;
    CFileListControllerBase(const CFileListControllerBase&) = delete;
    CFileListControllerBase& operator=(const CFileListControllerBase&) = delete;

    // ---- the list and its entries (user-interface thread) ----
    void SetListWindow(IFileListWindow* window);
    IFileListWindow* GetListWindow() const { return listWindow; }
    HWND GetListWindowHandle() const;
    // Replaces the entries (display order) and rebuilds the id map.
    void SetEntries(const CDirRefTable& entries);
    // Empties the entry table.
    void ResetEntries();
    // The entry at an index, or an empty handle; any thread.
    DirEntryRefCountPtr GetEntry(int index);
    CGroupTable& GetGroups() { return groups; }
    int GetGroupCount() { return groups.GetGroupCount(); }
    int GetGroupItemCount(int group) { return groups.GetGroupEntryCount(group, TRUE); }
    DirEntryRefCountPtr GetGroupEntry(int group, int index) { return groups.GetEntry(group, index); }
    void SetPlainWalk(int on) { plainWalk.store(on); }
    int GetPlainWalk() const { return plainWalk.load(); }
    IThumbnailCache* GetThumbnailCache() const { return cache; }
    COptions* GetOptionsStore() const { return optionsStore; }

    // ---- item queries ----
    // With all = 0, the items that are not folders.
    virtual int GetItemCount(int all);
    virtual BOOL FindItemById(LONG id, int& index);
    void RebuildIdMap();
    virtual int GetStyle();
    virtual BOOL IsThumbnailStyle();
    virtual BOOL IsFilmstrip();
    virtual void GetThumbSpacing(int& x, int& y);
    virtual void GetThumbSize(int& width, int& height);
    virtual int GetUseEmbeddedThumbnails();
    // The display gamma when the display options use one, else 1.
    virtual double GetDisplayGamma();

    // The item's label (its display name) and full path; empty when none.
    CWideString GetItemLabel(int item);
    CWideString GetItemPath(int item);
    // The item names a file or folder that exists and is not read-only.
    virtual BOOL CanRenameItem(int item);
    // Renames the item's file in its folder, the host's folder watching
    // stopped meanwhile: 0 on success, else the system's error code.
    virtual int RenameItem(int item, const WCHAR* newName);

    // ---- selection commands (on the list window's selection) ----
    // Rating test of SelectByRating: items without a rating.
    static constexpr int kUnrated = -1;
    virtual void SelectAll();
    // Items that are not folders; folders cleared.
    virtual void SelectAllFiles();
    // Items with a decoder for their type that are not side files.
    virtual void SelectAllImages();
    virtual void SelectNone();
    // Focus one item down (up), selecting only it; nothing at the end.
    virtual void SelectNext();
    virtual void SelectPrevious();
    virtual void SelectFirst();
    virtual void InvertSelection();
    // kUnrated: items without a rating, else items with exactly that rating.
    virtual void SelectByRating(int rating);
    virtual void SelectTagged();
    // Items of the same picture (asset) as the entry.
    virtual void SelectMatching(const DirEntryRefCountPtr& entry);
    // Items whose date of the calendar's date field lies in the range.
    virtual void SelectByDateRange(const DateRange& range);
    // Selects exactly the items with these ids; the first found (or the one
    // with focusId, when listed) gets the focus and the selection mark.
    virtual void SelectEntriesById(const std::vector<LONG>& ids);
    virtual void SelectEntriesById(const std::vector<LONG>& ids, LONG focusId);
    // Reloads the window's items and selects again the entries selected before.
    virtual void ReselectEntries();
    virtual void ReloadItems();
    // Appends the selected items' entries in list order; returns the count.
    virtual int GetSelectedEntries(CDirRefTable& out);
    virtual int GetSelectedCount();
    virtual DirEntryRefCountPtr GetFocusedEntry();
    virtual BOOL IsFocusOnFirstRow();
    virtual BOOL IsFocusOnLastRow();
    // all: a copy of the entries; otherwise the selected ones.
    void CollectDirRefs(CDirRefTable& out, BOOL all);
    void ClearFocus();
    void CentreItem(int index);
    // The drop insertion mark before an item; index == item count: after
    // the last item.
    virtual void DrawInsertMark(int index, BOOL erase);
    // ---- context menus ----
    // Sub-menus of the program's context menu.
    enum ContextSubmenu
    {
        kSubmenuPictures = 0,
        kSubmenuFolders = 1,
        kSubmenuNothingSelected = 2,
        kSubmenuOtherFiles = 3,
    };
    // What the sub-menu choice looks at: the selected entries, and the entry
    // under the point (null when none).
    struct MenuSelection
    {
        int selected = 0;
        bool anyFolder = false;
        bool anyOtherFile = false; // neither folder nor picture
        bool pointOnItem = false;
        bool pointOnFolder = false;
        bool pointOnPicture = false;
    };
    static int ChooseContextSubmenu(const MenuSelection& selection);
    // The program's context menus the base knows by number: the browser's
    // (its sub-menu 4 the column header's menu), the image basket's and the
    // image basket's in the online view.
    static constexpr UINT kBrowserMenu = 410;
    static constexpr UINT kImageBasketMenu = 411;
    static constexpr UINT kOnlineBasketMenu = 22095;
    static constexpr int kHeaderSubmenu = 4;
    // Takes the items of switched-off features out of a context menu before
    // it shows: for the image basket's menu out of sub-menu 0 (`anyPicture`:
    // a selected entry is a picture), for the online view's out of the
    // chosen sub-menu; other menus stay as they are.
    static void PruneContextMenu(HMENU menu, UINT menuId, int submenu, bool anyPicture);
    // Whether a point in list co-ordinates lies on the list window's column
    // header (the visible header it answers LVM_GETHEADER with, or its
    // child window of the header class).
    static bool IsPointOnColumnHeader(HWND list, POINT point);
    // The shell's menu is used when the option is on and neither Shift
    // (without F10) nor Ctrl is held, or when it is off and one of them is.
    static bool UsesShellMenu(bool shellMenuAsDefault, bool shift, bool f10, bool ctrl);
    // The context menu at a point in list co-ordinates: in the details
    // styles on the column header, the header's menu; else the shell's menu
    // for the selected files, or the program's menu (GetContextMenuId) with
    // its sub-menu for the selection, its commands sent to the host's window.
    virtual void ShowContextMenu(POINT point);
    // The program's context menu resource; none (0) in the base.
    virtual UINT GetContextMenuId() { return 0; }
    // The paths of the selected entries that are files or folders on disk;
    // false when any selected entry has none.
    bool GetSelectedShellPaths(std::vector<std::u16string>& paths);

    // Information tips over the items; with "ShowPopupsWithShift" only
    // while Shift is held.
    virtual BOOL GetShowInfoTips();
    virtual BOOL GetShowPopupsWithShift();

    // ---- deleting ----
    // The item that takes the focus when the focused one goes: the first
    // item after it that stays, else the last one before it that stays; -1
    // when none stays or there was no focus.
    static int FocusAfterDeletion(int focus, int count, const std::function<bool(int)>& deleted);
    // Deletes the selected entries' files (Delete).
    virtual int DeleteSelection();
    // Deletes the entries' files, to the trash unless the options say
    // otherwise or Shift is held, asking first unless the options say
    // otherwise or Ctrl is held; the entries whose files went leave the list
    // and every frame is told. 0, or the operation's error (text 1491 shown
    // for -1).
    virtual int DeleteEntries(const CDirRefTable& doomed);
    // Takes entries out of the list: the focus moves as FocusAfterDeletion
    // says, the remaining selection stays.
    virtual void RemoveEntries(const CDirRefTable& gone);
    // Lists of pictures alone leave out an entry listed as a picture whose
    // file no decoder reads (the fetch thread finds it; WM_ENTRY_NO_PICTURE).
    void SetLeavesOutNoPictures(bool on) { leavesOutNoPictures.store(on); }
    // The window's answer to WM_ENTRY_NO_PICTURE: the entry leaves the list.
    void OnEntryNoPicture(LONG id);

    // ---- telling the frames ----
    // Every open frame of the program hears of entries whose files went, of
    // entries added to a folder, and gets a copy of the changed entries
    // posted; a host that is no frame of the program (a dialog's) is told
    // directly, and without the program's application object only the host
    // hears (nothing is posted).
    void TellFramesRemoved(const CDirRefTable& entries);
    void TellFramesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries);
    void PostChangedToFrames(const CDirRefTable& entries);
    // Entries renamed: every frame hears them (AnnounceEntriesChanged).
    void TellFramesRenamed(const CDirRefTable& entries);

    // ---- copy and move to a folder ----
    // Copy to Folder (dialogKind 1), Move to Folder (0) or Extract to Folder (2) of the selection:
    // the destination asked with CMoveCopyExtractFilesToDlg, then one engine
    // request, the frames told what it created and removed. The engine's
    // result, or 0 when nothing was chosen.
    int CopyOrMoveSelectionToFolder(int dialogKind);
    // One engine request copying (CFileOperation::kCopy) or moving (kMove)
    // the sources into the folder behind the progress window, which settles
    // names already there and errors with the user; the host watches no
    // folders meanwhile. The frames hear what it created in the folder and
    // what it removed, and with `rescan` the host lists its folders again.
    // The engine's result; what it created in the folder in `created` and
    // how many sources it carried out (a folder merged into one there
    // already among them) in `carried`, when given.
    int RunFileOperationInto(int kind, const CDirRefTable& sources, const DirEntryRefCountPtr& folder,
                             CDirRefTable* created = nullptr, bool rescan = true, int* carried = nullptr);

    // ---- categories ----
    // How a dropped category takes folders.
    enum CategoryFolderMode
    {
        kFolderFilesOnly = 0, // the files directly inside get the category
        kFolderCategory = 1,  // one sub-category named after the folder holds its files
        kFolderTree = 2,      // a sub-category for every folder of its tree, each with its files
    };
    // More entries than this, or any folder, show the progress dialog.
    static constexpr int kAssignWithoutProgress = 50;
    static constexpr UINT kAssignProgressText = 1499;
    static constexpr UINT kAssignProgressCaption = 1498;
    // The icon of a category made from a folder.
    static constexpr int kFolderCategoryIcon = 17216;
    void SetCategoryAssignServices(CategoryAssignServices services) { categoryServices = std::move(services); }
    // Gives the entries the category (Cancel of the progress dialog stops
    // between entries; what was assigned stays). Excluded entries and
    // shortcuts to nothing usable are skipped, other shortcuts give their
    // target; folders as the user chooses (cancelling that question changes
    // nothing). Then the host refreshes its categories (for sub-categories)
    // and is told the entries changed. How many files were handed over.
    int AssignCategoryToEntries(INT64 categoryId, const CDirRefTable& entries);

    // Opens the focused item (Enter, a double click); nothing in the base.
    virtual void OpenFocusedItem() {}
    // Paints over a thumbnail cell once the cell is drawn (the import's
    // check boxes); nothing in the base.
    virtual void DrawItemOverlay(HDC dc, int index, const RECT& cell) { (void)dc, (void)index, (void)cell; }
    // A left press on an item before the list acts on it (client point,
    // the item's cell): true when it was taken and the list does nothing
    // more with it; the base takes none.
    virtual bool OnItemPressed(int index, POINT client, const RECT& cell)
    {
        return (void)index, (void)client, (void)cell, false;
    }
    // Called after a click or a key that may have changed the list window's
    // selection; nothing in the base.
    virtual void OnListSelectionChanged() {}
    // Whether a press on an item and a move with the button held drags the
    // selection (OnBeginDrag, with the press's client point); not in the base.
    virtual bool CanDragItems() { return false; }
    virtual void OnBeginDrag(POINT start) { (void)start; }
    // Called when a selection command leaves the list without items.
    virtual void RefreshSelectionSummary() {}

    // ---- texts ----
    // The item's value of a metadata field as text; FALSE when it has none.
    virtual BOOL GetFieldText(int item, int fieldTag, CWideString& out);
    // An entry's value of a metadata field as the lists show it: the size
    // text (field 9) is the size in kilobytes, rounded up, with the unit
    // (the value itself is the size in bytes, so that it sorts and groups
    // by size). FALSE when the entry has no such value.
    static BOOL FormatEntryField(const DirEntryRefCountPtr& entry, int fieldTag, CWideString& out);
    // The information tip's lines for the item, at most size - 1 characters
    // in the buffer; returns the length.
    virtual int GetInfoTipText(int item, WCHAR* buffer, int size);
    // Which data the view needs in its style.
    virtual void GetNeededData(NeededDataRecord& out);
    CMetadataHandler* GetMetadataHandler();

    // ---- thumbnail requests and the fetch walk ----
    virtual int GetFirstVisibleIndex();
    virtual int GetVisibleRanges(CVisibleRangeArray& ranges, int refresh);
    virtual void RequestVisibleThumbnails();
    // The entries' pictures made again from their files: the list's stored
    // ones dropped (its own cache), the visible ones asked for again.
    void RebuildThumbnails(const CDirRefTable& entries);
    virtual void QueueThumbnailRequest(int first, int last, int itemsPerRow, int rows);
    virtual void ResetThumbnailRequests();
    virtual void ClampRange(int& first, int& last, int count);
    virtual int FetchRange(int first, int last, int step, int width, int height);
    virtual int FetchVisible(ThumbnailRequest request, int direction, int width, int height);
    virtual int FetchVisibleRanges(const ThumbnailRequest& request, int direction, int width, int height);
    virtual int FetchGroupRange(int group, int start, int endOrCount, int counted, int step, int width, int height);
    // Repaints the item of an entry when it is visible.
    virtual void RefreshItemById(LONG id);
    // Stops the queue and waits at most timeoutMs for the thread to end;
    // true when it has ended.
    bool StopThumbnailFetcher(DWORD timeoutMs);
    // Stops the queue and waits until the thread has ended: kStopTimeoutMs at
    // normal priority, then, raised, for as long as a decode still takes. The
    // thread calls this object's virtual functions, so a derived class calls
    // this first in its own destructor, before it turns back into its base.
    void EndThumbnailFetcher();
    int GetCachedFirstVisibleIndex();
    ThumbnailRequestQueue& GetRequests() { return requests; }

    // ---- IThumbnailInterface ----
    int AreTextLinesShown() override { return 1; }
    int AreOverlaysShown() override;
    int IsOverlayIconShown() override { return 1; }
    int GetThumbItemCount() override;
    int GetThumbItemLines(int index) override;
    int GetTextLineTotal() override;
    int GetTileItemCount() override;
    int GetTileItemLines(int index) override;
    int GetIconIndex(int item) override;
    CDIBPtr GetThumbnailPicture(int item) override;
    CDIBPtr GetThumbnailInfo(int item) override;
    int AreLabelsShown() override;
    int IsDropShadowShown() override;
    int IsThumbBorderShown() override;
    int IsThumbBackgroundShown() override;
    int IsOuterBorderShown() override;
    int GetListKind() override { return listKind; }
    void GetPictureSize(int item, int& width, int& height) override;
    int GetHighQualityScaling() override;
    int IsTagged(int item) override { return (void)item, 0; }

protected:
    // The catalog categories go to: the list's data manager when it is one,
    // else its host's.
    CCatalogDataManager* CategoryCatalog() const;
    // Called on the fetch thread after each walk with its result; a hook
    // for lists that report progress.
    virtual void OnWalkEnded(int result) { (void)result; }
    // Called on the fetch thread for each entry it walks, after its
    // thumbnail: loads what the list paints beside the picture, so that
    // painting never reads a file or the catalog. True when the entry's
    // cells need a repaint for it.
    virtual bool LoadEntryMarks(const DirEntryRefCountPtr& entry) { return (void)entry, false; }
    // Asks the cache about one entry, then loads its marks; posts or
    // repaints on a new picture or new marks.
    int FetchEntry(const DirEntryRefCountPtr& entry, int width, int height, bool postToWindow);
    // The fetch thread's repaint of an entry's cells: posted to a dialog-style
    // list's window, else through RefreshItemById.
    void RepaintFetched(LONG id, bool postToWindow);
    LockedRefCountPtr<CFileListOptions>& ListOptions() { return listOptions; }
    CDataManager* GetDataManager() const { return dataManager; }
    // The browser the list belongs to; null for a list without one.
    IBrowser* GetHost() const { return host; }

private:
    // Runs the filled request into the target path with the progress window and tells the frames.
    int RunRequest(CFileOperation& request, const std::u16string& target, CDataManager* dm, CDirRefTable* created,
                   bool rescan, int* carried = nullptr);
    struct FetcherLink;
    static unsigned ThumbFetcherThreadFunc(void* data);
    void RunFetcher();
    void GetConfiguredCellSize(int& width, int& height, bool small);
    // Fills the layout tables never saved with the metadata handler's defaults.
    void BuildDefaultLayouts();
    // Selects exactly the items the test passes; the first match is scrolled
    // into view when asked.
    template <class Test> void SelectWhere(Test test, bool showFirst);

    struct CategoryJob;
    void RunCategoryJob(CategoryJob& job);
    void AssignFolderTree(CategoryJob& job, const DirEntryRefCountPtr& folder, INT64 parentId);
    BOOL AssignFiles(INT64 categoryId, const CDirRefTable& files);
    INT64 MakeChildCategory(INT64 parentId, const std::u16string& name);
    // The add-folder dialog over `owner`; FALSE when cancelled.
    BOOL AskFolderMode(HWND owner, int& mode);

    CategoryAssignServices categoryServices;
    IBrowser* host = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* optionsStore = nullptr;
    LockedRefCountPtr<CFileListOptions> listOptions;
    std::unique_ptr<CFileThumbnailCache> ownCache;
    IThumbnailCache* cache = nullptr;
    IFileListWindow* listWindow = nullptr;
    std::atomic<HWND> listHwnd{nullptr};
    std::atomic<bool> leavesOutNoPictures{false};
    int listKind = 0;
    std::atomic<int> plainWalk{1};

    CRITICAL_SECTION lock;     // the first visible index and the entries
    CRITICAL_SECTION fileGate; // a cache call on the fetch thread; a rename or deletion
    CDirRefTable entries;
    CAFLDirEntryMap idToIndex;
    CGroupTable groups;
    int firstVisible = 0;

    ThumbnailRequestQueue requests;
    std::shared_ptr<FetcherLink> fetcher;
};
