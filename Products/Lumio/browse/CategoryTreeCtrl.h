// CCategoryTreeCtrl: the category pane's full tree. Over the layout of
// CBaseCategoryTreeCtrl it shows, with state images, whether the current
// files (the browser's focused or selected pictures) carry each category
// and have each rating (all, some, none), and assigns by them: a click on
// an item's state image, or Space on the caret item, gives a category to
// the files that lack it, or takes it from all of them when they all carry
// it (after the removal question while "CategoryConfirmFileRemoval" is
// set); a rating is given to all of them.
//
//     browse::CCategoryTreeCtrl tree(browse::CCategoryTreeCtrl::Options{.base = {...}, .host = browser,
//                                                        .currentFiles = [&](int kind) { ... }});
//     tree.CreateTree(pane, rect, id);
//     tree.Populate();
//
// The state images are read again (message 1010, posted) when the host
// tells of a changed folder, a finished browse or changed files, and after
// every assignment. The catalog is asked once per refresh for all the files.
// The frame's notice of a changed catalog (36) reloads the categories
// another browser or connection changed (message 1093), unless the browser
// is assigning.
//
// The marks are the tree's multiple selection: a click released on an item
// (Ctrl and Shift add), or the caret moved by the arrow keys once they rest
// for 300 ms (timer 1991, one filter for the last item). Groups that exclude
// each other are kept apart (`CanSelectItem`: the image well and the
// uncategorised item stand alone, after a question the user can turn off;
// the unrated item and ratings 1 to 5 exclude each other), and every change
// the user or the browser's unmark commands make runs `RunMarkedSearch`,
// which hands the browser the marks as its category filter.
// User-interface thread only.
#pragma once

#include "Common/foundation/Observer.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CCategory;
class CDataManager;
class CDirRefTable;
class IBrowser;
namespace win
{
struct DragData;
class DragTarget;
} // namespace win

// In a namespace of its own: the application's least control of that name
// (the assign menu's source of the shortcut keeper) lives on beside it.
namespace browse
{
class CCategoryTreeCtrl : public CBaseCategoryTreeCtrl, public Observer, public ICategoryAssignMenu
{
public:
    // The host's files a refresh or an assignment works on.
    enum FileKind
    {
        kFocusedFiles = 3,
        kSelectedFiles = 6,
    };
    // The private messages of the control.
    static constexpr UINT kRefreshMarksMessage = 1010; // wParam: drop the cache; lParam: the focused files
    // The host's notices that make it read the marks again.
    enum NoticeKind
    {
        kNoticeFolderChanged = 11,
        kNoticeCurrentEntry = 12,
        kNoticeBrowseDone = 21,
        kNoticeFilesChanged = 45,
        kNoticeFilterReset = 38, // the browser reset its category filter
        kNoticeCatalogChanged = 36, // DatabaseAssetUpdatedUT: the catalog's change bits
    };
    // The catalog's change bits of notice 36: the categories, their
    // assignments to files.
    enum : int
    {
        kCatalogCategoriesChanged = 0x10,
        kCatalogAssignmentsChanged = 0x20,
    };
    // The context menu (its sub-menus 0 categories and ratings, 1 metadata
    // fields, 2 saved searches) and the category commands on the target
    // item (the drop-highlighted item, else the caret).
    static constexpr UINT kContextMenu = 402;
    enum CategoryCommand : UINT
    {
        kCommandDelete = 2031,
        kCommandRename = 2032,
        kCommandNewCategory = 2083,
        kCommandAssign = 2084,
        kCommandRemoveCategory = 2086,
        kCommandRemoveFromFiles = 2547,
        kCommandCut = 2103,   // EDIT_CUT1
        kCommandCopy = 2104,  // EDIT_COPY1
        kCommandPaste = 2105, // EDIT_PASTE1
        // A metadata field into, or out of, the commonly used group.
        kCommandAddCommonlyUsed = 12241,
        kCommandRemoveCommonlyUsed = 12243,
    };
    // The questions before a category with subcategories, or one that files
    // carry, is deleted.
    static constexpr UINT kTextConfirmDeleteChildren = 1300;
    // The field is among the commonly used ones already.
    static constexpr UINT kTextAlreadyCommonlyUsed = 196;
    // Menu 402's sub-menu of a metadata field (position 0 adds, 1 removes).
    static constexpr int kFieldSubmenu = 1;
    static constexpr UINT kTextConfirmDeleteAssigned = 1301;
    // The match switches' commands: sent to the control (the saved-searches
    // heading's menu) they set the saved searches' switch.
    static constexpr UINT kCommandMatchAll = 2990;
    static constexpr UINT kCommandMatchAny = 2991;
    // A category's status for the current files.
    enum Status
    {
        kNone = 0,
        kSome = 1,
        kAll = 2,
    };
    // The texts of the removal question.
    static constexpr UINT kTextConfirmRemoval = 1302;
    static constexpr UINT kTextCaption = 2;
    // The marks: the reset and select-by-name messages (1129's lParam a heap
    // CString the receiver frees), the keyboard's delay (timer 1991, 300 ms),
    // and the question before a mark that takes others off (the text, the
    // check box's text).
    static constexpr UINT kResetMarksMessage = 1025;
    static constexpr UINT kSelectSavedSearchMessage = 1129;
    static constexpr UINT_PTR kKeyboardTimer = 1991;
    static constexpr UINT kKeyboardDelay = 300;
    static constexpr UINT kTextConfirmExclusive = 1488;
    static constexpr UINT kTextDontShowAgain = 853;

