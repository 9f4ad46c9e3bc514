/*
 * Keeps the catalog's categories as a tree in memory below a hidden root and carries changes to
 * both sides. Edits that are stored go to the catalog first and touch the nodes only when it
 * succeeds, so a refused edit leaves the tree as it was. Two maps go with the nodes: byId leads
 * from a category ID to its node, and rootIcons holds one icon per root ID. Most methods take no
 * lock and count on the caller to hold it, but ApplyCategoryXml takes it itself. That method reads
 * a file's categories from XML and assigns the file to them, making categories where needed.
 */
#include "Products/Lumio/browse/CategoryTree.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/TableBase.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Products/Lumio/app/CategoryTreeCache.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstring>
#include <mutex>
#include <string>

namespace xml = XERCES_CPP_NAMESPACE;

namespace
{
constexpr WCHAR kDummyRootName[] = u"DummyRootCategory";
// A bit in a category's attributes: IsPlainCategory refuses a category that has it, and the hidden
// root carries it.
constexpr int kLockedAttribute = 1;
constexpr XMLCh kCategories[] = u"Categories";
constexpr XMLCh kCategory[] = u"Category";
constexpr XMLCh kAssigned[] = u"Assigned";
constexpr XMLCh kAssignedYes[] = u"1";
constexpr XMLCh kSystemId[] = u"foo";
// Internal entities may expand this often in one document, no more.
constexpr XMLSize_t kEntityExpansionLimit = 1000;
// An asset lookup that never adds the file to the catalog.
constexpr int kAssetLookUp = 1;

// The XML library, started once for the process and kept.
void StartXml()
{
    // The library must be initialized before any parser is made; call_once lets concurrent first
    // callers wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] { xml::XMLPlatformUtils::Initialize(); });
}

// Counts the parser's errors instead of throwing them.
class CountingErrors : public xml::ErrorHandler
{
public:
    // Warnings do not count, so a document that only causes warnings is still applied.
    void warning(const xml::SAXParseException&) override {}
    void error(const xml::SAXParseException&) override { ++count; }
    void fatalError(const xml::SAXParseException&) override { ++count; }
    void resetErrors() override { count = 0; }
    int count = 0;
};

// The name is compared without regard to case, so "category" passes too. The test for the element
// type comes first because callers cast the node to DOMElement on a true answer.
bool IsCategoryElement(const xml::DOMNode* node)
{
    return node && node->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
           xml::XMLString::compareIString(node->getNodeName(), kCategory) == 0;
}

// The locked bit makes IsPlainCategory answer false for the hidden root.
CDBCategoryRec RootRecord()
{
    CDBCategoryRec record;
    record.NAME = kDummyRootName;
    record.ATTRIBS = kLockedAttribute;
    return record;
}
} // namespace

// The reader's work on one document, under the tree's lock.
class CCategoryXmlReader
{
public:
    CCategoryXmlReader(CCategoryTree& tree, CCatalogAccess& access, INT64 assetID)
        : tree(tree), access(access), assetID(assetID)
    {
    }

