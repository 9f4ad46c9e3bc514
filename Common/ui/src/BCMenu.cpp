// The owner-drawn button menu.

#include "Common/ui/BCMenu.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <set>

namespace
{
UINT drawMode = BCMENU_DRAWMODE_ORIGINAL;
std::set<HMENU>& OwnMenus()
{
    static std::set<HMENU> menus;
    return menus;
}

// Room around an item's image and text.
constexpr int kGap = 4;

WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

// The letter after the first single '&', 0 for none.
WCHAR MnemonicOf(const std::u16string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&')
        {
            if (text[i + 1] != u'&')
                return text[i + 1];
            ++i;
        }
    return 0;
}
} // namespace

BCMenu::~BCMenu() { DestroyMenu(); }

void BCMenu::SetMenuDrawMode(UINT mode) { drawMode = mode; }
UINT BCMenu::GetMenuDrawMode() { return drawMode; }
void BCMenu::SetIconSize(int width, int height)
{
    m_iconWidth = width;
    m_iconHeight = height;
}
void BCMenu::SetBitmapBackground(COLORREF color) { m_bitmapBackground = color; }

BOOL BCMenu::IsMenu(HMENU menu) { return menu && OwnMenus().count(menu) ? TRUE : FALSE; }

BOOL BCMenu::LoadMenu(UINT id)
{
    DestroyMenu();
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!menu)
        return FALSE;
    Attach(menu);
    TakeOver(menu);
    return TRUE;
}

// Makes every item of the menu owner-drawn and wraps its pop-ups.
void BCMenu::TakeOver(HMENU menu)
{
    OwnMenus().insert(menu);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        WCHAR text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR))
            continue;
        auto item = std::make_unique<Item>();
        item->text = text;
        item->id = info.wID;
        item->popup = info.hSubMenu != nullptr;
        MENUITEMINFOW owner{};
        owner.cbSize = sizeof owner;
        owner.fMask = MIIM_FTYPE | MIIM_DATA;
        owner.fType = (info.fType & ~MFT_STRING) | MFT_OWNERDRAW;
        owner.dwItemData = reinterpret_cast<ULONG_PTR>(item.get());
        ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &owner);
        m_items.push_back(std::move(item));
        if (info.hSubMenu)
        {
            auto popup = std::make_unique<BCMenu>();
            popup->m_parent = this;
            popup->Attach(info.hSubMenu);
            popup->TakeOver(info.hSubMenu);
            m_popups.push_back(std::move(popup));
        }
    }
}

void BCMenu::Clear()
{
    for (auto& p : m_popups)
    {
        p->Clear();
        OwnMenus().erase(p->m_hMenu);
        p->Detach(); // the parent destroys the whole menu
    }
    m_popups.clear();
    m_items.clear();
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = nullptr;
}

BOOL BCMenu::DestroyMenu()
{
    Clear();
    if (m_hMenu)
        OwnMenus().erase(m_hMenu);
    return CMenu::DestroyMenu();
}

BCMenu* BCMenu::GetSubMenu(int position) const
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    for (auto& p : m_popups)
        if (p->m_hMenu == sub)
            return p.get();
    return nullptr;
}

BOOL BCMenu::LoadToolbar(UINT id)
{
    HINSTANCE module = AfxGetResourceHandle();
    win::ToolbarTemplate toolbar;
    if (!win::LoadToolbarTemplate(module, MAKEINTRESOURCEW(id), toolbar))
        return FALSE;
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!bitmap)
        return FALSE;
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = ImageList_Create(m_iconWidth, m_iconHeight, ILC_COLOR32 | ILC_MASK, 0, 4);
    ImageList_AddMasked(m_images, bitmap, m_bitmapBackground);
    DeleteObject(bitmap);
    // The buttons' images in order; separators have none.
    int image = 0;
    for (UINT command : toolbar.commands)
    {
        if (!command)
            continue;
        std::vector<BCMenu*> menus{this};
        for (std::size_t m = 0; m < menus.size(); ++m)
        {
            for (auto& item : menus[m]->m_items)
                if (!item->popup && item->id == command)
                    item->image = image;
            for (auto& p : menus[m]->m_popups)
                menus.push_back(p.get());
        }
        ++image;
    }
    return TRUE;
}

