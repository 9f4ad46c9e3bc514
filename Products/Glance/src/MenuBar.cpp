#include "Products/Glance/Bars.h"

#include "Products/Glance/PopupMenu.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Toolbar.h"

namespace
{
// Style 0x56001845: the tool bars' style without TBSTYLE_TOOLTIPS.
constexpr DWORD kMenuBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST |
                                TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP;
// Commands of the menu the viewer does not offer.
constexpr UINT kRemovedCommands[] = {32801, 32798, 104, 32804, 32815, 106, 32817, 32818, 32819};
constexpr int kLongestItemText = 31;
constexpr int kLongestBarText = 79;
constexpr BYTE kItemStyle = BTNS_DROPDOWN | BTNS_AUTOSIZE;
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr WCHAR kEscapeCharacter = 27;
constexpr WCHAR kSpaceCharacter = u' ';

// Bar palette entries of the menu bar.
enum MenuBarColour
{
    kBarBottom = 1,
    kBarTop = 2,
    kHotBottom = 3,
    kHotTop = 4,
    kHotFrame = 5,
    kBarText = 6,
    kOpenLine = 7,
};

TLSData* ThreadData() { return CApp::GetApp() ? CApp::GetApp()->GetTlsData() : nullptr; }

// The message-filter hook while a popup of the thread's menu bar is open.
LRESULT MenuLoopFilter(int code, WPARAM wParam, LPARAM lParam)
{
    TLSData* data = ThreadData();
    if (code == MSGF_MENU && data && data->menuBar)
    {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (static_cast<CMenuBar*>(data->menuBar)->OnMenuLoopMessage(m->message, m->wParam, m->lParam))
            return 1;
    }
    return CallNextHookEx(data ? data->msgFilterHook : nullptr, code, wParam, lParam);
}

void FrameWith(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}
} // namespace

CMenuBar::CMenuBar()
{
    if (TLSData* data = ThreadData())
        data->menuBar = this;
}

CMenuBar::~CMenuBar()
{
    if (TLSData* data = ThreadData(); data && data->menuBar == this)
        data->menuBar = nullptr;
    if (controlProc && IsWindow(GetHwnd()))
        SetWindowLongPtrW(GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc));
    controlProc = nullptr;
}

HWND CMenuBar::Create(HWND parent)
{
    try
    {
        if (!CreateEx(0, TOOLBARCLASSNAMEW, nullptr, kMenuBarStyle, 0, 0, 0, 0, parent, nullptr, nullptr))
            throw CWinException(u"Failed to Create Tool Bar");
        // Every message of the control comes here first.
        controlProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CWin::StaticWindowProc)));
    }
    catch (const CWinException&)
    {
    }
    return GetHwnd();
}

LRESULT CMenuBar::PassOn(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return controlProc ? CallWindowProcW(controlProc, window, msg, wParam, lParam)
                       : DefWindowProcW(window, msg, wParam, lParam);
}

void CMenuBar::SetMenu(HMENU source)
{
    try
    {
        for (UINT command : kRemovedCommands)
            while (DeleteMenu(source, command, MF_BYCOMMAND))
            {
            }
        itemCount = GetMenuItemCount(source);
        HWND bar = GetHwnd();
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        while (SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) > 0 && SendMessageW(bar, TB_DELETEBUTTON, 0, 0))
        {
        }
        SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
        for (int i = 0; i < itemCount; ++i)
        {
            WCHAR text[kLongestItemText + 2] = {}; // ends with two zeros: a one-text list
            if (!GetMenuStringW(source, static_cast<UINT>(i), text, kLongestItemText + 1, MF_BYPOSITION))
                throw CWinException(u"Menubar::SetMenu  GetMenuString failed");
            TBBUTTON button{};
            button.iBitmap = 0;
            button.idCommand = i;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = kItemStyle;
            button.iString = SendMessageW(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(text));
            if (!SendMessageW(bar, TB_INSERTBUTTONW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
                throw CWinException(u"Menubar::SetMenu  TB_INSERTBUTTON failed");
        }
        menu = source;
    }
    catch (const CWinException&)
    {
    }
}

void CMenuBar::ApplyFont()
{
    SendMessageW(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(BarFont()), FALSE);
    SendMessageW(GetHwnd(), WM_SIZE, SIZE_RESTORED, 0);
}

void CMenuBar::RestoreFocus()
{
    if (previousFocus && IsWindow(previousFocus))
        SetFocus(previousFocus);
    previousFocus = nullptr;
}

void CMenuBar::TakeFocus()
{
    HWND before = SetFocus(GetHwnd());
    if (before != GetHwnd())
        previousFocus = before;
}

void CMenuBar::SetHotItem(int index)
{
    hotItem = index;
    SendMessageW(GetHwnd(), TB_SETHOTITEM, static_cast<WPARAM>(index), 0);
}

POINT CMenuBar::CursorInClient()
{
    POINT p = cursor;
    ScreenToClient(GetHwnd(), &p);
    return p;
}

void CMenuBar::TrackPopup()
{
    HWND bar = GetHwnd();
    if (!IsWindowVisible(bar) || !menu || hotItem < 0 || hotItem >= itemCount)
        return;
    if (keyboardMode)
    {
        // The popup then opens with its first item selected.
        PostMessageW(bar, WM_KEYDOWN, VK_DOWN, 0);
        keyboardMode = false;
    }
    GetCursorPos(&cursor);
    RECT exclude{};
    SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(hotItem), reinterpret_cast<LPARAM>(&exclude));
    InflateRect(&exclude, -1, -1);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&exclude), 2);
    openPopup = GetSubMenu(menu, hotItem);
    const int item = hotItem;
    SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(item), 0);
    SendMessageW(bar, TB_PRESSBUTTON, static_cast<WPARAM>(item), MAKELPARAM(TRUE, 0));
    submenuSelected = false;
    currentMenu = nullptr;
    tracking = true;
    TLSData* data = ThreadData();
    if (data)
        data->msgFilterHook = SetWindowsHookExW(WH_MSGFILTER, MenuLoopFilter, nullptr, GetCurrentThreadId());
    TPMPARAMS params{sizeof(TPMPARAMS), exclude};
    if (openPopup)
        ShowPopupMenuEx(openPopup, exclude.left, exclude.bottom, bar, &params);
    tracking = false;
    if (data && data->msgFilterHook)
    {
        UnhookWindowsHookEx(data->msgFilterHook);
        data->msgFilterHook = nullptr;
    }
    SendMessageW(bar, TB_PRESSBUTTON, static_cast<WPARAM>(hotItem), MAKELPARAM(FALSE, 0));
}

