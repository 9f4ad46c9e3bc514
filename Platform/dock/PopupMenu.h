// CBCGPPopupMenu and CBCGPPopupMenuBar: the kit's view of a popup menu about
// to open (a drop-down of the menu bar, a sub-menu or a context menu), handed
// to the frame's OnShowPopupMenu so that the program fills, trims or
// decorates it before it shows.
//
// The popup shows the items of its Windows menu; its menu bar holds one
// button per item (command id, text, image) in the same order. Changes made
// through the kit (RemoveItem, RemoveAllItems, ImportFromMenu) change the
// Windows menu as well, so what the menu loop shows is what the buttons say:
//
//     void CMyFrame::OnInitMenuPopup(HMENU menu)
//     {
//         CBCGPPopupMenu popup(menu);
//         if (popup.GetMenuBar()->CommandToIndex(ID_PLACEHOLDER) >= 0)
//         {
//             HMENU filled = BuildItems();
//             popup.RemoveAllItems();
//             popup.GetMenuBar()->ImportFromMenu(filled); // copies the items
//             DestroyMenu(filled);
//         }
//     }
//
// A button's image (SetImage) stays with its command across imports. The
// images index the program's menu images (SetMenuImages); ShowImages, once the
// popup is filled, gives each item whose button shows one that picture as its
// item bitmap, which the menu loop draws in the check column:
//
//     CBCGPPopupMenuBar::SetMenuImages(images);   // once
//     ...
//     popup.GetMenuBar()->ShowImages();           // after filling
//
// User-interface thread only.
#pragma once

#include "Platform/dock/ToolBar.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"

#include <map>
#include <memory>
#include <vector>

class CBCGPPopupMenuBar
{
public:
    explicit CBCGPPopupMenuBar(HMENU menu);
    CBCGPPopupMenuBar(const CBCGPPopupMenuBar&) = delete;
    CBCGPPopupMenuBar& operator=(const CBCGPPopupMenuBar&) = delete;

    // The index of the first button with the command id, -1 when none
    // (sub-menu items have none: their id is -1).
    int CommandToIndex(UINT id) const;
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    // The button at an index, null outside 0..GetCount()-1.
    CBCGPToolbarButton* GetButton(int index) const;
    // Replaces the items with copies of `menu`'s (sub-menus copied whole);
    // with the popup's own menu, takes its items as they now are (after
    // Windows menu calls changed them). Every command shows (the kit's
    // "recently used" hiding is not kept). FALSE for no menu.
    BOOL ImportFromMenu(HMENU menu, BOOL showAllCommands = TRUE);
    HMENU GetHMenu() const { return m_hMenu; }

    // The image a command's button shows (-1: none).
    int GetImageOfCommand(UINT id) const;

    // The program's menu images, which the buttons' images index (null:
    // none are shown). Not owned; it outlives every menu.
    static void SetMenuImages(HIMAGELIST images);
    // Each command item whose button shows an image (m_bImage and an index
    // of the menu images) gets that picture as its item bitmap; an item whose
    // button shows none loses a picture it had from here (pictures set by
    // others stay). The pictures are made once per image and kept.
    void ShowImages();

private:
    friend class CBCGPPopupMenu;
    // The buttons again from the Windows menu, images by command.
    void Rebuild();

    HMENU m_hMenu = nullptr;
    std::vector<std::unique_ptr<CBCGPToolbarButton>> m_buttons;
    std::map<UINT, int> m_images; // command id → image set on its button
};

class CBCGPPopupMenu
{
public:
    // The popup over its Windows menu (not owned: the menu loop shows it).
    explicit CBCGPPopupMenu(HMENU menu);
    CBCGPPopupMenu(const CBCGPPopupMenu&) = delete;
    CBCGPPopupMenu& operator=(const CBCGPPopupMenu&) = delete;

    CBCGPPopupMenuBar* GetMenuBar() { return &m_bar; }
    HMENU GetHMenu() const { return m_bar.GetHMenu(); }
    // Removes the item at an index (its sub-menu destroyed); FALSE outside the items.
    BOOL RemoveItem(int index);
    // Removes every item.
    void RemoveAllItems();

private:
    CBCGPPopupMenuBar m_bar;
};

// Copies the items of `from` to the end of `to`: type, state, id, text and
// sub-menus (copied whole). FALSE when either is not a menu.
BOOL AppendMenuCopy(HMENU to, HMENU from);
