// CViewFilter: what a browser frame's file list shows.
//
// Each browser frame owns one. It holds the scope of the list: a mode word
// saying which kind of source is browsed (kMode* below) and one table per
// criterion (folders, categories, ratings, metadata values, calendar date
// ranges) with a bit set of special catalog selections (kCat*). From that
// scope it builds the browse requests, filters what comes back by file type
// into its grouped result list (ViewFilterApply.h), keeps a back and forward
// history and describes the scope in words.
//
// Persisted state: every value lies directly in the product key (HKCU
// "Software\Vor Systems\Lumio\120"). "ViewFilterMode" and "TOCInUse" are
// read by `Init` and written by the destructor always; the rest only while
// the browser option "StartInLastDir" is on:
//   "ViewFilterSavedShelfDiscFolderCount" / "ViewFilterSavedShelfDiscFolder"
//       8 bytes a disc folder: its catalog folder id, low word first ((0, 0)
//       stands for the offline media root, fixed root 3);
//   "ViewFilterSavedArchiveFolderCount" / "ViewFilterSavedArchiveFolder"
//       archives browsed as folders, their paths joined by "|" (REG_SZ; a
//       path holding "|" itself is left out, it could not be read back);
//   "ViewFilterSavedFolderCount", "ViewFilterSavedFolderPIDLArraySize",
//   "ViewFilterSavedFolder"
//       for each ordinary folder a 32-bit byte count n and its absolute
//       item-ID list of n bytes (the terminator included);
//   "CatBrowsingType", "ViewFilterSavedCatCount" / "ViewFilterSavedCat"
//       (64-bit category ids, low word first), "ViewFilterSavedRatingsCount"
//       / "ViewFilterSavedRatings" (32-bit each), "ViewFilterSavedMetadataSize"
//       / "ViewFilterSavedMetadata" (the category tree's value selection blob,
//       written only when not empty), "ViewFilterSavedCalDateRangesCount" /
//       "ViewFilterSavedCalDateRanges" (32 bytes a range: start and end as
//       SYSTEMTIME, a zero file time as all zeros).
// Arrays are read by whole records only: a value shorter than its count
// gives the records it holds; a folder length past the array's end ends the
// walk. A category whose id is gone comes back as an empty category. When
// folders were stored but none survives, text 29 says so (unless the browser
// is quiet) and the pictures folder is the scope; with nothing stored at all
// the pictures folder is the scope too. With `SetPersistFolders(false)` the
// folder values stored before are left as they are.
//
// Threads: the frame's user-interface thread, except the chunk workers of
// ViewFilterApply.h. The destructor raises the cancel flag and waits for the
// worker counter's zero event, so no worker outlives the filter.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/foundation/WhenZero.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <atomic>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

class CCategory;
class CCatalogAccess;
class CDataManager;
class CGroupTable;
class CMetadataValueNode;
class CSettingsKey;
class CViewFilterCtrl;
struct SearchUpdatedUT;
class IBrowser;

// Rebuilds metadata value nodes from the category tree's value selection
// blob (the category tree's provider); without one the stored blob is kept
// unread.
using MetadataBlobDecoder = void (*)(void* context, const BYTE* bytes, size_t size,
                                     std::vector<std::unique_ptr<CMetadataValueNode>>& out);

struct ViewFilterInit
{
    IBrowser* browser = nullptr;
    HWND listWindow = nullptr; // receives 0x8002; parent of the filter bar
    BOOL createControl = FALSE;
    BOOL quiet = FALSE; // no message box (the browser's quiet flag)
    MetadataBlobDecoder decodeMetadata = nullptr;
    void* decodeContext = nullptr;
    // Where a request goes; by default the browser's browse-and-scan
    // manager (with this filter as its view callbacks' context), reporting
    // to the list window.
    std::function<void(const CBrowseParam& request)> sendRequest;
};

// One earlier scope of the filter (back and forward): copies of the tables,
// the categories by their catalog ids.
struct CHistoryItem : ViewFilterStep
{
    CHistoryItem() = default;
    CHistoryItem(const CHistoryItem&) = delete;
    CHistoryItem& operator=(const CHistoryItem&) = delete;
    ~CHistoryItem() override;