void CMenuBar::SwitchPopup()
{
    HWND bar = GetHwnd();
    SendMessageW(bar, WM_CANCELMODE, 0, 0);
    PostMessageW(bar, GLM_OPENPOPUP, 0, 0);
    PostMessageW(bar, WM_KEYDOWN, VK_DOWN, 0);
}

LRESULT CMenuBar::OnMenuLoopMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND bar = GetHwnd();
    const bool noSubmenuOpen = !currentMenu || currentMenu == openPopup;
    switch (msg)
    {
    case WM_MOUSEMOVE:
    {
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (screen.x != cursor.x || screen.y != cursor.y)
        {
            cursor = screen;
            const POINT client = CursorInClient();
            SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(bar, &client);
        SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        SendMessageW(bar, TB_PRESSBUTTON, static_cast<WPARAM>(hotItem), MAKELPARAM(FALSE, 0));
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            tracking = keyboardMode = keyboardLatch = false;
            const POINT client = CursorInClient();
            PostMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        }
        else if (wParam == VK_ESCAPE && noSubmenuOpen)
        {
            tracking = false;
            keyboardMode = true;
            SendMessageW(bar, WM_CANCELMODE, 0, 0);
            SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(hotItem), 0);
            restoreHot = true;
        }
        else if ((wParam == VK_LEFT && noSubmenuOpen) || (wParam == VK_RIGHT && !submenuSelected))
        {
            SendMessageW(bar, TB_PRESSBUTTON, static_cast<WPARAM>(hotItem), MAKELPARAM(FALSE, 0));
            const int step = wParam == VK_LEFT ? -1 : 1;
            hotItem = itemCount > 0 ? (hotItem + step + itemCount) % itemCount : -1;
            SwitchPopup();
        }
        return 0;
    case WM_MENUSELECT:
        currentMenu = reinterpret_cast<HMENU>(lParam);
        submenuSelected = (HIWORD(wParam) & MF_POPUP) != 0;
        SendMessageW(GetTopLevelAncestor(bar), WM_MENUSELECT, wParam, lParam);
        return 1;
    default: return 0;
    }
}

LRESULT CMenuBar::OnHotItemChange(const NMTBHOTITEM& change)
{
    HWND bar = GetHwnd();
    const DWORD flags = change.dwFlags;
    if ((flags & (HICF_MOUSE | HICF_ACCELERATOR)) && !(flags & HICF_LEAVING))
    {
        if (tracking && change.idNew != hotItem)
        {
            // The popup follows the mouse along the bar.
            SendMessageW(bar, TB_PRESSBUTTON, static_cast<WPARAM>(hotItem), MAKELPARAM(FALSE, 0));
            hotItem = change.idNew;
            SendMessageW(bar, WM_CANCELMODE, 0, 0);
            PostMessageW(bar, GLM_OPENPOPUP, 0, 0);
        }
        if (!restoreHot)
            hotItem = change.idNew;
    }
    if ((flags & HICF_LEAVING) && keyboardMode)
    {
        hotItem = change.idOld;
        PostMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(hotItem), 0);
        return -1;
    }
    if (restoreHot)
    {
        restoreHot = false;
        if (flags == HICF_MOUSE)
        {
            PostMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(hotItem), 0);
            return -1;
        }
    }
    return 0;
}