int BCMenu::ImageOf(UINT command) const
{
    for (auto& item : m_items)
        if (!item->popup && item->id == command)
            return item->image;
    for (auto& p : m_popups)
        if (int image = p->ImageOf(command); image >= 0)
            return image;
    return -1;
}

void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    auto* item = reinterpret_cast<Item*>(mis->itemData);
    if (!item)
        return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, item->text.c_str(), static_cast<int>(item->text.size()), &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    mis->itemWidth = static_cast<UINT>(m_iconWidth + 3 * kGap + (r.right - r.left) + 2 * kGap);
    mis->itemHeight = static_cast<UINT>(std::max(m_iconHeight + kGap, static_cast<int>(r.bottom - r.top) + kGap));
}

void BCMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    auto* item = reinterpret_cast<Item*>(dis->itemData);
    if (!item)
        return;
    // The menu the button loaded holds the images of its whole tree.
    const BCMenu* root = this;
    while (root->m_parent)
        root = root->m_parent;
    HDC dc = dis->hDC;
    const RECT& r = dis->rcItem;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const int iconColumn = m_iconWidth + 2 * kGap;
    HBRUSH menuBrush = GetSysColorBrush(COLOR_MENU);
    FillRect(dc, &r, menuBrush);
    if (drawMode == BCMENU_DRAWMODE_XP)
    {
        RECT column{r.left, r.top, r.left + iconColumn, r.bottom};
        FillRect(dc, &column, GetSysColorBrush(COLOR_3DFACE));
    }
    if (selected && !disabled)
    {
        RECT hot = r;
        FillRect(dc, &hot, GetSysColorBrush(COLOR_HIGHLIGHT));
        if (drawMode == BCMENU_DRAWMODE_XP)
            FrameRect(dc, &hot, GetSysColorBrush(COLOR_HOTLIGHT));
    }
    if (item->image >= 0 && root->m_images)
    {
        const int x = r.left + kGap, y = r.top + (r.bottom - r.top - m_iconHeight) / 2;
        if (disabled)
        {
            HICON icon = ImageList_GetIcon(root->m_images, item->image, ILD_NORMAL);
            DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, m_iconWidth, m_iconHeight,
                       DST_ICON | DSS_DISABLED);
            DestroyIcon(icon);
        }
        else
            ImageList_Draw(root->m_images, item->image, dc, x, y, ILD_TRANSPARENT);
    }
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    RECT text{r.left + iconColumn + kGap, r.top, r.right - kGap, r.bottom};
    const std::u16string& t = item->text;
    const auto tab = t.find(u'\t');
    DrawTextW(dc, t.c_str(), static_cast<int>(tab == std::u16string::npos ? t.size() : tab), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab != std::u16string::npos)
        DrawTextW(dc, t.c_str() + tab + 1, static_cast<int>(t.size() - tab - 1), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    SelectObject(dc, oldFont);
}

LRESULT BCMenu::FindKeyboardShortcut(UINT nChar, UINT, CMenu* pMenu)
{
    auto* menu = pMenu ? dynamic_cast<BCMenu*>(CMenu::FromHandlePermanent(pMenu->m_hMenu)) : nullptr;
    if (!menu)
        return 0;
    const int count = ::GetMenuItemCount(menu->m_hMenu);
    for (int i = 0; i < count; ++i)
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        if (!::GetMenuItemInfoW(menu->m_hMenu, static_cast<UINT>(i), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
            continue;
        auto* item = reinterpret_cast<Item*>(info.dwItemData);
        if (item && Lower(MnemonicOf(item->text)) == Lower(static_cast<WCHAR>(nChar)))
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return 0;
}
