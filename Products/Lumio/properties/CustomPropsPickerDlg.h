// CCustomPropsPickerDlg (template 10547): the custom page's arrangement of
// the properties pane, section titles with properties under them. It works
// as the ordered tag picker (GenericPropertyPickerDialog.h); besides, title
// rows (New title 10921 through CChooseGroupTitleDlg, template 10922; drawn
// bold in RGB(0, 0, 200), their text edited in place; removed outright),
// property rows shown five blanks in, a built-in default arrangement for
// Reset, and its storage: the general option group's custom table. At OK a
// title keeps its collapsed state when a saved title has its text (without
// regard to case). Cancel writes nothing.
//
//     CCustomPropsPickerDlg picker(dataManager, options.GetGenericOptions(), this);
//     if (picker.DoModal() == IDOK)
//         MarkThePageChanged();
//
// Each access to the option group holds its lock for that one call.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/properties/GenericPropertyPickerDialog.h"

// The record of a tree node or list row: a title row has no field.
struct CustomPropertyListData : ItemDataStruct
{
    BOOL isTitle = FALSE;
};

// The rows: a report list whose title rows alone enter label editing and
// are drawn bold; Delete removes the selected rows (no double-click action).
class CCustomPropsPickerListCtrl : public CListCtrl
{
public:
    static constexpr COLORREF kTitleColour = RGB(0, 0, 200);

    CCustomPropsPickerListCtrl();
    ~CCustomPropsPickerListCtrl() override;
    void SetOwner(class CCustomPropsPickerDlg* dialog) { owner = dialog; }
    CustomPropertyListData* GetRecord(int row) const
    {
        return reinterpret_cast<CustomPropertyListData*>(GetItemData(row));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    HFONT boldFont = nullptr;
    class CCustomPropsPickerDlg* owner = nullptr;
};

// The title dialog: one edit (10906) for the new section's title.
class CChooseGroupTitleDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 10922,
        kTitleEdit = 10906,
    };
    explicit CChooseGroupTitleDlg(CWnd* parent) : CDialog(IDD, parent) {}
    void OnOK() override;
    CString title;
};

class CCustomPropsPickerDlg : public CGenericPropertyPickerDialog
{
public:
    enum : UINT
    {
        IDD = 10547,
        kNewTitleButton = 10921,
        kColumnTitleText = 252,
    };
    // The indent of a property row's text.
    static constexpr const WCHAR* kPropertyIndent = u"     ";

    CCustomPropsPickerDlg(CDataManager* dataManager, LockedRefCountPtr<CGenericOptions> options, CWnd* parent);
    ~CCustomPropsPickerDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void Reset() override;
    void UpdateButtons() override;
    // A title row goes with its record; a property row back into the tree.
    BOOL RemoveListItem(int row) override;
    // New title (10921): the title dialog, then a title row after the one
    // selected row, or at the end.
    void NewTitle();
    // A title row after a row (-1: at the end), selected.
    void InsertTitleRow(const CString& text, int after);
    CustomPropertyListData* RowData(int row) const { return static_cast<CustomPropertyListData*>(RowRecord(row)); }

    // The built-in arrangement (titles 17063, 17052, 17204, 17206 and their
    // properties), also the option group's default.
    static void MakeDefaultTable(std::vector<std::unique_ptr<CCustomPropertyData>>& out);

protected:
    ItemDataStruct* MakeRecord(int group, MetadataField* field) override;
    void PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode) override;
    CString RowTextOf(HTREEITEM leaf, const ItemDataStruct& record) const override;
    CString ColumnTitle() const override;
    void CreateList(const CRect& area) override;
    void SetTexts() override;
    void LoadList() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsInSavedTable(int group, int tag) const;

    CCustomPropsPickerListCtrl rows;
    LockedRefCountPtr<CGenericOptions> options;
    // The saved entries (borrowed from the group, or Reset's defaults).
    std::vector<const CCustomPropertyData*> saved;
    std::vector<CustomPropertyListData*> pending;
};