    // A "Category" element: its name is the character data of its first
    // child that is not a "Category" element (taken as it stands); found or
    // made below `parent`, assigned when "Assigned" is "1", then its own
    // "Category" children below it. Without a name, or when no node results,
    // it is passed over with its subtree.
    void ApplyCategoryElement(const XMLCh* assigned, const xml::DOMNodeList* children,
                              CCategoryTree::CCategoryTreeNode* parent)
    {
        const XMLCh* text = nullptr;
        // In <Category>Places<Category>Rome</Category></Category> the text node "Places" is the
        // first child with another name, so it gives the name, and "Rome" is handled later as a
        // child of that node. An element in that position has no node value, which leaves text
        // null.
        for (XMLSize_t i = 0; children && i < children->getLength(); ++i)
            if (const xml::DOMNode* child = children->item(i);
                xml::XMLString::compareIString(child->getNodeName(), kCategory) != 0)
            {
                text = child->getNodeValue();
                break;
            }
        if (!text)
            return;
        const CString name(text);
        // The search ignores case, so "places" in the document reuses an existing "Places" rather
        // than adding a second one.
        CCategoryTree::CCategoryTreeNode* node = tree.FindChild(parent, name);
        if (!node)
            node = tree.AddCategory(parent, name, CCategoryTree::kFirstRootIcon);
        if (!node || !node->GetCategory())
            return;
        // The comparison is exact: a missing attribute reads as an empty string and, like "0" or
        // "yes", assigns nothing. The category itself is still found or made.
        if (assigned && xml::XMLString::equals(assigned, kAssignedYes))
            access.AddAssetsToCategory(node->GetCategory()->GetID(), &assetID, 1, /*skipMarking=*/TRUE);
        for (XMLSize_t i = 0; i < children->getLength(); ++i)
            if (const xml::DOMNode* child = children->item(i); IsCategoryElement(child))
            {
                const auto* element = static_cast<const xml::DOMElement*>(child);
                // The node just found or made becomes the parent, so the nesting in the document
                // turns into the nesting in the tree.
                ApplyCategoryElement(element->getAttribute(kAssigned), element->getChildNodes(), node);
            }
    }

private:
    CCategoryTree& tree;
    CCatalogAccess& access;
    INT64 assetID;
};

CCategoryTree::CCategoryTree(CCatalogDataManager* catalog)
    : CTree(new CCategoryTreeNode(std::make_unique<CCategory>(RootRecord()))), catalog(catalog)
{
}

// Gives null when the data manager is not a catalog's. When the branches cannot be read, the
// result is a tree with only the hidden root, not null. No lock is needed, as nobody else has the
// tree yet.
std::unique_ptr<CCategoryTree> CCategoryTree::Build(CDataManager* dataManager)
{
    auto* owner = dynamic_cast<CCatalogDataManager*>(dataManager);
    if (!owner)
        return nullptr;
    std::unique_ptr<CCategoryTree> tree(new CCategoryTree(owner));
    CCatalogAssetHelper service(owner);
    std::vector<CategoryBranch> branches;
    // The order of the branches becomes the order of the root categories.
    if (service.GetRootBranches(branches))
        for (const CategoryBranch& branch : branches)
            if (branch.tree)
                tree->LoadBranch(*branch.tree, branch.icon);
    return tree;
}

// The one place where a category turns into a node of the tree; a null parent means the top level.
// The node is linked first and then indexed, so the next record can already find it as its parent.
CCategoryTree::CCategoryTreeNode* CCategoryTree::Append(CCategoryTreeNode* parent, std::unique_ptr<CCategory> category)
{
    auto* node = new CCategoryTreeNode(std::move(category));
    AppendChild(parent ? parent : GetRootNode(), node);
    Index(node);
    return node;
}

void CCategoryTree::Index(CCategoryTreeNode* node)
{
    // An ID of 0 is not indexed. try_emplace keeps the first node seen for an ID, so a second node
    // with the same ID does not displace it.
    if (node->GetCategory() && node->GetCategory()->GetID() != 0)
        byId.try_emplace(node->GetCategory()->GetID(), node);
    for (CCategoryTreeNode* child = node->FirstChild(); child; child = child->NextSibling())
        Index(child);
}

// Takes out a node with its whole subtree, and has to run while the nodes still exist. An entry
// goes only if it points to this very node, so removing a duplicate leaves the entry of the other
// node alone.
void CCategoryTree::Unindex(CCategoryTreeNode* node)
{
    if (node->GetCategory())
        if (const auto found = byId.find(node->GetCategory()->GetID()); found != byId.end() && found->second == node)
            byId.erase(found);
    for (CCategoryTreeNode* child = node->FirstChild(); child; child = child->NextSibling())
        Unindex(child);
}

// Null means the top level, both for a record without a parent and for one whose parent is not in
// the tree. The walk through the tree covers nodes that the index does not hold.
CCategoryTree::CCategoryTreeNode* CCategoryTree::ParentOf(const CDBCategoryRec& record) const
{
    if (record.PRNT_ID == 0)
        return nullptr;
    if (const auto found = byId.find(record.PRNT_ID); found != byId.end())
        return found->second;
    return FindChildById(GetRootNode(), record.PRNT_ID, TRUE);
}

