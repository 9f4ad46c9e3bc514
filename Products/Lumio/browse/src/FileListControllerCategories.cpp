// The browser's list's selection by catalog categories, and the files a
// dropped category goes to in the catalog.

#include "Products/Lumio/browse/FileListController.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Search.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTree.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

BOOL CFileListController::AreEntriesInCategories(const CDirRefTable& entries, const std::vector<INT64>& categoryIds,
                                                 int mode, std::vector<int>& answers)
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(GetDataManager());
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access)
        return FALSE;
    CDBIDVector keys;
    for (INT64 id : categoryIds)
        keys.Add(id);
    // One answer for each entry: the catalog refuses a table of another size.
    answers.assign(static_cast<size_t>(entries.GetCount()), 0);
    return access->AreAssetsInCategories(entries, keys, mode, &answers);
}

void CFileListController::SelectByCategories(const std::vector<INT64>& categoryIds, int mode)
{
    if (categoryIds.empty() || !list || !list->GetSafeHwnd() || list->m_rowCount == 0)
        return;
    // The list's entries, each once (an entry may stand in several groups).
    CDirRefTable all, entries;
    GetGroups().AppendAllEntries(all);
    std::set<LONG> seen;
    for (int i = 0; i < all.GetCount(); ++i)
        if (!all.GetAt(i).IsNull() && seen.insert(all.GetAt(i)->GetUniqueID()).second)
            entries.Add(all.GetAt(i));
    std::vector<int> answers;
    if (!AreEntriesInCategories(entries, categoryIds, mode, answers))
        return;
    list->ClearSelection();
    bool focused = false;
    for (int i = 0; i < entries.GetCount() && i < static_cast<int>(answers.size()); ++i)
    {
        if (!answers[static_cast<size_t>(i)])
            continue;
        for (int row : GetRowsOfId(entries.GetAt(i)->GetUniqueID()))
        {
            list->SelectItem(row, FALSE, FALSE);
            if (focused)
                continue;
            focused = true;
            list->SetFocusItem(row);
            list->SetAnchor(row);
            list->EnsureVisible(row, FALSE);
        }
    }
    list->InvalidateChangedRows();
    list->PostMessage(CAdvancedFileListCtrl::kSelectionMessage, static_cast<WPARAM>(-1), 1);
    list->PostMessage(CAdvancedFileListCtrl::kRepaintListMessage);
}

BOOL CFileListController::FilterByCategories(const CDirRefTable& entries, const CategoryListFilter& filter,
                                             CDirRefTable& kept)
{
    kept = CDirRefTable();
    CCatalogDataManager* catalog = CategoryCatalog();
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access)
        return FALSE;
    // Each entry as the catalog's own (the list may hold a plain data
    // manager's); a file the catalog holds no asset for passes nothing.
    CDirRefTable own;
    std::vector<int> at;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
        DirEntryRefCountPtr found = path.GetText() ? catalog->GetDirEntry(path.GetText()) : DirEntryRefCountPtr();
        if (found.IsNull() || found->GetAssetID(/*mode=*/1) <= 0)
            continue;
        own.Add(found);
        at.push_back(i);
    }
    std::vector<int> pass(static_cast<size_t>(own.GetCount()), 1);
    if (own.GetCount() > 0 && (!filter.categories.empty() || filter.uncategorized || filter.tagged))
    {
        WORD flags = 0;
        if (filter.includeSubcategories)
            flags |= CDBSearch::CATEGORY_SUBCATEGORIES;
        if (filter.matchAll)
            flags |= CDBSearch::CATEGORY_ALL;
        if (filter.uncategorized && filter.categories.empty())
            flags |= CDBSearch::UNCATEGORIZED;
        if (filter.tagged)
            flags |= CDBSearch::TAGGED_ONLY;
        CDBIDVector keys;
        for (INT64 id : filter.categories)
            keys.Add(id);
        std::vector<int> answers(static_cast<size_t>(own.GetCount()), 0);
        if (!access->AreAssetsInCategories(own, keys, flags, &answers))
            return FALSE;
        for (size_t k = 0; k < pass.size(); ++k)
            pass[k] &= answers[k] != 0 ? 1 : 0;
    }
    if (!filter.ratings.empty())
        for (int k = 0; k < own.GetCount(); ++k)
        {
            int rating = 0;
            if (CAsset* asset = own.GetAt(k)->GetAsset(); !asset || !asset->GetRating(rating, AccessDefault) || rating < 0)
                rating = 0;
            if (std::find(filter.ratings.begin(), filter.ratings.end(), rating) == filter.ratings.end())
                pass[static_cast<size_t>(k)] = 0;
        }
    for (size_t k = 0; k < pass.size(); ++k)
        if (pass[k])
            kept.Add(entries.GetAt(at[k]));
    return TRUE;
}

