#include "Platform/dock/MenuBar.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
constexpr int kTextLength = 256;
constexpr UINT kMenuClosed = 0xFFFF; // WM_MENUSELECT's flags at the end of the menu

// The bar whose popup the thread's menu loop shows.
thread_local CBCGPMenuBar* t_tracking = nullptr;
thread_local HHOOK t_filter = nullptr;
} // namespace

LRESULT CBCGPMenuBar::MenuLoopFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_MENU && t_tracking && lParam && t_tracking->OnMenuLoopMessage(*reinterpret_cast<MSG*>(lParam)))
        return 1;
    return CallNextHookEx(t_filter, code, wParam, lParam);
}

BOOL CBCGPMenuBar::OnMenuLoopMessage(const MSG& msg)
{
    const int count = GetCount();
    if (msg.message == WM_MENUSELECT)
    {
        if (HIWORD(msg.wParam) != kMenuClosed || msg.lParam)
        {
            m_currentMenu = reinterpret_cast<HMENU>(msg.lParam);
            m_popupItemHot = (HIWORD(msg.wParam) & MF_POPUP) ? TRUE : FALSE;
        }
        return FALSE;
    }
    if (msg.message != WM_KEYDOWN || count < 2)
        return FALSE;
    const bool onPopupItself = !m_currentMenu || m_currentMenu == m_openPopup;
    int step = 0;
    if (msg.wParam == VK_LEFT && onPopupItself)
        step = -1;
    else if (msg.wParam == VK_RIGHT && !m_popupItemHot)
        step = 1;
    if (!step)
        return FALSE;
    m_switchTo = (m_openPosition + step + count) % count;
    EndMenu();
    return TRUE;
}

CBCGPMenuBar::CBCGPMenuBar() = default;

CBCGPMenuBar::~CBCGPMenuBar()
{
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

BOOL CBCGPMenuBar::CreateFromMenu(HMENU menu)
{
    if (!menu)
        return FALSE;
    if (m_hMenu && m_hMenu != menu)
        DestroyMenu(m_hMenu);
    m_hMenu = menu;
    OnLoadMenu(menu);
    RemoveAllButtons();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        WCHAR text[kTextLength] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, kTextLength - 1, MF_BYPOSITION);
        CBCGPToolbarButton button(kFirstPopupCommand + static_cast<UINT>(i), -1, text);
        button.m_bText = TRUE;
        button.m_bImage = FALSE;
        InsertButton(button);
    }
    return TRUE;
}

HWND CBCGPMenuBar::GetCommandTarget() const
{
    return m_hWnd ? GetAncestor(m_hWnd, GA_ROOT) : nullptr;
}

int CBCGPMenuBar::GetMenuBarHeight() const
{
    if (m_height > 0)
        return m_height;
    const LRESULT size = m_hWnd ? ::SendMessageW(m_hWnd, TB_GETBUTTONSIZE, 0, 0) : 0;
    return HIWORD(size);
}

UINT CBCGPMenuBar::OpenPopup(int position)
{
    const HWND target = GetCommandTarget();
    UINT chosen = 0;
    for (bool switched = false;; switched = true)
    {
        HMENU popup = m_hMenu ? GetSubMenu(m_hMenu, position) : nullptr;
        RECT button{};
        if (!popup || !GetItemRect(position, &button))
            return 0;
        const UINT command = kFirstPopupCommand + static_cast<UINT>(position);
        PressButton(static_cast<int>(command), TRUE);
        POINT at{button.left, button.bottom};
        ::ClientToScreen(m_hWnd, &at);
        m_openPopup = popup;
        m_openPosition = position;
        m_currentMenu = nullptr;
        m_popupItemHot = FALSE;
        m_switchTo = -1;
        // A popup reached with Left or Right opens with its first item highlighted.
        if (switched)
            ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
        CBCGPMenuBar* outer = t_tracking;
        HHOOK outerFilter = t_filter;
        t_tracking = this;
        t_filter = SetWindowsHookExW(WH_MSGFILTER, &MenuLoopFilter, nullptr, GetCurrentThreadId());
        chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y,
                                                  /*reserved=*/0, target, nullptr));
        if (t_filter)
            UnhookWindowsHookEx(t_filter);
        t_filter = outerFilter;
        t_tracking = outer;
        m_openPopup = nullptr;
        if (!m_hWnd)
            return chosen;
        PressButton(static_cast<int>(command), FALSE);
        if (chosen || m_switchTo < 0)
            break;
        position = m_switchTo;
    }
    if (chosen && target)
        ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen;
}

