// The application's holder of the shared category tree: the tree the first
// build made, kept (with the catalog it was built for) until the holder
// forgets it, when the catalog closes or the program ends.
//
// The tree model lives with the trees (Products/Lumio/browse), which hands
// the application its builder and its category-XML reader at start-up
// (`SetCategoryTreeServices`); without them no tree is built and the data
// manager's category-XML service answers 0.
//
//     std::shared_ptr<CCategoryTree> shared = cache.GetTree(catalog, /*rebuild=*/FALSE);
//
// A tree is shared: the holder and whoever built it or asked for it keep it
// alive together. The holder's own state is guarded by its lock, so the
// thread that reads a file's metadata may ask for the tree; the tree itself
// is guarded by its own lock (the model's).
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <mutex>

class CCategoryTree;
class CDataManager;

struct CategoryTreeServices
{
    // A new tree of the data manager's catalog; null without one.
    std::shared_ptr<CCategoryTree> (*build)(CDataManager* catalog) = nullptr;
    // Applies category-assignment XML (8-bit text) to the entry's file: 1
    // when the document was applied, else 0.
    int (*applyCategoryXml)(CCategoryTree& tree, const DirEntryRefCountPtr& entry, const char* xml) = nullptr;
};

// Copied; an empty table clears.
void SetCategoryTreeServices(const CategoryTreeServices& services);
CategoryTreeServices GetCategoryTreeServices();

class CCategoryTreeCache
{
public:
    // Without `rebuild` the cached tree (null before the first build),
    // whatever catalog is named; with it a new tree of `catalog`, which
    // becomes the cached one while the holder has none.
    std::shared_ptr<CCategoryTree> GetTree(CDataManager* catalog, BOOL rebuild);
    // Drops the cached tree and its catalog (the tree lives on while others hold it).
    void Forget();
    CDataManager* GetCatalog() const;

private:
    mutable std::mutex lock;
    std::shared_ptr<CCategoryTree> tree;
    CDataManager* catalog = nullptr;
};