// Record numbers start at 1, and the first record is the branch's top. Parents have to come before
// their children: with 10, then 11 below 10, then 12 below 11, each parent is indexed by the time
// it is looked up. A child that came first would land at the top level.
void CCategoryTree::LoadBranch(const CDBCategoryTree& records, int icon)
{
    const CDBCategoryRec* top = records.GetAt(1);
    if (!top)
        return;
    rootIcons[top->CAT_ROOTID] = icon;
    Append(nullptr, std::make_unique<CCategory>(*top));
    for (unsigned i = 2; i <= records.GetCount(); ++i)
        if (const CDBCategoryRec* record = records.GetAt(i))
            Append(ParentOf(*record), std::make_unique<CCategory>(*record));
}

// Unlike LoadBranch, this places the first record by its parent ID too, so a copied subtree can go
// below an existing category. It sets no root icon; CopyNode does that before the call.
void CCategoryTree::InsertRecords(const CDBCategoryTree& records)
{
    for (unsigned i = 1; i <= records.GetCount(); ++i)
        if (const CDBCategoryRec* record = records.GetAt(i))
            Append(ParentOf(*record), std::make_unique<CCategory>(*record));
}

void CCategoryTree::GetNodeName(CString& name, const CCategoryTreeNode* node)
{
    name = node && node->GetCategory() ? node->GetCategory()->GetName() : CString();
}

// Tests just the one bit: attributes 0 and 2 pass, 1 and 3 do not. A null node is not plain.
bool CCategoryTree::IsPlainCategory(const CCategoryTreeNode* node)
{
    return node && node->GetCategory() && (node->GetCategory()->GetAttributes() & kLockedAttribute) == 0;
}

// Looks at direct children only and ignores case; a null parent means the top level. The first
// match wins.
CCategoryTree::CCategoryTreeNode* CCategoryTree::FindChild(CCategoryTreeNode* parent, const CString& name) const
{
    for (CCategoryTreeNode* child = (parent ? parent : GetRootNode())->FirstChild(); child; child = child->NextSibling())
        if (child->GetCategory() && child->GetCategory()->GetName().CompareNoCase(name.GetString()) == 0)
            return child;
    return nullptr;
}

// Here a null parent finds nothing, unlike in FindChild, so a search of the whole tree must pass
// GetRootNode(). The parent itself is not tested, and each child is tested before its own subtree.
CCategoryTree::CCategoryTreeNode* CCategoryTree::FindChildById(CCategoryTreeNode* parent, INT64 id, BOOL recurse) const
{
    if (!parent)
        return nullptr;
    for (CCategoryTreeNode* child = parent->FirstChild(); child; child = child->NextSibling())
    {
        if (child->GetCategory() && child->GetCategory()->GetID() == id)
            return child;
        if (recurse)
            if (CCategoryTreeNode* below = FindChildById(child, id, TRUE))
                return below;
    }
    return nullptr;
}

CCategoryTree::CCategoryTreeNode* CCategoryTree::FindByName(CCategoryTreeNode* node, const CString& name,
                                                            BOOL recurse) const
{
    if (!node)
        return nullptr;
    // Only the recursive search tests the start node itself, which is how each child gets tested
    // on the way down. The hidden root is left out, so its dummy name is never found.
    if (recurse && node != GetRootNode() && node->GetCategory() &&
        node->GetCategory()->GetName().CompareNoCase(name.GetString()) == 0)
        return node;
    for (CCategoryTreeNode* child = node->FirstChild(); child; child = child->NextSibling())
    {
        if (!recurse)
        {
            if (child->GetCategory() && child->GetCategory()->GetName().CompareNoCase(name.GetString()) == 0)
                return child;
        }
        else if (CCategoryTreeNode* found = FindByName(child, name, TRUE))
            return found;
    }
    return nullptr;
}