    CDirRefTable folders;
    DWORD catBrowsingType = 0;
    std::vector<INT64> categoryIds;
    std::vector<int> ratings;
    std::vector<std::unique_ptr<CMetadataValueNode>> metadataValues;
    std::vector<CCalendarDateRange> dateRanges;
    DWORD mode = 0;
};
using HistoryStack = std::vector<std::unique_ptr<CHistoryItem>>;

class CViewFilter : public Observer, public IViewFilterScope, public IViewFilterSource
{
public:
    // ---- mode bits (mode, previousMode) ----
    static constexpr DWORD kModeFolders = 0x01;   // list the folders in scope
    static constexpr DWORD kModeOrganize = 0x02;  // query by categories, ratings, values, selections
    static constexpr DWORD kModeCalendar = 0x04;  // query by the date ranges
    static constexpr DWORD kModeSearch = 0x08;    // the results of a search
    static constexpr DWORD kModeCombined = 0x10;  // the criteria of bits 1, 2, 4 in one query
    static constexpr DWORD kModeDefault = kModeFolders;
    static constexpr DWORD kPreviousModeDefault = 0x17;
    // ---- catBrowsingType bits ----
    static constexpr DWORD kCatImageWell = 0x01;
    static constexpr DWORD kCatUncategorized = 0x02;
    static constexpr DWORD kCatRatings = 0x04;
    static constexpr DWORD kCatTagged = 0x08;
    static constexpr DWORD kCatMetadata = 0x10;
    static constexpr DWORD kCatEmbedPending = 0x20;
    // ---- texts and ids ----
    static constexpr UINT kTextNothingRestored = 29;
    static constexpr UINT kCaptionProduct = 1034;
    static constexpr int kFilterBarId = 123;
    static constexpr UINT kListReady = 0x8002;
    // GetTitleId's answers.
    static constexpr UINT kTitleRequestPending = 1373;
    static constexpr UINT kTitleCombined = 1332;
    static constexpr UINT kTitleSearch = 1336;
    static constexpr UINT kTitleMetadata = 204;
    static constexpr UINT kTitleOrganize = 1330;
    static constexpr UINT kTitleCalendar = 1331;
    static constexpr UINT kTitleFolders = 1329;
    static constexpr UINT kTitleNone = 1319;

    CViewFilter();
    ~CViewFilter() override;
    CViewFilter(const CViewFilter&) = delete;
    CViewFilter& operator=(const CViewFilter&) = delete;

    // At the browser's creation: reads "ViewFilterMode" and "TOCInUse",
    // makes the filter bar when asked, and with "StartInLastDir" on restores
    // the rest of the scope.
    void Init(const ViewFilterInit& init);

    int Update(Observable* from, UpdateType* what) override;

    // ---- accessors ----
    DWORD GetMode() const override { return mode; }
    DWORD GetPreviousMode() const { return previousMode; }
    bool HasModeBits(DWORD bits) const { return (mode & bits) == bits; }
    bool IsCombinedBrowsing() const { return (mode & kModeCombined) != 0; }
    bool IsSingleFolderMode() const override;
    int GetFolderCount() const { return folders.GetCount(); }
    int GetCategoryCount() const { return static_cast<int>(categories.size()); }
    int GetDateRangeCount() const { return static_cast<int>(dateRanges.size()); }
    bool HasFolders() const { return folders.GetCount() > 0; }
    bool HasDateRanges() const { return !dateRanges.empty(); }
    bool HasOrganizeCriteria() const;
    int CountOrganizeCriteria() const;
    // Copies the folders when the mode has 0x01 or 0x10, or with force.
    void CopyEntryTable(CDirRefTable& out, BOOL force) const;
    void CopyCategories(std::vector<std::unique_ptr<CCategory>>& out) const;
    void CopyMetadataValues(std::vector<std::unique_ptr<CMetadataValueNode>>& out) const;
    void CopyDateRanges(std::vector<CCalendarDateRange>& out) const;
    bool IsCustomSortActive() const { return customSortActive; }
    void SetCustomSortActive(bool on) { customSortActive = on; }
    bool IsSingleCategoryListing() const { return singleCategoryListing; }
    bool IsTOCInUse() const { return tocInUse; }
    void ToggleTOCInUse() { tocInUse = !tocInUse; }
    void SetPersistFolders(bool on) { persistFolders = on; }
    bool IsFolderInScope(const DirEntryRefCountPtr& entry) const;
    // Whether the focus is in the filter bar's path or quick-search box: the
    // filter's own bar, or the one its browser's list view made.
    BOOL IsFilterBarActive() const override;
    UINT GetTitleId() const;
    bool IsReady() const { return ready; }
    bool IsRequestPending() const { return requestPending.load(); }
    DWORD GetCatBrowsingType() const { return catBrowsingType; }

