// The small property pickers on template 225 (tree 3774, label 3776, OK and
// Cancel), over the metadata handler's field tree:
//
// - CMultiplePropertyPickerDialog: any number of properties ticked; OK gives
//   two parallel lists, groups and tags, in depth-first tree order (groups
//   and properties alphabetical), not in the order of ticking. OK is enabled
//   while something is ticked. Captions insert each pair as a placeholder,
//   the advanced search makes a criterion of it (usage mask 4, title 1338).
//
//       CMultiplePropertyPickerDialog picker(dataManager, this, {.usageMask = 4, .titleId = 1338});
//       if (picker.DoModal() == IDOK)
//           for (std::size_t i = 0; i < picker.tags.size(); ++i)
//               Use(picker.groups[i], picker.tags[i]);   // or picker.GetFieldTree()->FindField(...)
//
// - CSinglePropertyPickerDialog: one property chosen (no check boxes); OK or
//   a double-click on a property ends it with the result group and tag (-1,
//   -1 when nothing was chosen). The browser's add-column command and the
//   burn list read it.
//
//       CSinglePropertyPickerDialog picker(dataManager, this);
//       if (picker.DoModal() == IDOK && picker.GetResultTag() >= 0) ...
//
// Both own their field tree and their tree object; the multiple picker's
// result lists live as long as the dialog. User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Products/Lumio/browse/PropertyPickerTree.h"

#include <memory>
#include <set>
#include <vector>

class CDataManager;
class MetadataFieldTree;

struct PropertyPickerOptions
{
    // Usage bits a field must share to be offered (0: every field).
    DWORD usageMask = 0;
    // The window title's string (0: the picker's own).
    UINT titleId = 0;
    // Multiple picker: leave out the group named as string 17063 (exact,
    // with case) and everything below it.
    BOOL skipGroup = FALSE;
};

class CMultiplePropertyPickerDialog : public CDialog, public IMultiplePropertyPickerController
{
public:
    enum : UINT
    {
        IDD = 225,
        kTree = 3774,
        kLabel = 3776,
        kTitleText = 1376,
        kLabelText = 1375,
        kSkippedGroupName = 17063,
    };

    CMultiplePropertyPickerDialog(CDataManager* dataManager, CWnd* parent, const PropertyPickerOptions& options = {});
    ~CMultiplePropertyPickerDialog() override;

    // Optional, before the run: a byte per tag id; every tag whose byte is
    // non-zero starts ticked. The caller's array must outlive the run.
    void SetPreCheckedTags(const BYTE* flags, int count);
    // The dialog's field tree, to look a (group, tag) pair up with
    // MetadataFieldTree::FindField while the dialog lives.
    MetadataFieldTree* GetFieldTree() const { return fieldTree.get(); }
    CMultiplePropertyPickerDialogTree& GetTree() { return tree; }

    // The result of OK: the i-th property is tags[i] of groups[i].
    std::vector<int> groups, tags;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // ---- IMultiplePropertyPickerController ----
    // OK follows the tick count.
    void OnCheckedCountChanged(BOOL anyChecked) override;
    BOOL CanCheckItem(HTREEITEM item) override;
    void OnTreeSelectionChanged(HTREEITEM) override {}
    void RemoveSelectedFromList() override {}
    BOOL RemoveListItem(int) override { return FALSE; }
    void OnListSelectionChanged() override {}

private:
    void Fill(void* node, HTREEITEM parent);

    CDataManager* dataManager;
    PropertyPickerOptions options;
    std::unique_ptr<MetadataFieldTree> fieldTree;
    CMultiplePropertyPickerDialogTree tree;
    const BYTE* preChecked = nullptr;
    int preCheckedCount = 0;
    CString skippedName;
};

// The single picker's plain tree (no check boxes).
class CSinglePropertyPickerDialogTree : public CTreeCtrl
{
};

class CSinglePropertyPickerDialog : public CDialog
{
public:
    enum : UINT
    {
        IDD = 225,
        kTree = 3774,
        kLabel = 3776,
        kTitleText = 1377,
        kLabelText = 1378,
    };

    CSinglePropertyPickerDialog(CDataManager* dataManager, CWnd* parent, const PropertyPickerOptions& options = {});
    ~CSinglePropertyPickerDialog() override;

    int GetResultGroup() const { return resultGroup; }
    int GetResultTag() const { return resultTag; }
    CSinglePropertyPickerDialogTree& GetTree() { return tree; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fill(void* node, HTREEITEM parent);
    // The caret item is a property (it has no children).
    bool CaretIsProperty() const;
    void TakeResult();

    int resultGroup = -1;
    int resultTag = -1;
    CSinglePropertyPickerDialogTree tree;
    CDataManager* dataManager;
    PropertyPickerOptions options;
    std::unique_ptr<MetadataFieldTree> fieldTree;
    std::set<HTREEITEM> groupItems;
};
