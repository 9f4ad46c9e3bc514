// CPropertySheet and CPropertyPage over the window layer's property sheets
// (Platform/windows/PropertySheet.h), as tabbed sheets or as wizards.
//
//     CPropertySheet sheet(u"Turn Pictures", nullptr, 0, watermark, nullptr, header);
//     sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
//     CMyPage first(IDD_FIRST, 0, IDS_TITLE, IDS_SUBTITLE);
//     sheet.AddPage(&first);
//     if (sheet.DoModal() == ID_WIZFINISH) ...
//
// A page object is attached to its window before the page's first message
// (its callback hooks the window's creation), so its message map sees
// everything; the sheet's notices reach its virtual operations: PSN_SETACTIVE
// OnSetActive (FALSE answers -1), PSN_KILLACTIVE OnKillActive (FALSE keeps
// the page), PSN_WIZNEXT/PSN_WIZBACK OnWizardNext/OnWizardBack (0 on, -1
// stay, else a template number), PSN_WIZFINISH OnWizardFinish (FALSE keeps
// the sheet), PSN_QUERYCANCEL OnQueryCancel (FALSE keeps it), PSN_RESET
// OnReset and then OnCancel, PSN_APPLY OnApply (FALSE keeps the sheet on the
// page), PSN_HELP the page's ID_HELP command. The sheet object is attached
// to the sheet's window when it is made (PSCB_INITIALIZED). While the sheet
// runs, keys and pointer messages go through the PreTranslateMessage of the
// attached windows from the message's window up to the sheet before the
// dialog manager sees them, as in any modal loop of the framework.
//
// Create makes a modeless sheet, as a child control with WS_CHILD:
//
//     m_sheet.AddPage(&m_basic);
//     m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0);
//     m_sheet.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
//
// DoModal answers ID_WIZFINISH or IDCANCEL for a wizard (or the value a page
// gave the sheet's EndDialog), IDOK or IDCANCEL for a tabbed sheet, -1 when
// it cannot be made. It runs the sheet's messages itself (the sheet made
// modeless, its owner disabled meanwhile), and whenever the queue runs dry
// sends the sheet WM_KICKIDLE (wParam MSGF_DIALOGBOX, lParam the count of
// kicks since the last message; a nonzero answer asks for another), which
// the sheet hands to its active page. User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"
#include "Platform/windows/PropertySheet.h"

#include <vector>

#define ID_HELP 0xE146 // 57670: a page's Help command
#define WM_KICKIDLE 0x036A // the framework's modal loops tell their window that they are idle

class CPropertySheet;

class CPropertyPage : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    // The template, the tab caption and, for a wizard, the header's title
    // and subtitle, as text numbers of the resource module (0: none).
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, UINT nIDHeaderTitle = 0,
                           UINT nIDHeaderSubTitle = 0);
    ~CPropertyPage() override;

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    virtual BOOL OnQueryCancel();
    virtual void OnReset();
    virtual BOOL OnApply();
    void OnOK() override;
    void OnCancel() override;

    // The sheet window the page lives in.
    HWND GetSheetWindow() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }
    void SetModified(BOOL bChanged = TRUE);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    PROPSHEETPAGEW m_psp{};
    CString m_strCaption;
    CString m_strHeaderTitle;
    CString m_strHeaderSubTitle;

protected:
    // The record as the sheet gets it: the template, the texts, the hook.
    void BuildRecord();

    friend class CPropertySheet;
    friend UINT AfxPropPageCallback(HWND, UINT, PROPSHEETPAGEW*);
    friend INT_PTR AfxPropPageProc(HWND, UINT, WPARAM, LPARAM);
};

class CPropertySheet : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    CPropertySheet() = default;
    CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    // A wizard's sheet with its watermark, palette (unused here) and header bitmap.
    CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark, HPALETTE hpalWatermark,
                   HBITMAP hbmHeader);
    CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                   HPALETTE hpalWatermark, HBITMAP hbmHeader);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }

    // The wizard's buttons (PSWIZB_*), the Finish text, a button pressed (PSBTN_*).
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCWSTR lpszText);
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);

    virtual INT_PTR DoModal();
    // A modeless sheet; with WS_CHILD in `dwStyle` a control of its parent
    // (tabs and pages only: the parent's buttons end it). (DWORD)-1 keeps the
    // layer's frame style. FALSE when it cannot be made.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The sheet's tab control (a wizard's is hidden), or null.
    CWnd* GetTabControl() const;
    // Called by DoModal once the sheet's window and its first page are made,
    // before the first message is handled; TRUE.
    virtual BOOL OnInitDialog();

    PROPSHEETHEADERW m_psh{};
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

protected:
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark, HBITMAP hbmHeader);
    // The pages' records into `records` and the header that points at them.
    PROPSHEETHEADERW BuildHeader(std::vector<PROPSHEETPAGEW>& records);
    // WM_KICKIDLE: handed to the active page, whose answer it gives.
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    // The modal loop over the made sheet; what ended it.
    INT_PTR RunSheetLoop(HWND sheet, HWND owner);
    // Notes the result of a sheet that ends by going.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR m_nSheetResult = IDCANCEL;

    std::vector<CPropertyPage*> m_pages;
    // Create's styles, given to the frame's template before it is made.
    DWORD m_dwCreateStyle = static_cast<DWORD>(-1);
    DWORD m_dwCreateExStyle = 0;
    friend int AfxPropSheetCallback(HWND, UINT, LPARAM);
};

// The page procedure: WM_INITDIALOG reaches the page's OnInitDialog.
INT_PTR AfxPropPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
UINT AfxPropPageCallback(HWND hwnd, UINT message, PROPSHEETPAGEW* page);
int AfxPropSheetCallback(HWND hwnd, UINT message, LPARAM lParam);