    // The scope's tables as they stand.
    const CDirRefTable& GetScopeFolders() const { return folders; }
    const std::vector<std::unique_ptr<CCategory>>& GetCategories() const { return categories; }
    const std::vector<int>& GetRatings() const { return ratings; }
    const std::vector<std::unique_ptr<CMetadataValueNode>>& GetMetadataValues() const { return metadataValues; }
    const std::vector<CCalendarDateRange>& GetDateRanges() const { return dateRanges; }
    CGroupTable* GetGroups() const { return groups.get(); }
    CViewFilterCtrl* GetFilterControl() const { return filterControl.get(); }
    CDataManager* GetDataManager() const { return dataManager; }
    IBrowser* GetBrowser() const { return browser; }
    HWND GetListWindow() const { return listWindow; }
    CWhenZero<unsigned char>& GetWorkers() { return workers; }
    // The running request's cancel flag (shared with its jobs).
    std::shared_ptr<std::atomic<int>> GetCancelFlag() const { return cancelFlag; }

    // Replaces the tables (copies; the filter owns what it keeps). Used by
    // the selection operations and by the tests of the stored state.
    void ReplaceFolders(const CDirRefTable& scope);
    void ReplaceCategories(const std::vector<const CCategory*>& chosen);
    void ReplaceRatings(const std::vector<int>& chosen) { ratings = chosen; }
    void ReplaceMetadataValues(const std::vector<const CMetadataValueNode*>& chosen);
    void ReplaceDateRanges(const std::vector<CCalendarDateRange>& chosen) { dateRanges = chosen; }
    void SetMode(DWORD value) { mode = value; }
    void SetCatBrowsingType(DWORD value) { catBrowsingType = value; }

    // ---- what the application's browser asks (IViewFilterScope) ----
    CViewFilter* GetFilter() override { return this; }
    std::vector<std::u16string> GetFolderPaths() const override;
    void SetFolderPaths(const std::vector<std::u16string>& paths) override;
    bool HasRestoredScope() const override { return restored; }
    // The program's catalog browses (the category pane's marks, Back and
    // Forward): the categories looked up by id; the result goes to the
    // browser's list once its listing arrives. Saved searches marked run as
    // one multi-search with the other marks (StartAdvancedSearch); when none
    // of them can be run the other marks are browsed.
    bool BrowseCatalog(const CatalogScope& scope) override;

    bool ShowsCatalog() const override { return catalogBrowse; }
    std::shared_ptr<const ViewFilterStep> TakeStep() const override;
    void ShowStep(const ViewFilterStep& step) override;
    void OnListingArrived() override;

    // ---- the scope in words (the title and the filter bar) ----
    // By mode: one folder's display name (iconIndex, when given, gets the
    // folder entry's own icon), the folders, the catalog criteria, the date
    // ranges, the search results' text, or the combined pieces.
    CString GetDescription(int* iconIndex) const;

    // ---- what the filter bar asks (IViewFilterSource) ----
    // The mode word: its bit 0x10 is the bar's "filter active" flag.
    int GetModeFlags() override { return static_cast<int>(mode); }
    CString GetDescription(int* iconIndex) override { return std::as_const(*this).GetDescription(iconIndex); }
    CDirRefTable GetFolders() override { return folders; }
    // The file-list's rating or category filter changed: listed again.
    void Refilter() override;
    // "[n unit: a, b or c]" (names only up to three).
    CString FormatFolderText() const;
    // The special selection, the ratings, the categories, the metadata values.
    CString FormatOrganizeText() const;
    // Whole years, months and days, else hours (24-hour with the calendar
    // option or a locale without a morning marker, else 12-hour).
    CString FormatDateRangeText() const;

