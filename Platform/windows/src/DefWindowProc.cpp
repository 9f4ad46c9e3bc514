// The default window procedure.

#include "GdiObjects.h"
#include "WindowSystem.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>

using namespace win;

namespace
{
// The frame into `into` (WM_PRINT), else into the window's own DC.
void PaintFrame(HWND hwnd, const WindowPtr& w, HDC into = nullptr)
{
    HDC hdc = into ? into : GetWindowDC(hwnd);
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    DWORD style = w->style, ex = w->exStyle;
    if (style & WS_THICKFRAME)
    {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    }
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    }
    else if (style & WS_BORDER)
    {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if ((style & WS_CAPTION) == WS_CAPTION)
    {
        int h = (ex & WS_EX_TOOLWINDOW) ? 16 : 22;
        RECT cap{r.left, r.top, r.right, r.top + h};
        bool activeCaption = GetActiveWindow() == GetAncestor(hwnd, GA_ROOT);
        FillRect(hdc, &cap, GetSysColorBrush(activeCaption ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(activeCaption ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        RECT text = cap;
        text.left += 4;
        DrawTextW(hdc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(hdc, old);
        r.top += h;
    }
    if (ex & WS_EX_CLIENTEDGE)
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_STATICEDGE)
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // The window's own scroll bars, beside the client area.
    if (style & (WS_VSCROLL | WS_HSCROLL))
        PaintWindowScrollBars(hwnd, hdc);
    if (!into)
        ReleaseDC(hwnd, hdc);
}

// WM_PRINT: the frame, the background and the client area into the DC, the
// client parts at the client area's place in the window.
LRESULT OnPrint(HWND hwnd, const WindowPtr& w, HDC hdc, LPARAM what)
{
    if (!hdc)
        return 0;
    if (what & PRF_NONCLIENT)
        PaintFrame(hwnd, w, hdc);
    if (!(what & (PRF_ERASEBKGND | PRF_CLIENT)))
        return 0;
    POINT old{};
    OffsetViewportOrgEx(hdc, w->client.left, w->client.top, &old);
    if (what & PRF_ERASEBKGND)
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if (what & PRF_CLIENT)
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), what);
    SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    return 0;
}

// Alt pressed and released with no key between (not even one a shortcut
// took before its message came here), F10, or Alt with a character: the
// top-level window is asked for its menu (SC_KEYMENU, with the character
// when there is one).
thread_local bool altAlone = false;
constexpr LPARAM kRepeatBit = 1 << 30;

LRESULT OnSysKey(HWND hwnd, UINT msg, WPARAM key, LPARAM lParam)
{
    HWND top = GetAncestor(hwnd, GA_ROOT);
    switch (msg)
    {
    case WM_SYSKEYDOWN:
        if (key == VK_MENU)
        {
            if (!(lParam & kRepeatBit))
                altAlone = true;
        }
        else
            altAlone = false;
        return 0;
    case WM_SYSKEYUP:
        if ((key == VK_MENU && altAlone && !KeyPressedDuringAlt()) || key == VK_F10)
        {
            altAlone = false;
            SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    default: // WM_SYSCHAR
        altAlone = false;
        SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(key));
        return 0;
    }
}

// A modal state of the window ends: its menu loop and its capture.
LRESULT OnCancelMode(HWND hwnd)
{
    EndMenu();
    if (GetCapture() == hwnd)
        ReleaseCapture();
    return 0;
}

int HitTest(const WindowPtr& w, POINT screen)
{
    RECT wr = ScreenRect(*w);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    POINT c{screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&w->client, c))
        return HTCLIENT;
    RECT m = FrameMargins(w->style, w->exStyle, IsTopLevel(*w));
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    if (w->style & WS_THICKFRAME)
    {
        bool left = c.x < 4, right = c.x >= width - 4, top = c.y < 4, bottom = c.y >= height - 4;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION && c.y < m.top)
        return HTCAPTION;
    if ((w->style & WS_VSCROLL) && c.x >= w->client.right)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && c.y >= w->client.bottom)
        return HTHSCROLL;
    return HTBORDER;
}
// The parent of a child window, none for top-level windows and the special ones.
WindowPtr ParentOfChild(const WindowPtr& w)
{
    if (!(w->style & WS_CHILD) || w->special)
        return nullptr;
    auto p = FindWindowPtr(w->parent);
    return p && !p->special ? p : nullptr;
}

