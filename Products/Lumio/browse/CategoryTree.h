// CCategoryTree: the catalog's categories in memory, a general tree below an
// invisible root ("DummyRootCategory", attributes 1, never stored). The first
// level holds the catalog's category roots (their top categories), every
// deeper level ordinary categories, in the order they were loaded or added.
// Each node owns a copy of its category's record. Operations that change
// categories change the catalog first (through the catalog's category
// service) and then the tree, and leave the tree as it was when the catalog
// refuses; the tree keeps each root's icon (17213 to 17236; a root storing 0
// shows 17216) by the root's whole ID.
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

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

class CCatalogDataManager;
class CDataManager;
class CDirRefTable;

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
    // The node's category (null for no node), its name, and whether it is a
    // plain one (attribute bit 0, the lock, clear).
    static CCategory* GetNodeData(const CCategoryTreeNode* node) { return node ? node->GetCategory() : nullptr; }
    static void GetNodeName(CString& name, const CCategoryTreeNode* node);
    static bool IsPlainCategory(const CCategoryTreeNode* node);
    // The child of `parent` (the first level when null) named `name`, ignoring case.
    CCategoryTreeNode* FindChild(CCategoryTreeNode* parent, const CString& name) const;
    // The node of a category ID among the children of `parent` (and, with
    // `recurse`, below them); null for a null parent.
    CCategoryTreeNode* FindChildById(CCategoryTreeNode* parent, INT64 id, BOOL recurse) const;
    // The same walk by name, ignoring case; with `recurse` `node` itself first.
    CCategoryTreeNode* FindByName(CCategoryTreeNode* node, const CString& name, BOOL recurse) const;
    // `name` unchanged when no child of `parent` (the first level when null)
    // has it, else "name (2)", "name (3)" ... the first one free.
    void MakeUniqueName(CCategoryTreeNode* parent, CString& name) const;
    // The first-level node named by text 17086; made as a root with icon
    // 17213 when missing and `create` is set.
    CCategoryTreeNode* GetDefaultRoot(BOOL create);

    // A new category below `parent`, or a new category root (with `icon`)
    // without one; made in the catalog, then appended. Null when the catalog
    // does not make it (the tree then stays as it was).
    CCategoryTreeNode* AddCategory(CCategoryTreeNode* parent, const CString& name, int icon);
    // Appends a node made elsewhere below `parent` (the first level when
    // null); the catalog is not changed. The tree takes the node.
    void AddNode(CCategoryTreeNode* parent, CCategoryTreeNode* node);
    // Each of these changes the catalog first and the tree only when the
    // catalog did: 1 then, 0 (tree unchanged) when it refused or for no node.
    // A first-level node is renamed and deleted as its category root.
    int RenameNode(CCategoryTreeNode* node, const CString& name);
    // Without `store` only the tree loses the node and its subtree.
    int DeleteNode(CCategoryTreeNode* node, BOOL store);
    // Below `newParent`, or to the top level as a new root keeping the icon
    // of the root it left (null `newParent`); the moved nodes take the root
    // ID they joined.
    int MoveNode(CCategoryTreeNode* newParent, CCategoryTreeNode* node);
    // A copy below `newParent` (or as a new root with the icon of the node's
    // root); `newNode` its node when it has a parent, else null. 1 when the
    // catalog made the copy.
    int CopyNode(CCategoryTreeNode* newParent, CCategoryTreeNode* node, CCategoryTreeNode*& newNode);
    // Merges `node`'s category into `other`'s in the catalog; the caller
    // brings the tree in line. 1 when the catalog merged them.
    int MergeNodes(CCategoryTreeNode* node, CCategoryTreeNode* other);
    static void SetRootIdRecursive(CCategoryTreeNode* node, INT64 rootID);
    // The entries assigned to, or taken out of, the node's category; cancel
    // stops an assignment between entries. True when the catalog did it.
    BOOL AssignFiles(CCategoryTreeNode* node, const CDirRefTable& files, const std::atomic<bool>* cancel = nullptr);
    BOOL RemoveFiles(CCategoryTreeNode* node, const CDirRefTable& files);

    // The cached icon of a root by its root ID (0 for a root never loaded or
    // added), and by a node's root.
    int GetRootIcon(INT64 rootID) const;
    bool GetRootIcon(const CCategoryTreeNode* node, int& icon) const;
    void SetCachedRootIcon(INT64 rootID, int icon) { rootIcons[rootID] = icon; }
    // Stores the icon in the catalog row of the node's root first when
    // `store`; false (the map unchanged) when that fails.
    bool SetRootIcon(const CCategoryTreeNode* node, int icon, BOOL store);
    // The icon the catalog stores for the node's root (17216 for a stored 0,
    // 0 for a root not found).
    int GetStoredRootIcon(const CCategoryTreeNode* node) const;
    // One root's records (its top category first) below the invisible root;
    // each record's parent looked up by ID.
    void LoadBranch(const CDBCategoryTree& records, int icon);
    // Every record below the node of its parent ID (the first level when
    // none), no icon set.
    void InsertRecords(const CDBCategoryTree& records);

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
    void Index(CCategoryTreeNode* node);
    void Unindex(CCategoryTreeNode* node);
    // The node of a record's parent: by the ID index, else by a walk.
    CCategoryTreeNode* ParentOf(const CDBCategoryRec& record) const;

    CCatalogDataManager* catalog;
    std::map<INT64, int> rootIcons;
    // Category ID to node, for loading records below their parents.
    std::unordered_map<INT64, CCategoryTreeNode*> byId;
    std::mutex lock;
    friend class CCategoryXmlReader;
};

// Hands the application the builder of its shared category tree and the
// category-XML reader over it (the program calls this at start-up).
void InstallCategoryTree();

class CDataManager;
class CDirRefTable;
// The entries as the catalog's own (looked up there by path): a list made
// before the catalog opened holds entries of a plain data manager of its
// own. Empty handles and paths the catalog has no entry for are left out.
CDirRefTable CatalogEntriesOf(CDataManager* catalog, const CDirRefTable& entries);