// A free name comes back unchanged. Otherwise numbers are tried from 2 on, each time on the
// original text, so suffixes do not pile up: with "Trips" and "trips (2)" present, "Trips" becomes
// "Trips (3)". The answer holds only as long as the caller keeps the lock.
void CCategoryTree::MakeUniqueName(CCategoryTreeNode* parent, CString& name) const
{
    const CString base = name;
    CString candidate = base;
    for (int counter = 2; FindChild(parent, candidate); ++counter)
        candidate.Format(u"%s (%d)", base.GetString(), counter);
    name = candidate;
}

// The default root is recognized by its name in the program's text alone, with case ignored.
CCategoryTree::CCategoryTreeNode* CCategoryTree::GetDefaultRoot(BOOL create)
{
    const CString name = LoadCatalogString(UINT(IDS_DEFAULT_ROOT_FIRST));
    if (CCategoryTreeNode* found = FindChild(nullptr, name))
        return found;
    return create ? AddCategory(nullptr, name, IDI_DEFAULT_ROOT_FIRST) : nullptr;
}

// Adds to the catalog first and makes a node only once there is an ID other than 0. Duplicate
// names are not checked here; callers use FindChild before. The icon matters only at the top
// level, where parent is null.
CCategoryTree::CCategoryTreeNode* CCategoryTree::AddCategory(CCategoryTreeNode* parent, const CString& name, int icon)
{
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access || (parent && !parent->GetCategory()))
        return nullptr;
    INT64 rootID = 0, id = 0;
    if (parent)
    {
        rootID = parent->GetCategory()->GetRootID();
        if (!access->AddCategory(parent->GetCategory()->GetID(), rootID, name, id))
            return nullptr;
    }
    else
    {
        CCatalogAssetHelper service(catalog);
        // A new root yields a root ID, but the node needs the ID of the category at its top, hence
        // the second query.
        if (!service.AddRoot(name.GetString(), icon, rootID) || !access->GetCategoryIDByRootID(rootID, id))
            return nullptr;
    }
    if (id == 0)
        return nullptr;
    int attributes = 0;
    // The stored record has the last word on root ID and attributes. If it cannot be read, the
    // root ID from above stays and the attributes are 0.
    if (CDBCategoryRec made; access->GetCategoryInfo(id, &made))
    {
        rootID = made.CAT_ROOTID;
        attributes = made.ATTRIBS;
    }
    auto category = std::make_unique<CCategory>(name, /*parentID=*/0, id, attributes);
    category->SetRootID(rootID);
    if (!parent)
        rootIcons[rootID] = icon;
    return Append(parent, std::move(category));
}

// Links a node that already exists, with everything below it, and indexes that whole subtree. The
// catalog is not told.
void CCategoryTree::AddNode(CCategoryTreeNode* parent, CCategoryTreeNode* node)
{
    if (!node)
        return;
    AppendChild(parent ? parent : GetRootNode(), node);
    Index(node);
}

int CCategoryTree::RenameNode(CCategoryTreeNode* node, const CString& name)
{
    if (!node || !node->GetCategory() || node == GetRootNode() || !catalog)
        return 0;
    const bool isRoot = node->Parent() == GetRootNode();
    CCatalogAssetHelper service(catalog);
    // The catalog helper takes a root by its root ID and any other category by its own ID; the
    // flag passed along says which kind the key is.
    const INT64 key = isRoot ? node->GetCategory()->GetRootID() : node->GetCategory()->GetID();
    if (!service.RenameCategory(key, name.GetString(), isRoot ? TRUE : FALSE))
        return 0;
    // Reached only after the catalog took the name. The index goes by ID, so it needs no update.
    node->GetCategory()->SetName(name);
    return 1;
}