LRESULT OnNcCreate(const WindowPtr& w, const CREATESTRUCTW* cs)
{
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
    {
        w->text = cs->lpszName;
        SyncWidgetTitle(*w);
    }
    return TRUE;
}

// The client area is the window less its frame.
LRESULT OnNcCalcSize(const WindowPtr& w, RECT* r)
{
    if (r)
    {
        RECT m = FrameMargins(w->style, w->exStyle, IsTopLevel(*w));
        r->left += m.left;
        r->top += m.top;
        r->right -= m.right;
        r->bottom -= m.bottom;
    }
    return 0;
}

// The class brush, where there is one, fills the client area.
LRESULT OnEraseBackground(HWND hwnd, const WindowPtr& w, HDC hdc)
{
    HBRUSH brush = w->cls->background;
    if (!brush)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, brush);
    return 1;
}

// Validates the update region.
LRESULT OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

// A new text redraws the caption that shows it.
LRESULT OnSetText(const WindowPtr& w, LPCWSTR text)
{
    w->text = text ? std::u16string(text) : std::u16string();
    SyncWidgetTitle(*w);
    if (w->client.top > 0 && (w->style & WS_CAPTION) == WS_CAPTION)
        InvalidateWhole(w, false, true);
    return TRUE;
}

LRESULT OnGetText(const WindowPtr& w, WPARAM size, LPWSTR out)
{
    if (!size || !out)
        return 0;
    std::size_t n = std::min<std::size_t>(w->text.size(), size - 1);
    std::copy_n(w->text.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnSysCommand(HWND hwnd, WPARAM command)
{
    constexpr WPARAM kCommandMask = 0xFFF0; // the low four bits are the system's own
    switch (command & kCommandMask)
    {
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOVE: StartWindowMove(hwnd); return 0;
    default: return 0;
    }
}

// A size change sends WM_SIZE, a move WM_MOVE (client area's origin).
LRESULT OnWindowPosChanged(HWND hwnd, const WindowPtr& w, const WINDOWPOS* wp)
{
    if (wp && !(wp->flags & SWP_NOSIZE))
    {
        RECT c;
        GetClientRect(hwnd, &c);
        WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
    }
    if (wp && !(wp->flags & SWP_NOMOVE) && IsWindow(hwnd))
        SendMessageW(hwnd, WM_MOVE, 0,
                     MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
    return 0;
}

// The parent may decide first; then the class cursor in the client area, the
// arrow elsewhere.
LRESULT OnSetCursor(const WindowPtr& w, WPARAM wParam, LPARAM lParam)
{
    if (auto p = ParentOfChild(w))
        if (SendMessageW(p->handle, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    if (LOWORD(lParam) == HTCLIENT && w->cls->cursor)
    {
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    if (LOWORD(lParam) != HTCLIENT)
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return FALSE;
}

// The parent of a child decides first.
LRESULT OnMouseActivate(const WindowPtr& w, WPARAM wParam, LPARAM lParam)
{
    if (auto p = ParentOfChild(w))
        if (LRESULT r = SendMessageW(p->handle, WM_MOUSEACTIVATE, wParam, lParam))
            return r;
    return MA_ACTIVATE;
}

// Activated other than minimised, the window takes the focus unless one of its
// children has it.
LRESULT OnActivate(HWND hwnd, WPARAM wParam)
{
    if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
    {
        HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus))
            SetFocus(hwnd);
    }
    return 0;
}

// Wheels, context menus and application commands go up to the parent; the
// context menu names the window it came from.
LRESULT PassToParent(HWND hwnd, const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto p = ParentOfChild(w);
    if (!p)
        return 0;
    return SendMessageW(p->handle, msg, msg == WM_CONTEXTMENU ? reinterpret_cast<WPARAM>(hwnd) : wParam,
                        lParam);
}

// A right click asks for the context menu at the pointer (screen coordinates).
LRESULT OnRightButtonUp(HWND hwnd, LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &pt);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
    return 0;
}

// WM_WINDOWPOSCHANGING of a top-level window with a sizing border: the
// window is asked for its tracking sizes (WM_GETMINMAXINFO) and a new size is
// kept within them, whoever sizes it (the program, or the user dragging its
// border through the window manager). Without an answer nothing is limited.
LRESULT OnWindowPosChanging(HWND hwnd, const Window& w, WINDOWPOS* wp)
{
    if (!wp || (wp->flags & SWP_NOSIZE) || !IsTopLevel(w) || !(w.style & WS_THICKFRAME) ||
        (w.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        return 0;
    constexpr LONG kUnlimited = 0x7FFFFFFF;
    MINMAXINFO info{};
    info.ptMaxTrackSize = POINT{kUnlimited, kUnlimited};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    wp->cx = std::clamp<int>(wp->cx, std::max<LONG>(0, info.ptMinTrackSize.x),
                             std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    wp->cy = std::clamp<int>(wp->cy, std::max<LONG>(0, info.ptMinTrackSize.y),
                             std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    return 0;
}

// The mouse's side buttons and the keyboard's browser keys become
// WM_APPCOMMAND (back, forward), which goes up to the parents until one takes it.
LRESULT SendAppCommand(HWND hwnd, int command, int device)
{
    SendMessageW(hwnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(0, command | device));
    return 0;
}

// WM_CTLCOLOR*: window colours for edit boxes and lists, face colours for the rest.
LRESULT OnControlColour(UINT msg, HDC hdc)
{
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
}
} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowPtr(hwnd);
    if (!w)
        return 0;
    switch (msg)
    {
    case WM_NCCREATE: return OnNcCreate(w, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_NCCALCSIZE: return OnNcCalcSize(w, reinterpret_cast<RECT*>(lParam));
    case WM_NCHITTEST: return HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: PaintFrame(hwnd, w); return 0;
    case WM_NCACTIVATE:
        if (w->client.top > 0)
            InvalidateWhole(w, false, true); // the caption shows the activation
        return TRUE;
    case WM_ERASEBKGND: return OnEraseBackground(hwnd, w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return OnPaint(hwnd);
    case WM_PRINTCLIENT: return 0;
    case WM_PRINT: return OnPrint(hwnd, w, reinterpret_cast<HDC>(wParam), lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return OnSysKey(hwnd, msg, wParam, lParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd);
    case WM_SETTEXT: return OnSetText(w, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return OnGetText(w, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, wParam);
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(hwnd, w, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGING: return OnWindowPosChanging(hwnd, *w, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_XBUTTONUP:
        if (HIWORD(wParam) == XBUTTON1 || HIWORD(wParam) == XBUTTON2)
            return SendAppCommand(hwnd, HIWORD(wParam) == XBUTTON1 ? APPCOMMAND_BROWSER_BACKWARD : APPCOMMAND_BROWSER_FORWARD,
                                  FAPPCOMMAND_MOUSE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_BROWSER_BACK || wParam == VK_BROWSER_FORWARD)
            return SendAppCommand(hwnd, wParam == VK_BROWSER_BACK ? APPCOMMAND_BROWSER_BACKWARD : APPCOMMAND_BROWSER_FORWARD,
                                  FAPPCOMMAND_KEY);
        return 0;
    case WM_SETCURSOR: return OnSetCursor(w, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(w, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(hwnd, wParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_APPCOMMAND: return PassToParent(hwnd, w, msg, wParam, lParam);
    case WM_RBUTTONUP: return OnRightButtonUp(hwnd, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            StartWindowScrollTrack(hwnd, static_cast<int>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SETREDRAW: w->redraw = wParam != 0; return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return OnControlColour(msg, reinterpret_cast<HDC>(wParam));
    case WM_QUERYENDSESSION: return TRUE;
    case WM_GETDLGCODE: return 0;
    case WM_SHOWWINDOW: return 0;
    default: return 0;
    }
}
