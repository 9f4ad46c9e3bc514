// CMenu over the window system's menus, and the command-update pass.

#include "Platform/mfc/Menu.h"

#include "Platform/mfc/WinApp.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// Guards both maps below. It is recursive, so a thread already holding it may come through Attach,
// Detach or a lookup again.
std::recursive_mutex mapMutex;
// CMenu objects that own their handle: Attach enters them, Detach takes them out. The pointers are
// plain, so the map keeps no object alive. As a function's static, the map is built on first use,
// even during static initialisation.
std::unordered_map<HMENU, CMenu*>& Permanent()
{
    static std::unordered_map<HMENU, CMenu*> map;
    return map;
}
// Wrappers FromHandle makes for menus without an attached CMenu. The map owns the wrappers but not
// the menus, so a wrapper's handle must be nulled before the wrapper is deleted.
std::unordered_map<HMENU, std::unique_ptr<CMenu>>& Temporary()
{
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
    return map;
}

// The popup CMenu::TrackPopupMenu shows on this thread, for measuring.
thread_local HMENU trackingMenu = nullptr;

// Sets trackingMenu for the length of a scope and puts the previous value back, so a popup shown
// from within another one's tracking does not lose the outer menu.
struct TrackingScope
{
    HMENU saved;
    explicit TrackingScope(HMENU menu) : saved(trackingMenu) { trackingMenu = menu; }
    ~TrackingScope() { trackingMenu = saved; }
};

// The menu (at any depth below `menu`) whose own items include `id`.
HMENU MenuHoldingItem(HMENU menu, UINT id)
{
    if (!menu || !::IsMenu(menu))
        return nullptr;
    // A failed count is -1, and the loop then does not run.
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        // An item that opens a submenu is searched through and its own id is not compared. The
        // walk is depth first in item order, so if an id occurs twice the first menu reached wins.
        if (HMENU sub = ::GetSubMenu(menu, i))
        {
            if (HMENU found = MenuHoldingItem(sub, id))
                return found;
        }
        else if (::GetMenuItemID(menu, i) == id)
            return menu;
    }
    return nullptr;
}
} // namespace

CMenu::~CMenu() { DestroyMenu(); }

// An object holds one menu at a time, so a second Attach fails until Detach or DestroyMenu. A null
// handle also fails, which is how CreateMenu and CreatePopupMenu report that the system gave them
// no menu.
BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu || !menu)
        return FALSE;
    m_hMenu = menu;
    std::lock_guard lock(mapMutex);
    Permanent()[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    std::lock_guard lock(mapMutex);
    // The entry goes only if it is this object's: Attach overwrites, so the same handle may since
    // have been entered for another CMenu, whose entry must stay.
    auto it = Permanent().find(h);
    if (it != Permanent().end() && it->second == this)
        Permanent().erase(it);
    return h;
}

// m_hMenu is tested before the system call; otherwise a new menu would be made, refused by Attach
// and left without an owner.
BOOL CMenu::CreateMenu() { return !m_hMenu && Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return !m_hMenu && Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEW(id)); }
BOOL CMenu::LoadMenu(LPCWSTR name)
{
    if (m_hMenu)
        return FALSE;
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), name);
    return menu ? Attach(menu) : FALSE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the map entry and m_hMenu are gone before the handle becomes invalid.
    return ::DestroyMenu(Detach());
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    std::lock_guard lock(mapMutex);
    auto it = Permanent().find(menu);
    return it == Permanent().end() ? nullptr : it->second;
}

// Gives the attached CMenu if there is one, else a temporary wrapper that later calls for the same
// handle share. Don't keep the pointer: a temporary ends with DeleteTempMap, or with the first
// sweep below after its menu is destroyed.
CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    if (CMenu* p = FromHandlePermanent(menu))
        return p;
    std::lock_guard lock(mapMutex);
    // Wrappers of menus destroyed since go first; a handle is never reused.
    for (auto it = Temporary().begin(); it != Temporary().end();)
    {
        if (!::IsMenu(it->first))
        {
            // Erasing deletes the wrapper, and its destructor calls DestroyMenu; with a null
            // handle that does nothing.
            it->second->m_hMenu = nullptr;
            it = Temporary().erase(it);
        }
        else
            ++it;
    }
    // For a new handle this inserts an empty slot, filled just below; for a known one it finds the
    // existing wrapper.
    auto& slot = Temporary()[menu];
    if (!slot)
    {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu; // not attached: the temporary does not own the menu
    }
    return slot.get();
}

