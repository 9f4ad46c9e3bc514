// The in-place editors of lumio::CPropertyList, children of the list and
// hidden while idle. Each ends an edit by sending the list WM_USER+1 (1025)
// with wParam 1 to commit or 0 to drop when it loses the focus; Enter hands
// the focus back to the list, Escape does so after marking the edit
// cancelled (the date editor has no cancel key).
//
//   editor                        id   serves
//   CPropertyEdit                 100  text rows (editor kind 0, not multi-value)
//   CPropertyMultiValueEditCtrl   104  multi-value rows, completing from the row's values
//   CPropertyDateTime             101  date rows; made for each edit, deleted after its commit
//   CPropertyComboBox             102  lookup and yes/no rows
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Products/Lumio/properties/DBDateTimeCtrl.h"
#include "Products/Lumio/properties/MultiValueEdit.h"

class CPropertyEdit : public CEdit
{
public:
    int cancelled = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter or Escape: the key's pending character goes, the focus to the list.
    void EndByKey(bool cancel);
};

class CPropertyMultiValueEditCtrl : public CPropertyEdit, public CMultiValueEditCtrl
{
public:
    void GetText(CString& out) override { GetWindowText(out); }
    void SetText(const CString& text) override { SetWindowText(text.GetString()); }
    void GetSel(long& start, long& end) override;
    void SetSel(int start, int end) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CPropertyDateTime : public CDBDateTimeCtrl
{
public:
    int cancelled = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CPropertyComboBox : public CComboBox
{
public:
    int cancelled = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