    // ---- changing the scope (nothing before the frame's first browse) ----
    // Each records a history step first unless the history is suspended.
    // A refused folder selection (an excluded drive the user declined)
    // leaves the folder scope empty and tells nobody.
    void SelectFolders(const CDirRefTable& chosen, int valueA, int valueB);
    void SelectOrganize(const std::vector<const CCategory*>& chosen, DWORD bits,
                        const std::vector<const CMetadataValueNode*>& values, const std::vector<int>& chosenRatings,
                        int argument);
    void SelectDateRanges(const std::vector<CCalendarDateRange>& ranges);
    // A history step and the bit set or cleared, then Apply.
    void SetModeBit(DWORD bit, bool on);
    // Selective browsing (the mode word's 0x10) on, keeping which scopes
    // are in effect, or off into `offMode` (a folder, category or calendar
    // mode); a history step first when it changes, then Apply. Turned on,
    // its scopes are told (kinds 19, 43 and 27) for the pane that lists them.
    void SetSelectiveBrowsing(bool on, DWORD offMode);
    void TellScopes();
    // The frame's first browse: the entry, or the restored scope with
    // "StartInLastDir" (kind 22 with its initial flag), or the start folder.
    bool StartInitialBrowse(const DirEntryRefCountPtr& entry, bool applyNow);
    // The setters the selections and the history share; SetFolders answers
    // false when the selection was refused.
    bool SetFolders(const CDirRefTable& chosen);
    void SetOrganizeCriteria(const std::vector<const CCategory*>* chosen,
                             const std::vector<const CMetadataValueNode*>* values, DWORD bits,
                             const std::vector<int>* chosenRatings);
    void SetDateRanges(const std::vector<CCalendarDateRange>& ranges);

    // ---- requests ----
    // A catalog browse when any catalog criterion (or the quick filters)
    // applies, else a listing of the folders, else an empty list (0x8002).
    void Apply(int ignoreCustomOrder, int requestArg);
    void Refresh(int ignoreCustomOrder);
    void StartFolderBrowse(int ignoreCustomOrder, int requestArg);
    void StartCatalogBrowse();
    // The quick search: mode 8, the text and its option.
    void StartQuickSearch(const CString& text, int option);
    // The search pane's search (kind 30): a streamed catalog query of its
    // folders, categories, date ranges, numbered phrases, file name, words
    // (in the first field named and the single field) and option bits; its
    // results reach the browser's list when it ends. False (nothing asked)
    // when the calendar's field is unknown to the catalog.
    bool StartBasicSearch(const SearchUpdatedUT& criteria);
    // Several searches in one (the category tree's saved searches): a
    // streamed multi-search (query kind 3) of copies of the searches, the
    // required ones' results intersected, the others' joined. False
    // (nothing asked) without searches or when the calendar's field is
    // unknown to the catalog.
    bool StartAdvancedSearch(const RecordTable<CSingleSearchParam>& searches);
    // The search ended (kind 33): no request pending, jobs cancelled.
    void OnSearchEnded();
    // Entries changed (kind 15): with hidden files not shown, the first
    // entry found hidden has the browse-and-scan manager filter and group
    // its listings again, so that it leaves the list.
    void OnEntriesChanged(const CDirRefTable& entries);
    // The result groups to the list: the browser's list while a catalog
    // browse shows, else 0x8002 (0) to the list window.
    void ShowResultInList();
    bool HasCatalogCriteria() const { return hasCatalogCriteria; }
    bool IsSingleFolderListing() const { return singleFolderListing; }
    bool IsSearchBeingSetUp() const { return searchSetup != 0; }

    // ---- history ----
    void PushHistory();
    void GoBack();
    void GoForward();
    // Puts the item's scope back (categories looked up again by id; gone
    // ones left out) and tells the panes (kind 22).
    void ApplyHistoryItem(const CHistoryItem& item);
    std::unique_ptr<CHistoryItem> MakeHistoryItem() const;
    const HistoryStack& GetBackStack() const { return backStack; }
    const HistoryStack& GetForwardStack() const { return forwardStack; }
    // Deleted entries leave the scope, the snapshots (an emptied snapshot
    // goes) and the groups; kind 14 tells the observers.
    void OnEntriesDeleted(const CDirRefTable& entries);
    // New entries of a watched folder in scope join the groups; kind 13.
    void OnEntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& added, int arg);
    // Categories gone from the catalog leave the scope; kind 42.
    void RemoveCategories(const std::vector<const CCategory*>& gone,
                          const std::vector<const CMetadataValueNode*>& goneValues);
    bool CanGoUp() const;
    void GoUp();

    // ---- the grouped result list (each under the result lock) ----
    // Keeps newGroups instead of the table shown (null: an empty table).
    void ReplaceGroupTable(std::unique_ptr<CGroupTable> newGroups);
    void FillGroupsFromTable(const CDirRefTable& entries);
    // The entries of every group, in group order.
    void CollectGroupEntries(CDirRefTable& out);
    void CopyGroupsTo(CGroupTable& other);
    void RemoveEntriesFromGroups(const CDirRefTable& entries);
    // The sequential file-type filter, then the kept entries into the groups.
    void FilterAndAddToGroups(const CDirRefTable& entries);
    // The groups built again with the grouping settings (in parallel), then
    // sorted; each entry once.
    void Regroup(BOOL postList, WPARAM messageParam);
    // Every group sorted by the sort settings; with postList, 0x8002 to the
    // browser frame.
    void SortGroups(BOOL keepCustomOrder, BOOL postList, WPARAM messageParam);
    void SetGroupReverse(BOOL postList, WPARAM messageParam);
    // The folder layer's end of a request.
    // The folder layer's request-finished callback (on its thread): a
    // search's end tells the list window, as a browse's end does (0x8002).
    void OnRequestFinished();

    // Writes the persisted values now (the destructor's storing).
    void Store();

