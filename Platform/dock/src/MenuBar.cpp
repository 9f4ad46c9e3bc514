#include "Platform/dock/MenuBar.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
constexpr int kTextLength = 256;
} // namespace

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
    HMENU popup = m_hMenu ? GetSubMenu(m_hMenu, position) : nullptr;
    RECT button{};
    if (!popup || !GetItemRect(position, &button))
        return 0;
    const UINT command = kFirstPopupCommand + static_cast<UINT>(position);
    const HWND target = GetCommandTarget();
    PressButton(static_cast<int>(command), TRUE);
    POINT at{button.left, button.bottom};
    ::ClientToScreen(m_hWnd, &at);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x,
                                                         at.y, /*reserved=*/0, target, nullptr));
    if (m_hWnd)
        PressButton(static_cast<int>(command), FALSE);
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
