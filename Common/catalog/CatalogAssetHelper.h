// CCatalogAssetHelper: the data manager's helper for the catalog's
// categories. It turns tables of directory entries into asset IDs (the
// missing assets made in one batched call), assigns them to a category or
// takes them out, and edits the category tree: renames, moves to another
// parent or to the top level (a new root), root icons and the four default
// roots of a catalog that has none.
//
// Each entry table becomes one catalog call. The helper has no lock and owns
// nothing; a worker stops an assignment between entries with its cancel
// token.
#pragma once

#include "Common/catalog/Records.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <memory>
#include <vector>

class CCatalogAccess;
class CCatalogDataManager;
class CDirRefTable;

// Texts and icons of the default roots, and the icon a stored 0 stands for.
enum : int
{
    IDS_DEFAULT_ROOT_FIRST = 17086, // 17086 to 17089: the four default root names
    IDI_DEFAULT_ROOT_FIRST = 17213, // 17213 to 17216: their icons
    IDI_CATEGORY_ROOT_DEFAULT = 17216,
    DEFAULT_ROOT_COUNT = 4,
};

// A root's category tree as the category tree shows it.
struct CategoryBranch
{
    std::unique_ptr<CDBCategoryTree> tree;
    int icon = 0;
};

class CCatalogAssetHelper
{
public:
    explicit CCatalogAssetHelper(CCatalogDataManager* owner);
    virtual ~CCatalogAssetHelper();
    CCatalogAssetHelper(const CCatalogAssetHelper&) = delete;
    CCatalogAssetHelper& operator=(const CCatalogAssetHelper&) = delete;

    // Assigns every entry of the table to the category; the entries without
    // an asset get one, all in one look-up. An entry whose asset cannot be
    // made is left out; every other keeps its own ID. False when the
    // catalog refuses, nothing is assignable, or cancel was raised (then
    // nothing is assigned).
    BOOL AssignToCategory(INT64 categoryID, const CDirRefTable& entries, const std::atomic<bool>* cancel = nullptr);
    BOOL RemoveFromCategory(INT64 categoryID, const CDirRefTable& entries);

    // ---- the category tree ---------------------------------------------------------------
    BOOL RenameCategory(INT64 id, const WCHAR* name, BOOL isRoot);
    // A parent of 0 moves the category to the top level: a root of its name
    // and icon is added and its ID written back to newParentID. False when
    // the category or the new root cannot be read or added, or the catalog
    // refuses the move.
    BOOL MoveCategory(INT64 id, INT64& newParentID, int icon);
    // The root's icon; a stored 0 reads as IDI_CATEGORY_ROOT_DEFAULT, an
    // unknown root as 0.
    int GetRootIcon(INT64 rootID);
    BOOL SetRootIcon(INT64 rootID, int icon);
    // A root with its top category; rootID is its ID.
    BOOL AddRoot(const WCHAR* name, int icon, INT64& rootID);
    // The four default roots, in order, stopping at the first failure.
    BOOL CreateDefaultRoots();
    // Every root's whole tree; a catalog without roots gets the default
    // roots first.
    BOOL GetRootBranches(std::vector<CategoryBranch>& branches);

protected:
    // The catalog folder of an entry's file (0 when it has none).
    virtual INT64 EntryFolderID(const DirEntryRefCountPtr& entry);

private:
    // The catalog file type of a file name's extension, made when missing.
    INT64 FileTypeOf(const WCHAR* fileName);

    CCatalogDataManager* owner;
    CCatalogAccess* access;
};
