// The owner-drawn menu a button opens: a menu resource whose items are drawn
// by this object, with the images of a toolbar resource beside the commands
// of the same number, and its keyboard letters answered for the menu loop.
// The other menu features of the program complete this class; what is here
// is what the owner-drawn button uses.
//
//     BCMenu menu;
//     BCMenu::SetMenuDrawMode(BCMENU_DRAWMODE_XP);
//     menu.LoadMenu(IDR_EXPORT);
//     menu.SetIconSize(16, 15);
//     menu.LoadToolbar(IDR_EXPORT_TOOLBAR);
//     CMenu* popup = menu.GetSubMenu(0);
//
// The popups of a loaded menu are BCMenu objects too (owned by it), so the
// owner window's WM_DRAWITEM and WM_MEASUREITEM reach them.
#pragma once

#include "Platform/mfc/Menu.h"

#include <memory>
#include <string>
#include <vector>

// Drawing styles of every BCMenu of the process.
inline constexpr UINT BCMENU_DRAWMODE_ORIGINAL = 0;
inline constexpr UINT BCMENU_DRAWMODE_XP = 1;

class BCMenu : public CMenu
{
public:
    BCMenu() = default;
    ~BCMenu() override;

    // Loads the menu resource (from the resource module) and makes its items
    // owner-drawn; false when it cannot be loaded.
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    // The images of the toolbar resource `id` (its buttons' images in the
    // bitmap of that number) for the items of the same commands; false when
    // the toolbar or its bitmap cannot be loaded.
    BOOL LoadToolbar(UINT id);
    void SetIconSize(int width, int height);
    // The toolbar bitmap's colour that counts as transparent.
    void SetBitmapBackground(COLORREF color);
    static void SetMenuDrawMode(UINT mode);
    static UINT GetMenuDrawMode();
    // Pop-up `position` as a BCMenu, null when there is none.
    BCMenu* GetSubMenu(int position) const;
    // Whether the handle is a menu of a BCMenu (loaded or one of its popups).
    static BOOL IsMenu(HMENU menu);
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // The WM_MENUCHAR answer for a typed letter: MNC_EXECUTE with the first
    // item whose "&x" is that letter, else 0.
    static LRESULT FindKeyboardShortcut(UINT nChar, UINT nFlags, CMenu* pMenu);
    // The image of a command, -1 for none (tests).
    int ImageOf(UINT command) const;

    struct Item
    {
        std::u16string text;
        UINT id = 0;
        int image = -1;
        bool popup = false;
    };

private:
    void TakeOver(HMENU menu);
    void Clear();
    std::vector<std::unique_ptr<Item>> m_items;      // this menu's items in order
    std::vector<std::unique_ptr<BCMenu>> m_popups;   // its pop-ups
    BCMenu* m_parent = nullptr;                      // the menu holding this pop-up
    HIMAGELIST m_images = nullptr;
    int m_iconWidth = 16;
    int m_iconHeight = 15;
    COLORREF m_bitmapBackground = RGB(192, 192, 192);
};
