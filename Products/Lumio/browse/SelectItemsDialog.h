// The item selection dialog (template 108): a tab control on the left with
// a folder tree (its chosen folder fills the source list) and a category
// tree (its chosen category, rating or collection is looked up in the
// catalog and the pictures found fill the source list), and the list of
// chosen pictures the user fills with Add or by dragging into it, reorders
// with Up and Down (or by dragging inside it) and prunes with Remove. Command plug-ins reach it through the
// SelectItems host service (InstallSelectItemsDialog hands the service the
// dialog at start-up); OK hands the chosen paths back as a block of UTF-8
// paths, each ended by a NUL, then one more NUL.
//
// Both lists are CSelectItemsFileList controllers over the file lists'
// window (CFileListCtrl), showing thumbnails. The source list keeps what
// the request's filter lets through; the chosen list only pictures that are
// neither archives nor the folders of archives. A folder is listed on a
// worker thread (BrowseFolderNow), which posts WM_SELECT_ITEMS_LISTED to the
// dialog when it is done; a new folder asks the running listing to quit,
// and the dialog waits for it when it goes.
//
// CCXSelectItemsDialog, the dialog of plug-in requests, takes the request's
// title and its initial selection, and starts in the browser options'
// default folder ("DefaultFolderPIDL"), the pictures folder when that is
// unset, gone or not on a fixed disk. A double click on a lone selected
// folder opens it; the preview buttons (3112 for the source list's focused
// picture, 3113 for the chosen list's) show the picture over the whole
// dialog until a key, a double click, a right click or closing ends it. A
// dialog taller than its monitor's work area is made shorter to fit.
//
// Drags: either list's selection drags out as directory entries; only the
// chosen list takes drops, of pictures only, inserted where the pointer
// points (a drag of its own selection moves it there).
//
// User-interface thread only, except the listing worker.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/plugins/IDirRefTable.h"
#include "Common/items/ScanControl.h"
#include "Common/plugins/PlugInInterface.h"
#include "Common/catalog/CatalogAccess.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/windows/DragDrop.h"
#include "Products/Lumio/browse/FileListControllerBase.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CBaseCategoryTreeCtrl;
class CBaseFolderTreeCtrl;
class CCategoryTree;
class CCategoryTreeBaseItem;
class CFileListCtrl;
class CFolderTree;
class CMetadataNodeProvider;
class IBrowser;

// The posted message of a finished folder listing.
constexpr UINT WM_SELECT_ITEMS_LISTED = 0x8002;

// Whether the source list keeps the entry under the request's filter: a
// request of size 0, or without a filter, keeps everything; the flags are
// tested in the order 0x2, 0x4, 0x8, 0x10, 0x40, 0x20, 0x100.
bool SelectFilterKeeps(const CXP_SelectRequest* request, const DirEntryRefCountPtr& entry);
// Whether the chosen list takes the entry: a picture, not an archive, not a
// movie or a sound (a video decodes to a picture).
bool IsChoosableEntry(const DirEntryRefCountPtr& entry);
// The result block of the paths (UTF-8) in order: each path and a NUL, then
// one more NUL, in a malloc'd block with 20 spare bytes per path; *size
// (optional) gets the bytes used. Null for a path that is no text (a lone
// surrogate: the Unicode check's refusal) or when the block cannot be made.
void* MakeSelectResult(const std::vector<std::u16string>& paths, std::size_t* size = nullptr);
// The order of `count` items after the selected ones are taken out (from
// the last to the first, `index` lowered for each one taken from below it)
// and put back at `index` in their order.
std::vector<int> MoveSelectionOrder(const std::vector<bool>& selected, int index);

// What a category tree's chosen item asks of the catalog: nothing, the
// files waiting for their information to be written (listed by the data
// manager), or a catalog query.
struct SelectItemsSearch
{
    enum Kind
    {
        kNothing = 0,
        kEmbedPending = 1,
        kQuery = 2,
    };
    Kind kind = kNothing;
    CatalogAssetQuery query;
};
// The search of a category tree item: a category (`category`, its id and
// name), else the special `item` by its kind: a rating (its value in the
// catalog's rating field, `ratingField`), the image well (the catalog's
// picture asset type, `imageAssetType`), the waiting files, the
// uncategorized and the tagged pictures, a metadata value. `includeSub` and
// `matchAll` are the category tree's options.
SelectItemsSearch MakeSelectItemsSearch(const CCategory* category, const CCategoryTreeBaseItem* item,
                                        bool includeSub, bool matchAll, INT64 ratingField, INT64 imageAssetType);

