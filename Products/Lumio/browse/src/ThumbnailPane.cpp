/*
 * Puts a thumbnail list inside a docking bar and runs a bar of buttons that act on such a list.
 * The pane builds its decoder and view while handling WM_CREATE, lends the decoder to the view,
 * and then keeps the view one pixel inside its client area. Dropped files go to the view, while
 * the messages for removed, open-as and opened are passed on to the owner window. The button bar
 * reaches the view, a window and a callback through its owner record, and tests each for empty
 * before using it.
 */
#include "Products/Lumio/browse/ThumbnailPane.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

// ---- the pane ------------------------------------------------------------------------------------

CThumbnailViewBCGP::CThumbnailViewBCGP() { settings.singleSelection = 1; }

CThumbnailViewBCGP::~CThumbnailViewBCGP()
{
    // The view lets go of the decoder before the decoder stops.
    if (view)
        view->SetDecoder(nullptr);
    decoder.reset();
}

// The view gets a plain pointer and the pane keeps ownership, so this has to run again whenever
// the decoder object is replaced.
void CThumbnailViewBCGP::SetDecoder()
{
    if (view)
        view->SetDecoder(decoder.get());
}

void CThumbnailViewBCGP::OnDropFiles(HDROP drop)
{
    std::vector<std::u16string> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        // The length returned leaves out the terminator. For C:\pics\a.jpg it is 13, so the buffer
        // has 14 characters and the resize below cuts it back to 13.
        std::u16string path(DragQueryFileW(drop, i, nullptr, 0) + 1, u'\0');
        DragQueryFileW(drop, i, path.data(), UINT(path.size()));
        path.resize(path.size() - 1);
        paths.push_back(path);
    }
    // The names are copied by now, so the drop handle can be freed, even when there is no view to
    // take them.
    DragFinish(drop);
    if (view && !paths.empty())
        view->AddFiles(paths, /*select=*/TRUE, /*position=*/-1);
}

void CThumbnailViewBCGP::SetOwner(CWnd* window) { owner = window; }

void CThumbnailViewBCGP::SetBackColor(COLORREF color)
{
    // Remembered even without a view, since OnCreate applies it once the view's window exists.
    background = color;
    if (view && view->GetSafeHwnd())
        view->SetBackgroundColor(color);
}

// A result of -1 makes WM_CREATE fail, and Windows then destroys the pane's window. The view's
// window must exist before the styles and settings below are applied.
int CThumbnailViewBCGP::OnCreate()
{
    decoder = std::make_unique<CMyImageDecoder>();
    view = std::make_unique<CAddFileView>();
    RECT client;
    GetClientRect(&client);
    if (!view->Create(client, this, kViewId))
        return -1;
    view->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    view->SetBackgroundColor(background);
    view->SetSettings(settings);
    view->SetViewType(CThumbListView::kViewThumbnails);
    view->SetThumbnailSize(kThumbWidth, kThumbHeight, kThumbSpacing, TRUE);
    if (settings.singleSelection)
        view->ModifyStyle(0, LVS_SINGLESEL);
    SetDecoder();
    LayoutView();
    // Without this style Windows sends the pane no WM_DROPFILES.
    ModifyStyleEx(0, WS_EX_ACCEPTFILES);
    return 0;
}

