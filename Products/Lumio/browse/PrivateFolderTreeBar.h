// CPrivateFolderTreeBar: the browser's private-folder pane (its toggle
// command 1998), a favourites pane of its own kind: a small tool bar (1125:
// open 21256 and close 21257, their texts beside their images) above a tree
// whose one root is the private folders' root (the data manager's fixed
// root 4, entry kind 8, text 17222); while the private folders are locked the
// root has no children. The item model holds the state and asks for the
// password through the dialogs of PrivateFolderDialogs.h; the pane only
// reflects it and fills its tree again after each change.
//
// The pane takes the private-folder commands the browser forwards:
//   21256 open: the password asked, then the browser shows the root
//   21257 close: the private folders locked in every browser (each pane's
//         tree filled again, so the root loses its children everywhere)
//   21258 new private folders: a new password asked twice, a store made
//   21261 move the browser's selected files into the private folders (a
//         copy for files on a removable or optical drive), after the
//         do-not-show-again question (12240-12242)
//   21260 restore: the tree's current folder (when the tree has the focus)
//         or the browser's selected files moved to the folder the restore
//         dialog (12228) names, proposed from where they came from
// and every frame hears what each move created and removed. Its tool bar
// offers open while the private folders are locked and close while they are
// open; the tree's menu (21255) the same, with restore and delete.
//
// CPrivateFolderTreeCtrl, its tree: a mouse selection of a locked root asks
// for the password first (cancelled: the browser shows nothing); deleting the
// root deletes the open store with everything in it after the question
// (2018/2019) and locks the private folders everywhere. Files and folders
// dropped on it are moved in (no copy stays outside; a copy from a memory
// card or a disc), after the password when locked; on the root each goes
// into an archive of its own with a record of where it came from. Nothing is
// linked into the private folders.
//
// InstallPrivateFolderTreePane has the browser make it.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/browse/FavoritesTreeBar.h"

#include <memory>
#include <string>

class CCmdTarget;
class CDirRefTable;
class CFileOperation;
class CLumioToolBar;

class CPrivateFolderTreeCtrl : public CFavoritesTreeCtrl
{
public:
    // The private folders' root at the root, the colour scheme (0x18).
    static constexpr DWORD kPrivateStyleFlags = kRootPrivate | kSchemeColours;
    static constexpr int kPrivateRootKind = 8;
    static constexpr UINT kTextDeleteAll = 2018;
    static constexpr UINT kCaptionDeleteAll = 2019;

    explicit CPrivateFolderTreeCtrl(const Options& options);
    // The data manager's private root entry (empty without one).
    DirEntryRefCountPtr GetPrivateRoot() const;
    BOOL IsPrivateOpen() const;
    // Asks for the password (owner: the host's frame) when locked; whether
    // the private folders are open afterwards.
    BOOL EnsureOpen();
    // The root listed again and opened once its children are in (after the
    // private folders opened or took new items).
    void ShowPrivateContents();
    BOOL DeleteFolder() override;
    BOOL CanDeleteFolder() const override;

    // ---- the private-folder commands' states ----
    static constexpr UINT kContextMenu = 21255;
    // Whether the command can run now: open 21256 and new 21258 while the
    // private folders are locked, close 21257 while they are open, restore
    // 21260 while they are open unless the tree, holding the focus, has the
    // root as its current folder, delete 2031 as CanDeleteFolder says.
    BOOL IsCommandEnabled(UINT id, BOOL treeFocused) const;
    // The tree's menu (21255): open and new while locked, close while open
    // (none without a private root), then restore and delete; the private
    // commands go to the pane (the tree's parent), delete to the tree.
    BOOL ShowProgramMenu(HTREEITEM item, POINT screen) override;
    // Runs a copy or move into or out of the private folders: into the root
    // through the root's own operation, elsewhere through the engine; every
    // frame hears what it made and removed, the tree fills again. 0 on
    // success, else the operation's result.
    int RunPrivateOperation(CFileOperation& request, const std::u16string& target, HWND owner);
    // Whether the folder of one of the entries lies on a removable (2) or
    // optical (5) drive: such files are copied in, the medium left as it was.
    static bool AnyOnRemovableMedia(const CDirRefTable& entries);

protected:
    void BrowseChosen(int keepSelection) override;
    DWORD FolderTargetEffects(HTREEITEM item, const DirEntryRefCountPtr& target,
                              const std::vector<std::u16string>& files, DWORD keyState, DWORD allowed) override;
    DWORD OfferedEffects(HTREEITEM item, const DirEntryRefCountPtr& target, const std::vector<std::u16string>& files,
                         DWORD allowed) override;
    DWORD DropInto(const DirEntryRefCountPtr& target, const std::vector<std::u16string>& files, DWORD effect,
                   HWND owner) override;
    HWND Owner();

private:
    // None of the files lies in the open store already.
    bool NoneInStore(const std::vector<std::u16string>& files);
};

