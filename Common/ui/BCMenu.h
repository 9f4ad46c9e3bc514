// BCMenu: a menu whose items are all owner-drawn, so that every command can
// show an icon beside its text, painted in one of two looks: the flat XP
// style (icon bar, pale selection with a border, raised and faded icons) or
// the standard style (menu colour, 3D-framed icons, highlight fill).
//
//     BCMenu::SetDrawStyle(BCMENU_DRAWMODE_XP);
//     BCMenu menu;
//     menu.LoadMenu(IDR_EXPORT);                 // a menu template resource
//     menu.SetIconSize(16, 15);
//     menu.LoadToolbarIcons(IDR_EXPORT_TOOLBAR); // images of the same commands
//     CMenu* popup = menu.GetSubMenu(0);         // a BCMenu too
//     popup->TrackPopupMenu(TPM_RETURNCMD, x, y, owner);
//
// Every owned item has a record (BCMenuData) that is the system item's item
// data. A menu owns its records, their image lists and the BCMenu objects of
// the sub-menus it made (LoadMenu, AppendPopup); these are attached
// permanently to their handles, so the owner window's WM_DRAWITEM reaches
// them (AfxRouteMenuOwnerDraw). The owner routes WM_MEASUREITEM and
// WM_MENUCHAR of registered sub-menus (IsRegisteredSubMenu) to MeasureItem
// and FindMnemonicItem.
//
// Process-wide and unguarded (the user-interface thread's): the draw style,
// the icon cache shared by every menu (one image per command, so every menu
// showing a command shows the same icon) and the sub-menu registry.
#pragma once

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/Menu.h"

#include <memory>
#include <string>
#include <vector>

// Draw styles.
inline constexpr UINT BCMENU_DRAWMODE_ORIGINAL = 0; // the standard style
inline constexpr UINT BCMENU_DRAWMODE_XP = 1;

// Separator options of the by-text remove and delete.
inline constexpr int BCMENU_NONE = 0;
inline constexpr int BCMENU_HEAD = 1; // also the position before
inline constexpr int BCMENU_TAIL = 2; // also the position before
inline constexpr int BCMENU_BOTH = 3; // the position before, twice

// No icon (an icon source or an image index).
inline constexpr int BCMENU_NO_ICON = -1;

// One owned item.
class BCMenuData
{
public:
    BCMenuData() = default;
    BCMenuData(const BCMenuData&) = delete;
    BCMenuData& operator=(const BCMenuData&) = delete;

    // Null clears the text; the narrow form converts from the ANSI code page.
    void SetWideString(const WCHAR* text);
    void SetAnsiString(const char* text);
    // Null when the record has no text.
    const WCHAR* GetWideString() const { return m_hasText ? m_text.c_str() : nullptr; }
    const std::u16string& Text() const { return m_text; }

    int xoffset = BCMENU_NO_ICON;        // image index in the own image list
    int global_offset = BCMENU_NO_ICON;  // index in the process-wide image cache
    int reserved = 0;
    int menuIconNormal = BCMENU_NO_ICON; // icon source: resource number, 0 copied from a list, -1 none
    UINT nFlags = 0;                     // MF_* as registered (owner-draw always set)
    UINT_PTR nID = 0;                    // the command, or the sub-menu's handle for a pop-up
    int syncflag = 0;                    // set while matching the records to the system menu
    std::unique_ptr<CImageList> bitmap;  // the item's own images
    void* pContext = nullptr;

private:
    std::u16string m_text;
    bool m_hasText = false;
};

class BCMenu : public CMenu
{
public:
    BCMenu() = default;
    ~BCMenu() override;

    // ---- settings ----
    void SetIconSize(int width, int height);
    void SetIconBackground(COLORREF color);
    void ClearIconBackground();
    void SetDisabledImageStyle(BOOL dib) { m_disabledDib = dib; }
    BOOL GetDisabledImageStyle() const { return m_disabledDib; }
    // Check-mark images from two bitmap resources (both above 0).
    void SetCheckBitmaps(int unselected, int selected);

