// CMenu, and the command-update pass that lets a window's ON_UPDATE_COMMAND_UI
// handlers enable, check and rename the items of a popup before it shows.
//
//     CMenu menu;
//     menu.LoadMenu(IDR_CONTEXT);
//     CMenu* popup = menu.GetSubMenu(0);
//     popup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
//
// A CWnd that owns a popup gets WM_INITMENUPOPUP; before its own
// ON_WM_INITMENUPOPUP handler (if any) runs, every command item of the popup
// goes through the window's ON_UPDATE_COMMAND_UI handlers with a CCmdUI that
// acts on the item. Items without a handler keep their state.
//
// Owner-drawn items (MF_OWNERDRAW) are measured and drawn by the CMenu object
// attached to their menu: override MeasureItem and DrawItem. The owner
// window's WM_MEASUREITEM and WM_DRAWITEM reach them unless the window
// handles those messages itself.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Menu.h"

class CMenu : public CObject
{
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    // Destroys the menu it still holds.
    ~CMenu() override;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCWSTR name);
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    operator HMENU() const { return m_hMenu; }

    // The object attached to a handle, or a temporary one that lives until
    // the handle is destroyed or DeleteTempMap runs; null for a null handle.
    static CMenu* FromHandle(HMENU menu);
    static CMenu* FromHandlePermanent(HMENU menu);
    static void DeleteTempMap();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL InsertMenuItem(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE);
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE);
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE);

    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    UINT CheckMenuItem(UINT id, UINT check);
    UINT EnableMenuItem(UINT id, UINT enable);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);

    // TPM_RETURNCMD returns the command; otherwise it goes to pWnd as WM_COMMAND.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, LPCRECT rect = nullptr);
    BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* pWnd, LPTPMPARAMS params);

    // The size of an owner-drawn item (itemWidth, itemHeight) and its
    // drawing; the defaults leave the item as the window layer laid it out
    // and draw nothing.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
};

// The CCmdUI a popup's command-update pass hands each item's handler.
class CMenuCmdUI : public CCmdUI
{
public:
    CMenu* m_pMenu = nullptr;
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetRadio(BOOL on = TRUE) override;
    void SetText(LPCWSTR text) override;
    // Asks `target`'s update handler for the item. With disableIfNoHandler,
    // an item whose enabling the handler left open (or that has none) is
    // enabled exactly when its command has a handler (system commands from
    // 0xF000 are left alone).
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Hands WM_DRAWITEM or WM_MEASUREITEM of an owner-drawn menu item to the
// CMenu attached to the item's menu: for drawing, the menu the item belongs
// to; for measuring, the menu holding the item's id within the popup being
// tracked (by CMenu::TrackPopupMenu) or the window's menu bar. FALSE when the
// message is not for a menu item or no CMenu is attached.
BOOL AfxRouteMenuOwnerDraw(HWND owner, UINT message, LPARAM lParam);

// Runs `target`'s ON_UPDATE_COMMAND_UI handlers over the command items of
// `menu` (sub-menu items and separators are passed over).
void AfxUpdateMenuCommands(CCmdTarget* target, HMENU menu);

// Handler entry: void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu).
#define ON_WM_INITMENUPOPUP()                                                                               \
    LUMIO_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0,                                                              \
                    self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), LOWORD(l),         \
                                          HIWORD(l) != 0))
// Handler entry: LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu).
#define ON_WM_MENUCHAR()                                                                                    \
    LUMIO_MSG_ENTRY(WM_MENUCHAR, 0, 0, 0,                                                                   \
                    *r = self->OnMenuChar(LOWORD(w), HIWORD(w), CMenu::FromHandle(reinterpret_cast<HMENU>(l))))