class CSelectItemsFileList : public CFileListControllerBase, public win::DragTarget
{
public:
    enum Mode
    {
        kSourceList = 0,
        kChosenList = 1,
    };
    CSelectItemsFileList(const FileListControllerOptions& options, Mode mode, const CXP_SelectRequest* request);
    ~CSelectItemsFileList() override;

    // The list window in `rect` of the parent, with the control id.
    bool CreateList(CWnd* parent, UINT id, const RECT& rect);
    CFileListCtrl* GetList() const { return list.get(); }

    // The source list replaces its entries, the chosen list appends; both
    // through their rule (the filter, or IsChoosableEntry).
    void AddEntries(const CDirRefTable& entries);
    void RemoveSelected();
    void MoveSelectedTo(int index);
    // Up: to the first selected index - 1 (0 from the first); down: to the
    // last selected index + 2, at most the count.
    void MoveUp();
    void MoveDown();
    // Whether a drop of these entries is taken: only by the chosen list, and
    // only when every one is a picture.
    bool AcceptsDrop(const CDirRefTable& dropped) const;
    // The entries put in at `index` in their order (the chosen list's rule
    // applied), the list scrolled to the first of them.
    void InsertEntriesAt(const CDirRefTable& entries, int index);
    // Where a drop at the client point goes: before the item there, else
    // the one half an item spacing to the right, else the one above; past
    // the last item when none is found.
    int InsertionIndexAt(POINT client);
    // The drop's insertion place while a drag is over the list (-1 none).
    int GetInsertionIndex() const { return insertIndex; }

    // Drags: both lists' selections drag out; the chosen list takes drops.
    bool CanDragItems() override { return true; }
    void OnBeginDrag(POINT start) override;
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override;
    void DragLeave() override;
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override;
    // Told when a drop or a move changed the list.
    std::function<void()> changed;
    void CopyEntries(CDirRefTable& out);
    // What the rule lets through of a table.
    CDirRefTable Filtered(const CDirRefTable& entries) const;
    Mode GetMode() const { return mode; }

    // A double click (or Enter) on one selected folder: told to the dialog.
    void OpenFocusedItem() override;
    std::function<void(const DirEntryRefCountPtr&)> openFolder;

    // Always thumbnails, 5 x 5 apart.
    int GetStyle() override;
    BOOL IsThumbnailStyle() override { return TRUE; }
    void GetThumbSpacing(int& x, int& y) override;

private:
    std::vector<bool> SelectedFlags();
    void Reorder(const std::vector<int>& order, const std::vector<bool>& selected, int focusItem);
    // The dropped files as entries (those the data manager cannot name left out).
    CDirRefTable DroppedEntries(const win::DragData& data);
    void MarkInsertion(int index);

    Mode mode;
    const CXP_SelectRequest* request;
    std::unique_ptr<CFileListCtrl> list;
    // The drop's insertion place and the one drawn, -1 when none; whether
    // the drag under way started here, and whether one runs.
    int insertIndex = -1;
    int markedIndex = -1;
    bool dragFromHere = false;
    bool dragging = false;
};

class CSelectItemsDialog : public CDialog
{
public:
    static constexpr UINT kTemplate = 108;
    // Controls of the template.
    static constexpr int kTabs = 3103;
    static constexpr int kSourcePlace = 3105;
    static constexpr int kChosenPlace = 3107;
    static constexpr int kAddButton = 3001;
    static constexpr int kRemoveButton = 3006;
    static constexpr int kSelectAllSource = 3109;
    static constexpr int kSelectAllChosen = 3111;
    static constexpr int kUpButton = 3114;
    static constexpr int kDownButton = 3101;
    static constexpr int kFolderTree = 4101;
    static constexpr int kCategoryTree = 4102;
    static constexpr int kSourceLabel = 22148;
    static constexpr int kChosenLabel = 22149;
    static constexpr int kPreviewSource = 3112;
    static constexpr int kPreviewChosen = 3113;
    // The black area the preview shows its picture in.
    static constexpr int kPreviewArea = 3199;
    // Texts: the tabs.
    static constexpr UINT kTextFolders = 984;
    static constexpr UINT kTextCategories = 985;