    // ---- building ----
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCWSTR name);
    BOOL DestroyMenu();

    BOOL AppendItem(const WCHAR* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int iconSource = BCMENU_NO_ICON);
    BOOL AppendItem(const char* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int iconSource = BCMENU_NO_ICON);
    BOOL AppendItem(UINT flags, UINT_PTR id, const WCHAR* text, int iconSource = BCMENU_NO_ICON)
    {
        return AppendItem(text, flags, id, iconSource);
    }
    BOOL AppendImageItem(const WCHAR* text, UINT flags, UINT_PTR id, CImageList* list, int index);
    BOOL AppendImageItem(const WCHAR* text, UINT flags, UINT_PTR id, CBitmap* bitmap);
    BOOL InsertItem(UINT position, const WCHAR* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0,
                    int iconSource = BCMENU_NO_ICON);
    BOOL InsertItem(UINT position, const char* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0,
                    int iconSource = BCMENU_NO_ICON);
    BOOL InsertItem(UINT position, UINT flags, UINT_PTR id, const WCHAR* text, int iconSource = BCMENU_NO_ICON)
    {
        return InsertItem(position, text, flags, id, iconSource);
    }
    BOOL InsertImageItem(UINT position, const WCHAR* text, UINT flags, UINT_PTR id, CImageList* list, int index);
    BOOL InsertImageItem(UINT position, const WCHAR* text, UINT flags, UINT_PTR id, CBitmap* bitmap);
    // A new empty pop-up appended to this menu, owned by it.
    BCMenu* AppendPopup(const WCHAR* text);
    BCMenu* AppendPopup(const char* text);

    // ---- changing ----
    BOOL ModifyItem(const WCHAR* text, UINT id = 0, int iconSource = BCMENU_NO_ICON);
    BOOL ModifyItem(const char* text, UINT id = 0, int iconSource = BCMENU_NO_ICON);
    BOOL ModifyImageItem(const WCHAR* text, UINT id, CImageList* list, int index);
    BOOL ModifyImageItem(const WCHAR* text, UINT id, CBitmap* bitmap);
    // A colour swatch as the item's icon; hatch -1 is solid, size 0 the icon size.
    BOOL ModifySwatchItem(const WCHAR* text, UINT id, COLORREF fill, COLORREF border, int hatch = -1,
                          SIZE size = SIZE{0, 0});
    BOOL ModifyItemByText(const WCHAR* newText, const WCHAR* oldText, int iconSource = BCMENU_NO_ICON);
    BOOL SetItemText(UINT item, const WCHAR* text, UINT flags = MF_BYPOSITION);
    BOOL GetItemText(UINT item, std::u16string& text, UINT flags = MF_BYPOSITION);

    // ---- removing ----
    BOOL RemoveItem(UINT item, UINT flags = MF_BYPOSITION);
    BOOL DeleteItem(UINT item, UINT flags = MF_BYPOSITION);
    // The record index of `text`, or -1; with a separator option the
    // positions before it go as well.
    int RemoveItem(const WCHAR* text, int separatorOption);
    int DeleteItem(const WCHAR* text, int separatorOption);

    // ---- finding ----
    BCMenu* FindCommand(UINT_PTR command, int& position);
    BCMenu* FindNextCommand(UINT_PTR command, int& position, std::vector<BCMenu*>& menus, std::vector<int>& positions);
    BCMenuData* FindItem(UINT_PTR command);
    BCMenuData* FindItemByText(const WCHAR* text);
    BCMenu* GetSubMenuByText(const WCHAR* text);
    CMenu* GetSubMenuByCaption(const WCHAR* name);
    int GetItemPosition(const WCHAR* text);
    int GetMenuStart();

    // ---- toolbar icons ----
    BOOL LoadToolbarIcons(UINT toolbar);
    BOOL LoadToolbarIcons(const UINT* toolbars, int count);
    // The images of a live toolbar control's buttons from bitmap resource `bitmap`.
    void AddToolbarIcons(HWND toolbar, UINT bitmap);

    // ---- process-wide ----
    static BOOL IsRegisteredSubMenu(HMENU menu);
    static BOOL IsRegisteredSubMenu(const CMenu* menu) { return menu && IsRegisteredSubMenu(menu->m_hMenu); }
    static LRESULT FindMnemonicItem(UINT character, UINT flags, CMenu* menu);
    static void Synchronize(CMenu* menu);
    static void SetDrawStyle(UINT style);
    static UINT GetDrawStyle();
    static BOOL UsesXPStyle();
    static BOOL SelectsDisabledItems();
    static BOOL IsLunaTheme();
    static BOOL IsClassicTheme();
    static BOOL HasNewShell();
    static int GetOSClass();
    // The class of a system version (platform id, major, minor; `known` false
    // when the version query failed).
    static int OSClassOf(DWORD platformId, DWORD major, DWORD minor, bool known);

    // ---- icons ----
    BOOL IconToBitmap(CDC* dc, CImageList* list, int index, CBitmap& bitmap);
    int AddImageToList(CImageList& list, int resource);
    BOOL CopyImageToList(CImageList* source, int index, CImageList& created);
    int AddToGlobalImages(CImageList* list, int index, UINT_PTR command);
    static int FindGlobalImage(UINT_PTR command);
    static BOOL IsGlobalImage3D(int index);
    BOOL GetToolbarImageIndex(UINT_PTR command, UINT toolbar, int& index);
    void MakeFadedImage(CBitmap& bitmap);
    void MakeShadowImage(CBitmap& bitmap);
    static HBITMAP LoadSysColorBitmap(int resource);
    // The process-wide image cache and its commands (tests).
    static CImageList* GetGlobalImages();
    static const std::vector<UINT_PTR>& GetGlobalImageCommands();

    // ---- drawing ----
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void DrawStandardItem(LPDRAWITEMSTRUCT dis);
    void DrawXPItem(LPDRAWITEMSTRUCT dis);
    static void DrawCheckMark(CDC* dc, int x, int y, COLORREF color);
    static void DrawRadioDot(CDC* dc, int x, int y, COLORREF color);
    void DrawStandardCheckBox(CDC* dc, CRect rect, BOOL selected, BOOL radio);
    void DrawXPCheckBox(CDC* dc, CRect rect, BOOL radio, COLORREF color);
    void DrawDisabledImage(CDC* dc, int x, int y, int width, int height, CBitmap& source, int sx, int sy,
                           COLORREF background);
    void DrawDisabledImageDib(CDC* dc, int x, int y, int width, int height, CBitmap& source, int sx, int sy,
                              COLORREF background);
    static COLORREF LightenColor(COLORREF color, double factor);
    static COLORREF DarkenColor(COLORREF color, double factor);

    // ---- the records (tests and owners) ----
    int GetRecordCount() const { return static_cast<int>(m_MenuList.size()); }
    BCMenuData* GetRecord(int index) const;
    int GetIconWidth() const { return m_iconX; }
    int GetIconHeight() const { return m_iconY; }
    const std::vector<HMENU>& GetSubMenuHandles() const { return m_SubMenus; }
    // The pop-up at `position` as a BCMenu, null when it is none.
    BCMenu* GetBCSubMenu(int position) const;
    // Every record's sync mark to `value`.
    void SetSyncMarks(int value);
    // Pads each record's label before its tab to the widest label.
    void AlignAccelerators();