    // What the marks ask of the browser: with no saved search marked, the
    // marks as its category filter; else the marked searches, the other
    // marks folded into them.
    struct MarkedSearch
    {
        const SelectionFilter& filter;
        // 1 for toggles, Ctrl and Shift clicks, unmarks and resets; 0 for a
        // plain click and the keyboard.
        int marksChanged;
        bool matchAll;
        bool includeSubcategories;
        bool savedSearchesMatchAll;
    };
    // The marks of a step of the browser's view history.
    struct HistoryMarks
    {
        std::vector<INT64> categoryIds;
        std::vector<int> ratings;
        DWORD flags = 0;       // 1 the image well, 0x20 the embed-pending item
        int uncategorized = 0; // 2: the uncategorised item
    };

    struct Options
    {
        CBaseCategoryTreeCtrl::Options base;
        // Observed while the window exists; its database is the catalog.
        IBrowser* host = nullptr;
        // The host's files of a kind (3 focused, 6 selected); unset: none.
        std::function<CDirRefTable(int kind)> currentFiles;
        // Asks whether the category may go from the files (OK/Cancel);
        // unset: the program's message box with text 1302.
        std::function<bool(HWND owner)> confirmRemoval;
        // Whether to ask before a category goes from the files.
        std::function<bool()> confirmFileRemoval;
        // The browser's filter or searches from the marks (the host's
        // SetCategoryFilter); unset: the marks stay in the tree.
        std::function<void(const MarkedSearch&)> runMarkedSearch;
        // Runs a long assignment (more than 50 files) behind a progress
        // dialog, its cancel asked between files; unset: the program's
        // progress dialog.
        std::function<void(HWND owner, const std::function<void(const std::function<bool()>& cancelled)>& work)>
            runWithProgress;
        // Asks a yes/no question of the category commands (texts 1300, 1301):
        // IDYES or IDNO; unset: the program's message box.
        std::function<int(HWND owner, UINT text)> askYesNo;
        // Asks before a mark takes the others off (OK/Cancel with the
        // do-not-show-again box): IDOK or IDCANCEL, `dontShowAgain` set when
        // the box was ticked; unset: the program's box with texts 1488, 853, 2.
        std::function<int(HWND owner, int itemKind, bool& dontShowAgain)> confirmExclusiveMark;
        // Tells the user something (text 1487: a category dropped where it
        // is); unset: the program's information box.
        std::function<void(HWND owner, UINT text)> inform;
    };

    explicit CCategoryTreeCtrl(Options options);
    ~CCategoryTreeCtrl() override;

    void Populate() override;
    // Message 1010: the status of every category and rating for the current
    // files (focused ones first when asked, else the selected ones).
    void RefreshAssignmentMarks(bool focusedFiles);
    // The status of the node's category for the current files as last read.
    int GetItemValue(const CCategoryTree::CCategoryTreeNode* node) const;
    // The same by the category's id.
    int GetCategoryValue(INT64 categoryId) const;
    // A rating's status as last read.
    int GetRatingValue(int rating) const;
    // Gives the item (a category or a rating) to the files, or to the
    // current ones; a category all of them carry goes from them instead
    // (current files only); the uncategorised item takes every category
    // from them. More than 50 files run behind the progress dialog, whose
    // Cancel stops between files (what was done stays done). False when
    // nothing was done.
    static constexpr int kAssignWithoutProgress = 50;
    static constexpr UINT kTextAssignProgress = 1499;
    static constexpr UINT kTextAssignCaption = 1498;
    static constexpr UINT kTextRateProgress = 1501;
    static constexpr UINT kTextRateCaption = 1500;
    bool ApplyItemToFiles(HTREEITEM item, const CDirRefTable* files);
    // A category of the browser's assign menu (its catalog id): applied to
    // the current pictures as a click on its state image is; false when the
    // tree does not show it.
    bool ApplyAssignMenuCommand(INT64 categoryId);
    // Remove All Categories (9501) of the browser's assign menus: every
    // category taken from the current pictures, as the uncategorised item
    // does, whether or not the tree shows that item.
    static constexpr UINT kCommandRemoveAllCategories = 9501;
    bool RemoveAllCategories();

