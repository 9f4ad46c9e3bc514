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
#include <string>

class CCategoryTree;
class CDataManager;
class MetadataField;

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