private:
    // The saved searches of a catalog browse with the other marks; false
    // when none of them can be run.
    bool StartSavedSearches(const CatalogScope& scope);
    // The catalog's query id of the calendar's date field ("CalendarTagName");
    // 0 when the catalog does not know it.
    INT64 CalendarDateField() const;
    bool KeepsScope() const;
    void Restore();
    void RestoreFolders(const CSettingsKey& key);
    void RestoreCatalogScope(const CSettingsKey& key);
    void StoreFolders(CSettingsKey& key);
    void StoreCatalogScope(CSettingsKey& key);
    void AddPicturesFolder();
    CCatalogAccess* GetCatalogAccess() const;
    void Send(CBrowseParam& request);
    void BeginSearch();
    void PostListReady(WPARAM value);
    void AddListSettings(CBrowseParam& request) const;
    void Notify(UpdateType& update);

    bool suspendHistory = true;
    // A catalog browse is shown (or asked for) in the browser's list, and
    // its result still has to reach the list.
    bool catalogBrowse = false;
    bool resultWaiting = false;
    // The last request went to the browse-and-scan manager with this filter
    // as its view callbacks' context (until the browser lists a folder itself).
    bool listingOwned = false;
    // The running request is a search whose end the filter announces.
    std::atomic<bool> searchListing{false};
    bool customSortActive = false;
    // The file list shows a user-defined order now (the list's run-time flag).
    bool customOrderInUse = false;
    bool singleFolderListing = false;
    bool singleCategoryListing = false;
    std::atomic<bool> requestPending{false};
    bool hasCatalogCriteria = false;
    DWORD mode = kModeDefault;
    DWORD previousMode = kPreviousModeDefault;
    IBrowser* browser = nullptr;
    HWND listWindow = nullptr;
    std::unique_ptr<CViewFilterCtrl> filterControl;
    std::unique_ptr<CGroupTable> groups;
    bool tocInUse = false;
    // Without the browser's data manager, a plain one of the filter's own;
    // made before the tables whose entries it hands out.
    std::unique_ptr<CDataManager> ownData;
    CDirRefTable folders;
    std::vector<std::unique_ptr<CCategory>> categories;
    std::vector<int> ratings;
    std::vector<std::unique_ptr<CMetadataValueNode>> metadataValues;
    DWORD catBrowsingType = 0;
    std::vector<CCalendarDateRange> dateRanges;
    CDataManager* dataManager = nullptr;
    CWhenZero<unsigned char> workers{0, TRUE};
    std::shared_ptr<std::atomic<int>> cancelFlag = std::make_shared<std::atomic<int>>(0);
    CWhenZero<int> searchSetup{0, TRUE};
    bool ready = false;
    bool persistFolders = true;
    bool quiet = false;
    bool restored = false;
    std::function<void(const CBrowseParam& request)> sendRequest;
    HistoryStack backStack;
    HistoryStack forwardStack;
    MetadataBlobDecoder decodeMetadata = nullptr;
    void* decodeContext = nullptr;
    // The stored metadata blob when no decoder read it (written back as it was).
    std::vector<BYTE> unreadMetadata;
};

// Installs the maker of the browsers' view filters (SetViewFilterMaker) and
// the folder layer's view callbacks (InstallViewFilterCallbacks), and the
// browsers' search pane (InstallSearchPane).
void InstallViewFilter();
