// CBCGPMenuBar: the window kit's menu bar, a tool bar whose buttons are the
// top-level popups of a menu. A click on one opens its popup below it; the
// command chosen goes to the bar's frame (its top-level window) as
// WM_COMMAND. The program prunes each menu the bar loads in OnLoadMenu.
//
//     bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE806);
//     bar.CreateFromMenu(LoadMenuW(texts, MAKEINTRESOURCEW(2)));   // the bar owns it
//
// User-interface thread only.
#pragma once

#include "Platform/dock/ToolBar.h"

class CBCGPMenuBar : public CBCGPToolBar
{
public:
    // The button command of the popup at position 0; the others follow.
    static constexpr UINT kFirstPopupCommand = 0xE800;

    CBCGPMenuBar();
    ~CBCGPMenuBar() override;

    // Takes `menu` (destroyed with the bar or the next menu), lets OnLoadMenu
    // prune it and shows one button per top-level item. FALSE for no menu.
    BOOL CreateFromMenu(HMENU menu);
    HMENU GetMenu() const { return m_hMenu; }
    // Opens the popup at `position` below its button and sends the command
    // chosen to the frame; the command, 0 when none was chosen.
    UINT OpenPopup(int position);
    // The frame the commands go to: the bar's top-level window.
    HWND GetCommandTarget() const;
    // The bar's height: the buttons' height, or the height set.
    int GetMenuBarHeight() const;
    void SetMenuBarHeight(int height) { m_height = height; }

protected:
    // The kit's hook for a menu it loads: prune or extend it in place.
    virtual void OnLoadMenu(HMENU /*menu*/) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HMENU m_hMenu = nullptr;
    int m_height = 0; // 0: the buttons' own
};
