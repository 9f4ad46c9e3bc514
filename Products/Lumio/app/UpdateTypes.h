// The notification objects components of one frame send each other through
// the frame's Observable, and the program-wide table of their kinds.
//
// A sender builds the update on its stack, sets the kind and the payload,
// notifies and destroys it when the call returns; an observer switches on
// the kind, casts to the class the kind names, and keeps nothing that
// points into the update. Kinds 37, 66, 67 and 68 are CrossModeUpdates: the
// browser and the online browser view of one catalog pass them to each other
// once (CrossModeNotificationFilter).
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/foundation/Table.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"

#include <array>
#include <memory>
#include <vector>

class COptions;
class IBrowser;
class CDirEntryPathMap;
class CCategory;
class CMetadataValueNode;
struct CHistoryItem;

// The kinds of the program (the classes they travel in beside them).
enum UpdateKind : int
{
    kUpdateTreeFirst = 1,                 // 1-4, 6-10, 70-72 TreeUT (folder tree model)
    kUpdateBrowseFinishedTree = 5,        // BrowseFinishedTreeUT
    kUpdateFolderChanged = 11,            // FolderChangedUT, or bare
    kUpdateCurrentEntrySet = 12,          // FolderChangedUT
    kUpdateEntriesAdded = 13,             // DirEntriesAddedUT
    kUpdateEntriesDeleted = 14,           // DirEntriesDeletedUT
    kUpdateEntriesChanged = 15,           // DirEntriesChangedUT
    kUpdateEntrySwapped = 16,             // DirEntrySwappedUT
    kUpdateEntriesModified = 17,          // DirEntriesChangedUT
    kUpdateEntriesReplaced = 18,          // DirEntriesReplacedUT
    kUpdateFoldersUpdated = 19,           // FoldersUpdatedUT
    kUpdateFoldersRefresh = 20,           // FoldersRefreshUT
    kUpdateListingArrived = 21,           // bare (browser message 0x8002)
    kUpdateHistoryInvoked = 22,           // HistoryInvokedUT
    kUpdateCalendarCountFirst = 23,       // 23-25 CalendarDateCountSetUT
    kUpdateCalendarRange = 26,            // 26, 29 CalendarDateRangeUT
    kUpdateCalendarSelection = 27,        // CalendarSelDateRangesUpdatedUT (view filter)
    kUpdateCalendarSelectionCleared = 28, // CalendarSelDateRangesUpdatedUT (browser)
    kUpdateSearchUpdated = 30,            // SearchUpdatedUT
    kUpdateSimpleSearch = 31,             // SimpleSearchUT
    kUpdatePartialResults = 32,           // SearchResultsUT (message 0x8008)
    kUpdateRestoreChanged = 33,           // bare
    kUpdateFinalResults = 34,             // SearchResultsUT (message 0x8009)
    kUpdateFiltersChanged = 35,           // bare
    kUpdateAssetUpdated = 36,             // DatabaseAssetUpdatedUT (message 20147)
    kUpdateOptions = 37,                  // OptionsUpdatedUT, crosses
    kUpdateKind38 = 38,                   // bare
    kUpdateKind39 = 39,                   // bare
    kUpdateCatalogContentChanged = 40,    // bare
    kUpdateFilterCleared = 41,            // bare
    kUpdateCategoriesUpdated = 42,        // 42, 43 CategoriesUpdatedUT
    kUpdateCategoriesRefresh = 44,        // CategoriesRefreshUT
    kUpdateAfterCategoryCommand = 45,     // bare
    kUpdateAfterFileCommand = 46,         // bare
    kUpdateBeforeFileCommand = 47,        // bare
    kUpdateSavedSearch = 48,              // SavedSearchUT
    kUpdateBrowseSpecial = 49,            // bare
    kUpdateOnlineFirst = 50,              // 50-65 COnlineChangeParms
    kUpdateFileListSync = 66,             // FileListSyncUT, crosses
    kUpdateCalendarDescriptionSync = 67,  // CalendarDescriptionSyncUT, crosses
    kUpdateFolderTreeExpansionSync = 68,  // FolderTreeExpansionSyncUT, crosses
    kUpdateActiveModeAgain = 69,          // bare
};

// An update that also reaches the other browser-type frame of its catalog.
class CrossModeUpdate : public UpdateType
{
public:
    CrossModeUpdate() { kind = 0; }
    // A new heap copy with the same kind and payload, forwarded 0; the
    // caller owns it.
    virtual std::unique_ptr<CrossModeUpdate> Clone() const = 0;

    int forwarded = 0; // 1 in the copy a filter passes to the other frame
};

// Whether a kind crosses between the browser and the online view.
bool IsCrossModeKind(int kind);

struct FolderChangedUT : UpdateType
{
    DirEntryRefCountPtr folder;
};

struct DirEntriesAddedUT : UpdateType
{
    DirEntryRefCountPtr folder;
    CDirRefTable entries;
    int option = 0;
};

struct DirEntriesChangedUT : UpdateType
{
    CDirRefTable entries;
};

