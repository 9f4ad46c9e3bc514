// The edit panel: the frame or the edit-mode page.
#include "Products/Lumio/edit/ui/EditPanelDlg.h"

#include "Common/ui/PanelColorSet.h"

namespace
{
// Hosts two views in one dialog and shows one at a time: view 0 is a frame built by an installed
// maker, view 1 the edit-mode page. OnInitDialog creates both hidden and ShowPanel reveals the
// chosen one. A window given to SetPanelChild covers both until it is taken away, while ShowPanel
// keeps recording which view to bring back. Engine changes and undo refreshes are passed on to
// both views.
CEditPanelDlg::FrameMaker& Maker()
{
    // A local static is constructed on first use, so a maker can be installed during start-up
    // whatever the order in which other globals are built.
    static CEditPanelDlg::FrameMaker maker;
    return maker;
}
} // namespace

// Must be called before the dialog is initialised; without a maker at that moment the panel has
// only the page.
void CEditPanelDlg::SetFrameMaker(FrameMaker maker) { Maker() = std::move(maker); }

CEditPanelDlg::CEditPanelDlg(CWnd* parent) : CDialog(IDD, parent), page(nullptr) {}

// Both views go before the dialog's own window, their parent. The panel child is not destroyed
// here explicitly, as the dialog only keeps its handle.
CEditPanelDlg::~CEditPanelDlg()
{
    if (page.m_hWnd)
        page.DestroyWindow();
    frame.reset();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CEditPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (!frame && Maker())
        frame = Maker()(this);
    if (!page.m_hWnd)
        page.Create(CEditModePage::IDD, this);
    RECT client{};
    GetClientRect(&client);
    // Both views get the full client area but stay hidden until ShowPanel picks one.
    for (HWND child : {frame ? frame->GetFrameWindow() : nullptr, page.m_hWnd})
        if (child)
            ::SetWindowPos(child, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_HIDEWINDOW);
    return TRUE;
}

// The frame exists only once OnInitDialog has made it, so an engine set earlier reaches just the
// page.
void CEditPanelDlg::SetEngine(CEditMgr* engine)
{
    page.SetEngine(engine);
    if (frame)
        frame->SetEngine(engine);
}

void CEditPanelDlg::SetPanelChild(HWND child)
{
    // A handle that is no longer a window counts as null, which means removing the child. The view
    // last asked for then returns; if none was chosen, shown is negative and nothing is displayed.
    panelChild = child && ::IsWindow(child) ? child : nullptr;
    if (!panelChild)
    {
        if (shown >= 0)
            ShowPanel(shown);
        return;
    }
    for (HWND other : {frame ? frame->GetFrameWindow() : nullptr, page.m_hWnd})
        if (other)
            ::ShowWindow(other, SW_HIDE);
    RECT client{};
    GetClientRect(&client);
    ::SetWindowPos(panelChild, HWND_TOP, 0, 0, client.right, client.bottom, SWP_SHOWWINDOW);
}

void CEditPanelDlg::ShowPanel(int which)
{
    if (which != 0 && which != 1)
        return;
    // Recorded before the child test, so a view chosen while the child covers the panel appears
    // once the child is removed.
    shown = which;
    if (panelChild)
        return; // the panel child stays in their place
    const HWND frameWindow = frame ? frame->GetFrameWindow() : nullptr;
    if (frameWindow)
        ::ShowWindow(frameWindow, which == 0 ? SW_SHOW : SW_HIDE);
    if (page.m_hWnd)
        page.ShowWindow(which == 1 ? SW_SHOW : SW_HIDE);
    // Comes after the page is shown, because its refresh does nothing while it is hidden.
    if (which == 1)
        page.RefreshUndoRedo();
}

void CEditPanelDlg::SetImageFormat(int pixelFormat) { page.SetImageFormat(pixelFormat); }

void CEditPanelDlg::RefreshUndoRedo()
{
    page.RefreshUndoRedo();
    if (frame)
        frame->UpdateUndoRedo();
}

LRESULT CEditPanelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // Hidden windows are resized as well, so switching between them needs no new layout.
        for (HWND child : {frame ? frame->GetFrameWindow() : nullptr, page.m_hWnd, panelChild})
            if (child)
                ::MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return result;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkColor(reinterpret_cast<HDC>(wParam), GetEditColors().Color(1));
        ::SetTextColor(reinterpret_cast<HDC>(wParam), GetEditColors().Color(7));
        return reinterpret_cast<LRESULT>(GetEditColors().BrushOf(1));
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}
