// CFolderTreeCtrl: the folder tree of the browser's folder pane. It tells
// the browser which folders the user chose (a mouse selection at once, one
// by the keyboard once the keys have rested for 300 ms, timer 102), and
// carries the folder commands: new folder, rename (F2), delete (Delete: to
// the desktop's trash, for good with Shift or when the options say so), cut,
// copy and paste of folders through the clipboard (Ctrl+X, Ctrl+C, Ctrl+V).
// It is a drag target (src/FolderPaneTreeDrop.cpp): files and folders,
// this program's or another's, dropped on a folder are moved or copied into
// it through the file-operation engine (under the favourites folder: linked),
// a folder of its own dragged onto another moves after question 1128 while
// "FolderTreeConfirmMove" is set; a folder held over a closed one for a
// second opens it. A folder the user opens or closes here opens or closes
// in the folder trees of the other browsers of the catalog (the host's
// notice kind 68 out, message 0x5F4 in).
//
// User-interface thread, as its base.
#pragma once

#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CFileOperation;

namespace win
{
struct DragData;
class DragTarget;
} // namespace win

class CFolderTreeCtrl : public CBaseFolderTreeCtrl
{
public:
    static constexpr UINT kTimerKeyboardSelection = 102;
    static constexpr UINT kKeyboardRest = 300; // ms
    // The folder pane's tree: desktop and offline roots at the root, the
    // colour scheme.
    static constexpr DWORD kPaneStyleFlags = kRootDesktop | kRootOffline | kSchemeColours;
    static constexpr UINT kMsgBrowseNode = 0x409;
    // A drag held over a closed folder opens it after a second.
    static constexpr UINT kTimerDragHover = 103;
    static constexpr UINT kDragHoverDelay = 1000; // ms
    // The question before a folder of this tree is moved by a drag.
    static constexpr UINT kTextConfirmMoveCaption = 1127;
    static constexpr UINT kTextConfirmMove = 1128;

    explicit CFolderTreeCtrl(const Options& options);
    ~CFolderTreeCtrl() override;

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

    // ---- expansion in step with the other browsers ----
    // Posted to itself with a heap ExpansionSync when another browser's tree
    // opened or closed a folder.
    static constexpr UINT kMsgExpansionSync = 0x5F4;
    struct ExpansionSync
    {
        DirEntryRefCountPtr folder;
        int expanded = 0;
    };
    // The model's notices as the base takes them; the host's: another
    // browser's expansion sync (kind 68) is posted as 0x5F4, this host's
    // own is ignored.
    int Update(Observable* from, UpdateType* what) override;

    // ---- the context menu ----
    // The folder commands of the tree's menu (401, its first sub-menu).
    static constexpr UINT kFolderMenu = 401;
    enum FolderCommand : UINT
    {
        kCommandNewFolder = 2025,
        kCommandAddToFavourites = 2027,
        kCommandDelete = 2031,
        kCommandRename = 2032,
        kCommandCut = 2103,
        kCommandCopy = 2104,
        kCommandPaste = 2105,
        kCommandExclude = 2546,
    };
    // The menu of the item at the screen point, which becomes the drop
    // highlight ((-1, -1), the keyboard's: the caret item's, at the middle
    // of its label): with Shift (Ctrl after Shift+F10) unless the option
    // "ShowShellContextAsDefault" says the other way round, the desktop's
    // menu of the folder; else the program's, without the commands that
    // cannot run on that folder. FALSE when no item with an entry is there.
    BOOL ShowContextMenu(POINT screen);
    // The program's menu for the item (the shell's is not asked for): 401
    // here, pruned by PruneFolderMenu.
    virtual BOOL ShowProgramMenu(HTREEITEM item, POINT screen);
    // Takes out of the menu's commands those that cannot run on the current
    // item (Exclude always for an offline item), then the separators that
    // are left at either end or next to each other.
    void PruneFolderMenu(HMENU commands, const DirEntryRefCountPtr& entry) const;
    // Exclude from the Catalog (2546): the current item is a folder of fixed
    // storage the catalog may hold and does not leave out yet.
    BOOL IsExcludableAtCursor() const;
    // The current item's folder handed to the host's exclusion (it asks
    // first); TRUE when it was excluded.
    BOOL ExcludeFromCatalog();
    // Runs a folder command on the current item; FALSE for another command.
    BOOL RunFolderCommand(UINT id);
    // Whether the command can run on the current item.
    BOOL CanRunFolderCommand(UINT id) const;
    BOOL CanRenameFolder() const;

