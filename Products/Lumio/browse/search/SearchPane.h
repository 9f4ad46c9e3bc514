// The browser's search pane (View > Search, pane 2007): the saved-search
// bar (SavedSearchWnd.h), the quick search's box (words, a file name, the
// scope), the basic search's lists of folders and categories (shown with
// scope 1) and the strip of its three buttons, Search, Stop and Reset.
//
// Search builds one search request (SearchUpdatedUT, kind 30) from the
// quick and basic searches' shares (SearchParts.h) and hands it to the
// browser's observers, among them its view filter, which runs it as a
// catalog search and shows its results in the browser's list. The pane
// holds no results. Search is usable again when a search ended (kind 33),
// its results arrived (34) or a folder was listed (21).
//
// The pane's window answers the messages its children post: 1083 with
// wParam 1 (search; Enter in the boxes too), 2 (stop) or 0 (reset); 1084
// (take what the browser shows into the basic search); 1043 (apply the
// scope).
//
// User-interface thread.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/ui/ChoiceWindowBtn.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/ResizingDialog.h"
#include "Products/Lumio/browse/search/SearchParts.h"

#include <memory>
#include <string>

class IBrowser;
class CSavedSearchWnd;
class CSearchAdvancedDlg;
class CSearchMainWnd;
class CTaskWnd;
struct SavedSearchUT;

// The pane's whole state (SaveState, RestoreState): the open groups, the
// saved search chosen and the three searches' contents; kept by the bar for
// a pane not made yet.
struct SearchPaneState
{
    uint32_t openGroups = 0; // bit 0 quick, bit 1 basic, bit 2 advanced
    std::u16string savedSearch;
    bool hasQuick = false, hasBasic = false, hasAdvanced = false;
    SavedSearch contents; // the three searches as a saved search holds them
    std::vector<int> selectedCriteria;
    bool advancedEdited = false;
};

// The quick search's box (template 229), a child of the pane's window: the
// words and the file name (each remembering what was searched for in its
// history list), the scope (everywhere, or only the basic search's folders
// and categories: "SearchType") and the button that takes what the browser
// shows into the basic search (1084 to the pane).
class CSearchQuickDlg : public CResizingDialog
{
public:
    static constexpr UINT kTemplate = 229;
    static constexpr int kWordsLabel = 3802;
    static constexpr int kText = 3784;     // the words
    static constexpr int kFileNameLabel = 3801;
    static constexpr int kLookLabel = 3598;
    static constexpr int kFileName = 3792; // a file name
    static constexpr int kUseBrowserSettings = 3597;
    static constexpr int kScopeAnywhere = 3786;   // scope 0
    static constexpr int kScopeRestricted = 3787; // scope 1
    static constexpr int kTakeBrowserSelection = 3609;
    // The option buttons: where the words are looked for (seven ticks:
    // every word, whole words, captions, keywords, notes, category names,
    // folder names) and whether only pictures are listed.
    static constexpr int kScopeChoices = 3785;
    static constexpr int kPictureChoice = 3798;
    static constexpr const char16_t* kTextHistory = u"HistSearchQuickText";
    static constexpr const char16_t* kFileNameHistory = u"HistSearchFileName";

    explicit CSearchQuickDlg(IBrowser* browser = nullptr) : CResizingDialog(kTemplate), browser(browser) {}
    std::u16string Text(int id) const;
    void Clear();
    int GetScope() const { return scope; }
    // The scope and "SearchType"; the pane shows or hides the basic search (1043).
    void SetScope(int scope);
    // Its share of a request (SearchParts.h), after both boxes' texts went to
    // the top of their histories; stores the quick flags.
    void BuildSearch(SearchUpdatedUT& request);
    // The quick flags, as the option buttons' ticks stand ("SearchQuickFlags"
    // at first; 125 after a reset).
    uint32_t GetFlags() const;
    void SetFlags(uint32_t value);
    CChoiceWindowBtn& GetScopeChoices() { return scopeChoices; }
    CChoiceWindowBtn& GetPictureChoice() { return pictureChoice; }
    // An edit or a scope since the last reset, load or save.
    bool HasChanges() const { return changed || GetFlags() != cleanFlags; }
    // Empty boxes, the reset flags; the scope stays.
    void Reset();
    // Its part of a saved search (the words, the file name, the flags, the
    // scope), and back.
    void WriteToSavedSearch(SavedSearch& saved);
    void ReadFromSavedSearch(const SavedSearch& saved);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter (the default button) starts the search.
    void OnOK() override;
    void OnCancel() override {}

private:
    void FillHistory(int id, const char16_t* valueName);
    void UpdateHistory(int id, const char16_t* valueName);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    IBrowser* browser;
    CChoiceWindowBtn scopeChoices, pictureChoice;
    int scope = 0;
    uint32_t flags = kQuickDefault; // until the buttons are there
    uint32_t cleanFlags = 0;
    bool changed = false;
};

