/*
 * Puts a strip of tool buttons in a compare pane and turns the framework's command routing into
 * calls that name that pane. State queries and clicks both end in OnCmdMsg, which passes the
 * command id and the stored pane index to the owner behind the image bar, so the same ids can
 * serve several panes. CreateBar measures the buttons once, and Layout uses that size to centre
 * them each time the window is resized.
 */
#include "Products/Lumio/compare/CompareButtonBar.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/compare/ImageBar.h"

CCompareButtonBar::CCompareButtonBar(CImageBar& owner, int pane) : bar(owner), paneIndex(pane) {}

BOOL CCompareButtonBar::CreateBar(CWnd* parent)
{
    const LPCWSTR className = AfxRegisterWndClass(0);
    if (!CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    // A toolbar that cannot be made or loaded does not fail CreateBar, which returns TRUE as soon
    // as its own window exists.
    if (toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kToolBarId + UINT(paneIndex)) &&
        toolBar.LoadToolBar(kToolBarResource))
    {
        // The bar is as wide as its buttons (the control does not size itself).
        RECT last{};
        if (const int count = toolBar.GetButtonCount(); count > 0 && toolBar.GetItemRect(count - 1, &last))
        {
            toolBarWidth = last.right;
            toolBarHeight = last.bottom;
            toolBar.MoveWindow(0, 0, toolBarWidth, toolBarHeight, TRUE);
        }
    }
    UpdateButtons();
    return TRUE;
}

void CCompareButtonBar::UpdateButtons()
{
    if (toolBar.m_hWnd)
        toolBar.UpdateButtons(this);
}

BOOL CCompareButtonBar::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (code == int(CN_UPDATE_COMMAND_UI) && extra)
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        // Stays -1 unless the owner sets it, so a command without an on/off state never gets a
        // check mark.
        int checked = -1;
        ui->Enable(bar.GetOwner().IsPaneCommandEnabled(id, paneIndex, &checked));
        if (checked >= 0)
            ui->SetCheck(checked);
        return TRUE;
    }
    // A non-null handlerInfo means the framework only asks who handles the command; nothing may
    // run then, so the base class answers.
    if (code == int(CN_COMMAND) && !handlerInfo)
    {
        // The pane becomes active before the command runs, so whatever looks up the active pane
        // meanwhile finds this one.
        bar.SetActivePane(paneIndex, FALSE);
        bar.GetOwner().RunPaneCommand(id, paneIndex);
        UpdateButtons();
        return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CCompareButtonBar::Layout()
{
    if (!toolBar.m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    // A client 300 wide with 200 of buttons puts them at 50; a client of 100 puts them at -50 and
    // crops both ends alike.
    toolBar.MoveWindow(client.left + (client.right - client.left - toolBarWidth) / 2, 0, toolBarWidth, toolBarHeight,
                       TRUE);
}

LRESULT CCompareButtonBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        Layout();
        return result;
    }
    case WM_ERASEBKGND:
    {
        RECT client{};
        GetClientRect(&client);
        HBRUSH brush = ::CreateSolidBrush(GetSchemeColor<126>());
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        ::DeleteObject(brush);
        return 1;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
