// CCategoryCreateDlg (template 213): makes a category, a new category root
// (with its icon) or a subcategory of the parent the caller gives. The name
// starts as the default name made unique below the parent; on OK it is
// trimmed, refused with text 1369 when it cannot name a file, and when a
// sibling (ignoring case) has it already, the default name made unique is
// proposed with text 1246 for the user to confirm with OK again. At most
// 125 characters; OK is enabled only while the trimmed name is not empty.
//
//     CCategoryCreateDlg dialog(pane, tree, parentNode, /*defaultName=*/kTextNewCategory);
//     if (dialog.DoModal() == IDOK) node = dialog.GetResultNode();
//
// The tree's lock is held while the dialog reads and changes the tree.
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/browse/CategoryTree.h"

#include <memory>

class CCategoryTreeCombo;

class CCategoryCreateDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 213;
    static constexpr int kNameEdit = 3536;
    static constexpr int kParentText = 3446;
    static constexpr int kIconCombo = 3431;
    static constexpr int kNewRootRadio = 3578;
    static constexpr int kSubcategoryRadio = 3579;
    static constexpr int kNameLimit = 125;
    // Messages of the name rules.
    static constexpr UINT kTextInvalidName = 1369;
    static constexpr UINT kTextNameTaken = 1246;

    CCategoryCreateDlg(CWnd* parent, CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* parentNode,
                       UINT defaultNameId);
    ~CCategoryCreateDlg() override;

    // The parent chooser (control 1000, over the parent's name): the whole
    // tree, each level in name order, for the subcategory's parent; set
    // before the dialog runs.
    static constexpr int kParentChooser = 1000;
    void ShowParentChooser(bool show) { showChooser = show; }
    CCategoryTreeCombo* GetParentChooser() const { return chooser.get(); }

    CCategoryTree::CCategoryTreeNode* GetResultNode() const { return result; }
    const CString& GetName() const { return name; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The parent the name must be unique below: none for a new root.
    CCategoryTree::CCategoryTreeNode* UniqueBelow() const;
    bool NewRootChosen() const;
    void UpdateOk();
    void MakeParentChooser();
    // The chooser's category as the parent (the dialog's parent without one).
    CCategoryTree::CCategoryTreeNode* ChosenParent() const;
    void EnableParentChoice(bool subcategory);

    CCategoryTree* tree;
    CCategoryTree::CCategoryTreeNode* parentNode;
    CCategoryTree::CCategoryTreeNode* result = nullptr;
    CString defaultName;
    CString name;
    int icon = CCategoryTree::kDefaultRootIcon;
    bool showChooser = false;
    std::unique_ptr<CCategoryTreeCombo> chooser;
};

// CCategoryEditDlg (template 186): renames a category. The name field
// starts as the category's name; on OK it is trimmed, refused with text
// 1369 when it cannot name a file, accepted unchanged when it equals the
// starting name exactly, and refused with text 1246 (the starting name put
// back) when a sibling has it ignoring case: the category itself counts, so
// a rename that changes only letter case is refused. A changed name is
// renamed in the catalog, then in the tree (under its lock). The icon
// chooser is enabled for a category root only.
//
//     CCategoryEditDlg dialog(pane, tree, node);
//     if (dialog.DoModal() == IDOK) ...;   // renamed when the name changed
class CCategoryEditDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 186;
    static constexpr int kNameEdit = 3592;
    static constexpr int kIconCombo = 3593;

    CCategoryEditDlg(CWnd* parent, CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* node);
    const CString& GetName() const { return name; }
    bool IsRoot() const { return isRoot; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateOk();

    CCategoryTree* tree;
    CCategoryTree::CCategoryTreeNode* node;
    CString startName;
    CString name;
    bool isRoot = false;
};

// CCategoriesAddFolderDlg (template 228): how a folder dropped on a category
// becomes categories: its own files only (radio 3814, choice 0), one
// category named after the folder (3816, choice 1) or a category for every
// folder of its tree (3817, choice 2, chosen at the start).
//
//     CCategoriesAddFolderDlg dialog(list);
//     if (dialog.DoModal() == IDOK) mode = dialog.GetChoice();
class CCategoriesAddFolderDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 228;
    static constexpr int kFilesOnlyRadio = 3814;
    static constexpr int kGroupLast = 3817; // the radio group spans 3814 to 3817
    static constexpr int kOneCategoryRadio = 3816;
    static constexpr int kFolderTreeRadio = 3817;
    enum Choice
    {
        kChoiceFilesOnly = 0,
        kChoiceOneCategory = 1,
        kChoiceFolderTree = 2,
    };

    explicit CCategoriesAddFolderDlg(CWnd* parent);
    int GetChoice() const { return choice; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int choice = kChoiceFolderTree;
};
