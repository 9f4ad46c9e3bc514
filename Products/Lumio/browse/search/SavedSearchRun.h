// A saved search made into a search request again (the category tree runs
// checked saved searches so): the quick part as the quick search makes it,
// with scope 1 the categories found again by their paths and the folders
// that still resolve (none of either: the search is left out), and each
// criterion through the advanced search's own criterion of its field, so
// that a saved search run from the tree asks what the pane asked.
//
// User-interface thread.
#pragma once

#include "Products/Lumio/browse/search/SavedSearch.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCategoryTree;
class CDataManager;
class CSavedSearchFolder;
class CSingleSearchParam;
class MetadataField;
template <class T> class RecordTable;

struct SavedSearchRunContext
{
    const CCategoryTree* categories = nullptr;
    CDataManager* data = nullptr;                               // the folders' entries
    std::function<const MetadataField*(int tag)> fieldOf;       // the metadata tag table's fields
    QuickSearchIds ids;
};

// The category at the end of the path (names joined by "\", a run of them
// one separator), each name matched case-insensitively among the children
// in their order; null when a name is not found or the path has none.
const CCategory* FindCategoryByPath(const CCategoryTree& tree, const std::u16string& path);
// Its inverse: the names from below the root down to the category of that
// id (the whole tree searched), joined by "\"; empty when it is not there.
// The caller holds the tree's lock.
std::u16string CategoryPathOf(const CCategoryTree& tree, INT64 categoryId);

// False when the search is restricted to its folders and categories and
// none of them is there any more.
bool ToSearchRequest(const SavedSearch& saved, const SavedSearchRunContext& context, SearchUpdatedUT& request);

// The category tree the application keeps for the catalog (one built for
// the call when it keeps none); null without a catalog.
std::shared_ptr<CCategoryTree> CategoryTreeOf(CDataManager* data);

// A request made into one search of a multi-search (the folder layer's
// CSingleSearchParam): its file name, words, word fields (the first the
// text field, the single field its list field), option bits with 0x400
// (the catalog's entries for sub-folders left out), folders, categories and
// phrases; `required` is its match-mode word.
void ToSingleSearchParam(const SearchUpdatedUT& request, int required, CSingleSearchParam& param);

// What the category tree asks to run: the saved searches marked by name
// and its other marks, with its options.
struct TreeSearchSelection
{
    std::vector<std::u16string> names;
    std::vector<CCategory> categories;
    std::vector<int> ratings;
    bool tagged = false;       // the tagged item (0x1000)
    bool embedPending = false; // the embed-pending item (a phrase over field 26)
    bool includeSubCategories = false;
    bool matchAll = false;               // the categories: all of them
    bool savedSearchesMatchAll = false;  // the saved searches: all of them
};

// A saved search kept to folders whose fast choice is off: the request
// carrying its folders and option bits, which the folder pre-scan
// (SearchPreScanDlg.h) scans into the catalog before the searches run, and
// whether it keeps to pictures (quick flag 0x40).
struct SavedSearchPreScan
{
    std::unique_ptr<SearchUpdatedUT> request;
    int picturesOnly = 0;
};

// The searches the tree's marks make: first, with categories marked, one
// for the tree's own marks (required); then one per saved search that can
// be loaded and whose folders and categories are not all gone, each
// required when the saved searches must all match, the tree's other marks
// added to each of them when there was no search of its own. Empty
// without names (the tree then browses its categories). Each saved search
// kept to folders whose fast choice is off adds its pre-scan to `preScans`
// (when given), for the caller to run once it holds no lock.
void BuildSearchParams(const CSavedSearchFolder& folder, const TreeSearchSelection& selection,
                       const SavedSearchRunContext& context, RecordTable<CSingleSearchParam>& out,
                       std::vector<SavedSearchPreScan>* preScans = nullptr);
