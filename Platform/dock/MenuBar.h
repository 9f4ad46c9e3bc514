// CBCGPMenuBar: the window kit's menu bar, a tool bar whose buttons are the
// top-level popups of a menu. A click on one opens its popup below it; the
// command chosen goes to the bar's frame (its top-level window) as
// WM_COMMAND. The program prunes each menu the bar loads in OnLoadMenu.
//
// The keyboard reaches the bar through its frame, which hands it the window
// system's menu key (WM_SYSCOMMAND SC_KEYMENU: Alt alone, F10, or Alt with a
// character) in OnKeyMenu: a character opens the popup whose text has it as
// its mnemonic; Alt or F10 alone puts the bar in keyboard mode, where the
// bar holds the focus with its first button hot, Left and Right move, Enter,
// Down and Up open, a character opens its popup, and Escape, Alt or the
// focus leaving end the mode (the focus going back where it was).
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
    // The menu bar always shows: the Toolbars page does not offer it.
    BOOL AllowShowOnList() const override { return FALSE; }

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

    // The frame's menu key: `ch` 0 enters keyboard mode, a character opens
    // its popup. FALSE when nothing happened (no popup has the character).
    BOOL OnKeyMenu(WCHAR ch);
    // The position of the popup whose mnemonic is `ch`, or -1.
    int FindMnemonic(WCHAR ch) const;
    BOOL IsInKeyboardMode() const { return m_keyboardMode; }
    // The hot button in keyboard mode, -1 outside it.
    int GetHotIndex() const;

protected:
    // The kit's hook for a menu it loads: prune or extend it in place.
    virtual void OnLoadMenu(HMENU /*menu*/) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnterKeyboardMode();
    void LeaveKeyboardMode(bool restoreFocus);
    void MoveHot(int step);
    // Opens a popup from the keyboard: keyboard mode ends first.
    void OpenFromKeyboard(int position);

    // The menu loop's messages while a popup of the bar is open: Left on the
    // popup itself and Right on an item that opens no sub-menu end it and
    // name the neighbour to open next. TRUE swallows the message.
    BOOL OnMenuLoopMessage(const MSG& msg);

    HMENU m_hMenu = nullptr;
    HMENU m_openPopup = nullptr;   // the popup open now
    HMENU m_currentMenu = nullptr; // the (sub-)menu the highlight is in
    BOOL m_popupItemHot = FALSE;   // the highlighted item opens a sub-menu
    int m_switchTo = -1;           // the popup to open once this one ended
    int m_openPosition = -1;
    static LRESULT MenuLoopFilter(int code, WPARAM wParam, LPARAM lParam);
    int m_height = 0; // 0: the buttons' own
    BOOL m_keyboardMode = FALSE;
    HWND m_focusBefore = nullptr; // where the focus goes back to
};
