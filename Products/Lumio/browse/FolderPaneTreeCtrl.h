// CFolderTreeCtrl: the folder tree of the browser's folder pane. It tells
// the browser which folders the user chose (a mouse selection at once, one
// by the keyboard once the keys have rested for 300 ms, timer 102), and
// carries the folder commands: new folder, rename (F2), delete (Delete: to
// the desktop's trash, for good with Shift or when the options say so), cut,
// copy and paste of folders through the clipboard (Ctrl+X, Ctrl+C, Ctrl+V).
//
// User-interface thread, as its base.
#pragma once

#include "Products/Lumio/browse/FolderTreeCtrl.h"

#include <string>
#include <vector>

class CFolderTreeCtrl : public CBaseFolderTreeCtrl
{
public:
    static constexpr UINT kTimerKeyboardSelection = 102;
    static constexpr UINT kKeyboardRest = 300; // ms
    // The folder pane's tree: desktop and offline roots at the root, the
    // colour scheme.
    static constexpr DWORD kPaneStyleFlags = kRootDesktop | kRootOffline | kSchemeColours;
    static constexpr UINT kMsgBrowseNode = 0x409;

    explicit CFolderTreeCtrl(const Options& options);

    DirEntryRefCountPtr GetCurrentEntry() const;
    BOOL CutFolder() { return CutOrCopy(true); }
    BOOL CopyFolder() { return CutOrCopy(false); }
    BOOL PasteIntoFolder();
    virtual BOOL DeleteFolder();
    virtual BOOL CanDeleteFolder() const;
    BOOL RenameFolder();
    BOOL CanCreateIn() const;
    BOOL ClearFolderSelection();
    // A shortcut in the favourites folder for each selected item (the
    // current one without a selection), named after it: "<name>.desktop"
    // for a folder, a file's extension replaced by "desktop"; one item is
    // named by the user first (the add-to-favourites dialog, 233). Every
    // frame hears them added there. FALSE when none was made (no favourites
    // folder, nothing chosen, the dialog cancelled).
    BOOL AddToFavourites();
    // The shortcut's name for an entry (its file name, or `name` when given).
    static std::u16string FavouriteLinkName(const DirEntryRefCountPtr& entry, const std::u16string& name = {});

    BOOL OnTimerId(UINT id) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // What a mouse selection hands the host: the folders of the selection map.
    virtual void BrowseChosen(int keepSelection) { BrowseSelection(keepSelection); }
    // The host browses the folders of the selection map.
    void BrowseSelection(int keepSelection);
    std::vector<HTREEITEM> ChosenItems();

private:
    BOOL CutOrCopy(bool cut);
    void OnSelectionChanged(NMTREEVIEWW* nm);

    HTREEITEM keyboardItem = nullptr;
};