    int Update(Observable* from, UpdateType* what) override;

    // ---- the marks and the browser's filter ----
    // The marks to the browser (Options::runMarkedSearch); 1.
    int RunMarkedSearch(int marksChanged);
    // Each takes marks off and runs the search (1); 0, with nothing changed
    // and no search, when what it names is not found. A null category
    // takes every mark off. UnmarkSpecialItems: a rating (value -1: every
    // rating) when `isRating`, else the item of that kind (2 image well,
    // 3 embed pending, 4 uncategorised, 5 tagged).
    int UnmarkCategory(const CCategory* category);
    int UnmarkSpecialItems(int value, bool isRating);
    int UnmarkMetadataValue(const CMetadataValueNode& value);
    int UnmarkAllMetadataValues();
    int ClearAllMarks();
    // The switches, kept in the category tree options; neither runs a
    // search (the browser runs RunMarkedSearch(1) after them).
    void SetMatchAll(bool on);
    void ToggleIncludeSubcategories();
    // Commands 2990 (1) and 2991 (0) sent to the control: the saved searches' switch, then the search.
    void SetSavedSearchesMatchAll(bool on);

    // The browser's commands on the marks (its frame hands them on): unmark
    // (2442 all, 2454 every mark, 2448 the image well, 2449 the pictures
    // without categories, 2450 every rating, 2457 tagged, 2458 embed
    // pending, 2459 every metadata value), the match switches (2452/2990
    // all, 2453/2991 any: the categories' switch, as the categories
    // heading's menu sends them to the frame) and 2099 include
    // subcategories; each switch then runs the search. False for another command.
    enum BrowserCommand : UINT
    {
        kBrowserClearAll = 2442,            // SBPANE_ORGANIZE_CLEARALL
        kBrowserImageWellClear = 2448,      // SBPANE_IMAGEWELL_CLEAR
        kBrowserUncategorizedClear = 2449,  // SBPANE_UNCATEGORIZED_CLEAR
        kBrowserRatingsClear = 2450,        // SBPANE_GROUP_RATING_CLEAR
        kBrowserMatchAll = 2452,            // SBPANE_CATEGORY_MATCHALL
        kBrowserMatchAny = 2453,            // SBPANE_CATEGORY_MATCHANY
        kBrowserCategoriesClear = 2454,     // SBPANE_GROUP_CATEGORY_CLEAR
        kBrowserTaggedClear = 2457,
        kBrowserEmbedPendingClear = 2458,   // SBPANE_EMBEDPENDING_CLEAR
        kBrowserValuesClear = 2459,
        kBrowserIncludeSubcategories = 2099, // CTM_INCLUDESUBFOLDERS
    };
    static bool IsBrowserCommand(UINT command);
    bool RunBrowserCommand(UINT command);
    // How the browser shows one of them: enabled, and its check (2099) or
    // radio mark (2452/2990, 2453/2991): 0 none, 1 checked.
    struct CommandState
    {
        bool enabled = true;
        int check = 0;
        bool radio = false;
    };
    CommandState GetBrowserCommandState(UINT command) const;
    // Sets the items of those commands in a menu as GetBrowserCommandState
    // (a popup the browser is about to open); the others stay.
    void UpdateBrowserCommands(HMENU menu) const;

