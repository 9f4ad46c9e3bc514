// CListComboCtrl (template 21630): the child dialog beside the import's file
// list: combo box 21625 chooses how files are grouped (text 225 by date,
// text 226 by file type) above the group list 21626. It passes its events
// on to its parent, which does the work: CBN_SELCHANGE of 21625 as
// WM_COMMAND, LVN_ITEMCHANGED of 21626 as WM_NOTIFY (the parent's answer is
// the result), and the sub-item stage of 21626's custom draw (the parent
// colours the counts). Enter and Escape are no dialog keys inside it and it
// never ends itself. User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

class CListComboCtrl : public CDialog
{
public:
    static constexpr UINT kTemplate = 21630;
    static constexpr int kGrouping = 21625;
    static constexpr int kGroups = 21626;
    enum : int
    {
        kByDate = 0,
        kByFileType = 1,
    };
    enum : UINT
    {
        IDS_GROUP_BY_DATE = 225,
        IDS_GROUP_BY_TYPE = 226,
    };

    explicit CListComboCtrl(CWnd* parent) : CDialog(kTemplate, parent) {}
    // Made as a child of the parent.
    BOOL CreateChild(CWnd* parent) { return Create(kTemplate, parent); }

    HWND GetGroupList() const { return ::GetDlgItem(GetSafeHwnd(), kGroups); }
    HWND GetGroupingCombo() const { return ::GetDlgItem(GetSafeHwnd(), kGrouping); }
    int GetGroupingMode() const { return groupingMode; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fit(int width, int height);
    LRESULT Answer(LRESULT result);

    int groupingMode = kByDate;
};
