// The viewer's categories pop-up: the catalog's categories for the entry on
// show, given and taken by the commands 8000 to 9500 and 9501.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "FrameSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/LumioApp.h"

namespace
{
// FindCatalogAssetID's mode: looked up in the catalog.
constexpr int kAssetLookUp = 1;
constexpr int kStatusAll = 2;
} // namespace

std::map<INT64, int> CViewerFrame::CurrentCategoryStatus()
{
    std::map<INT64, int> status;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !data)
        return status;
    const INT64 asset = data->FindCatalogAssetID(entry, kAssetLookUp);
    std::vector<CDataManager::CategoryStatus> answer;
    if (asset > 0 && data->GetCategoryStatusList(&asset, 1, answer))
        for (const CDataManager::CategoryStatus& s : answer)
            status[s.categoryId] = s.status;
    return status;
}

void CViewerFrame::FillCategoriesMenu(HMENU popup)
{
    if (!popup)
        return;
    // The placeholder of this level, or the items of an earlier filling
    // (their Remove All Categories): numbered afresh at each opening.
    bool here = false;
    for (int i = 0, n = GetMenuItemCount(popup); i < n && !here; ++i)
        here = GetMenuItemID(popup, i) == kCategoriesPlaceholder || GetMenuItemID(popup, i) == kRemoveCategories;
    if (!here)
        return;
    while (GetMenuItemCount(popup) > 0)
        DeleteMenu(popup, 0, MF_BYPOSITION);
    categoryCommands.clear();
    CategoryCommandMap commands;
    // A catalog without categories leaves Remove All Categories alone.
    HMENU built = BuildCategoryAssignMenu(ReadCatalogCategories(data), kFirstCategory, commands);
    // The built items move into the pop-up (their sub-menus with them).
    while (built && GetMenuItemCount(built) > 0)
    {
        WCHAR text[260] = {};
        GetMenuStringW(built, 0, text, 260, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(built, 0))
        {
            RemoveMenu(built, 0, MF_BYPOSITION);
            AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
        }
        else
        {
            AppendMenuW(popup, MF_STRING, GetMenuItemID(built, 0), text);
            DeleteMenu(built, 0, MF_BYPOSITION);
        }
    }
    if (built)
        DestroyMenu(built);
    if (GetMenuItemCount(popup) > 0)
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup, MF_STRING, kRemoveCategories, LoadAppString(kTextRemoveCategories).GetString());
    for (const auto& [command, category] : commands)
        categoryCommands[command] = category;
    // The categories the entry has, checked.
    const std::map<INT64, int> status = CurrentCategoryStatus();
    for (const auto& [command, category] : categoryCommands)
    {
        const auto it = status.find(category);
        CheckMenuItem(popup, command, MF_BYCOMMAND | (it != status.end() && it->second ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool CViewerFrame::ApplyCategoryCommand(UINT id)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !data || entry->IsExcludedFromCatalog(FALSE, TRUE))
        return false;
    bool changed = false;
    if (id == kRemoveCategories)
    {
        for (const auto& [category, status] : CurrentCategoryStatus())
            if (status)
                changed = data->SetEntryCategory(entry, category, FALSE) || changed;
    }
    else
    {
        const auto it = categoryCommands.find(id);
        if (it == categoryCommands.end())
            return false;
        // As a click on the category's item: given, or taken when the file has it.
        const std::map<INT64, int> status = CurrentCategoryStatus();
        const auto has = status.find(it->second);
        const bool assign = has == status.end() || has->second != kStatusAll;
        changed = data->SetEntryCategory(entry, it->second, assign ? TRUE : FALSE) != FALSE;
    }
    if (changed)
    {
        CDirRefTable one;
        one.Add(entry);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesChanged(one);
        ExpandCaptions();
    }
    return changed;
}
