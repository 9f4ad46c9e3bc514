#include "Common/catalog/CatalogAssetHelper.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/TableBase.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/windows/Resource.h"
#include "CatalogValues.h"

#include <memory>
#include <string>

namespace
{
// Asset-ID look-ups: the ID an entry holds, and looked up in the catalog.
constexpr int kAssetIDHeld = 0;
// The catalog's own type of files without a format of their own.

// The root list of the catalog, freed with the object.
struct RootList
{
    CDBCategoryRootRec* records = nullptr;
    int count = 0;
    ~RootList() { delete[] records; }
    CDBCategoryRootRec* Find(INT64 rootID)
    {
        for (int i = 0; i < count; ++i)
            if (records[i].CAT_ROOTID == rootID)
                return &records[i];
        return nullptr;
    }
};
} // namespace

CCatalogAssetHelper::CCatalogAssetHelper(CCatalogDataManager* owner)
    : owner(owner), access(owner ? owner->GetCatalogAccess() : nullptr)
{
}

CCatalogAssetHelper::~CCatalogAssetHelper() = default;

INT64 CCatalogAssetHelper::EntryFolderID(const DirEntryRefCountPtr& entry)
{
    INT64 folderID = 0;
    CDirEntry* e = entry.GetSafe();
    if (!e || !e->GetParentFolderID(&folderID, /*create=*/TRUE, /*followShortcut=*/FALSE))
        return 0;
    return folderID;
}

BOOL CCatalogAssetHelper::AssignToCategory(INT64 categoryID, const CDirRefTable& entries,
                                           const std::atomic<bool>* cancel)
{
    if (!access)
        return FALSE;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const int n = entries.GetCount();
    // Each entry keeps its own slot: an ID found or made goes to that entry's
    // slot, a failed one leaves it 0.
    std::vector<INT64> ids(size_t(std::max(n, 0)), 0);
    std::vector<CDBAssetKeyItem> asked;
    std::vector<int> slotOf;
    for (int i = 0; i < n; ++i)
    {
        if (cancelled())
            return FALSE;
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        ids[size_t(i)] = owner->FindCatalogAssetID(entry, kAssetIDHeld);
        if (ids[size_t(i)] != 0)
            continue;
        const INT64 folderID = EntryFolderID(entry);
        if (folderID <= 0)
            continue;
        CDBAssetKeyItem item;
        item.folderID = folderID;
        item.name = entry->GetFileName().GetText();
        item.fileTypeID = FileTypeOf(item.name.GetString());
        asked.push_back(item);
        slotOf.push_back(i);
    }
    if (!asked.empty())
    {
        // The answer is that of the last item; each item says for itself
        // whether its asset was found or made.
        access->GetAssetIDList(asked.data(), int(asked.size()), /*create=*/1);
        for (size_t k = 0; k < asked.size(); ++k)
        {
            if (cancelled())
                return FALSE;
            ids[size_t(slotOf[k])] = asked[k].assetID;
        }
    }
    std::vector<INT64> assignable;
    for (INT64 id : ids)
        if (id > 0)
            assignable.push_back(id);
    if (assignable.empty() || cancelled())
        return FALSE;
    return access->AddAssetsToCategory(categoryID, assignable.data(), int(assignable.size()));
}

INT64 CCatalogAssetHelper::FileTypeOf(const WCHAR* fileName)
{
    const std::u16string name = fileName ? fileName : u"";
    const size_t dot = name.find_last_of(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
    if (extension.empty())
        return kOtherFileType;
    const INT64 found = owner->FindFileTypeID(extension.c_str());
    if (found)
        return found;
    const INT64 made = owner->AddFileType((extension + u" Files").c_str(), extension.c_str());
    return made ? made : kOtherFileType;
}

BOOL CCatalogAssetHelper::RemoveFromCategory(INT64 categoryID, const CDirRefTable& entries)
{
    if (!access)
        return FALSE;
    std::vector<INT64> ids;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (!entry.IsNull())
            ids.push_back(owner->FindCatalogAssetID(entry, kAssetIDLookUp));
    }
    return !ids.empty() && access->RemoveAssetsFromCategory(categoryID, ids.data(), int(ids.size()));
}