// With store off, only the nodes go and the catalog keeps the category. The hidden root cannot be
// deleted.
int CCategoryTree::DeleteNode(CCategoryTreeNode* node, BOOL store)
{
    if (!node || node == GetRootNode())
        return 0;
    if (store)
    {
        CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
        if (!access || !node->GetCategory())
            return 0;
        // A root category goes by its root ID, a lower one by its own ID together with its
        // children, to match the subtree removed from memory below.
        const BOOL deleted = node->Parent() == GetRootNode()
                                 ? access->DeleteCategoryRoot(node->GetCategory()->GetRootID())
                                 : access->DeleteCategory(node->GetCategory()->GetID(), /*withChildren=*/1);
        if (!deleted)
            return 0;
    }
    // Must come before the deletion, since it walks the node's children to drop their index
    // entries.
    Unindex(node);
    CTree::DeleteNode(node);
    return 1;
}

// Moves the category in the catalog, then relinks the same node. Because the node objects stay,
// the index remains valid; what changes is the parent ID and the root ID.
int CCategoryTree::MoveNode(CCategoryTreeNode* newParent, CCategoryTreeNode* node)
{
    if (!node || !node->GetCategory() || node == GetRootNode() || !catalog)
        return 0;
    // From here on null is the only form of the top level, so the tests below need not look for
    // the hidden root.
    if (newParent == GetRootNode())
        newParent = nullptr;
    if (newParent && !newParent->GetCategory())
        return 0;
    // Never below itself.
    for (CCategoryTreeNode* above = newParent; above; above = above->Parent())
        if (above == node)
            return 0;
    // Read before the move, while the node still has its old root ID, because the icon is needed
    // if the category becomes a root itself.
    const int icon = GetStoredRootIcon(node);
    INT64 targetRootID = newParent ? newParent->GetCategory()->GetRootID() : 0;
    INT64 parentID = newParent ? newParent->GetCategory()->GetID() : 0;
    CCatalogAssetHelper service(catalog);
    if (!service.MoveCategory(node->GetCategory()->GetID(), parentID, icon))
        return 0;
    if (!newParent)
    {
        // The helper answers the new root's ID.
        targetRootID = parentID;
        rootIcons[targetRootID] = icon;
    }
    CTree::MoveNode(newParent ? newParent : GetRootNode(), node);
    node->GetCategory()->SetParentID(newParent ? newParent->GetCategory()->GetID() : 0);
    // The whole subtree needs the new root ID, because icons are looked up by it: if 11 with its
    // child 12 moves from root 1 to root 5, both must say 5.
    SetRootIdRecursive(node, targetRootID);
    return 1;
}

int CCategoryTree::CopyNode(CCategoryTreeNode* newParent, CCategoryTreeNode* node, CCategoryTreeNode*& newNode)
{
    newNode = nullptr;
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !node || !node->GetCategory() || node == GetRootNode())
        return 0;
    if (newParent == GetRootNode())
        newParent = nullptr;
    if (newParent && !newParent->GetCategory())
        return 0;
    const int icon = GetStoredRootIcon(node);
    INT64 targetRootID = newParent ? newParent->GetCategory()->GetRootID() : 0;
    const INT64 targetParentID = newParent ? newParent->GetCategory()->GetID() : 0;
    if (!newParent)
    {
        // A copy to the top level needs a root to belong to before the categories are copied. No
        // top category is asked for, since the copied one takes that place.
        CDBCategoryRootRec root;
        root.NAME = node->GetCategory()->GetName();
        root.ICON_ID = icon;
        INT64 top = 0;
        if (!access->AddCategoryRoot(&root, &top, /*createTop=*/0))
            return 0;
        targetRootID = root.CAT_ROOTID;
    }
    INT64 copyID = 0;
    if (!access->CopyCategoryTree(node->GetCategory()->GetID(), targetRootID, targetParentID, &copyID) || copyID == 0)
    {
        // Takes back the root made above, so a failed copy leaves no empty root in the catalog.
        if (!newParent)
            access->DeleteCategoryRoot(targetRootID);
        return 0;
    }
    // The copy's top does not inherit attributes such as the locked bit, so a copy of a locked
    // category is a plain one. This is stored before the records are read back for the tree.
    if (CDBCategoryRec top; access->GetCategoryInfo(copyID, &top) && top.ATTRIBS != 0)
    {
        top.ATTRIBS = 0;
        access->EditCategory(&top);
    }
    if (!newParent)
        rootIcons[targetRootID] = icon;
    // The nodes are built from what the catalog stored, not from the source nodes, so they carry
    // the new IDs.
    if (CDBCategoryTree records; access->GetCategoryTree(copyID, &records))
        InsertRecords(records);
    if (newParent)
        newNode = FindChildById(newParent, copyID, TRUE);
    return 1;
}

