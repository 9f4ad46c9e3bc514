#include "Platform/dock/MenuBar.h"

#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"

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

LRESULT CBCGPMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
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
