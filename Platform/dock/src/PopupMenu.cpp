#include "Platform/dock/PopupMenu.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"

#include <map>
#include <string>

namespace
{
// Menu texts longer than this are cut, as the kit's buttons cut them.
constexpr int kMaxItemText = 260;

HMENU CopyPopup(HMENU from);

// The item at `position` of `from` appended to `to`; false when it cannot be read.
bool AppendItemCopy(HMENU to, HMENU from, int position)
{
    WCHAR text[kMaxItemText + 1] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
    info.dwTypeData = text;
    info.cch = kMaxItemText + 1;
    if (!GetMenuItemInfoW(from, static_cast<UINT>(position), TRUE, &info))
        return false;
    if (info.hSubMenu)
        info.hSubMenu = CopyPopup(info.hSubMenu);
    if (info.fType & MFT_SEPARATOR)
        info.fMask &= ~MIIM_STRING;
    return InsertMenuItemW(to, static_cast<UINT>(GetMenuItemCount(to)), TRUE, &info) != FALSE;
}

HMENU CopyPopup(HMENU from)
{
    HMENU copy = CreatePopupMenu();
    for (int i = 0; i < GetMenuItemCount(from); ++i)
        AppendItemCopy(copy, from, i);
    return copy;
}

// The menu images and the item pictures made of them (premultiplied 32-bit
// BGRA, the image's size), by image index. User-interface thread only.
HIMAGELIST g_menuImages = nullptr;
std::map<int, HBITMAP>& ItemPictures()
{
    static std::map<int, HBITMAP> pictures;
    return pictures;
}

HBITMAP ItemPicture(int image)
{
    if (!g_menuImages || image < 0 || image >= ImageList_GetImageCount(g_menuImages))
        return nullptr;
    if (auto made = ItemPictures().find(image); made != ItemPictures().end())
        return made->second;
    int width = 0, height = 0;
    if (!ImageList_GetIconSize(g_menuImages, &width, &height) || width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture)
        return nullptr;
    // Transparent, then the image over it.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    ImageList_Draw(g_menuImages, image, dc, 0, 0, ILD_TRANSPARENT);
    SelectObject(dc, old);
    DeleteDC(dc);
    ItemPictures()[image] = picture;
    return picture;
}

bool IsItemPicture(HBITMAP bitmap)
{
    for (const auto& [image, picture] : ItemPictures())
        if (picture == bitmap)
            return true;
    return false;
}
} // namespace

BOOL AppendMenuCopy(HMENU to, HMENU from)
{
    if (!IsMenu(to) || !IsMenu(from))
        return FALSE;
    const int count = GetMenuItemCount(from);
    for (int i = 0; i < count; ++i)
        AppendItemCopy(to, from, i);
    return TRUE;
}

// ---- the popup's buttons -------------------------------------------------------------------------

CBCGPPopupMenuBar::CBCGPPopupMenuBar(HMENU menu) : m_hMenu(menu) { Rebuild(); }

void CBCGPPopupMenuBar::Rebuild()
{
    m_buttons.clear();
    const int count = IsMenu(m_hMenu) ? GetMenuItemCount(m_hMenu) : 0;
    for (int i = 0; i < count; ++i)
    {
        const UINT state = GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        auto button = std::make_unique<CBCGPToolbarButton>();
        // A sub-menu item's state holds its count in the high byte.
        HMENU sub = GetSubMenu(m_hMenu, i);
        if (!sub && (state & MF_SEPARATOR))
            button->m_separator = true;
        else
        {
            const UINT id = GetMenuItemID(m_hMenu, i);
            button->m_nID = id;
            WCHAR text[kMaxItemText + 1] = {};
            GetMenuStringW(m_hMenu, static_cast<UINT>(i), text, kMaxItemText + 1, MF_BYPOSITION);
            button->m_strText = text;
            button->m_bText = TRUE;
            if (auto image = m_images.find(id); image != m_images.end())
                button->m_iImage = image->second;
            button->m_hMenu = sub; // borrowed: the Windows menu owns it
        }
        m_buttons.push_back(std::move(button));
    }
}

int CBCGPPopupMenuBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!m_buttons[i]->IsSeparator() && !m_buttons[i]->m_hMenu && m_buttons[i]->m_nID == id)
            return static_cast<int>(i);
    return -1;
}

CBCGPToolbarButton* CBCGPPopupMenuBar::GetButton(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_buttons[static_cast<size_t>(index)].get();
}

int CBCGPPopupMenuBar::GetImageOfCommand(UINT id) const
{
    const int index = CommandToIndex(id);
    return index < 0 ? -1 : m_buttons[static_cast<size_t>(index)]->m_iImage;
}

void CBCGPPopupMenuBar::SetMenuImages(HIMAGELIST images)
{
    if (images == g_menuImages)
        return;
    g_menuImages = images;
    // Pictures of another list would show the wrong images.
    for (const auto& [image, picture] : ItemPictures())
        DeleteObject(picture);
    ItemPictures().clear();
}

void CBCGPPopupMenuBar::ShowImages()
{
    for (int i = 0; i < GetCount() && IsMenu(m_hMenu); ++i)
    {
        const CBCGPToolbarButton& button = *m_buttons[static_cast<size_t>(i)];
        if (button.IsSeparator() || button.m_hMenu)
            continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        if (!GetMenuItemInfoW(m_hMenu, static_cast<UINT>(i), TRUE, &info))
            continue;
        HBITMAP wanted = button.m_bImage ? ItemPicture(button.m_iImage) : nullptr;
        if (!wanted && !IsItemPicture(info.hbmpItem))
            continue; // none of ours to take away
        if (wanted == info.hbmpItem)
            continue;
        info.hbmpItem = wanted;
        SetMenuItemInfoW(m_hMenu, static_cast<UINT>(i), TRUE, &info);
    }
}

BOOL CBCGPPopupMenuBar::ImportFromMenu(HMENU menu, BOOL /*showAllCommands*/)
{
    if (!IsMenu(menu) || !IsMenu(m_hMenu))
        return FALSE;
    // Images set since the last import go with their commands.
    for (const auto& button : m_buttons)
        if (!button->IsSeparator() && !button->m_hMenu)
        {
            if (button->m_iImage >= 0)
                m_images[button->m_nID] = button->m_iImage;
            else
                m_images.erase(button->m_nID);
        }
    if (menu != m_hMenu)
    {
        // The popup's own sub-menus go with their items; copies of the others come in.
        while (GetMenuItemCount(m_hMenu) > 0)
            DeleteMenu(m_hMenu, 0, MF_BYPOSITION);
        AppendMenuCopy(m_hMenu, menu);
    }
    Rebuild();
    return TRUE;
}

// ---- the popup -------------------------------------------------------------------------------------

CBCGPPopupMenu::CBCGPPopupMenu(HMENU menu) : m_bar(menu) {}

BOOL CBCGPPopupMenu::RemoveItem(int index)
{
    if (index < 0 || index >= m_bar.GetCount())
        return FALSE;
    if (!DeleteMenu(m_bar.m_hMenu, static_cast<UINT>(index), MF_BYPOSITION))
        return FALSE;
    m_bar.m_buttons.erase(m_bar.m_buttons.begin() + index);
    return TRUE;
}

void CBCGPPopupMenu::RemoveAllItems()
{
    if (IsMenu(m_bar.m_hMenu))
        while (GetMenuItemCount(m_bar.m_hMenu) > 0)
            DeleteMenu(m_bar.m_hMenu, 0, MF_BYPOSITION);
    m_bar.m_buttons.clear();
}