LRESULT CMenuBar::OnNotify(WPARAM, LPARAM lParam)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    switch (hdr->code)
    {
    case TBN_HOTITEMCHANGE: return OnHotItemChange(*reinterpret_cast<const NMTBHOTITEM*>(lParam));
    case TBN_DROPDOWN:
        if (!tracking)
            PostMessageW(GetHwnd(), GLM_OPENPOPUP, 0, 0);
        return 0;
    case NM_CUSTOMDRAW: return OnCustomDraw(lParam);
    default: return 0;
    }
}

LRESULT CMenuBar::OnCustomDraw(LPARAM lParam)
{
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    HDC dc = cd->hdc;
    if (cd->dwDrawStage == CDDS_PREPAINT)
    {
        RECT all{};
        GetClientRect(GetHwnd(), &all);
        GradientRect(dc, all, BarColor(kBarTop), BarColor(kBarBottom), kGradientVertical);
        return CDRF_NOTIFYITEMDRAW;
    }
    if (cd->dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    RECT r = cd->rc;
    if (cd->uItemState & (CDIS_HOT | CDIS_SELECTED))
    {
        InflateRect(&r, -1, -1);
        GradientRect(dc, r, BarColor(kHotTop), BarColor(kHotBottom), kGradientVertical);
        FrameWith(dc, r, BarColor(kHotFrame));
        if (tracking)
        {
            HPEN pen = CreatePen(PS_SOLID, 1, BarColor(kOpenLine));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, r.left + 1, r.bottom - 1, nullptr);
            LineTo(dc, r.right - 1, r.bottom - 1);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    const LRESULT length = SendMessageW(GetHwnd(), TB_GETBUTTONTEXTW, cd->dwItemSpec, 0);
    if (length >= 1 && length <= kLongestBarText)
    {
        WCHAR text[kLongestBarText + 1] = {};
        SendMessageW(GetHwnd(), TB_GETBUTTONTEXTW, cd->dwItemSpec, reinterpret_cast<LPARAM>(text));
        HGDIOBJ oldFont = SelectObject(dc, BarFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, BarColor(kBarText));
        DrawTextW(dc, text, static_cast<int>(length), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(dc, oldFont);
    }
    return CDRF_SKIPDEFAULT;
}

LRESULT CMenuBar::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UINT found = 0;
    switch (msg)
    {
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU)
        {
            if (lParam & kRepeatBit)
                return 0;
            keyboardMode = !keyboardLatch;
            if (keyboardLatch)
            {
                SetHotItem(-1);
                RestoreFocus();
                PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
            }
            else if (GetFocus() != window)
                TakeFocus();
            return 0;
        }
        if (wParam == VK_F10)
        {
            if (keyboardMode)
            {
                keyboardMode = keyboardLatch = false;
                SetHotItem(-1);
                RestoreFocus();
                PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
            }
            else
            {
                TakeFocus();
                keyboardMode = keyboardLatch = true;
                SetHotItem(0);
            }
            return 0;
        }
        break;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU || wParam == VK_F10)
        {
            keyboardLatch = keyboardMode;
            SetHotItem(keyboardLatch ? 0 : -1);
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (SendMessageW(window, TB_MAPACCELERATORW, wParam, reinterpret_cast<LPARAM>(&found)))
        {
            SetHotItem(static_cast<int>(found));
            PostMessageW(window, GLM_OPENPOPUP, 0, 0);
        }
        return 0;
    case WM_CHAR:
        if (wParam == kEscapeCharacter)
        {
            keyboardMode = keyboardLatch = false;
            RestoreFocus();
            const POINT client = CursorInClient();
            PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
            return 0;
        }
        if (wParam == kSpaceCharacter)
        {
            keyboardLatch = keyboardMode = false;
            SetHotItem(-1);
            SendMessageW(GetTopLevelAncestor(window), WM_SYSCOMMAND, SC_KEYMENU, kSpaceCharacter);
            PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
            return 0;
        }
        if (keyboardMode && SendMessageW(window, TB_MAPACCELERATORW, wParam, reinterpret_cast<LPARAM>(&found)))
        {
            SetHotItem(static_cast<int>(found));
            PostMessageW(window, GLM_OPENPOPUP, 0, 0);
            return 1;
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_UP || wParam == VK_DOWN)
        {
            if (keyboardMode)
                PostMessageW(window, GLM_OPENPOPUP, 0, 0);
            return 0;
        }
        if (wParam == VK_LEFT || wParam == VK_RIGHT)
        {
            if (keyboardMode && itemCount > 0)
                SetHotItem((hotItem + (wParam == VK_LEFT ? -1 : 1) + itemCount) % itemCount);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    {
        const LRESULT hot = SendMessageW(window, TB_GETHOTITEM, 0, 0);
        const bool focused = GetFocus() == window;
        if (!focused && hot != -1)
            TakeFocus();
        else if (hot == -1 || focused)
            RestoreFocus();
        if (keyboardMode)
        {
            const POINT client = CursorInClient();
            SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        }
        keyboardMode = keyboardLatch = false;
        break;
    }
    case WM_KILLFOCUS: keyboardMode = keyboardLatch = false; break;
    case GLM_OPENPOPUP: TrackPopup(); return 0;
    default: break;
    }
    return PassOn(window, msg, wParam, lParam);
}