    // `owner` gives the data manager and the options; the request's filter
    // rules the source list.
    CSelectItemsDialog(const CXP_SelectRequest* request, IBrowser* owner, CWnd* parent);
    ~CSelectItemsDialog() override;

    // Runs it: on OK the chosen paths in list order (and, with the Unicode
    // check, the dialog for the first path that is no text: OK without
    // paths). The modal result.
    INT_PTR Run(bool unicodeCheck, std::vector<std::u16string>& chosen);
    // Opens a folder in the source list (its listing on the worker).
    void BrowseFolder(const DirEntryRefCountPtr& folder);
    // Looks the category tree's current item up in the catalog and fills
    // the source list with what is found; false when it asks nothing or
    // there is no catalog.
    bool SearchCategoryItem(HTREEITEM item);
    // Shows the tab's page: 0 the folder tree, 1 the category tree.
    void ShowTab(int tab);
    CBaseCategoryTreeCtrl* GetCategoryTreeCtrl() const { return categoryTree.get(); }
    // The picture over the whole dialog, in a loop of its own until a key
    // (pressed and let go), a double click, a right click or WM_CLOSE; the
    // dialog's controls come back afterwards. False when the entry cannot
    // be shown (not a picture, an archive, a movie or sound).
    bool Preview(const DirEntryRefCountPtr& entry);
    bool IsPreviewing() const { return previewing; }
    // The folder the dialog starts in (see above); null without a data manager.
    DirEntryRefCountPtr FindStartFolder();
    CSelectItemsFileList* GetSourceList() const { return source.get(); }
    CSelectItemsFileList* GetChosenList() const { return chosen.get(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Selects the start folder in the folder tree (which lists it).
    void StartFolder();
    const CXP_SelectRequest* GetRequest() const { return request; }
    CSelectItemsFileList* Chosen() const { return chosen.get(); }
    IBrowser* GetOwnerBrowser() const { return owner; }

private:
    void UpdateButtons();
    void StopListing();
    void FitToWorkArea();
    void MakeCategoryTree(const RECT& page);

    const CXP_SelectRequest* request;
    IBrowser* owner;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CBaseFolderTreeCtrl> tree;
    // The category tab's metadata values; it outlives the tree that shows them.
    std::unique_ptr<CMetadataNodeProvider> metadata;
    std::shared_ptr<CCategoryTree> categories;
    std::unique_ptr<CBaseCategoryTreeCtrl> categoryTree;
    std::unique_ptr<CSelectItemsFileList> source, chosen;
    CDirRefTable chosenAtClose;
    bool previewing = false;
    std::mutex foundLock;
    CDirRefTable found;
    CQuitThreadPtr quit;
    std::thread worker;
};

// The dialog of a plug-in's request: the request's title (UTF-8; null keeps
// the template's) as the window text, the start folder chosen in the tree,
// and the pictures among the request's initial paths (each ended by a NUL,
// the list by an empty one) in the chosen list.
class CCXSelectItemsDialog : public CSelectItemsDialog
{
public:
    CCXSelectItemsDialog(const CXP_SelectRequest* request, IBrowser* owner, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
};

// SelectItems of a command plug-in: 0 on OK (the request's result set, or
// left alone when a path could not be handed over), -6 on Cancel, -1 otherwise.
int32_t RunSelectItemsDialog(CXP_SelectRequest* request, IBrowser* owner);
// Hands the command host's SelectItems service the dialog.
void InstallSelectItemsDialog();
// The host adapter's choice of pictures for a component: the dialog over the
// consumer's frame with only pictures in its source list; on OK a new table
// of the chosen pictures' interface entries in list order (the caller's),
// otherwise null (also without a frame or a data manager).
CIDirRefTable* SelectEntriesForComponent(IBrowser* consumer);
// Hands the component host adapter its thumbnail list (CThumbnailViewCtrl),
// its plug-in view (CPlugInView, as in a preview) and SelectEntriesForComponent.
void InstallComponentWindows();