private:
    struct Drawing;
    void MakeTopLevelPlain();
    void SynchronizeRecords();
    BCMenuData* NewRecord(const WCHAR* text, UINT flags, UINT_PTR id, int iconSource);
    int IconFromSource(UINT_PTR id, int iconSource, int keep);
    void RegisterPopup(UINT flags, UINT_PTR id);
    BCMenu* AdoptPopup(HMENU handle);
    void RemoveRecordOf(UINT_PTR command, bool fromEnd);
    BOOL TakeOut(UINT item, UINT flags, bool destroy);
    int TakeOutByText(const WCHAR* text, int separatorOption, bool destroy);
    BOOL ModifyOccurrences(const WCHAR* text, UINT id, const std::function<void(BCMenuData&)>& setIcon);
    void DrawText(CDC& dc, const CRect& rect, const BCMenuData& record, COLORREF color, bool embossed,
                  COLORREF highlightCopy);
    COLORREF TransparentColor() const;
    void AddVariants(CImageList& list);
    BCMenuData* RecordAt(UINT item, UINT flags);
    void ListOfBitmap(CBitmap& bitmap, CImageList& list);

    std::vector<std::unique_ptr<BCMenuData>> m_MenuList; // by system position
    std::vector<HMENU> m_SubMenus;
    std::vector<std::unique_ptr<BCMenu>> m_ownedSubMenus; // made by LoadMenu and AppendPopup
    int m_iconX = 16;
    int m_iconY = 15;
    COLORREF m_bitmapBackground = 0;
    BOOL m_bitmapBackgroundFlag = FALSE;
    BOOL m_disabledDib = FALSE;
    CImageList* checkmaps = nullptr; // owned unless checkmapsshare
    BOOL checkmapsshare = FALSE;
    int m_selectcheck = -1;
    int m_unselectcheck = -1;
    BOOL m_loadmenu = FALSE;
};

// The toolbar resource a BCMenu reads its icons from, for one call.
class BCMenuToolBar
{
public:
    BCMenuToolBar() = default;
    BOOL LoadToolBar(LPCWSTR name);
    BOOL LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCEW(id)); }
    void GetImageSize(int& width, int& height) const
    {
        width = m_iconX;
        height = m_iconY;
    }
    const std::vector<UINT>& Commands() const { return m_commands; }
    // The image number of button `index` (buttons after separators count on).
    int ImageOfButton(int index) const;
    // The toolbar's bitmap (the resource of the same name), owned by the caller.
    HBITMAP LoadBitmap() const;

private:
    int m_iconX = 0;
    int m_iconY = 0;
    std::vector<UINT> m_commands;
    LPCWSTR m_name = nullptr;
    HINSTANCE m_module = nullptr;
};

// An off-screen DC over a rectangle of a target DC, in the target's
// coordinates; destroying it copies the rectangle to the target. A printing
// target is drawn on directly.
class BCMenuMemDC : public CDC
{
public:
    BCMenuMemDC(CDC* target, const CRect& rect);
    ~BCMenuMemDC() override;
    BCMenuMemDC(const BCMenuMemDC&) = delete;
    BCMenuMemDC& operator=(const BCMenuMemDC&) = delete;

private:
    CBitmap m_bitmap;
    HGDIOBJ m_oldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};