void CMenu::DeleteTempMap()
{
    std::lock_guard lock(mapMutex);
    // These menus may still be in use. Without this pass, clear() would run the wrappers'
    // destructors and destroy them.
    for (auto& [h, menu] : Temporary())
        menu->m_hMenu = nullptr;
    Temporary().clear();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return ::ModifyMenuW(m_hMenu, position, flags, id, text);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::InsertMenuItem(UINT item, LPMENUITEMINFOW info, BOOL byPosition)
{
    return ::InsertMenuItemW(m_hMenu, item, byPosition, info);
}
BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition)
{
    return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
}
BOOL CMenu::SetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition)
{
    return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
}
// A failure, -1 from the system, comes back as the largest UINT, so test for it before using the
// count as a loop bound.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
UINT CMenu::GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // With no buffer the call returns the length without the terminator. For "Open" that is 4, so
    // the second call is given 5 to make room for the terminator.
    int length = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
    WCHAR* buffer = text.GetBuffer(length);
    int copied = ::GetMenuStringW(m_hMenu, id, buffer, length + 1, flags);
    text.ReleaseBuffer(copied);
    return copied;
}
// An item without a submenu gives a null handle, which FromHandle turns into nullptr.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
UINT CMenu::CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
UINT CMenu::EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
}
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, LPCRECT rect)
{
    // The popup must be known while the system call runs, since AfxRouteMenuOwnerDraw looks in
    // trackingMenu when the popup's items are measured.
    TrackingScope tracking(m_hMenu);
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, rect);
}
BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* pWnd, LPTPMPARAMS params)
{
    TrackingScope tracking(m_hMenu);
    return ::TrackPopupMenuEx(m_hMenu, flags, x, y, pWnd ? pWnd->m_hWnd : nullptr, params);
}

// Do nothing by default. AfxRouteMenuOwnerDraw still answers TRUE after calling either, so the
// message counts as handled.
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

// Passes a window's owner-draw message to the CMenu attached to the menu concerned. FALSE means it
// was not for such a menu and the caller should go on with it; temporary wrappers are not
// considered.
BOOL AfxRouteMenuOwnerDraw(HWND owner, UINT message, LPARAM lParam)
{
    if (!lParam)
        return FALSE;
    if (message == WM_DRAWITEM)
    {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (dis->CtlType != ODT_MENU)
            return FALSE;
        // For menu items the system puts the menu handle, not a window, in hwndItem.
        CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
        if (!menu)
            return FALSE;
        menu->DrawItem(dis);
        return TRUE;
    }
    if (message == WM_MEASUREITEM)
    {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (mis->CtlType != ODT_MENU)
            return FALSE;
        // WM_MEASUREITEM gives the item's id but no menu, so the holder is searched for: first in
        // the popup being tracked, then in the owner's menu bar. The order matters when both use
        // the same id.
        HMENU holder = MenuHoldingItem(trackingMenu, mis->itemID);
        if (!holder)
            holder = MenuHoldingItem(::GetMenu(owner), mis->itemID);
        CMenu* menu = holder ? CMenu::FromHandlePermanent(holder) : nullptr;
        if (!menu)
            return FALSE;
        menu->MeasureItem(mis);
        return TRUE;
    }
    return FALSE;
}

// ---- command update ----------------------------------------------------------------------------

void CMenuCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    // m_nIndex is a position, set by AfxUpdateMenuCommands. Every call in this class therefore
    // passes MF_BYPOSITION or its equivalent; without it the number would be taken for a command
    // id.
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetRadio(BOOL on)
{
    CCmdUI::SetRadio(on);
    if (on)
        m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    else
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
}

void CMenuCmdUI::SetText(LPCWSTR text)
{
    CCmdUI::SetText(text);
    MENUITEMINFOW info{sizeof info, MIIM_STRING};
    // dwTypeData is a pointer to writable text, hence the copy, which has to live until
    // SetMenuItemInfo returns. Null becomes an empty text.
    std::u16string copy = text ? text : u"";
    info.dwTypeData = copy.data();
    m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
}

void CMenuCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return;
    // Cleared first, so that the test after OnCmdMsg sees only what this update's handler decided.
    m_bEnableChanged = FALSE;
    target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // Left undecided: enabled exactly when the command has a handler.
    if (disableIfNoHandler && !m_bEnableChanged && m_nID < 0xF000)
        Enable(CCmdTarget::FindMessageEntry(target->GetMessageMap(), WM_COMMAND, CN_COMMAND, m_nID) != nullptr);
}

// Runs the update handlers for one level of a menu. Submenus are not entered, so each popup needs
// a call of its own.
void AfxUpdateMenuCommands(CCmdTarget* target, HMENU menu)
{
    CMenu* wrapper = CMenu::FromHandle(menu);
    if (!target || !wrapper)
        return;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == MENU_ITEM_NONE || (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                                                MF_SEPARATOR))
            continue;
        CMenuCmdUI ui;
        ui.m_pMenu = wrapper;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        // FALSE leaves items whose command has no handler as they are, instead of greying them.
        ui.DoUpdate(target, FALSE);
    }
}
