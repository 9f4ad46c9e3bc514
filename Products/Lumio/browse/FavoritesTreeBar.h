// CFavoritesTreeBar: the browser's favourites pane (its toggle command
// 1997), a folder pane of its own kind: its only root is the favourites
// folder (the data manager's fixed root of entry kind 6, named by text
// 17159, in "$XDG_DATA_HOME/Vor Systems/Lumio"), below it the folder's
// contents as its model lists them (shortcuts too: a root of that name is a
// shortcut branch). No easy-select strip, no folder test on the children,
// and it does not select the folder the browser shows.
//
// CFavoritesTreeCtrl, its tree: a mouse selection makes the browser show the
// folders chosen, a shortcut by its target (shortcuts to files and other
// files are left out); the keyboard's selection (after 300 ms) hands the
// items as they are. The favourites folder itself cannot be deleted.
//
// InstallFavouritesTreePane has the browser make it, and gives every data
// manager made afterwards the favourites folder as its fixed root.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"
#include "Products/Lumio/browse/FolderTreeBar.h"

#include <string>

class CFavoritesTreeCtrl : public CFolderTreeCtrl
{
public:
    // The favourites folder at the root, the colour scheme.
    static constexpr DWORD kFavouritesStyleFlags = kRootFavourites | kSchemeColours;

    explicit CFavoritesTreeCtrl(const Options& options);
    BOOL CanDeleteFolder() const override;

protected:
    void BrowseChosen(int keepSelection) override;
};

class CFavoritesTreeBar : public CFolderTreeBar
{
public:
    static constexpr UINT kFavouritesPaneId = 1997;

    explicit CFavoritesTreeBar(IBrowser* browser);

protected:
    std::unique_ptr<CFolderTreeCtrl> MakeTree(const CBaseFolderTreeCtrl::Options& options) override;
    std::unique_ptr<FolderTreeStateBase> MakeTreeState() const override;

private:
    static Shape FavouritesShape();
};

// The favourites folder: text 17159 in "Vor Systems/Lumio" of the user's data
// folder (empty when the text cannot be loaded).
std::u16string FavouritesFolderPath();
void InstallFavouritesTreePane();
