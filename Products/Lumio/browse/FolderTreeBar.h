// CFolderTreeBar: the browser's folder pane (its toggle command 2001). It
// owns the folder model over the data manager's root, the folder tree
// (CFolderTreeCtrl) and the easy-select strip left of it, made on the
// pane's first show (or, when the browser had no folder yet, on its first
// folder); selects the folder the browser shows (its kind-12 notice);
// forwards the browser's folder commands to the tree (doing nothing before
// the contents exist); and hands out and takes back a snapshot of the tree
// (a snapshot given before the contents exist waits for them).
//
// The browser makes its panes through the makers the program installs at
// start-up: InstallFolderTreePane installs the folder pane's
// (SetBrowserPaneMaker with the pane's toggle command).
//
// The pane takes the folder commands the browser or a menu sends it
// (WM_COMMAND 2025 new folder, 2027 add to favourites, 2031 delete, 2032
// rename, 2103 cut, 2104 copy, 2105 paste) and hands them to its tree. The
// favourites pane (FavoritesTreeBar.h) is one of its kind.
//
// User-interface thread only.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"

#include <memory>

class CFolderTree;
class CTreeCtrlSelector;
class FolderTreeStateBase;
class IBrowser;

class CFolderTreeBar : public CLumioDockingControlBar, public Observer
{
public:
    static constexpr UINT kPaneId = 2001;
    static constexpr UINT kTreeId = 1;
    static constexpr UINT kStripId = 1;
    static constexpr int kStripWidth = 20;
    // The strip's tip, and the options group bit of an options notice.
    static constexpr UINT kTextStripTip = 1381;
    static constexpr DWORD kFolderOptionsChanged = 0x20;
    // The folder commands the pane takes.
    enum Command : UINT
    {
        kCommandNewFolder = 2025,
        kCommandAddToFavourites = 2027,
        kCommandDelete = 2031,
        kCommandRename = 2032,
        kCommandCut = 2103,
        kCommandCopy = 2104,
        kCommandPaste = 2105,
    };

    explicit CFolderTreeBar(IBrowser* browser);
    ~CFolderTreeBar() override;

    // Makes the model, the strip and the tree (once).
    BOOL CreateContents();
    BOOL HasContents() const { return tree != nullptr; }
    CFolderTreeCtrl* GetTree() const { return tree.get(); }
    CFolderTree* GetModel() const { return model.get(); }
    // The easy-select strip (null without contents or in a pane without one).
    CTreeCtrlSelector* GetStrip() const { return strip.get(); }

    // The folder commands, forwarded to the tree.
    BOOL NewFolder();
    BOOL Cut();
    BOOL Copy();
    BOOL Paste();
    BOOL Delete();
    BOOL Rename();
    BOOL AddToFavourites();
    DirEntryRefCountPtr GetCurrentEntry() const;
    // What the tree's chosen folders allow (null before the contents exist).
    CSelectionProperties* GetSelectionProperties() override;
    // The tree's chosen folders (none before the contents exist).
    CDirRefTable GetSelectedEntries() override;

    // A snapshot of the tree (null without contents; of the pane's own kind:
    // the favourites and private panes' restore their roots' way), and one
    // given back.
    std::unique_ptr<FolderTreeStateBase> SaveTreeState();
    void RestoreTreeState(const FolderTreeStateBase& state);
    void Layout();
    // One of the folder commands, handed to the tree; false for another id.
    bool OnFolderCommand(UINT id);
    // The browser's notices: the folder it shows (kind 12) is selected in
    // the tree (the contents are made then when the pane showed before the
    // browser had a folder); an options change (37) with the folder group's
    // bit shows or hides the strip ("ShowFolderTreeEasySelect") and sets its
    // tip switch ("EnableFolderTreeEasySelectTooltip").
    int Update(Observable* from, UpdateType* what) override;
    void FollowFolder(const DirEntryRefCountPtr& folder);

    // The browser's window goes: the tree and the model go now, before the
    // data manager of the entries they hold.
    void OnFrameClosing() override;

protected:
    // What a pane of this kind makes: the model's folder test, the strip,
    // the tree's style flags, whether it selects the folder the browser shows.
    struct Shape
    {
        int probeOption = 1;
        bool strip = true;
        DWORD styleFlags = CFolderTreeCtrl::kPaneStyleFlags;
        bool followsFolder = true;
    };
    CFolderTreeBar(IBrowser* browser, const Shape& shape);
    virtual std::unique_ptr<CFolderTreeCtrl> MakeTree(const CBaseFolderTreeCtrl::Options& options);
    // An empty snapshot of this pane's kind (FolderTreeState here).
    virtual std::unique_ptr<FolderTreeStateBase> MakeTreeState() const;
    // The height above the tree that the pane keeps for a bar of its own.
    virtual int TopBand() const { return 0; }
    IBrowser* GetBrowser() const { return browser; }
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DropContents();

    Shape shape;
    IBrowser* browser;
    std::unique_ptr<CTreeCtrlSelector> strip;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CFolderTreeCtrl> tree;
    std::unique_ptr<FolderTreeStateBase> pendingState;
    bool stripShown = true;
    bool shownOnce = false;
};

// Has the browser make its folder pane as a CFolderTreeBar.
void InstallFolderTreePane();