// The catalog categories go to: the list's data manager when it is one,
// else its host's (a list made before the catalog opened keeps a plain
// data manager of its own).
CCatalogDataManager* CFileListControllerBase::CategoryCatalog() const
{
    if (auto* own = dynamic_cast<CCatalogDataManager*>(GetDataManager()))
        return own;
    return GetHost() ? dynamic_cast<CCatalogDataManager*>(GetHost()->GetDatabase()) : nullptr;
}

// Without a service of its own the list's catalog stores the assignment;
// files it does not hold yet get their records (a file listed in folder
// mode is not catalogued until something asks for it).
BOOL CFileListControllerBase::AssignFiles(INT64 categoryId, const CDirRefTable& files)
{
    if (categoryServices.assignFiles)
        return categoryServices.assignFiles(categoryId, files);
    CCatalogDataManager* catalog = CategoryCatalog();
    if (!catalog || !catalog->GetCatalogAccess())
        return FALSE;
    // Entries of another data manager are taken as the catalog's own.
    const CDirRefTable inCatalog = catalog == GetDataManager() ? files : CatalogEntriesOf(catalog, files);
    CCatalogAssetHelper service(catalog);
    return service.AssignToCategory(categoryId, inCatalog);
}

// A new child category below the parent in the category tree, its name
// made unique among the siblings.
INT64 CFileListControllerBase::MakeChildCategory(INT64 parentId, const std::u16string& name)
{
    if (categoryServices.makeChildCategory)
        return categoryServices.makeChildCategory(parentId, name);
    CDataManager* catalog = CategoryCatalog();
    if (!catalog)
        return 0;
    std::shared_ptr<CCategoryTree> tree;
    if (CLumioApp* app = GetLumioApp())
    {
        tree = app->GetCategoryTreeCache().GetTree(catalog, /*rebuild=*/FALSE);
        if (!tree || app->GetCategoryTreeCache().GetCatalog() != catalog)
            tree = app->GetCategoryTreeCache().GetTree(catalog, /*rebuild=*/TRUE);
    }
    else
        tree = CCategoryTree::Build(catalog);
    if (!tree)
        return 0;
    std::lock_guard<std::mutex> hold(tree->GetLock());
    CCategoryTree::CCategoryTreeNode* parent = tree->FindChildById(tree->GetRootNode(), parentId, /*recurse=*/TRUE);
    if (!parent)
        return 0;
    CString childName(name.c_str());
    tree->MakeUniqueName(parent, childName);
    CCategoryTree::CCategoryTreeNode* child = tree->AddCategory(parent, childName, kFolderCategoryIcon);
    return child && child->GetCategory() ? child->GetCategory()->GetID() : 0;
}

BOOL CFileListControllerBase::AskFolderMode(HWND owner, int& mode)
{
    CCategoriesAddFolderDlg dialog(owner ? CWnd::FromHandle(owner) : nullptr);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    mode = dialog.GetChoice();
    return TRUE;
}