class CPrivateFolderTreeBar : public CFolderTreeBar
{
public:
    static constexpr UINT kPrivatePaneId = 1998;
    static constexpr UINT kToolBarId = 0xE805;
    static constexpr UINT kToolBar = 1125;
    enum PrivateCommand : UINT
    {
        kCommandOpen = 21256,
        kCommandClose = 21257,
        kCommandCreate = 21258,
        kCommandRestore = 21260,
        kCommandMoveIn = 21261,
    };
    // The question before a move into the private folders.
    static constexpr UINT kTextMoveIn = 12240;
    static constexpr UINT kTextMoveInNoShow = 12241;
    static constexpr UINT kCaptionMoveIn = 12242;
    static constexpr UINT kWarningIcon = 32515;
    static constexpr UINT kTextMoveFailed = 973;
    // Results of a move that end it without a message.
    static constexpr int kSilentResults[] = {-19, -18, -16, -11, -7};

    explicit CPrivateFolderTreeBar(IBrowser* browser);
    ~CPrivateFolderTreeBar() override;

    CPrivateFolderTreeCtrl* GetPrivateTree() const;
    CLumioToolBar* GetToolBar() const { return toolBar.get(); }
    // The commands above; false for another id.
    bool OnPrivateCommand(UINT id);
    BOOL OpenPrivateFolder();
    BOOL CreatePrivateFolder();
    // The commands' states as the tree tells them (FALSE without a tree or
    // for another command), and a command target answering them.
    BOOL IsCommandEnabled(UINT id) const;
    CCmdTarget* GetCommandStates();
    // The tool bar's buttons follow the lock, in every pane.
    static void UpdateEveryPane();
    void UpdateCommandStates();
    // The private folders locked in every browser's pane; each pane's
    // browser first follows the close (`SetClosingFollower`).
    static void ClosePrivateFolderEverywhere();
    // What a browser does as the private folders close, while its entries
    // still know they are private (the image basket lets them go); null:
    // nothing. Set once by the program's frame layer.
    using ClosingFollower = void (*)(IBrowser& browser);
    static void SetClosingFollower(ClosingFollower follower);
    // This browser's part of it: the tree filled again (the root locked).
    void ClosePrivateFolder();
    // 0 on success, else the file operation's result (1: nothing to do).
    // The commands take the browser's selection (or the tree's folder) and
    // ask their questions; MoveIn and RestoreTo do the moves.
    int MoveSelectionIn();
    int RestoreFiles();
    int MoveIn(const CDirRefTable& sources);
    int RestoreTo(const CDirRefTable& sources, const std::u16string& destination);
    // Where restored files go by default: the folder the first source came
    // from, else the user's pictures folder.
    std::u16string ProposeRestoreFolder(const CDirRefTable& sources) const;

protected:
    std::unique_ptr<CFolderTreeCtrl> MakeTree(const CBaseFolderTreeCtrl::Options& options) override;
    std::unique_ptr<FolderTreeStateBase> MakeTreeState() const override;
    int TopBand() const override { return toolBarHeight; }
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static Shape PrivateShape();
    void CreateToolBar();
    CDirRefTable BrowserSelection() const;
    std::unique_ptr<CLumioToolBar> toolBar;
    int toolBarHeight = 0;
    class CommandStates;
    std::unique_ptr<CommandStates> commandStates;
};

void InstallPrivateFolderTreePane();
