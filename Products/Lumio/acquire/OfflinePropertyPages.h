// The two pages of the offline property pane (OfflinePropertyPane.h) and
// the control of the categories page.
//
// COfflinePropertyDialog: what both pages share, the scheme's colours for
// their controls (edit boxes the edit colours, the rest the window's).
//
// COfflinePropsMetadataDlg: the offline property list over its whole area,
// the focus passed on to it.
//
// COfflineCategoryTreeCtrl: the catalog's categories as a tree (every level
// sorted by name) with three-state boxes: 1 not assigned (icon 338), 2
// assigned to every edited picture (314), 3 to some (337). A click on a box
// turns 2 or 3 into 1 and anything else into 2, and tells the parent with
// 3025 (wParam the node's category, lParam 4096 not assigned, 8192
// assigned); Space does the same for the selected item. Its context menu offers only the new-category command (2083 of
// menu 402), which runs CCategoryCreateDlg and puts the new category in
// its place.
//
// COfflinePropsCategoriesDlg: the tree over its whole area; on 3025 each
// edited object loses its first occurrence of the category and, when
// assigned, gets it at the end; then 1537 with wParam 2 to its owner.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

#include <memory>
#include <vector>

class IBrowser;
class CCategoryTree;
class CImportFileMetadata;
class ImportOrganizePreset;
namespace lumio
{
class COfflinePropertyList;
}

// A field's, group's or tab's name: the program's text, else the metadata
// library's (where the field names live).
CString OfflineLabelText(UINT id);

class COfflinePropertyDialog : public CWnd
{
public:
    ~COfflinePropertyDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A child window of its own class, created hidden.
    bool CreatePage(CWnd* parent, const WCHAR* name, UINT id);

private:
    HBRUSH brush = nullptr;
};

class COfflinePropsMetadataDlg : public COfflinePropertyDialog
{
public:
    COfflinePropsMetadataDlg(IBrowser* host, CWnd* owner);
    ~COfflinePropsMetadataDlg() override;
    bool Create(CWnd* parent, UINT id);
    void SetFiles(const std::vector<CImportFileMetadata*>& objects);
    void SaveToPreset(ImportOrganizePreset& preset);
    void LoadFromPreset(const ImportOrganizePreset& preset);
    lumio::COfflinePropertyList* GetList() const { return list.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IBrowser* host;
    CWnd* owner;
    std::vector<CImportFileMetadata*> edited;
    std::unique_ptr<lumio::COfflinePropertyList> list;
};

class COfflineCategoryTreeCtrl : public CTreeCtrl
{
public:
    static constexpr UINT kClickMessage = 3025;
    static constexpr LPARAM kNotAssigned = 4096;
    static constexpr LPARAM kAssigned = 8192;
    static constexpr UINT kMenu = 402;
    static constexpr UINT kNewCategoryCommand = 2083;
    static constexpr UINT kSpecialRootText = 17086;
    enum : int
    {
        kStateNone = 1,
        kStateAll = 2,
        kStateSome = 3,
    };
    static constexpr UINT kStateIcons[4] = {338, 338, 314, 337};

    explicit COfflineCategoryTreeCtrl(CCategoryTree* tree) : tree(tree) {}
    ~COfflineCategoryTreeCtrl() override;
    bool CreateTree(CWnd* parent, UINT id);
    void Fill();
    void ShowAssignment(const std::vector<AssignedMultiValue>& records);
    void GetAssigned(std::vector<INT64>& out) const;
    // The item of a category, null when none shows it.
    HTREEITEM FindCategory(INT64 id) const;
    int GetItemStateImage(HTREEITEM item) const;
    // The new-category step at a client point (the context menu's command).
    void NewCategory(POINT client);
    // A click on the item's box (or Space on the selected item): 2 or 3
    // become 1, anything else 2; the parent hears 3025.
    void ToggleItem(HTREEITEM item);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetUp();
    void FillBelow(void* node, HTREEITEM parent);
    void SetStateImage(HTREEITEM item, int state);
    void OnContextMenu(POINT screen);

    CCategoryTree* tree;
    HIMAGELIST states = nullptr;
};

class COfflinePropsCategoriesDlg : public COfflinePropertyDialog
{
public:
    static constexpr UINT kTreeId = 3594;
    COfflinePropsCategoriesDlg(CCategoryTree* tree, CWnd* owner);
    ~COfflinePropsCategoriesDlg() override;
    bool Create(CWnd* parent, UINT id);
    void SetFiles(const std::vector<CImportFileMetadata*>& objects);
    void SaveToPreset(ImportOrganizePreset& preset);
    void LoadFromPreset(const ImportOrganizePreset& preset);
    COfflineCategoryTreeCtrl* GetTree() { return &treeCtrl; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Refresh();
    void OnCategoryClicked(INT64 category, LPARAM state);

    CCategoryTree* tree;
    CWnd* owner;
    std::vector<CImportFileMetadata*> edited;
    COfflineCategoryTreeCtrl treeCtrl;
};