BOOL CCatalogAssetHelper::RenameCategory(INT64 id, const WCHAR* name, BOOL isRoot)
{
    if (!access || !name)
        return FALSE;
    if (isRoot)
    {
        RootList roots;
        if (!access->GetCategoryRootList(&roots.records, &roots.count))
            return FALSE;
        CDBCategoryRootRec* root = roots.Find(id);
        if (!root)
            return FALSE;
        root->NAME = name;
        return access->EditCategoryRoot(root);
    }
    CDBCategoryRec record;
    if (!access->GetCategoryInfo(id, &record))
        return FALSE;
    record.NAME = name;
    return access->EditCategory(&record);
}

BOOL CCatalogAssetHelper::MoveCategory(INT64 id, INT64& newParentID, int icon)
{
    if (!access)
        return FALSE;
    CDBCategoryRec moved;
    if (!access->GetCategoryInfo(id, &moved))
        return FALSE;
    if (newParentID != 0)
    {
        CDBCategoryRec parent;
        if (!access->GetCategoryInfo(newParentID, &parent))
            return FALSE;
        return access->MoveCategoryTree(id, parent.CAT_ROOTID, newParentID);
    }
    // To the top level: a root of the category's name takes it.
    CDBCategoryRootRec root;
    root.NAME = moved.NAME;
    root.ICON_ID = icon;
    INT64 top = 0;
    if (!access->AddCategoryRoot(&root, &top, /*createTop=*/0))
        return FALSE;
    if (!access->MoveCategoryTree(id, root.CAT_ROOTID, /*newParentID=*/0))
        return FALSE;
    newParentID = root.CAT_ROOTID;
    return TRUE;
}

int CCatalogAssetHelper::GetRootIcon(INT64 rootID)
{
    RootList roots;
    if (!access || !access->GetCategoryRootList(&roots.records, &roots.count))
        return 0;
    const CDBCategoryRootRec* root = roots.Find(rootID);
    if (!root)
        return 0;
    return root->ICON_ID ? root->ICON_ID : IDI_CATEGORY_ROOT_DEFAULT;
}

BOOL CCatalogAssetHelper::SetRootIcon(INT64 rootID, int icon)
{
    RootList roots;
    if (!access || !access->GetCategoryRootList(&roots.records, &roots.count))
        return FALSE;
    CDBCategoryRootRec* root = roots.Find(rootID);
    if (!root)
        return FALSE;
    root->ICON_ID = icon;
    return access->EditCategoryRoot(root);
}

BOOL CCatalogAssetHelper::AddRoot(const WCHAR* name, int icon, INT64& rootID)
{
    if (!access || !name)
        return FALSE;
    CDBCategoryRootRec root;
    root.NAME = name;
    root.ICON_ID = icon;
    INT64 top = 0;
    if (!access->AddCategoryRoot(&root, &top, /*createTop=*/1))
        return FALSE;
    rootID = root.CAT_ROOTID;
    return TRUE;
}

BOOL CCatalogAssetHelper::CreateDefaultRoots()
{
    for (int i = 0; i < DEFAULT_ROOT_COUNT; ++i)
    {
        const CString name = LoadCatalogString(UINT(IDS_DEFAULT_ROOT_FIRST + i));
        if (name.IsEmpty())
            return FALSE;
        INT64 made = 0;
        if (!AddRoot(name.GetString(), IDI_DEFAULT_ROOT_FIRST + i, made))
            return FALSE;
    }
    return TRUE;
}

BOOL CCatalogAssetHelper::GetRootBranches(std::vector<CategoryBranch>& branches)
{
    if (!access)
        return FALSE;
    auto roots = std::make_unique<RootList>();
    if (!access->GetCategoryRootList(&roots->records, &roots->count))
        return FALSE;
    if (roots->count == 0)
    {
        if (!CreateDefaultRoots())
            return FALSE;
        roots = std::make_unique<RootList>();
        if (!access->GetCategoryRootList(&roots->records, &roots->count))
            return FALSE;
    }
    for (int i = 0; i < roots->count; ++i)
    {
        const CDBCategoryRootRec& root = roots->records[i];
        INT64 top = 0;
        if (!access->GetCategoryIDByRootID(root.CAT_ROOTID, top))
            continue;
        auto tree = std::make_unique<CDBCategoryTree>();
        if (!access->GetCategoryTree(top, tree.get()))
            continue;
        branches.push_back(CategoryBranch{std::move(tree), root.ICON_ID ? root.ICON_ID : IDI_CATEGORY_ROOT_DEFAULT});
    }
    return TRUE;
}