void CThumbnailViewBCGP::LayoutView()
{
    // WM_SIZE can arrive while there is no view window to place.
    if (!view || !view->GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    // One pixel all round for the frame.
    view->SetWindowPos(nullptr, client.left + 1, client.top + 1, client.right - client.left - 2,
                       client.bottom - client.top - 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame is the view's rectangle grown by one pixel, which matches the inset in LayoutView;
// change the two together. BeginPaint and EndPaint run even without a view, because an unvalidated
// area would bring WM_PAINT back endlessly.
void CThumbnailViewBCGP::PaintFrame()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (view && view->GetSafeHwnd())
    {
        RECT r;
        view->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        InflateRect(&r, 1, 1);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CThumbnailViewBCGP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        return result == -1 ? -1 : OnCreate();
    }
    case WM_SIZE:
    {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        LayoutView();
        // The frame moves with the size, so the whole pane is repainted, without an erase.
        Invalidate(FALSE);
        return result;
    }
    // Claims the erase as done, which avoids flicker under the view.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintFrame(); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case kRemovedMessage:
    // Sent, not posted, so data behind the parameters need only last for the call. The owner's
    // answer is dropped.
    case kOpenAsMessage: return owner ? (owner->SendMessage(message, wParam, lParam), 0) : 0;
    // Posted without its parameters, so this handler returns before the owner acts.
    case kOpenedMessage:
        if (owner)
            owner->PostMessage(kOpenedMessage);
        return 0;
    default: break;
    }
    return CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
}

// ---- the bar -------------------------------------------------------------------------------------

CImageSelectionMenu::CImageSelectionMenu(const ImageSelectionOwner& owner)
    : owner(owner), background(GetSysColor(COLOR_BTNFACE)), text(GetSysColor(COLOR_BTNTEXT))
{
}

CImageSelectionMenu::~CImageSelectionMenu()
{
    if (brush)
        DeleteObject(brush);
}

void CImageSelectionMenu::SetColors(COLORREF back, COLORREF textColor, COLORREF face, COLORREF buttonText,
                                    COLORREF border, COLORREF highlight)
{
    background = back;
    text = textColor;
    // The button colours are not stored, so a button not yet created misses them.
    for (CVorButtonST& button : buttons)
        if (button.GetSafeHwnd())
            button.SetButtonColors(face, buttonText, border, highlight, TRUE);
}

int CImageSelectionMenu::OnCreateButtons()
{
    HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE);
    // Labels, command ids and buttons are matched by index.
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        WCHAR label[128] = {};
        LoadStringW(AfxGetResourceHandle(), kButtonTexts[i], label, 128);
        if (!buttons[i].Create(label, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, kRightButtonWidth, kHeight},
                               this, kButtonCommands[i]))
            return -1;
        // Only the first buttons take their width from their label; the others keep a fixed width.
        if (i < measured.size())
        {
            buttons[i].SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE);
            HDC dc = ::GetDC(buttons[i].GetSafeHwnd());
            HGDIOBJ old = SelectObject(dc, gui);
            RECT r{0, 0, 0, 0};
            // DT_CALCRECT only measures the text and draws nothing.
            DrawTextW(dc, label, -1, &r, DT_CENTER | DT_CALCRECT);
            SelectObject(dc, old);
            ::ReleaseDC(buttons[i].GetSafeHwnd(), dc);
            measured[i] = SIZE{std::max<LONG>(r.right - r.left, kLeastButtonSize),
                               std::max<LONG>(r.bottom - r.top, kLeastButtonSize)};
        }
        buttons[i].EnableWindow(TRUE);
        buttons[i].Invalidate();
    }
    return 0;
}

// Two buttons run from the left edge, two are placed by distance from the right. If the first
// label measures 60, the second button starts at 62.
void CImageSelectionMenu::LayoutButtons()
{
    if (!buttons[0].GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    buttons[0].SetWindowPos(nullptr, 0, 0, measured[0].cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
    buttons[1].SetWindowPos(nullptr, measured[0].cx + 2, 0, measured[1].cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
    buttons[2].SetWindowPos(nullptr, width - kThirdFromRight, 0, kRightButtonWidth, height,
                            SWP_NOZORDER | SWP_NOACTIVATE);
    buttons[3].SetWindowPos(nullptr, width - kFourthFromRight, 0, kRightButtonWidth, height,
                            SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CImageSelectionMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CLumioStatusBar::WindowProc(message, wParam, lParam);
        return result == -1 ? -1 : OnCreateButtons();
    }
    case WM_SIZE:
    {
        const LRESULT result = CLumioStatusBar::WindowProc(message, wParam, lParam);
        LayoutButtons();
        return result;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case kTickAll:
            if (owner.view)
                owner.view->TickAll();
            return 0;
        case kClearTicks:
            if (owner.view)
                owner.view->ClearAllTicks();
            return 0;
        case kOpenCommand:
            if (owner.window)
                ::PostMessageW(owner.window, CAddFileView::kOpenedMessage, 0, 0);
            return 0;
        case kOwnCommand:
            if (owner.runOwnCommand)
                owner.runOwnCommand();
            return 0;
        default: break;
        }
        // Unknown commands go on to the base class.
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    {
        // Windows uses the returned brush but does not free it, so the bar keeps it until the next
        // request or the destructor. Making it anew picks up a colour changed by SetColors.
        if (brush)
            DeleteObject(brush);
        brush = CreateSolidBrush(background);
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, background);
        ::SetTextColor(dc, text);
        return reinterpret_cast<LRESULT>(brush);
    }
    default: break;
    }
    return CLumioStatusBar::WindowProc(message, wParam, lParam);
}
