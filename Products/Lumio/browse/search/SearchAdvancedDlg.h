// The advanced search (template 231, the search pane's third group): the
// list of its criteria (CSearchAdvancedListView, control 3782), Add (3793:
// fields picked in the multiple property picker, usage 4, title 1338) and
// Remove (3794: the selected rows). The criteria themselves are the pane's
// CAdvancedSearchCriteria (SearchParts.h): the saved-search bar loads and
// saves them, the pane asks them for their phrases; the list shows them.
//
// Each row is a sentence: the field's name, its operator and its value (a
// range: low, text 1221, high). Clickable parts are drawn underlined:
// clicking the operator drops a combo box of the criterion's operators
// (control 1000), a number or a text opens an edit over it (1001 low, 1002
// high), yes/no a combo (1004), a date the date-range picker, a fraction the
// fraction picker (SearchPickers.h), a list the lookup list's values
// (CMultiSelectionDlg). Enter in an edit commits it, Escape drops it.
// Enter elsewhere in the dialog starts the search (1083 with 1 to the pane).
//
// User-interface thread.
#pragma once

#include "Common/ui/FlatControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"

#include <memory>
#include <vector>

class CAdvancedSearchCriteria;
class CDataManager;
class CSearchProperty;
class IBrowser;

// Where one row drew its parts (client coordinates of the list), and the
// texts it drew.
struct SearchCriterionRow
{
    CString firstText, secondText, operatorText;
    RECT icon{}, name{}, oper{}, first{}, joining{}, second{};
    BOOL laidOut = FALSE; // its full text set and the column widened to it
};

class CSearchAdvancedListView;

// A value edit of the list: Enter commits (the focus goes to the list),
// Escape drops the edit.
class CCriterionEdit : public CEdit
{
public:
    CSearchAdvancedListView* list = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSearchAdvancedListView : public CVorListCtrl
{
public:
    static constexpr int kId = 3782;
    static constexpr int kOperatorCombo = 1000;
    static constexpr int kFirstEdit = 1001;
    static constexpr int kSecondEdit = 1002;
    static constexpr int kYesNoCombo = 1004;
    static constexpr UINT kTextPlaceholder = 1211;
    static constexpr UINT kTextJoining = 1221;
    static constexpr UINT kTextYes = 1222;
    static constexpr UINT kTextNo = 1223;
    static constexpr UINT kTextListSeparator = 1224;
    static constexpr int kIcon = 356;
    static constexpr int kNameIndent = 5;
    static constexpr int kColumnSlack = 31;

    CSearchAdvancedListView();
    ~CSearchAdvancedListView() override;
    // Once, from the dialog's start: the icon, the link font, the editors.
    void InitControls(CAdvancedSearchCriteria* criteria, CDataManager* data);
    // One row per criterion again (after the criteria changed).
    void Refill();
    BOOL GetEdited() const;
    void SetEdited(BOOL edited);
    int GetCurrentRow() const { return current; }
    const SearchCriterionRow* GetRow(int row) const;
    // The editor windows (for the tests' messages).
    CComboBox& GetOperatorCombo() { return operatorCombo; }
    CComboBox& GetYesNoCombo() { return yesNoCombo; }
    CEdit& GetEdit(int id) { return id == kSecondEdit ? static_cast<CEdit&>(secondEdit) : firstEdit; }
    // A click at a client point of a row, as NM_CLICK hands it on.
    void ClickAt(int row, POINT point);
    // Whether the point is over a clickable part (the hand cursor shows).
    bool IsClickable(POINT point) const;
    // From the edits: commit (Enter) or drop (Escape).
    void OnEditKey(UINT key);
    // The selected row's name colours (the list's own too).
    void SetRowSelectionColors(COLORREF back, COLORREF text);
    void SetRowTextColor(COLORREF text);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CSearchProperty* CriterionAt(int row) const;
    void DrawRow(HDC dc, int row, const RECT& itemRect, const RECT& iconRect, const RECT& labelRect);
    void Texts(const CSearchProperty& criterion, CString& first, CString& second) const;
    void CommitOperator(bool yesNo);
    void CommitEdit(int id);
    void ChangedRow(int row);
    void PlaceEdit(CEdit& edit, const RECT& area, const CString& text);

    CAdvancedSearchCriteria* criteria = nullptr;
    CDataManager* data = nullptr;
    std::vector<SearchCriterionRow> rows;
    CComboBox operatorCombo, yesNoCombo;
    CCriterionEdit firstEdit, secondEdit;
    HFONT linkFont = nullptr;
    HICON rowIcon = nullptr;
    CString joining, yes, no, separator, placeholder;
    COLORREF selectedBack = 0, selectedText = 0, textColour = 0;
    POINT pressedAt{}; // where the last button press was
    int charWidth = 0;
    int current = -1;
};

class CSearchAdvancedDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 231;
    static constexpr int kList = CSearchAdvancedListView::kId;
    static constexpr int kAdd = 3793;
    static constexpr int kRemove = 3794;
    static constexpr UINT kTextPickerTitle = 1338;
    static constexpr DWORD kAdvancedSearchFields = 4; // the fields offered
    static constexpr UINT kEnterMessage = 1083;

    CSearchAdvancedDlg(IBrowser* browser, CAdvancedSearchCriteria* criteria);
    ~CSearchAdvancedDlg() override;
    CSearchAdvancedListView& GetList() { return list; }
    // The picker, its answers, the criteria made; again while the last
    // picked field was refused or nothing was picked.
    void AddCriteria();
    void RemoveSelected();
    // The list's edits or the criteria's own changes.
    bool HasChanges() const;
    // Scheme entries 54 (back), 55 (text), 57/56 (selection), 63 (frame).
    void ApplyColors();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override {}

private:
    void Layout(int cx, int cy);
    void UpdateRemove();

    IBrowser* browser;
    CDataManager* data;
    CAdvancedSearchCriteria* criteria;
    CSearchAdvancedListView list;
    RECT listMargins{}; // right and bottom distances of the list at the start
    int buttonsRight[2] = {0, 0}; // Add's and Remove's distances to the right edge
};
