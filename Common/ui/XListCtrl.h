// CXListCtrl: a report-view list whose every cell carries its own look and
// behaviour: text and background colours, bold, an image, a tool tip, a check
// box (optionally locked checked), a progress bar, or a drop-down list of
// choices picked in a CXComboList. It paints every cell itself through the
// list view's custom draw, paints its header through CXHeaderCtrl (which also
// shows a check state per column: header image 0 none, 1 unchecked, 2
// checked, from the header's image list), and tells its parent (else its
// owner) of the user's changes with two registered messages, wParam the row
// and lParam the column:
//   "WM_XLISTCTRL_CHECKBOX_CLICKED"   a check box was toggled
//   "WM_XLISTCTRL_COMBO_SELECTION"    a choice was committed in a drop-down cell
//
//     CXListCtrl list;                     // report style, single selection, full-row select
//     list.InsertColumn(0, u"Operation", LVCFMT_LEFT, 200);
//     int row = list.InsertRow(0, u"1. Resize");
//     list.SetCellCheck(row, 0, 0);
//     list.SetRowData(row, 7);
//
// Rows and columns are zero-based; every cell operation checks both and
// answers the value shown in the comments when either is out of range. Each
// row owns one record per column that existed when the row was inserted;
// cells of columns added later are refused.
#pragma once

#include "Common/ui/XComboList.h"
#include "Common/ui/XHeaderCtrl.h"
#include "Platform/mfc/ListCtrl.h"

#include <memory>
#include <string>

UINT XListCtrlCheckboxClickedMessage();
UINT XListCtrlComboSelectionMessage();

// One cell's attributes.
struct ListCellData
{
    BOOL enabled = TRUE; // the row's flag; only column 0's record counts
    BOOL bold = FALSE;
    int image = -1;
    std::u16string tip;
    BOOL combo = FALSE;
    BOOL comboPressed = FALSE;
    const CString* choices = nullptr; // the caller's array, kept alive by the caller
    int choiceCount = 0;
    int comboRows = 10;
    int comboInitial = 0;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    BOOL progress = FALSE;
    int percent = 0;
    std::u16string progressText; // empty: "%d%%"
    BOOL showProgressText = TRUE;
    int check = -1; // -1 none, 0 unchecked, 1 checked
    DWORD rowData = 0; // only column 0's record counts
    BOOL checkLocked = FALSE;
    CRect checkBox; // as last painted
};

class CXListCtrl : public CListCtrl
{
public:
    enum HeaderCheck
    {
        kNoHeaderCheck = 0,
        kHeaderUnchecked = 1,
        kHeaderChecked = 2,
    };

    CXListCtrl();
    ~CXListCtrl() override;

    // -1 on failure; the row keeps no cell data when its records could not be made.
    int InsertRow(const LVITEMW* pItem);
    int InsertRow(int row, LPCWSTR text, COLORREF textColour, COLORREF backColour);
    int InsertRow(int row, LPCWSTR text);
    // Sets the item through the list view, then records its image in the addressed cell.
    BOOL SetRowItem(const LVITEMW* pItem);
    BOOL DeleteRow(int row);
    BOOL DeleteAllRows();

    BOOL IsRowEnabled(int row);                 // [0]
    BOOL SetRowEnabled(int row, BOOL enabled);  // [0]
    DWORD GetRowData(int row);                  // [0]
    BOOL SetRowData(int row, DWORD data);       // [0]
    int GetFirstSelected();
    BOOL SelectRow(int row);
    BOOL SetKeepSelection(BOOL keep);
    int GetColumnCount();

    CString GetCellText(int row, int column);                                         // [""]
    BOOL SetCellText(int row, int column, LPCWSTR text);                              // [0]
    // A null text leaves it unchanged; a colour of -1 is the list's default.
    BOOL SetCellText(int row, int column, LPCWSTR text, COLORREF textColour, COLORREF backColour);
    BOOL SetCellImage(int row, int column, int image);   // [0]
    BOOL GetCellBold(int row, int column);               // [0]
    BOOL SetCellBold(int row, int column, BOOL bold);    // [0]
    CString GetCellTip(int row, int column);             // [""]
    BOOL SetCellTip(int row, int column, LPCWSTR tip);   // [0]
    void ClearCellTips();
    BOOL SetCellProgress(int row, int column, BOOL showText = TRUE, LPCWSTR format = nullptr); // [0]
    BOOL SetCellProgressPercent(int row, int column, int percent);                            // [0]
    BOOL ClearCellProgress(int row, int column);                                               // [0]
    int GetCellCheck(int row, int column);               // [-1]
    BOOL SetCellCheck(int row, int column, int state);   // [0]
    BOOL LockCellCheck(int row, int column);             // [0]
    int CountCheckedCells(int column);                   // [0]
    int GetHeaderCheck(int column);                      // [-1]
    BOOL SetHeaderCheck(int column, int state);          // [0]
    // `choices` stays the caller's and must outlive the cell's use of it.
    BOOL SetCellCombo(int row, int column, BOOL enable, const CString* choices, int count, int rows = 10,
                      int initial = 0);
    BOOL GetCellRect(int row, int column, int area, CRect& rect);
    void RedrawCell(int row, int column);

    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;
    // The tip of the cell under the pointer into the request.
    virtual BOOL OnNeedCellTip(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

    // The open drop-down list, null when none (for tests and the owner).
    CXComboList* GetDropList() const { return m_dropList.get(); }
    CXHeaderCtrl& GetXHeader() { return m_header; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSysColorChange();
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    struct RowCells;
    RowCells* RowOf(int row);
    ListCellData* CellOf(int row, int column);
    void SubclassHeader();
    void LoadColours();
    void FreeRows();
    void GetCellColors(int row, int column, const ListCellData& cell, COLORREF& text, COLORREF& back);
    void UpdateHeaderCheck(int column);
    void NotifyOwner(UINT message, int row, int column);
    int HitTestCell(CPoint point, int row);
    void ClickInRow(int row, CPoint point, bool toggleCheck);
    void ReleaseComboButton();
    void CancelDropList();
    void CommitDropList();
    void DestroyDropList();

    void DrawCell(CDC* dc, int row, int column, ListCellData& cell, const CRect& rect);
    int DrawImage(CDC* dc, int row, int column, ListCellData& cell, CRect rect);
    void DrawText(CDC* dc, int row, int column, ListCellData& cell, CRect rect);
    void DrawCheckbox(CDC* dc, int row, int column, ListCellData& cell, CRect rect);
    void DrawProgress(CDC* dc, int row, int column, ListCellData& cell, CRect rect);
    void DrawComboBox(CDC* dc, int row, int column, ListCellData& cell, CRect rect);
    void OpenDropList(CDC* dc, int row, int column, ListCellData& cell, const CRect& rect);

    CXHeaderCtrl m_header;
    BOOL m_headerSubclassed = FALSE;
    BOOL m_keepSelection = FALSE;
    COLORREF m_face = 0, m_highlight3d = 0, m_shadow = 0, m_buttonFace = 0, m_frame = 0, m_buttonText = 0,
             m_grayText = 0, m_highlight = 0, m_highlightText = 0, m_window = 0, m_windowText = 0;
    BOOL m_comboPressed = FALSE;
    int m_comboRow = -1;
    int m_comboColumn = -1;
    CRect m_pressedButton;
    CRect m_dropRect;
    std::unique_ptr<CXComboList> m_dropList;
    CFont m_dropFont;
    CString m_initialText;
};