// The basic search (template 230): the categories and the folders a search
// with scope 1 is kept to, each listed once (SearchParts.h); filled from
// what the browser's view filter shows (the pane's 1084) or a folder picked
// in the folder chooser (3780), rows removed by the two Remove buttons.
// Hidden while the scope is 0.
class CSearchBasicDlg : public CResizingDialog
{
public:
    static constexpr UINT kTemplate = 230;
    static constexpr int kCategoryList = 3781;
    static constexpr int kFolderList = 3783;
    static constexpr int kCategoryLabel = 3788; // its text a format with one %d
    static constexpr int kFolderLabel = 3789;
    static constexpr int kRemoveCategory = 3790;
    static constexpr int kRemoveFolder = 3791;
    // Adds the folder picked in the folder chooser (template 226), or the
    // category picked in the category chooser (template 227).
    static constexpr int kAddFolder = 3780;
    static constexpr int kAddCategory = 3779;
    // The option buttons: sub-categories; sub-folders and the fast search
    // (only what the catalog holds: no pre-scan of the folders).
    static constexpr int kCategoryOptions = 3799;
    static constexpr int kFolderOptions = 3800;
    // FillFromBrowser's sources.
    static constexpr int kSourceFolders = 1;
    static constexpr int kSourceCategories = 2;
    static constexpr int kSourceSelectedFolders = 4; // the folders selected in the file list
    static constexpr int kSourceScope = 5;           // both

    explicit CSearchBasicDlg(IBrowser* browser = nullptr) : CResizingDialog(kTemplate), browser(browser) {}
    std::u16string Text(int id) const;
    void Clear();
    int AddCategory(const CCategory& category, bool warn);
    int AddFolder(const DirEntryRefCountPtr& entry, bool warn);
    void FillFromBrowser(int source);
    const CBasicSearchLists& GetLists() const { return lists; }
    // The basic flags, as the option buttons' ticks stand: from
    // "SearchBasicFlags" (bits 0 and 1) and "SearchFastDBSearch" (bit 31)
    // at first.
    uint32_t GetFlags() const;
    void SetFlags(uint32_t value);
    CChoiceWindowBtn& GetCategoryOptions() { return categoryOptions; }
    CChoiceWindowBtn& GetFolderOptions() { return folderOptions; }
    bool HasChanges() const { return changed || GetFlags() != cleanFlags; }
    // Its share of a request; whether it lists a category or a folder.
    // Stores "SearchBasicFlags".
    bool BuildSearch(SearchUpdatedUT& request);
    // Its part of a saved search: the flags, the categories as paths (names
    // from the top joined by "\"), the folders' paths; whether it lists
    // anything. Back: the paths that still lead somewhere.
    bool WriteToSavedSearch(SavedSearch& saved);
    void ReadFromSavedSearch(const SavedSearch& saved);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override {}

private:
    void ShowCounts();
    void RemoveSelected(int listId);
    void AddChosenFolder();
    void AddChosenCategory();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    IBrowser* browser;
    CChoiceWindowBtn categoryOptions, folderOptions;
    CBasicSearchLists lists;
    std::u16string categoryFormat = u"%d", folderFormat = u"%d";
    uint32_t flags = kBasicCategoryEntry | kBasicFolderEntry | kBasicFastSearch; // until the buttons are there
    uint32_t cleanFlags = flags;
    bool changed = false;
};

// The strip of the three buttons (template 232).
class CSearchControlButtonsDlg : public CResizingDialog
{
public:
    static constexpr UINT kTemplate = 232;
    static constexpr int kSearch = 3795;
    static constexpr int kStop = 3796;
    static constexpr int kReset = 3797;

    CSearchControlButtonsDlg() : CResizingDialog(kTemplate) {}
    // Idle: Search usable, Stop not; searching: the other way round.
    void SetSearching(bool searching);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    // Narrower than the template, the three buttons share the width, margins
    // and gaps kept; otherwise they stay where the template puts them.
    void LayOutButtons(int width);
    RECT templateButtons[3]{}; // Search, Stop, Reset in the template's client
    int templateWidth = 0;
};