    // The heading buttons' drop-down menus (commands 1424 and 1425): menu
    // 400's sub-menu 6 below the button, its commands going to the browser's
    // frame (the host's window); for the saved-searches heading only the
    // two match commands, going to the control (the saved searches' switch).
    static constexpr UINT kHeadingMenu = 400;
    static constexpr int kHeadingSubmenu = 6;
    void ShowCategoriesHeadingMenu();
    void ShowSavedSearchesHeadingMenu();
    bool GetMatchAll() const { return matchAll; }
    bool GetIncludeSubcategories() const { return includeSubcategories; }
    bool GetSavedSearchesMatchAll() const { return savedSearchesMatchAll; }
    bool HasMarkedCategory() const;
    // Message 1025: no caret, no status, no marks; then the search.
    void ResetMarks();
    // Message 1129: the first saved search of that name (ignoring case) is
    // clicked; nothing when none has it.
    void SelectSavedSearchByName(const CString& name);
    // A step of the view history: its marks, with the categories' parents
    // opened; no search (the browser restores its own filter).
    void RestoreHistoryMarks(const HistoryMarks& marks);
    // Message 1093 (posted on the host's notice 44, categories refreshed):
    // the tree brought in line with the catalog, which another connection
    // may have changed: categories gone lose their items (and their marks),
    // new ones get theirs, names and root icons follow; what stays keeps its
    // expansion and marks. The marks changed run the search.
    static constexpr UINT kReloadMessage = 1093;
    static constexpr int kNoticeCategoriesRefreshed = 44;
    void ReloadFromCatalog();
    // The shortcut keeper's questions (CCategoryAccelUpdater): the catalog
    // read again (as ReloadFromCatalog), and the assign menu of the tree's
    // categories (BuildCategoryAssignMenu; the shared tree's lock held while
    // they are read).
    void ReloadCategories() override { ReloadFromCatalog(); }
    HMENU BuildAssignMenu(UINT first, CategoryCommandMap& commands) const override;

    // ---- the pane's commands ----
    // The context menu at a screen point ((-1, -1): the caret item's, from
    // the keyboard); the item under the point becomes the target.
    void OnContextMenu(POINT screen);
    // One of the category commands on the target; false when it is not one
    // or cannot run there.
    bool RunCategoryCommand(UINT command);
    bool CanRunCategoryCommand(UINT command);
    // The edit dialog for the target category; true when it was renamed.
    bool RenameTarget();
    // The target category and its subtree deleted in the catalog, then in
    // the tree, after the questions its options ask ("CategoryConfirmDelWithSubDirs",
    // "CategoryConfirmDelWithAssigned"); true when deleted.
    bool DeleteTargetItem();
    // 1 for a plain category or a saved search, a commonly used field's node; else 0.
    BOOL CanDeleteTarget();
    // 12241: the target field joins the commonly used group (text 196 when
    // it is there already); 12243: a field of that group leaves it, and its
    // values leave the marks. True when the group changed.
    bool AddTargetToCommonlyUsed();
    bool RemoveTargetFromCommonlyUsed();

    // ---- drags, the clipboard and moving categories (src/CategoryTreeEditing.cpp) ----
    // A drag or a cut or copy puts one item on the clipboard: "Preferred
    // DropEffect" (2 for a cut, else 1) and "LumioCategoryDrop" (the ID) or
    // "LumioRatingDrop" (the rating). A category dropped or pasted on a
    // category goes below it (Ctrl copies, else it moves; a sibling of the
    // same name, any case, merges after question 1198), on the categories
    // heading to the top level; files dropped on a category or a rating
    // are given it. A drag held over an item for a second opens it (timer
    // 2000), the second mouse button toggles it at once.
    static constexpr UINT_PTR kDragHoverTimer = 2000;
    static constexpr UINT kDragHoverDelay = 1000;
    static constexpr UINT kTextMergeQuestion = 1198; // takes the name through one "%s"
    static constexpr UINT kTextAlreadyThere = 1487;
    // `item` null: the target item. A cut takes unlocked categories only; a
    // rating item may be dragged and copied. False when nothing went on the
    // clipboard.
    bool PutItemOnClipboard(bool drag, bool cut, HTREEITEM item);
    bool CutItem();
    bool CopyItem() { return PutItemOnClipboard(/*drag=*/false, /*cut=*/false, nullptr); }
    // Whether the clipboard holds something the target takes (true when
    // the clipboard cannot be read).
    bool CanPaste();
    bool PasteOnItem();
    // A category dropped on the item would change something: not on itself,
    // its parent (the heading for a first-level one) or its own subtree.
    bool IsValidCategoryDrop(const CCategoryTree::CCategoryTreeNode* source, HTREEITEM target) const;
    // The drop target's calls, at client points: the effect a drop would
    // take (DROPEFFECT_MOVE, DROPEFFECT_COPY with Ctrl, DROPEFFECT_LINK for
    // files, 0 refused), and the drop itself (the effect it took).
    DWORD OnDragOver(const win::DragData& data, DWORD keyState, POINT client);
    void OnDragLeave();
    DWORD OnDrop(const win::DragData& data, DWORD effect, POINT client);
    bool DropDataOnItem(const win::DragData& data, HTREEITEM item, DWORD effect);
    // The category below `newParent` (the top level for the root or null):
    // moved, copied (DROPEFFECT_COPY) or merged into a same-named child; 1 when done.
    int MoveOrCopyCategory(CCategoryTree::CCategoryTreeNode* source, CCategoryTree::CCategoryTreeNode* newParent,
                           DWORD effect);
    // A left-button drag of a category or a rating: on the clipboard too.
    DWORD BeginDrag(HTREEITEM item) override;
    // Command 9502 of the browser's category menus: the create dialog with
    // its parent chooser (no parent given, no default name); the category
    // made gets its item and the frames hear of it. False when cancelled.
    static constexpr UINT kCommandCreateCategory = 9502;
    bool CreateCategory();