int CBCGPMenuBar::FindMnemonic(WCHAR ch) const
{
    UINT command = 0;
    if (!ch || !m_hWnd || !::SendMessageW(m_hWnd, TB_MAPACCELERATOR, ch, reinterpret_cast<LPARAM>(&command)))
        return -1;
    const int position = static_cast<int>(command) - static_cast<int>(kFirstPopupCommand);
    return position >= 0 && position < GetCount() ? position : -1;
}

BOOL CBCGPMenuBar::OnKeyMenu(WCHAR ch)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd) || GetCount() == 0)
        return FALSE;
    if (!ch)
    {
        if (m_keyboardMode)
            LeaveKeyboardMode(true);
        else
            EnterKeyboardMode();
        return TRUE;
    }
    const int position = FindMnemonic(ch);
    if (position < 0)
        return FALSE;
    OpenFromKeyboard(position);
    return TRUE;
}

int CBCGPMenuBar::GetHotIndex() const
{
    return m_keyboardMode && m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, TB_GETHOTITEM, 0, 0)) : -1;
}

void CBCGPMenuBar::EnterKeyboardMode()
{
    m_keyboardMode = TRUE;
    const HWND focus = ::GetFocus();
    m_focusBefore = focus != m_hWnd ? focus : nullptr;
    ::SetFocus(m_hWnd);
    ::SendMessageW(m_hWnd, TB_SETHOTITEM, 0, 0);
}

void CBCGPMenuBar::LeaveKeyboardMode(bool restoreFocus)
{
    if (!m_keyboardMode)
        return;
    m_keyboardMode = FALSE;
    const HWND back = m_focusBefore;
    m_focusBefore = nullptr;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
    if (restoreFocus && ::GetFocus() == m_hWnd)
        ::SetFocus(back && ::IsWindow(back) ? back : GetCommandTarget());
}

void CBCGPMenuBar::MoveHot(int step)
{
    const int count = GetCount();
    if (count == 0)
        return;
    const int hot = std::max(0, GetHotIndex());
    ::SendMessageW(m_hWnd, TB_SETHOTITEM, static_cast<WPARAM>((hot + step + count) % count), 0);
}

void CBCGPMenuBar::OpenFromKeyboard(int position)
{
    LeaveKeyboardMode(true);
    OpenPopup(position);
}

LRESULT CBCGPMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_keyboardMode)
        switch (message)
        {
        case WM_KEYDOWN:
            switch (wParam)
            {
            case VK_LEFT: MoveHot(-1); return 0;
            case VK_RIGHT: MoveHot(1); return 0;
            case VK_RETURN:
            case VK_DOWN:
            case VK_UP: OpenFromKeyboard(std::max(0, GetHotIndex())); return 0;
            case VK_ESCAPE: LeaveKeyboardMode(true); return 0;
            default: break;
            }
            break;
        case WM_CHAR:
            if (const int position = FindMnemonic(static_cast<WCHAR>(wParam)); position >= 0)
                OpenFromKeyboard(position);
            return 0;
        case WM_KILLFOCUS: LeaveKeyboardMode(false); break;
        case WM_LBUTTONDOWN: LeaveKeyboardMode(false); break;
        default: break;
        }
    if (message == WM_LBUTTONDOWN)
    {
        // A press on a popup's button opens it; the control never sees it.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
        if (index >= 0 && index < GetCount())
        {
            OpenPopup(index);
            return 0;
        }
    }
    return CBCGPToolBar::WindowProc(message, wParam, lParam);
}
