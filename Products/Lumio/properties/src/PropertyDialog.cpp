/*
 * Gives the property pages their common behaviour: creation from a template, a measured height,
 * scheme colours for the controls, and paging keys handed to the pane before the dialog sees them.
 */
#include "Products/Lumio/properties/PropertyDialog.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/properties/PropertyBar2.h"

CPropertyDialog::CPropertyDialog(UINT templateId, CPropertyBar2* pane) : pane(pane), templateId(templateId) {}

CPropertyDialog::~CPropertyDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (ctlBrush)
        DeleteObject(ctlBrush);
}

BOOL CPropertyDialog::CreatePage(CWnd* host) { return Create(templateId, host); }

int CPropertyDialog::GetPageHeight()
{
    if (heightKnown)
        return pageHeight;
    if (!GetSafeHwnd())
        return pageHeight;
    RECT r{};
    GetWindowRect(&r);
    pageHeight = r.bottom - r.top;
    // The first measure taken with a window is kept, so later resizing by the host leaves the
    // page's natural height unchanged.
    heightKnown = 1;
    return pageHeight;
}

LRESULT CPropertyDialog::OnCtlColor(UINT message, HDC dc)
{
    COLORREF back = GetSchemeColor<103>(), text = GetSchemeColor<104>();
    if (message == WM_CTLCOLOREDIT)
        back = GetSchemeColor<115>(), text = GetSchemeColor<117>();
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    if (ctlBrush)
        DeleteObject(ctlBrush);
    // The control paints with the returned brush after this call, so a member holds it until the
    // next request replaces it or the destructor frees it.
    ctlBrush = CreateSolidBrush(back);
    return LRESULT(ctlBrush);
}

LRESULT CPropertyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORLISTBOX: return OnCtlColor(message, HDC(wParam));
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPropertyDialog::PreTranslateMessage(MSG* msg)
{
    if (pane && msg->message == WM_KEYDOWN && pane->HandlePaneKeys(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