struct DirEntriesDeletedUT : UpdateType
{
    CDirRefTable entries;
};

struct DirEntriesReplacedUT : UpdateType
{
    CDirEntryPathMap* entries = nullptr; // the sender's; valid during the notification
};

struct DatabaseAssetUpdatedUT : UpdateType
{
    int value = 0;
};

class OptionsUpdatedUT : public CrossModeUpdate
{
public:
    OptionsUpdatedUT() = default;
    OptionsUpdatedUT(DWORD changeFlags, COptions* options, IBrowser* sender);
    std::unique_ptr<CrossModeUpdate> Clone() const override;

    DWORD changeFlags = 0;
    COptions* options = nullptr; // the sender's store, not owned
    IBrowser* sender = nullptr;
};

struct SearchResultsUT : UpdateType
{
    void* results = nullptr; // the heap object of message 0x8008 or 0x8009; the frame's
};

struct FoldersRefreshUT : UpdateType
{
    int value = 0;
};

struct CategoriesRefreshUT : UpdateType
{
    int value = 0;
};

struct DirEntrySwappedUT : UpdateType
{
    DirEntryRefCountPtr oldEntry;
    DirEntryRefCountPtr newEntry;
};

struct SimpleSearchUT : UpdateType
{
    CString text;
    int mode = 0;
};

class FileListSyncUT : public CrossModeUpdate
{
public:
    // Bits of `what`: what the other browser frame takes over.
    enum : int
    {
        kSyncViewMode = 1,   // the list's view mode
        kSyncItemLayout = 2, // its cells (the thumbnail size)
        kSyncColumns = 4,    // its columns and their order
    };
    FileListSyncUT(IBrowser* sender, int what);
    std::unique_ptr<CrossModeUpdate> Clone() const override;

    IBrowser* sender;
    int what;
};

class CalendarDescriptionSyncUT : public CrossModeUpdate
{
public:
    CalendarDescriptionSyncUT(IBrowser* sender, const BYTE* date16, const CString& description);
    std::unique_ptr<CrossModeUpdate> Clone() const override;

    IBrowser* sender;
    std::array<BYTE, 16> date{}; // the calendar's date value, copied whole
    CString description;
};

// A folder of one browser's folder tree was opened or closed by the user:
// the folder trees of the other browsers of its catalog do the same.
class FolderTreeExpansionSyncUT : public CrossModeUpdate
{
public:
    FolderTreeExpansionSyncUT(IBrowser* sender, const DirEntryRefCountPtr& folder, int expanded);
    std::unique_ptr<CrossModeUpdate> Clone() const override;

    IBrowser* sender;
    DirEntryRefCountPtr folder;
    int expanded; // 1 opened, 0 closed
};

// Kind 19: the view filter's folder selection changed (SelectFolders'
// two values passed through; 0 from the command plug-in host).
struct FoldersUpdatedUT : UpdateType
{
    FoldersUpdatedUT() { kind = kUpdateFoldersUpdated; }
    int valueA = 0;
    int valueB = 0;
    CDirRefTable folders; // its own references
};

// Kind 43: the view filter's catalog selection (SelectOrganize, its
// argument); kind 42: categories deleted from the catalog (argument 1). The
// lists point at the sender's objects, which outlive the delivery.
struct CategoriesUpdatedUT : UpdateType
{
    static constexpr int kSelected = 43;
    static constexpr int kDeleted = 42;
    explicit CategoriesUpdatedUT(int which) { kind = which; }
    int argument = 0;
    DWORD catBrowsingType = 0;
    std::vector<const CCategory*> categories;
    std::vector<const int*> ratings;
    std::vector<const CMetadataValueNode*> metadataValues;
};

// Kind 22: a scope from the history (or the restored one at the frame's
// first browse, `initial` 1) has been applied; the item is the sender's.
struct HistoryInvokedUT : UpdateType
{
    HistoryInvokedUT() { kind = kUpdateHistoryInvoked; }
    const CHistoryItem* item = nullptr;
    int initial = 0;
};

// Kind 48: saved searches changed or asked for, between the search pane's
// saved-search bar, the category tree and the browser.
struct SavedSearchUT : UpdateType
{
    enum Action : int
    {
        kCreated = 1,   // the bar's Save As
        kRenamed = 2,   // name -> newName
        kDeleted = 3,
        kOpen = 4,      // show it in the search pane
        kNewSearch = 5, // start a new, empty search
        kShowInTree = 6,
    };
    SavedSearchUT() { kind = kUpdateSavedSearch; }
    int action = 0;
    CString name;
    CString newName;
    int fromCategoryTree = 0; // 1 when the category tree sent it
};

struct CalendarSelDateRangesUpdatedUT : UpdateType
{
    CalendarSelDateRangesUpdatedUT() { ranges.SetOwnsItems(1); }
    Table<CCalendarDateRange, CCalendarDateRange*> ranges{[](CCalendarDateRange* range) { delete range; }};
    CCalendarDateRange range;
};
