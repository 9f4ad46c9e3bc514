// CPropertyDialog: the page base of the properties pane. A page is a child
// dialog of the pane's page host, made from its template; the pane asks it
// whether it applies to the selection, has it refill itself from the
// pane's selection copy, and stacks it at the height it asks for (-1: the
// host's client height - 5). Enter in a page does not close it; its
// controls take the scheme colours (WM_CTLCOLOR*).
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Dialog.h"

class CPropertyBar2;

class CPropertyDialog : public CDialog
{
public:
    static constexpr int kFillHost = -1;

    CPropertyDialog(UINT templateId, CPropertyBar2* pane);
    ~CPropertyDialog() override;

    // The page's window as a child of the host, from its template.
    virtual BOOL CreatePage(CWnd* host);
    // Refills the page from the pane's selection (also while hidden).
    virtual void UpdateFromSelection() = 0;
    virtual bool IsApplicable(const CDirRefTable& selection) = 0;
    // Its window's height once measured, remembered; 0 without a window.
    virtual int GetPageHeight();
    void OnOK() override {}
    UINT GetTemplateId() const { return templateId; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The scheme colours of a control (background 103, text 104; edits 115
    // on 117); a new solid brush each call.
    LRESULT OnCtlColor(UINT message, HDC dc);
    // Page Down and Page Up go to the pane (the frame's next or previous picture).
    BOOL PreTranslateMessage(MSG* msg) override;

    CPropertyBar2* pane = nullptr;
    int pageHeight = 0;
    int heightKnown = 0;
    HBRUSH ctlBrush = nullptr;

private:
    UINT templateId = 0;
};
