// What the application's browser asks of its view filter, and how it gets
// one.
//
// The view filter itself (`CViewFilter`, Products/Lumio/browse/search) holds
// the browser's scope, keeps it between runs and builds its requests; the
// browser makes it with its window through the maker the program installs
// at start-up (`SetViewFilterMaker`; `InstallViewFilter` of the search
// folder). Without a maker a browser has no view filter: it shows the folder
// it was given and keeps nothing for the next start.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <utility>
#include <string>
#include <vector>

class CViewFilter;
class IBrowser;

// A scope of the catalog that the panes browse: categories by their catalog
// ids, the special selections (bits 0x01 image well, 0x02 uncategorised,
// 0x04 ratings, 0x08 tagged, as the filter's category browsing bits), the
// ratings (0: not rated) and date ranges (start and end file times); the
// saved searches marked in the category tree by name, run together with the
// other marks (all of them found, or any one, by the tree's switch).
struct CatalogScope
{
    std::vector<INT64> categoryIds;
    DWORD selections = 0;
    std::vector<int> ratings;
    std::vector<std::pair<FILETIME, FILETIME>> dateRanges;
    std::vector<std::u16string> savedSearches;
    bool savedSearchesMatchAll = false;
    bool IsEmpty() const
    {
        return categoryIds.empty() && ratings.empty() && dateRanges.empty() && savedSearches.empty() &&
               (selections & ~DWORD(0x04)) == 0;
    }
};

// One catalog scope the browser can go back or forward to; only the filter
// that made it reads it.
class ViewFilterStep
{
public:
    virtual ~ViewFilterStep() = default;
};

// IViewFilterScope::GetMode's calendar bit.
constexpr DWORD kViewFilterModeCalendar = 0x04;

class IViewFilterScope
{
public:
    virtual ~IViewFilterScope() = default;
    // The filter behind this view (IBrowser::GetViewFilter).
    virtual CViewFilter* GetFilter() = 0;
    // The kind of source browsed: mode bits, folders 0x01, categories 0x02,
    // calendar 0x04, search 0x08, combined 0x10 (CViewFilter's kMode*).
    virtual DWORD GetMode() const = 0;
    // The paths of the folders in scope, in order.
    virtual std::vector<std::u16string> GetFolderPaths() const = 0;
    // The browser shows these folders now (its own navigation).
    virtual void SetFolderPaths(const std::vector<std::u16string>& paths) = 0;
    // Folder mode with exactly one folder in scope.
    virtual bool IsSingleFolderMode() const = 0;
    // Whether the filter restored a scope of the last run (or fell back to
    // the pictures folder because none survived).
    virtual bool HasRestoredScope() const = 0;
    // Whether the keyboard focus is in the filter bar's path box or its
    // quick-search box: the browser then leaves the keys to the box.
    virtual BOOL IsFilterBarActive() const { return FALSE; }
    // ---- browsing the catalog ----
    // Starts the catalog browse of the scope; its result reaches the
    // browser's list when the listing arrives (OnListingArrived). False
    // when there is nothing to browse.
    virtual bool BrowseCatalog(const CatalogScope& scope) { return (void)scope, false; }
    // Whether the list shows (or waits for) a catalog browse, not folders.
    virtual bool ShowsCatalog() const { return false; }
    // The catalog scope shown now, to come back to; null while folders show.
    virtual std::shared_ptr<const ViewFilterStep> TakeStep() const { return nullptr; }
    // Browses a scope TakeStep gave again.
    virtual void ShowStep(const ViewFilterStep& step) { (void)step; }
    // The browser's listing arrived (kind 21): a catalog browse's result
    // goes to the browser's list.
    virtual void OnListingArrived() {}
};

struct ViewFilterStart
{
    IBrowser* browser = nullptr;
    HWND listWindow = nullptr;
    BOOL quiet = FALSE; // no message boxes
};

using ViewFilterMaker = std::unique_ptr<IViewFilterScope> (*)(const ViewFilterStart& start);
// A null maker leaves browsers without a view filter.
void SetViewFilterMaker(ViewFilterMaker maker);

// The names of the saved searches (the category tree lists them), from the
// saved-search folder the program installs with its view filter; none
// without one.
using SavedSearchNamesSource = std::vector<std::u16string> (*)();
void SetSavedSearchNamesSource(SavedSearchNamesSource source);
std::vector<std::u16string> GetSavedSearchNames();
// The installed maker's filter, initialised; null without a maker.
std::unique_ptr<IViewFilterScope> MakeViewFilter(const ViewFilterStart& start);
