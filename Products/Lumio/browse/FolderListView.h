// The browser's folder view: the browser's list (CFileListController and
// its advanced list window) over the browser's view area, listing the
// sub-folders and pictures of the folder the browser shows through the
// browse-and-scan manager, grouped as the file-list options say, thumbnails
// fetched on the list's own thread.
// The program installs it with InstallFolderListView at start-up.
//
// It lives on the user-interface thread, as long as its browser window.
#pragma once

#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <memory>
#include <string>
#include <vector>

class CCmdTarget;
class CDataManager;
class CRatingPopup;

// The list stands in its wrapper (CWrapperWnd) with the list's tool bars,
// its table of contents and the size strip; above the list the path bar
// (CViewFilterCtrl): the folder in the path box, and the quick-search box
// when the browser options show it.
class CFolderListView : public IBrowserFolderView, private IViewFilterSource
{
public:
    static constexpr UINT kListId = 1001;
    static constexpr UINT kWrapperId = 1000;
    // The list window and the path bar of a browser's folder view (inside
    // the wrapper kWrapperId); null when there are none.
    static HWND FindListWindow(HWND browser);
    static HWND FindPathBar(HWND browser);

    CFolderListView(CBrowser& browser, HWND parent);
    ~CFolderListView() override;
    CFolderListView(const CFolderListView&) = delete;
    CFolderListView& operator=(const CFolderListView&) = delete;

    void ShowFolder(const std::u16string& folder) override;
    // Several folders chosen at once (a folder tree's selection): their
    // sub-folders and pictures in one list, each kind by path; the first
    // is the folder shown.
    void ShowFolders(const std::vector<std::u16string>& folders) override;
    // A catalog browse's entries, until a folder is shown again; the view
    // styles and the grouping list them again.
    void ShowEntries(const CDirRefTable& entries) override;
    bool ShowsCatalogEntries() const { return catalogShown; }
    void MoveTo(const RECT& area) override;
    void TakeFocus() override;
    bool TakeKey(UINT message, WPARAM key, LPARAM flags) override;
    // The removed entries the list shows leave it; entries added to the
    // folder shown have it listed again.
    void EntriesRemoved(const CDirRefTable& entries) override;
    void EntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries) override;
    DirEntryRefCountPtr GetShownFolder() override;
    void SelectPath(const std::u16string& path) override;
    // The entries the list shows, in its order, and the focused one.
    CDirRefTable GetShownEntries() override;
    CDirRefTable GetSelectedEntries() override;
    DirEntryRefCountPtr GetFocusedEntry() override;
    // The list window and its cells' height.
    HWND GetListWindow() override;
    int GetItemHeight() override;
    // Next and Previous (1992, 1993): the focus and the selection one item
    // on or back, while there is one.
    void StepFocus(BOOL forward) override;
    BOOL CanStepFocus(BOOL forward) override;
    // The other browser of the group changed its list: the view mode (1)
    // from the shared options, the cells (2) laid out again, the columns (4).
    void ApplyFileListSync(int what) override;
    // Open the Path List (2194): the path bar's path box drops down, in
    // edit mode unless it was down already.
    void DropDownPathBox() override;
    void TakeNotice(UpdateType* what) override;
    void SelectEntries(const CDirRefTable& entries, const DirEntryRefCountPtr& focus) override;
    // Only in the details views (with and without thumbnails).
    bool SizeColumnsToContents() override;
    void ShowEmptyText(UINT textId) override;
    void RebuildThumbnails(const CDirRefTable& entries) override;
    // The list's commands of the browser's bars and menus: the view styles
    // (2009-2015), the sort directions (2401, 2402), delete (2031) and rename
    // (2032) of the selection, paste (2105, with the browser's folder watch
    // suspended, then the folder listed again), the list's two tool bars
    // (2153, 2152) and the preview's sizes (2120-2124); the bars' buttons
    // follow at once.
    bool OnCommand(UINT id) override;
    // The list's filter by rating or tag ("ViewByRating"), or by the
    // category at `viewByCategory` of the filter menu (with "ViewByRating"
    // kViewByCategoryMark and the category's catalog id): stored, the
    // caption bar laid out again and the view filter applied again; false
    // when it was the filter already.
    bool SetListFilter(int viewByRating, int viewByCategory, INT64 categoryId);
    // Who decides the commands' states (enabled, checked) for the bars and
    // the bars' menu.
    CCmdTarget* GetCommandStates() override;
    // The list's selection summary (its controller's).
    CSelectionProperties* GetSelectionProperties() override { return &controller->GetSelectionProperties(); }

    // The category pane's marks as the list's filter: only the pictures
    // that pass are listed (no folders) until an empty filter lifts it; the
    // folder is listed again.
    void SetCategoryFilter(const CategoryListFilter& filter);
    const CategoryListFilter& GetCategoryFilter() const { return categoryFilter; }

    CAdvancedFileListCtrl& GetList() { return *controller->GetAdvancedList(); }
    CFileListController& GetController() { return *controller; }
    const std::u16string& GetFolder() const { return folder; }
    // The folders listed: the folder shown, then the others chosen with it.
    std::vector<std::u16string> GetListedFolders() const;
    CViewFilterCtrl* GetPathBar() { return pathBar.get(); }

private:
    // What the path bar shows: the one folder.
    // The browser's view filter answers once it browses anything but its
    // folder; in folder mode the list's own folder is the bar's.
    int GetModeFlags() override;
    CString GetDescription(int* iconIndex) override;
    CDirRefTable GetFolders() override;

    class Commands;
    friend class Commands;
    // The rating picker at the clicked rating mark of `entry` (rated 1 to 5).
    bool ShowRatingPicker(const DirEntryRefCountPtr& entry, POINT screen);
    // The view styles' step: the filmstrip, the grouping put off and back,
    // the style applied and the folder listed again.
    void SetViewStyle(int style, bool filmstrip);
    // The folder shown listed again in the grouping the options now hold.
    void Regroup();
    // The folder, or the catalog entries, listed again.
    void Relist();
    // The list filled with what is shown, grouped and sorted as the
    // options say; `again` keeps the selection waiting for the listing.
    void ListEntries(const CDirRefTable& shown, bool again);
    void UpdateBars();

    CBrowser& browser;
    std::unique_ptr<Commands> commands;
    // The grouping field the list style and the filmstrip put off, restored
    // by the other styles.
    int32_t rememberedGrouping = -1;
    std::unique_ptr<CDataManager> ownData; // when the browser has no data manager
    CDataManager* data = nullptr;
    std::unique_ptr<CFileListController> controller;
    std::unique_ptr<CViewFilterCtrl> pathBar;
    std::unique_ptr<CRatingPopup> ratingPicker;
    std::u16string folder;
    std::vector<std::u16string> moreFolders; // listed beside `folder`
    CategoryListFilter categoryFilter;
    bool catalogShown = false;
    CDirRefTable catalogEntries;
    bool forwardingKey = false;
};

// Makes every browser created from now on show its folder in a file list.
void InstallFolderListView();