class CSearchMainWnd : public CWnd, public Observer
{
public:
    static constexpr UINT kCommandMessage = 1083; // wParam kSearchCommand...
    static constexpr WPARAM kResetCommand = 0;
    static constexpr WPARAM kSearchCommand = 1;
    static constexpr WPARAM kStopCommand = 2;
    static constexpr UINT kTextReset = 1323; // question before Reset
    static constexpr UINT kTakeSelectionMessage = 1084; // fill the basic search from the browser
    static constexpr UINT kApplyScopeMessage = 1043;    // show or hide the basic search
    static constexpr UINT kTextNothingInScope = 1339;   // scope 1, nothing listed: search everywhere?

    explicit CSearchMainWnd(IBrowser* browser);
    ~CSearchMainWnd() override;
    BOOL Create(CWnd* parent, UINT id);
    CSearchQuickDlg* GetQuickSearch() const { return quick.get(); }
    CSearchBasicDlg* GetBasicSearch() const { return basic.get(); }
    CSavedSearchWnd* GetSavedSearchBar() const { return saved.get(); }
    CAdvancedSearchCriteria* GetAdvancedSearch() const { return advanced.get(); }
    CSearchAdvancedDlg* GetAdvancedDialog() const { return advancedDlg.get(); }
    CTaskWnd* GetTaskPane() const { return tasks.get(); }
    // The task pane's groups (quick, basic, advanced).
    int GetGroup(int which) const { return groups[which]; }
    uint32_t OpenGroups() const;
    void SaveState(SearchPaneState& state);
    void RestoreState(const SearchPaneState& state);
    // The browser's search command (2035): a new search kept to the folder
    // or the category, the basic search open and the advanced one closed;
    // or, kind 3, the advanced search open (scope 0), or, kind 4, the
    // basic search holding the folders selected in the file list.
    static constexpr int kPrepareAdvanced = 3;
    static constexpr int kPrepareSelectedFolders = 4;
    void SearchInFolder(const DirEntryRefCountPtr& folder);
    void SearchInCategory(const CCategory& category);
    void PrepareSearch(int kind);
    CSearchControlButtonsDlg* GetButtons() const { return buttons.get(); }
    // Builds the request and hands it to the browser's observers; false
    // when nothing was sent (scope 1 with nothing listed and the user
    // declining to search everywhere).
    bool RunSearch();
    int Update(Observable* from, UpdateType* what) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateChildren();
    void Layout();
    void EndSearch();
    void ApplyScope();
    void TakeBrowserSelection();
    // The browser's calendar dates (the first range's start to the last
    // one's end) into the advanced search's criterion of the calendar's
    // date field; unless always, only while the view filter browses by date.
    void TakeCalendarRange(bool always);
    void ResetSearches();
    void OnSavedSearch(const SavedSearchUT& notice);
    void ApplyColors();
    void OpenGroups(uint32_t open);
    // The searches emptied for a new one of that scope.
    void StartAfresh(int scope);
    // A group made visible and opened, or closed.
    void ShowGroup(int which, bool open);

    IBrowser* browser;
    std::unique_ptr<CTaskWnd> tasks;
    int groups[3] = {0, 0, 0};
    std::unique_ptr<CSearchAdvancedDlg> advancedDlg;
    std::unique_ptr<CSearchQuickDlg> quick;
    std::unique_ptr<CSearchBasicDlg> basic;
    std::unique_ptr<CSearchControlButtonsDlg> buttons;
    std::unique_ptr<CSavedSearchWnd> saved;
    // The advanced search's criteria (saved and loaded with the others).
    std::unique_ptr<CAdvancedSearchCriteria> advanced;
    // Set when the category tree asked for a new search (kind 48, action 5).
    bool savedSearchOrigin = false;
    int savedHeight = 0; // the saved-search bar's own height, at the top
    bool observing = false;
};

class CSearchBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2007;

    explicit CSearchBar(IBrowser* browser);
    ~CSearchBar() override;
    // Made at the pane's first showing; null before.
    CSearchMainWnd* GetPaneWindow() const { return pane.get(); }
    // The pane's state now (empty before its first showing); a state given
    // before then is applied when the pane is made.
    std::shared_ptr<SearchPaneState> GetState() const;
    void SetState(const std::shared_ptr<SearchPaneState>& state);
    // The browser's search command, handed to the pane window (nothing
    // before the pane's first showing).
    void SearchInFolder(const DirEntryRefCountPtr& folder);
    void SearchInCategory(const CCategory& category);
    void PrepareSearch(int kind);

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateContents();
    IBrowser* browser;
    std::unique_ptr<CSearchMainWnd> pane;
    std::shared_ptr<SearchPaneState> pending;
};

// Browsers make their search pane through this maker (SetBrowserPaneMaker).
void InstallSearchPane();
