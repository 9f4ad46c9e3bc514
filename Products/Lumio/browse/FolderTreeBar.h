// CFolderTreeBar: the browser's folder pane (its toggle command 2001). It
// owns the folder model over the data manager's root, the folder tree
// (CFolderTreeCtrl) and the easy-select strip left of it, made on the
// pane's first show; forwards the browser's folder commands to the tree
// (doing nothing before the contents exist); and hands out and takes back a
// snapshot of the tree (a snapshot given before the contents exist waits
// for them).
//
// The browser makes its panes through the makers the program installs at
// start-up: MakeFolderTreePane is that of the folder pane.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>

class CFolderTree;
class CFolderTreeCtrl;
class FolderTreeStateBase;
class IBrowser;

class CFolderTreeBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2001;
    static constexpr UINT kTreeId = 1;
    static constexpr UINT kStripId = 1;
    static constexpr int kStripWidth = 20;

    explicit CFolderTreeBar(IBrowser* browser);
    ~CFolderTreeBar() override;

    // Makes the model, the strip and the tree (once).
    BOOL CreateContents();
    BOOL HasContents() const { return tree != nullptr; }
    CFolderTreeCtrl* GetTree() const { return tree.get(); }
    CFolderTree* GetModel() const { return model.get(); }

    // The folder commands, forwarded to the tree.
    BOOL NewFolder();
    BOOL Cut();
    BOOL Copy();
    BOOL Paste();
    BOOL Delete();
    BOOL Rename();
    DirEntryRefCountPtr GetCurrentEntry() const;

    // A snapshot of the tree (null without contents), and one given back.
    std::unique_ptr<FolderTreeStateBase> SaveTreeState();
    void RestoreTreeState(const FolderTreeStateBase& state);
    void Layout();

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IBrowser* browser;
    std::unique_ptr<CWnd> strip;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CFolderTreeCtrl> tree;
    std::unique_ptr<FolderTreeStateBase> pendingState;
    bool stripShown = true;
};
