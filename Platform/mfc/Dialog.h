// CDialog: a window made from a dialog template, modal (DoModal runs its own
// message loop while the owner is disabled) or modeless (Create), with
// OnInitDialog, OnOK and OnCancel and the data exchange of DataExchange.h.
//
// The object is attached to the dialog window before its first message, so
// the message map sees WM_INITDIALOG's controls already made. The template
// comes from the resource module (AfxGetResourceHandle) by id or name, or is
// given in memory.
#pragma once

#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Dialog.h"

class CDialog : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: the dialog from the resource template (or the one in memory).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    // A modal dialog of a template in memory; DoModal then uses it.
    BOOL InitModalIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog modally: IDOK, IDCANCEL or what EndDialog was given;
    // -1 when the template cannot be found or the dialog cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    BOOL MapDialogRect(LPRECT lpRect) const;

    LPCWSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // The parent a modal run disables: the given one's top-level window, or the main window.
    HWND PreModal();
    BOOL CreateFromTemplate(const win::DialogTemplate& t, HWND parent);
    BOOL LoadTemplate(win::DialogTemplate& t) const;

    int m_nModalResult = -1;
    bool m_bContinueModal = false;
    bool m_bHaveIndirect = false;
    win::DialogTemplate m_indirect;
    std::u16string m_templateName;

    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of CDialog windows: WM_INITDIALOG reaches OnInitDialog.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