// Only the catalog is changed here; both nodes stay in the tree as they are.
int CCategoryTree::MergeNodes(CCategoryTreeNode* node, CCategoryTreeNode* other)
{
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !node || !other || !node->GetCategory() || !other->GetCategory())
        return 0;
    return access->MergeCategories(node->GetCategory()->GetID(), other->GetCategory()->GetID()) ? 1 : 0;
}

// A node without a category is passed over, but its children are still visited.
void CCategoryTree::SetRootIdRecursive(CCategoryTreeNode* node, INT64 rootID)
{
    if (!node)
        return;
    if (node->GetCategory())
        node->GetCategory()->SetRootID(rootID);
    for (CCategoryTreeNode* child = node->FirstChild(); child; child = child->NextSibling())
        SetRootIdRecursive(child, rootID);
}

// Concerns the catalog only, as nodes hold no files. The cancel flag is handed on to the helper.
BOOL CCategoryTree::AssignFiles(CCategoryTreeNode* node, const CDirRefTable& files, const std::atomic<bool>* cancel)
{
    if (!catalog || !node || !node->GetCategory())
        return FALSE;
    CCatalogAssetHelper service(catalog);
    return service.AssignToCategory(node->GetCategory()->GetID(), files, cancel);
}

BOOL CCategoryTree::RemoveFiles(CCategoryTreeNode* node, const CDirRefTable& files)
{
    if (!catalog || !node || !node->GetCategory())
        return FALSE;
    CCatalogAssetHelper service(catalog);
    return service.RemoveFromCategory(node->GetCategory()->GetID(), files);
}

// Answers 0 for an unknown root, which looks the same as a stored 0; the overload taking a node
// tells the two apart.
int CCategoryTree::GetRootIcon(INT64 rootID) const
{
    const auto found = rootIcons.find(rootID);
    return found == rootIcons.end() ? 0 : found->second;
}

// On false, `icon` keeps its value, so a caller can set a default beforehand.
bool CCategoryTree::GetRootIcon(const CCategoryTreeNode* node, int& icon) const
{
    if (!node || !node->GetCategory())
        return false;
    const auto found = rootIcons.find(node->GetCategory()->GetRootID());
    if (found == rootIcons.end())
        return false;
    icon = found->second;
    return true;
}

// The icon belongs to the root ID, so setting it through any node changes it for the whole branch.
// With store on, the map follows only after the catalog accepted it.
bool CCategoryTree::SetRootIcon(const CCategoryTreeNode* node, int icon, BOOL store)
{
    if (!node || !node->GetCategory())
        return false;
    if (store)
    {
        if (!catalog)
            return false;
        CCatalogAssetHelper service(catalog);
        if (!service.SetRootIcon(node->GetCategory()->GetRootID(), icon))
            return false;
    }
    rootIcons[node->GetCategory()->GetRootID()] = icon;
    return true;
}

// Asks the catalog rather than the rootIcons map; MoveNode and CopyNode use it to carry the icon
// over to a new root.
int CCategoryTree::GetStoredRootIcon(const CCategoryTreeNode* node) const
{
    if (!catalog || !node || !node->GetCategory())
        return 0;
    CCatalogAssetHelper service(catalog);
    return service.GetRootIcon(node->GetCategory()->GetRootID());
}

