// CCategoryTreeChooserDlg (template 227): one category picked from a plain
// category tree (control 1691) over the program's shared tree of the
// browser's catalog: the categories heading with every category below it,
// all of them open, icons as the category pane shows them. OK stays off
// until a category (not the heading) is selected; after IDOK the chosen
// category is the selected one's. The basic search's Add (3779) asks it
// for a category.
//
//     CCategoryTreeChooserDlg chooser(browser, parentWindow);
//     if (chooser.DoModal() == IDOK && chooser.GetChosenCategory()) use(*chooser.GetChosenCategory());
//
// User-interface thread only.
#pragma once

#include "Common/catalog/Category.h"
#include "Platform/mfc/Dialog.h"

#include <memory>
#include <optional>

class CBaseCategoryTreeCtrl;
class CCategoryTree;
class IBrowser;

class CCategoryTreeChooserDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 227;
    static constexpr int kTree = 1691;
    static constexpr int kPrompt = 3778;
    // Margins in pixels: left and right of the tree, below the prompt, above OK.
    static constexpr int kSideMargin = 15;
    static constexpr int kBelowPrompt = 20;
    static constexpr int kAboveButtons = 25;

    CCategoryTreeChooserDlg(IBrowser* host, CWnd* parent);
    ~CCategoryTreeChooserDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // After IDOK: a copy of the category chosen (none without one).
    const CCategory* GetChosenCategory() const { return chosen ? &*chosen : nullptr; }
    // The tree, while the dialog is open.
    CBaseCategoryTreeCtrl* GetTree() const { return tree.get(); }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Destroy();
    IBrowser* host;
    std::shared_ptr<CCategoryTree> categories;
    std::unique_ptr<CBaseCategoryTreeCtrl> tree;
    std::optional<CCategory> chosen;
};
