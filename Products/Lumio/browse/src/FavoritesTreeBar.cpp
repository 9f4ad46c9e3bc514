/*
 * Provides the favourites pane, a folder tree bar with its own shape, tree control and saved
 * state. The bar hands its shape to the base constructor and overrides the factory methods that
 * make the tree and its state. Installing the pane registers two functions, one giving the
 * favourites folder's path and one making the pane, so neither is made at that point.
 */
#include "Products/Lumio/browse/FavoritesTreeBar.h"
#include "Products/Lumio/browse/FolderTreeState.h"

#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"

namespace
{
constexpr UINT kTextFavourites = 17159;

std::unique_ptr<CLumioDockingControlBar> MakeFavouritesPane(CBrowser& browser, UINT /*paneId*/)
{
    return std::make_unique<CFavoritesTreeBar>(&browser);
}
} // namespace

CFolderTreeBar::Shape CFavoritesTreeBar::FavouritesShape()
{
    Shape shape;
    shape.probeOption = 0;
    shape.strip = false;
    shape.styleFlags = CFavoritesTreeCtrl::kFavouritesStyleFlags;
    shape.followsFolder = false;
    return shape;
}

CFavoritesTreeCtrl::CFavoritesTreeCtrl(const Options& options) : CFolderTreeCtrl(options) {}

// The top item has no parent and is refused by that; for an item below it the entry itself has the
// last word.
BOOL CFavoritesTreeCtrl::CanDeleteFolder() const
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    // The favourites folder stays; a favourite goes.
    if (entry.IsNull() || !GetParentItem(item) || !entry->CanDelete())
        return FALSE;
    return TRUE;
}

// Collects the folders behind the selected items and hands them to the host in one call. Null
// entries, plain files and shortcuts that do not lead to a folder are passed over, and when
// nothing is left the host is not called.
void CFavoritesTreeCtrl::BrowseChosen(int keepSelection)
{
    std::vector<HTREEITEM> items;
    GetSelectedItems(items);
    CDirRefTable folders;
    for (HTREEITEM item : items)
    {
        DirEntryRefCountPtr e = GetItemEntry(item);
        if (e.IsNull())
            continue;
        if (e->IsShortcut())
        {
            // A shortcut to a folder: the folder it leads to.
            if (!e->IsFolder(FALSE, TRUE, TRUE))
                continue;
            DirEntryRefCountPtr target;
            e->GetShortcutTarget(target, FALSE, FALSE);
            if (!target.IsNull())
                folders.Add(target);
            continue;
        }
        // An archive file is browsed like a folder.
        if (e->IsFolder(FALSE, FALSE, FALSE) || e->IsArchiveFile())
            folders.Add(e);
    }
    if (host && folders.GetCount() > 0)
        host->BrowseFolders(folders, keepSelection, 0);
}

CFavoritesTreeBar::CFavoritesTreeBar(IBrowser* browser) : CFolderTreeBar(browser, FavouritesShape()) {}

std::unique_ptr<CFolderTreeCtrl> CFavoritesTreeBar::MakeTree(const CBaseFolderTreeCtrl::Options& options)
{
    return std::make_unique<CFavoritesTreeCtrl>(options);
}

std::unique_ptr<FolderTreeStateBase> CFavoritesTreeBar::MakeTreeState() const
{
    return std::make_unique<FavoritesTreeState>();
}

std::u16string FavouritesFolderPath()
{
    WCHAR name[MAX_PATH] = {};
    // A missing or empty name gives an empty path; going on would yield the parent folder instead.
    if (LoadStringW(AfxGetResourceHandle(), kTextFavourites, name, MAX_PATH) <= 0 || !*name)
        return {};
    return win32::Utf8ToUtf16(win32::UserDataDir()) + u"/Vor Systems/Lumio/" + name;
}

void InstallFavouritesTreePane()
{
    CFolderFactory::SetDefaultDataFolder(&FavouritesFolderPath);
    SetBrowserPaneMaker(CFavoritesTreeBar::kFavouritesPaneId, &MakeFavouritesPane);
}