// Returns 1 once the document was applied and 0 otherwise. A file without an asset in the catalog
// is refused, since there is nothing to assign.
int CCategoryTree::ApplyCategoryXml(const DirEntryRefCountPtr& entry, const char* text)
{
    if (entry.IsNull() || !text || entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE))
        return 0;
    // The entry's asset as it holds it, else as the catalog knows its file.
    INT64 assetID = entry->GetAssetID(kAssetLookUp);
    if (assetID == 0 && catalog)
        assetID = catalog->FindCatalogAssetID(entry, kAssetLookUp);
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (assetID == 0 || !access)
        return 0;
    // The lock is a plain std::mutex, so a caller that already holds it must not call this.
    std::lock_guard<std::mutex> held(lock);
    StartXml();
    try
    {
        xml::XercesDOMParser parser;
        parser.setValidationScheme(xml::XercesDOMParser::Val_Auto);
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        // Entities are expanded in place, so a name written with one is found as text and not as a
        // reference node without a value.
        parser.setCreateEntityReferenceNodes(false);
        // Nothing outside the given bytes: no external DTD or entity is fetched.
        parser.setLoadExternalDTD(false);
        parser.setDisableDefaultEntityResolution(true);
        xml::SecurityManager limits;
        limits.setEntityExpansionLimit(kEntityExpansionLimit);
        parser.setSecurityManager(&limits);
        CountingErrors errors;
        parser.setErrorHandler(&errors);
        // The text must end with a zero, which gives its length. The buffer stays the caller's and
        // is read in place while parsing.
        const xml::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), std::strlen(text), kSystemId,
                                            /*adoptBuffer=*/false);
        parser.parse(source);
        xml::DOMDocument* document = parser.getDocument();
        // Errors are checked before anything is changed, so a malformed document leaves the file's
        // categories untouched.
        if (errors.count > 0 || parser.getErrorCount() > 0 || !document)
            return 0;
        // Only the first such element counts, at whatever depth it stands. The nodes belong to the
        // parser's document and are valid only while the parser lives.
        xml::DOMNodeList* found = document->getElementsByTagName(kCategories);
        xml::DOMNode* categories = found && found->getLength() > 0 ? found->item(0) : nullptr;
        if (!categories)
            return 0;
        // The document replaces the file's categories.
        access->UncategorizeAssets(&assetID, 1, /*skipMarking=*/TRUE);
        CCategoryXmlReader reader(*this, *access, assetID);
        // The old assignments are gone by now, so an element without children leaves the file with
        // no categories and still returns 1.
        const xml::DOMNodeList* children = categories->getChildNodes();
        for (XMLSize_t i = 0; children && i < children->getLength(); ++i)
            if (const xml::DOMNode* child = children->item(i); IsCategoryElement(child))
            {
                const auto* element = static_cast<const xml::DOMElement*>(child);
                // A null parent puts the outermost categories at the top level.
                reader.ApplyCategoryElement(element->getAttribute(kAssigned), element->getChildNodes(), nullptr);
            }
        return 1;
    }
    catch (...)
    {
        // What was applied before the failure stays.
        return 0;
    }
}

namespace
{
// Null from Build becomes an empty pointer, so the caller still has to test the result.
std::shared_ptr<CCategoryTree> BuildShared(CDataManager* catalog)
{
    return std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
}

int ApplyWithTree(CCategoryTree& tree, const DirEntryRefCountPtr& entry, const char* text)
{
    return tree.ApplyCategoryXml(entry, text);
}
} // namespace

// Registers plain function pointers, which is why the two wrappers above exist: one turns the
// unique pointer into a shared one, the other gives a member function the form of a free one.
void InstallCategoryTree()
{
    SetCategoryTreeServices(CategoryTreeServices{.build = &BuildShared, .applyCategoryXml = &ApplyWithTree});
}

// Maps entries to the catalog's own entries by path. Null entries and those the catalog returns
// nothing for are left out, so the result may be shorter and its indexes need not match the
// input's.
CDirRefTable CatalogEntriesOf(CDataManager* catalog, const CDirRefTable& entries)
{
    CDirRefTable own;
    if (!catalog)
        return own;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
        if (DirEntryRefCountPtr found = path.GetText() ? catalog->GetDirEntry(path.GetText()) : DirEntryRefCountPtr();
            !found.IsNull())
            own.Add(found);
    }
    return own;
}