    // Asked before an item joins the marks: keeps the groups that exclude
    // each other apart, after the question where one is due.
    BOOL CanSelectItem(HTREEITEM item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void ClickSelect(HTREEITEM item) override;

private:
    // What ApplyItemToFiles does for a category node, or for a special
    // item of that kind (a rating with its value).
    bool ApplyToFiles(CCategoryTree::CCategoryTreeNode* node, int kind, int rating, const CDirRefTable* files);
    CDirRefTable CurrentFiles(bool focusedFiles) const;
    void SetState(HTREEITEM item, UINT image);
    // Every state image back to "none" and the statuses forgotten.
    void ResetStatus();
    bool AskRemoval();
    // The reload's two walks: items whose categories the fresh tree lacks
    // go; the fresh tree's categories are copied in or added.
    void SyncWithTree(CCategoryTree* fresh, CCategoryTree::CCategoryTreeNode* freshNode, HTREEITEM item);
    void MergeTree(CCategoryTree* fresh, CCategoryTree::CCategoryTreeNode* freshNode,
                   CCategoryTree::CCategoryTreeNode* node);
    // Reflected TVN_SELCHANGEDW, and the keyboard's timer.
    void OnSelChanged(const NMTREEVIEWW& change);
    void OnKeyboardTimer();
    // The common end of the unmark operations.
    int EndUnmark();
    // The kind of a marked or joining item (-1 for a category).
    int KindOf(HTREEITEM item) const;
    // Takes out of the marks every item but `keep` for which `drop` holds.
    void TakeOutMarks(HTREEITEM keep, const std::function<bool(int kind, CCategoryTreeBaseItem*)>& drop);
    // The exclusion question for an item kind; false when cancelled.
    bool ConfirmExclusive(int kind);
    void LoadSwitches();
    // Collapsed categories below `from` are bold while the status of their
    // first descendant that has one (depth first) is some or all.
    void UpdateBoldParents(HTREEITEM from);
    // -1 when no descendant has a status.
    int FirstDescendantStatus(HTREEITEM item) const;
    // The bottom-left corner of a heading button, in screen co-ordinates.
    POINT BelowHeadingButton(int command) const;
    // Items for the nodes below `parent` (the top level for null) that have none.
    void InsertMissingItems(CCategoryTree::CCategoryTreeNode* parent);
    void SortChildrenOf(CCategoryTree::CCategoryTreeNode* parent);
    CCategoryTree::CCategoryTreeNode* FindCategory(INT64 id) const;
    int Ask(UINT text, const CString& name = CString());
    void Inform(UINT text);
    // Runs the search when the marks changed since `before` was taken.
    void SearchWhenMarksChanged(size_t before);
    void RegisterDropTarget();

    IBrowser* host;
    bool observing = false;
    std::function<CDirRefTable(int)> currentFiles;
    std::function<bool(HWND)> confirmRemoval;
    std::function<bool()> confirmFileRemoval;
    HIMAGELIST stateImages = nullptr;
    std::map<INT64, int> status;    // category ID -> status
    int ratingStatus[kRatingCount] = {};
    std::function<void(const MarkedSearch&)> runMarkedSearch;
    std::function<int(HWND, int, bool&)> confirmExclusiveMark;
    std::function<int(HWND, UINT)> askYesNo;
    std::function<void(HWND, const std::function<void(const std::function<bool()>&)>&)> runWithProgress;
    std::function<void(HWND, UINT)> inform;
    std::unique_ptr<win::DragTarget> dropTarget;
    // The drag's hover item (opened by timer 2000) and its last key state.
    HTREEITEM hoverItem = nullptr;
    DWORD lastDragKeys = 0;
    bool matchAll = false;
    bool includeSubcategories = false;
    bool savedSearchesMatchAll = false;
    // The item the arrow keys reached, waiting for timer 1991.
    HTREEITEM pendingItem = nullptr;
    // Set while a released click changes the marks (the tree's own caret
    // change on a press is no mark).
    bool clicking = false;
};
} // namespace browse