    // What the chosen folders allow, read by the browser's update handlers
    // while the pane has the focus: recomputed on every change of the
    // selection (one item's entry in full; for several, the answers Set
    // keeps, with a count of 0).
    CSelectionProperties& GetSelectionProperties() { return selectionProperties; }
    void UpdateSelectionProperties();
    // The entries of the chosen folders, in the selection's order.
    CDirRefTable GetChosenEntries();

    // ---- drags (src/FolderPaneTreeDrop.cpp) ----
    // The effect (one DROPEFFECT_* bit of `allowed`) a drop at the client
    // point would take: files and folders into the folder there (Ctrl copies,
    // Shift moves, else a move on the same volume and a copy across), a link
    // under the favourites folder unless Ctrl or Shift is held; none on a
    // file, a folder that takes no files, the dragged folder itself or one
    // below it, or a folder that already holds them.
    DWORD OnDragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed);
    void OnDragLeave();
    // Runs the drop through the file-operation engine (the host watching no
    // folders meanwhile); every frame hears what was made and what went.
    // A drag made with the right button first asks through menu 408
    // (DropMenu.h), offering what the folder takes with any keys, the keys'
    // own effect its default. DROPEFFECT_NONE when refused, cancelled at
    // the menu or the question, or nothing done.
    DWORD OnDrop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed);
    // The entry of the item under the client point; with highlight -1 only
    // that, else the item becomes (highlight set) or stops being the drop
    // highlight.
    DirEntryRefCountPtr GetDropTargetEntry(POINT client, int highlight);
    // The item's node lies under the favourites folder (or, without a node,
    // the item is the favourites root or lies below it).
    BOOL IsUnderShortcutRoot(HTREEITEM item);
    // Drags the item's folder out (its own tree, the list, other programs).
    DWORD BeginDrag(HTREEITEM item);
    BOOL IsDragSourceActive() const { return dragSourceActive; }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // What a mouse selection hands the host: the folders of the selection map.
    virtual void BrowseChosen(int keepSelection) { BrowseSelection(keepSelection); }
    // The host browses the folders of the selection map.
    void BrowseSelection(int keepSelection);
    std::vector<HTREEITEM> ChosenItems();

    // ---- what drops do here ----
    // The effect a drop of the files on the folder item takes with these
    // keys (one bit of `allowed`, NONE when refused).
    virtual DWORD FolderTargetEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                      const std::vector<std::u16string>& files, DWORD keyState, DWORD allowed);
    // The effects the right button's menu offers there: what the folder
    // takes with any of the keys.
    virtual DWORD OfferedEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                                 const std::vector<std::u16string>& files, DWORD allowed);
    // Carries the chosen effect out: the engine's request, the frames told.
    virtual DWORD DropInto(const DirEntryRefCountPtr& target, const std::vector<std::u16string>& files, DWORD effect,
                           HWND owner);
    void AnnounceDrop(int kind, const DirEntryRefCountPtr& target, CFileOperation& request);

private:
    // The item's folder opened or closed by the user: the host's notice.
    void AnnounceExpansion(HTREEITEM item, BOOL expanded);
    // 0x5F4: the folder's item opened or closed when it differs.
    void FollowExpansion(const ExpansionSync& sync);
    void DetachFromHost();
    BOOL CutOrCopy(bool cut);
    void OnSelectionChanged(NMTREEVIEWW* nm);
    void RegisterAsDropTarget();

    HTREEITEM keyboardItem = nullptr;
    CSelectionProperties selectionProperties;
    std::unique_ptr<win::DragTarget> dropTarget;
    HTREEITEM hoverItem = nullptr;
    DWORD lastDragKeys = 0;
    BOOL dragSourceActive = FALSE;
    // The drag over the tree is made with the right button.
    BOOL rightButtonDrag = FALSE;
    bool hostAttached = false;
    // Depth of the user's clicks and keys being handled: expansions made
    // meanwhile are the user's (the window kit also reports the program's).
    int userInput = 0;
    // Folders the user opened whose children were still to be listed: they
    // open (and are told) once the listing is in.
    std::unordered_set<HTREEITEM> userOpening;
};
