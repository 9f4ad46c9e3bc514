// CFolderTreeChooserDlg (template 226): one folder picked from a plain folder
// tree (control 1692) over a model of its own on the data manager's root of
// all roots: the desktop, the favourites and the offline media at its root,
// archives and hidden folders as the browser's options show them, no folder
// test on the children, no own expand glyphs. OK stays off until a folder is
// selected; after IDOK the chosen folder is the caret item's. The basic
// search's add button (3780) asks it for a folder.
//
//     CFolderTreeChooserDlg chooser(browser, parentWindow);
//     if (chooser.DoModal() == IDOK) use(chooser.GetChosenEntry());
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Dialog.h"

#include <memory>

class CBaseFolderTreeCtrl;
class CFolderTree;
class IBrowser;

class CFolderTreeChooserDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 226;
    static constexpr int kTree = 1692;
    static constexpr int kPrompt = 3777;
    // The desktop, the favourites and the offline media at the root (1, 6, 5).
    static constexpr DWORD kChooserStyleFlags = 0x07;
    // Margins in pixels: left and right of the tree, below the prompt, above OK.
    static constexpr int kSideMargin = 15;
    static constexpr int kBelowPrompt = 20;
    static constexpr int kAboveButtons = 25;

    CFolderTreeChooserDlg(IBrowser* host, CWnd* parent);
    ~CFolderTreeChooserDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // After IDOK: the folder chosen.
    const DirEntryRefCountPtr& GetChosenEntry() const { return chosen; }
    // The tree, while the dialog is open.
    CBaseFolderTreeCtrl* GetTree() const { return tree.get(); }
    CFolderTree* GetModel() const { return model.get(); }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Destroy();
    IBrowser* host;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CBaseFolderTreeCtrl> tree;
    DirEntryRefCountPtr chosen;
};
