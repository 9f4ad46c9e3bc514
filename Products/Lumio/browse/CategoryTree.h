// CCategoryTree: the catalog's categories in memory, a general tree below an
// invisible root ("DummyRootCategory", attributes 1, never stored). The first
// level holds the catalog's category roots (their top categories), every
// deeper level ordinary categories, in the order they were loaded or added.
// Each node owns a copy of its category's record. Operations that change
// categories change the catalog first (through the catalog's category
// service) and then the tree; the tree keeps each root's icon (17213 to
// 17236; a root storing 0 shows 17216).
//
//     std::unique_ptr<CCategoryTree> tree = CCategoryTree::Build(dataManager);
//     CCategoryTree::CCategoryTreeNode* people = tree->FindChild(nullptr, u"People");
//     tree->ApplyCategoryXml(entry, "<Categories>...</Categories>");
//
// Threads: the tree has one lock (`GetLock`), which `ApplyCategoryXml` holds
// while it reads and changes the tree: the metadata reader applies a file's
// categories on its own thread. Other users on the user-interface thread take
// the lock around their changes while the tree is the application's shared
// one (Products/Lumio/app/CategoryTreeCache.h).
#pragma once

#include "Common/catalog/Category.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/Tree.h"
#include "Platform/mfc/String.h"

#include <map>
#include <memory>
#include <mutex>

class CCatalogDataManager;
class CDataManager;

class CCategoryTree : public CTree
{
public:
    class CCategoryTreeNode : public CTree::Node
    {
    public:
        explicit CCategoryTreeNode(std::unique_ptr<CCategory> category) : category(std::move(category)) {}
        CCategory* GetCategory() const { return category.get(); }
        CCategoryTreeNode* Parent() const { return static_cast<CCategoryTreeNode*>(GetParent()); }
        CCategoryTreeNode* FirstChild() const { return static_cast<CCategoryTreeNode*>(GetFirstChild()); }
        CCategoryTreeNode* NextSibling() const { return static_cast<CCategoryTreeNode*>(GetNextSibling()); }

    private:
        std::unique_ptr<CCategory> category;
    };

    // The icon of a new category root made by the XML reader, and the root
    // icons' range.
    static constexpr int kFirstRootIcon = 17213;
    static constexpr int kLastRootIcon = 17236;
    static constexpr int kDefaultRootIcon = 17216;

    // A new tree of the data manager's catalog: every root's branch (a catalog
    // without roots gets the four default roots first). Only the invisible
    // root when the catalog's root list cannot be read; null without a
    // catalog data manager.
    static std::unique_ptr<CCategoryTree> Build(CDataManager* dataManager);

    CCategoryTreeNode* GetRootNode() const { return static_cast<CCategoryTreeNode*>(GetRoot()); }
    // The child of `parent` (the first level when null) named `name`, ignoring case.
    CCategoryTreeNode* FindChild(CCategoryTreeNode* parent, const CString& name) const;
    // The node of a category ID among the children of `parent` (and, with
    // `recurse`, below them); null for a null parent.
    CCategoryTreeNode* FindChildById(CCategoryTreeNode* parent, INT64 id, BOOL recurse) const;
    // A new category below `parent`, or a new category root (with `icon`)
    // without one; made in the catalog, then appended. A failing catalog step
    // leaves the node's IDs 0. Null only when no node could be made.
    CCategoryTreeNode* AddCategory(CCategoryTreeNode* parent, const CString& name, int icon);
    // The icon of a root (0 for a root never loaded or added).
    int GetRootIcon(INT64 rootID) const;
    // One root's records (its top category first) below the invisible root.
    void LoadBranch(const CDBCategoryTree& records, int icon);

    // Applies category-assignment XML to the entry's file: the file's
    // categories become those the document marks assigned ("Assigned" exactly
    // "1"), made where the catalog lacks them (by name, ignoring case, level
    // by level). 1 when the document was applied; 0 (nothing changed) for a
    // null entry, one excluded from the catalog or without an asset, XML that
    // does not parse or breaks the grammar it declares, or no "Categories"
    // element. External DTDs and entities are never fetched.
    int ApplyCategoryXml(const DirEntryRefCountPtr& entry, const char* xml);

    std::mutex& GetLock() { return lock; }
    CCatalogDataManager* GetCatalog() const { return catalog; }

private:
    explicit CCategoryTree(CCatalogDataManager* catalog);
    CCategoryTreeNode* Append(CCategoryTreeNode* parent, std::unique_ptr<CCategory> category);

    CCatalogDataManager* catalog;
    // Keyed by the low 32 bits of the root ID, as the tree's map is.
    std::map<DWORD, int> rootIcons;
    std::mutex lock;
    friend class CCategoryXmlReader;
};

// Hands the application the builder of its shared category tree and the
// category-XML reader over it (the program calls this at start-up).
void InstallCategoryTree();
