// BCMenu: records, building, finding, removing, icons and the process-wide
// state. The painting is in BCMenuDraw.cpp.

#include "Common/ui/BCMenu.h"

#include "Common/foundation/SysVersion.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Toolbar.h"

#include "BCMenuSupport.h"

#include <algorithm>
#include <cwctype>

namespace bcmenu
{
// The one state the menus of the process share: the icon cache with its commands, the registry of
// popup handles, the draw styles and the theme answer. A local static is built at the first call,
// so a menu made during static initialisation already finds it ready.
Shared& State()
{
    static Shared shared;
    return shared;
}

// Converts in two passes: the first call measures, the second fills. The length of -1 counts the
// terminator, so "Open" gives n = 5 and the result is cut back to 4. `ok` tells a null or
// unconvertible text from an empty one, which gives n = 1, an empty string and true.
std::u16string FromAnsi(const char* text, bool& ok)
{
    ok = false;
    if (!text)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n) <= 0)
        return {};
    out.resize(static_cast<std::size_t>(n - 1));
    ok = true;
    return out;
}

// The window whose DC serves for measuring and drawing. The desktop stands in while the
// application has no main window, so menus can be built before one exists.
HWND DeviceWindow()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        return app->m_pMainWnd->m_hWnd;
    return GetDesktopWindow();
}

// The caller owns the font and deletes it. On null, AlignAccelerators measures with the font
// already selected in its DC.
HFONT CreateMenuFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kMetricsSize;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kMetricsSize, &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMenuFont);
}

// Looks in the MFC resource module first and in the program's own module second. When neither
// holds the resource the first module comes back all the same, so the failure shows in the
// caller's own load.
HINSTANCE ModuleFor(LPCWSTR name, LPCWSTR type)
{
    HINSTANCE module = AfxGetResourceHandle();
    if (module && FindResourceW(module, name, type))
        return module;
    HINSTANCE program = win::GetDefaultResourceModule();
    if (program && FindResourceW(program, name, type))
        return program;
    return module;
}
} // namespace bcmenu

using bcmenu::State;

namespace
{
// A narrow text as the wide text the other form takes (null when null or
// not convertible).
struct Narrow
{
    // The conversion runs in the constructor body, after both members are initialised. In the
    // initialiser list it would run before `ok` gets its default, since `wide` is declared first,
    // and that default would wipe the result.
    explicit Narrow(const char* text) { wide = bcmenu::FromAnsi(text, ok); }
    // The pointer belongs to this object, so the Narrow must outlive the call that is given it.
    const WCHAR* get() const { return ok ? wide.c_str() : nullptr; }
    std::u16string wide;
    bool ok = false;
};

// A record's nID holds either a command or a popup's handle, as in the Win32 menu calls. This
// tells the two apart before a cast back to HMENU.
bool IsPopupHandle(UINT_PTR id) { return id && ::IsMenu(reinterpret_cast<HMENU>(id)); }

// Looks only at MFC's permanent handle map, so no temporary wrapper is made. Null results for a
// null handle, for a handle no object is attached to and for a menu that is a plain CMenu.
BCMenu* AsBCMenu(HMENU handle)
{
    return handle ? dynamic_cast<BCMenu*>(CMenu::FromHandlePermanent(handle)) : nullptr;
}

// The system string of a position (at most 1024 characters).
std::u16string MenuString(HMENU menu, int position)
{
    constexpr int kLongest = 1024;
    // Zeroed, so a position without a string yields an empty text. GetMenuStart and
    // SynchronizeRecords rely on that to recognise items whose caption the system does not hold.
    WCHAR buffer[kLongest + 1] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), buffer, kLongest, MF_BYPOSITION);
    return buffer;
}

std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        c = static_cast<WCHAR>(std::towlower(c));
    return s;
}

void EraseHandle(std::vector<HMENU>& list, HMENU handle)
{
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

// An image list of the icon size: the device's colour depth plus a mask.
bool CreateIconList(CImageList& list, int width, int height, int initial = 1)
{
    list.DeleteImageList();
    return list.Create(width, height, ILC_COLOR32 | ILC_MASK, initial, 1) != FALSE;
}
} // namespace

// ---- BCMenuData ---------------------------------------------------------------------------------------------------

void BCMenuData::SetWideString(const WCHAR* text)
{
    // A null text and an empty one both leave m_text empty, so m_hasText is what keeps them apart.
    // Searches by text test for a null string first, so that a record without text does not match
    // an empty one.
    m_hasText = text != nullptr;
    m_text = text ? text : u"";
}

void BCMenuData::SetAnsiString(const char* text)
{
    // A text that is null or cannot be converted reaches SetWideString as null and leaves the
    // record without text.
    Narrow n(text);
    SetWideString(n.get());
}

// ---- process-wide state -------------------------------------------------------------------------------------------

int BCMenu::OSClassOf(DWORD platformId, DWORD major, DWORD minor, bool known)
{
    // The values are identifiers and do not follow the order of the releases. IsLunaTheme compares
    // with 7 and HasNewShell with 1, so renumbering them here changes both.
    enum OSClass
    {
        kWin32s = 0,
        kNewerNT = 1, // NT 3.x, Server 2003, Vista, 7 and later
        kWin95 = 2,
        kWin98 = 3,
        kWinMe = 4,
        kNT4 = 5,
        kWin2000 = 6,
        kWinXP = 7,
    };
    struct Release
    {
        DWORD platform, major, minor;
        OSClass osClass;
    };
    // Matched exactly on platform, major and minor. NT 5.1 finds kWinXP, while NT 5.2 finds no row
    // and ends as kNewerNT.
    static constexpr Release kNamed[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, kWin98}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, kWinMe},
        {VER_PLATFORM_WIN32_NT, 4, 0, kNT4},         {VER_PLATFORM_WIN32_NT, 5, 0, kWin2000},
        {VER_PLATFORM_WIN32_NT, 5, 1, kWinXP},
    };
    const bool nt = platformId == VER_PLATFORM_WIN32_NT;
    // An unknown release (`known` false) cannot be judged by its major number, so only the
    // platform counts then: Win32s gives 0, other non-NT platforms fall through to kWin95 and NT
    // to kNewerNT.
    if (!nt && (platformId == VER_PLATFORM_WIN32s || (known && major < 4)))
        return kWin32s;
    if (known)
        for (const auto& r : kNamed)
            if (r.platform == platformId && r.major == major && r.minor == minor)
                return r.osClass;
    return nt ? kNewerNT : kWin95;
}

int BCMenu::GetOSClass()
{
    // Worked out at the first call and kept, as the release cannot change while the process runs.
    static const int osClass = [] {
        // The release as the version tests report it.
        DWORD major = 0, minor = 0;
        // The candidates ascend and the last one passed wins. Version 5.1 passes 3, 4 and 5, so
        // major is 5; of the minors below it passes 1 alone, and OSClassOf gets 5 and 1. If no
        // major passes, it stays 0 and the release is reported as unknown.
        for (DWORD m : {3u, 4u, 5u, 6u, 10u})
            if (IsOSVersionAtLeast(m, 0))
                major = m;
        // Needs the major found above, since each test is made for that major. Version 4.10 passes
        // 1, 2, 3 and 10 but not 90, so minor ends as 10. A minor of 0 passes none and keeps the
        // initial value.
        for (DWORD n : {1u, 2u, 3u, 10u, 90u})
            if (IsOSVersionAtLeast(major, n))
                minor = n;
        return OSClassOf(GetPlatformId(), major, minor, major != 0);
    }();
    return osClass;
}

// The answer is kept in the shared state: negative means not read yet, 0 no, 1 yes. Later calls do
// not go back to the registry, so a theme changed while the program runs is not noticed here.
BOOL BCMenu::IsClassicTheme()
{
    auto& s = State();
    if (s.classicTheme < 0)
    {
        // Set before the registry is touched, so a missing key, a failed read or a value of
        // another type is remembered as "not classic" and not tried again.
        s.classicTheme = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Plus!\\Themes\\Current", 0, KEY_READ, &key) ==
            ERROR_SUCCESS)
        {
            constexpr DWORD kLongest = 260; // bytes
            // One character more than the query may fill. 260 bytes are 130 characters and the
            // array has 131, so the last one stays zero and the text is terminated even when the
            // stored value is not.
            WCHAR value[kLongest / sizeof(WCHAR) + 1] = {};
            DWORD size = kLongest;
            DWORD type = 0;
            if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
            {
                // Only the end of the path is compared, in lower case, so the folder and the
                // spelling do not matter. The size test comes first because a name shorter than
                // the tail would make the subtraction wrap around.
                const std::u16string name = Lower(value);
                const std::u16string tail = u"windows classic.theme";
                s.classicTheme = name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(),
                                                                            tail) == 0;
            }
            RegCloseKey(key);
        }
    }
    return s.classicTheme == 1;
}

// True for class 7 alone, which is NT 5.1, and only without the classic theme. On other systems
// GetDrawStyle therefore takes styleOther.
BOOL BCMenu::IsLunaTheme() { return GetOSClass() == 7 && !IsClassicTheme(); }
BOOL BCMenu::HasNewShell() { return GetOSClass() > 1; }

// Sets both styles, so the result of GetDrawStyle no longer depends on the theme after this call.
void BCMenu::SetDrawStyle(UINT style)
{
    State().styleLuna = style;
    State().styleOther = style;
}

UINT BCMenu::GetDrawStyle() { return IsLunaTheme() ? State().styleLuna : State().styleOther; }
BOOL BCMenu::UsesXPStyle() { return GetDrawStyle() == BCMENU_DRAWMODE_XP; }
BOOL BCMenu::SelectsDisabledItems()
{
    return UsesXPStyle() ? State().xpSelectsDisabled : State().standardSelectsDisabled;
}

// The registry holds the popup handles that were added to menus with MF_POPUP. RegisterPopup and
// InsertItem put them in, DestroyMenu and TakeOut take them out. A null handle is not looked up.
BOOL BCMenu::IsRegisteredSubMenu(HMENU menu)
{
    const auto& r = State().registry;
    return menu && std::find(r.begin(), r.end(), menu) != r.end();
}

// Null until AddToGlobalImages has stored the first icon.
CImageList* BCMenu::GetGlobalImages() { return State().cache.get(); }
// Runs parallel to the images: entry i is the command that image i belongs to. With 3D icons a
// command fills three entries in a row.
const std::vector<UINT_PTR>& BCMenu::GetGlobalImageCommands() { return State().cacheCommands; }

// ---- settings -------------------------------------------------------------------------------------------------------

BCMenu::~BCMenu() { DestroyMenu(); }

// Applies to lists made from now on. The shared cache keeps the size it was created with, and
// records keep the lists they already own.
void BCMenu::SetIconSize(int width, int height)
{
    m_iconX = width;
    m_iconY = height;
}

void BCMenu::SetIconBackground(COLORREF color)
{
    m_bitmapBackground = color;
    m_bitmapBackgroundFlag = TRUE;
}

void BCMenu::ClearIconBackground() { m_bitmapBackgroundFlag = FALSE; }

// A list of the icon size holding `bitmap`, masked by the transparent colour.
void BCMenu::ListOfBitmap(CBitmap& bitmap, CImageList& list)
{
    CreateIconList(list, m_iconX, m_iconY);
    list.Add(&bitmap, TransparentColor());
}

COLORREF BCMenu::TransparentColor() const
{
    return m_bitmapBackgroundFlag ? m_bitmapBackground : GetSysColor(COLOR_3DFACE);
}

void BCMenu::SetCheckBitmaps(int unselected, int selected)
{
    // An id that is not positive leaves the present check marks as they are.
    if (unselected <= 0 || selected <= 0)
        return;
    m_selectcheck = selected;
    m_unselectcheck = unselected;
    // A shared list belongs to the menu that made it, so it is only let go here. The new list is
    // this menu's own, hence the flag reset below.
    if (checkmaps && !checkmapsshare)
        delete checkmaps;
    checkmaps = new CImageList;
    checkmapsshare = FALSE;
    checkmaps->Create(m_iconX, m_iconY, ILC_MASK, 2, 1);
    // Only the two pictures: no faded or shadow variants in this list.
    const COLORREF mask = TransparentColor();
    bool ok = true;
    // The order fixes the image numbers: unselected becomes image 0 and selected image 1.
    for (int resource : {unselected, selected})
    {
        // LoadSysColorBitmap gives null for a picture that is not 16-colour as well as for a
        // missing one, so the plain load has to be tried before the resource counts as failed.
        HBITMAP bitmap = LoadSysColorBitmap(resource);
        if (!bitmap)
            bitmap = LoadBitmapW(bcmenu::ModuleFor(MAKEINTRESOURCEW(resource), RT_BITMAP), MAKEINTRESOURCEW(resource));
        if (!bitmap || ImageList_AddMasked(*checkmaps, bitmap, mask) < 0)
            ok = false;
        // The image list keeps its own copy of the pixels, so the bitmap is freed whether or not
        // it was added.
        if (bitmap)
            DeleteObject(bitmap);
    }
    // Both pictures or none: with one missing, an index into the list could name the wrong picture
    // or no picture at all.
    if (!ok)
    {
        delete checkmaps;
        checkmaps = nullptr;
    }
}

// Null for an index outside the list, so callers may pass a position straight from a search or
// from the system menu, -1 included.
BCMenuData* BCMenu::GetRecord(int index) const
{
    return index >= 0 && index < GetRecordCount() ? m_MenuList[static_cast<std::size_t>(index)].get() : nullptr;
}

// Null both for a position without a popup and for a popup that is not a BCMenu.
BCMenu* BCMenu::GetBCSubMenu(int position) const { return AsBCMenu(::GetSubMenu(m_hMenu, position)); }

void BCMenu::SetSyncMarks(int value)
{
    for (auto& r : m_MenuList)
        r->syncflag = value;
}

// ---- loading and destroying ---------------------------------------------------------------------------------------

BOOL BCMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEW(id)); }

// Replaces the whole menu with a template from the resources: it builds the tree of owner-drawn
// items, then turns the top level back into plain strings that the system draws.
BOOL BCMenu::LoadMenu(LPCWSTR name)
{
    std::vector<win::MenuItemTemplate> items;
    HINSTANCE module = bcmenu::ModuleFor(name, RT_MENU);
    if (!win::LoadMenuTemplate(module, name, items))
        return FALSE;
    // Comes after the template has been read, so a missing resource leaves the present menu
    // untouched. It also resets m_loadmenu, which keeps AppendItem from making items plain while
    // the tree is being filled.
    DestroyMenu();
    HMENU bar = ::CreateMenu();
    if (!bar || !Attach(bar))
        return FALSE;
    // Each menu's items in order; a pop-up's own items before the next item
    // of its parent, and each menu's accelerators aligned once it is full.
    struct Builder
    {
        static void Fill(BCMenu& menu, const std::vector<win::MenuItemTemplate>& items)
        {
            for (const auto& t : items)
            {
                const UINT flags = t.flags;
                if (flags & MF_POPUP)
                {
                    BCMenu* sub = menu.AdoptPopup(::CreatePopupMenu());
                    // The popup is attached while still empty. Its handle does not change, so the
                    // items that the recursion adds next appear under this entry.
                    menu.AppendItem(t.text.c_str(), flags, reinterpret_cast<UINT_PTR>(sub->m_hMenu), BCMENU_NO_ICON);
                    Fill(*sub, t.items);
                }
                else
                    menu.AppendItem(t.text.c_str(), flags, (flags & MF_SEPARATOR) ? 0 : t.id, BCMENU_NO_ICON);
            }
            // Has to wait for the last item, because the width of the widest label is only known
            // then.
            menu.AlignAccelerators();
        }
    };
    Builder::Fill(*this, items);
    // The menu bar's own items stay plain.
    const int count = ::GetMenuItemCount(m_hMenu);
    // Records and system items correspond by index here, as Fill has just appended one of each per
    // entry. The records stay even though the items become plain, since the text searches and
    // GetMenuStart read them.
    for (int i = 0; i < count && i < GetRecordCount(); ++i)
    {
        BCMenuData* record = GetRecord(i);
        if (HMENU sub = ::GetSubMenu(m_hMenu, i))
        {
            record->nFlags = MF_BYPOSITION | MF_POPUP;
            ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING,
                          reinterpret_cast<UINT_PTR>(sub), record->Text().c_str());
        }
        else
            ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, record->nID,
                          record->Text().c_str());
    }
    // Set once the top level is finished. From here on AppendItem and InsertItem call
    // MakeTopLevelPlain for later additions, and GetMenuStart begins to look for items placed in
    // front.
    m_loadmenu = TRUE;
    return TRUE;
}

// A new BCMenu over `handle`, owned by this menu, sharing its check marks.
BCMenu* BCMenu::AdoptPopup(HMENU handle)
{
    // The pointer returned stays valid as m_ownedSubMenus grows, because the vector moves the
    // unique_ptr and not the menu. It ends when DestroyMenu or TakeOut drops the entry.
    auto sub = std::make_unique<BCMenu>();
    sub->Attach(handle);
    sub->m_unselectcheck = m_unselectcheck;
    sub->m_selectcheck = m_selectcheck;
    sub->checkmaps = checkmaps;
    // Marks the check list as borrowed, so the popup does not delete what its parent still uses.
    sub->checkmapsshare = TRUE;
    m_ownedSubMenus.push_back(std::move(sub));
    return m_ownedSubMenus.back().get();
}

// Leaves the object empty and ready for a new menu; LoadMenu and the destructor both come through
// here. The order matters: handles are unregistered first, then the popups go, then the records
// and check marks, and the system menu last.
BOOL BCMenu::DestroyMenu()
{
    auto& registry = State().registry;
    // Must read m_hMenu before CMenu::DestroyMenu at the end clears it.
    EraseHandle(registry, m_hMenu);
    for (HMENU handle : m_SubMenus)
        EraseHandle(registry, handle);
    // The sub-menu objects this menu made go; the others are their makers'.
    for (HMENU handle : m_SubMenus)
    {
        // Erasing an entry runs the popup's destructor and so its own DestroyMenu. That changes
        // the shared registry and the popup's lists but not this m_SubMenus, so the loop may go
        // on.
        auto owned = std::find_if(m_ownedSubMenus.begin(), m_ownedSubMenus.end(),
                                  [handle](const auto& p) { return p->m_hMenu == handle; });
        if (owned != m_ownedSubMenus.end())
            m_ownedSubMenus.erase(owned);
    }
    // Takes the adopted popups whose handles were not in m_SubMenus.
    m_ownedSubMenus.clear();
    m_SubMenus.clear();
    m_MenuList.clear();
    // Reached after the adopted popups are gone, as they borrow this list.
    if (checkmaps && !checkmapsshare)
        delete checkmaps;
    checkmaps = nullptr;
    m_loadmenu = FALSE;
    return CMenu::DestroyMenu();
}

// ---- adding -------------------------------------------------------------------------------------------------------

void BCMenu::RegisterPopup(UINT flags, UINT_PTR id)
{
    // With MF_POPUP the id is the popup's handle and is entered twice: in the registry for the
    // whole process and in m_SubMenus for this menu's own clean-up.
    if (!(flags & MF_POPUP))
        return;
    const HMENU handle = reinterpret_cast<HMENU>(id);
    State().registry.push_back(handle);
    m_SubMenus.push_back(handle);
}

// Returns a record the caller owns and has to put into m_MenuList. The same pointer becomes the
// item data of the system item, so the record must live as long as that item does.
BCMenuData* BCMenu::NewRecord(const WCHAR* text, UINT flags, UINT_PTR id, int iconSource)
{
    auto record = std::make_unique<BCMenuData>();
    record->nFlags = flags;
    record->nID = id;
    record->SetWideString(text);
    // These two fields serve icons kept in the record's own list. This record takes its icon from
    // the shared cache through global_offset instead.
    record->menuIconNormal = BCMENU_NO_ICON;
    record->xoffset = BCMENU_NO_ICON;
    record->global_offset = IconFromSource(id, iconSource, BCMENU_NO_ICON);
    return record.release();
}

// The cache index of a command's icon taken from toolbar or bitmap resource
// `iconSource`, or the cached one for -1; `keep` when the resource fails.
int BCMenu::IconFromSource(UINT_PTR id, int iconSource, int keep)
{
    if (iconSource == BCMENU_NO_ICON)
        return FindGlobalImage(id);
    // Stays 0 when the resource has no toolbar or the toolbar lacks the command, so a bitmap that
    // stands alone supplies its first picture.
    int index = 0;
    GetToolbarImageIndex(id, static_cast<UINT>(iconSource), index);
    CImageList temporary;
    CreateIconList(temporary, m_iconX, m_iconY);
    // Yields 1 or 0 and not an image number; the picture to take is `index`, found above.
    if (AddImageToList(temporary, iconSource))
        return AddToGlobalImages(&temporary, index, id);
    return keep;
}

namespace
{
// Adds owner drawing and turns an item with id 0 into a separator, whatever was asked for. Of the
// caller's flags only MF_BYPOSITION survives then, so MF_POPUP with a null handle is dropped too.
// Callers run this before RegisterPopup, which keeps null handles out of the registry.
UINT OwnerFlags(UINT flags, UINT_PTR id)
{
    flags |= MF_OWNERDRAW;
    if (id == 0)
        flags = (flags & MF_BYPOSITION) | MF_SEPARATOR | MF_OWNERDRAW;
    return flags;
}
} // namespace

// Appends a record and a system item that points to it. The list takes the record first, so it has
// an owner before the system holds its address.
BOOL BCMenu::AppendItem(const WCHAR* text, UINT flags, UINT_PTR id, int iconSource)
{
    flags = OwnerFlags(flags, id);
    RegisterPopup(flags, id);
    BCMenuData* record = NewRecord(text, flags, id, iconSource);
    m_MenuList.emplace_back(record);
    const BOOL result = ::AppendMenuW(m_hMenu, flags, id, reinterpret_cast<LPCWSTR>(record));
    // The new item was added owner-drawn. In a loaded menu, popups on this level have to go back
    // to plain strings to match the others.
    if (m_loadmenu)
        MakeTopLevelPlain();
    return result;
}

BOOL BCMenu::AppendItem(const char* text, UINT flags, UINT_PTR id, int iconSource)
{
    Narrow n(text);
    return AppendItem(n.get(), flags, id, iconSource);
}

// Keeps the icon in a list of the record's own, where InsertImageItem puts it into the shared
// cache. Other items with the same command are therefore not affected by this picture.
BOOL BCMenu::AppendImageItem(const WCHAR* text, UINT flags, UINT_PTR id, CImageList* list, int index)
{
    flags = OwnerFlags(flags, id);
    RegisterPopup(flags, id);
    auto record = std::make_unique<BCMenuData>();
    record->nFlags = flags;
    record->nID = id;
    record->SetWideString(text);
    if (list)
    {
        record->bitmap = std::make_unique<CImageList>();
        if (CopyImageToList(list, index, *record->bitmap))
        {
            // The copied picture is image 0 of the new list, with its faded and shadow forms
            // behind it when AddVariants made them.
            record->menuIconNormal = 0;
            record->xoffset = 0;
        }
        else
            record->bitmap.reset();
    }
    m_MenuList.push_back(std::move(record));
    return ::AppendMenuW(m_hMenu, flags, id, reinterpret_cast<LPCWSTR>(m_MenuList.back().get()));
}

BOOL BCMenu::AppendImageItem(const WCHAR* text, UINT flags, UINT_PTR id, CBitmap* bitmap)
{
    // The cast selects the overload for image lists; a bare nullptr would fit both overloads.
    if (!bitmap)
        return AppendImageItem(text, flags, id, static_cast<CImageList*>(nullptr), 0);
    CImageList temporary;
    ListOfBitmap(*bitmap, temporary);
    return AppendImageItem(text, flags, id, &temporary, 0);
}

BOOL BCMenu::InsertItem(UINT position, const WCHAR* text, UINT flags, UINT_PTR id, int iconSource)
{
    // Without MF_BYPOSITION, `position` is a command. The new item goes in front of it, in
    // whichever menu of the tree holds it, and the call is repeated there by position. An unknown
    // command inserts nothing.
    if (!(flags & MF_BYPOSITION))
    {
        int at = -1;
        BCMenu* holder = FindCommand(position, at);
        if (!holder)
            return FALSE;
        return holder->InsertItem(static_cast<UINT>(at), text, flags | MF_BYPOSITION, id, iconSource);
    }
    const int count = GetRecordCount();
    // A position of -1 means the end of the menu.
    if (position == static_cast<UINT>(-1))
        position = static_cast<UINT>(::GetMenuItemCount(m_hMenu));
    flags = OwnerFlags(flags, id) | MF_BYPOSITION;
    BCMenuData* record = NewRecord(text, flags, id, iconSource);
    // Items other code placed in front of a loaded menu's own are not recorded.
    int recordAt = static_cast<int>(position);
    // With two foreign items in front, GetMenuStart gives 2, and a popup inserted at system
    // position 3 gets record index 1. The system call below still uses 3.
    if (m_loadmenu && (flags & MF_POPUP))
    {
        const int start = GetMenuStart();
        if (recordAt >= start)
            recordAt -= start;
    }
    // Keeps the insertion inside the list when the system menu has more items than there are
    // records.
    recordAt = std::clamp(recordAt, 0, count);
    m_MenuList.insert(m_MenuList.begin() + recordAt, std::unique_ptr<BCMenuData>(record));
    if (flags & MF_POPUP)
    {
        const HMENU handle = reinterpret_cast<HMENU>(id);
        State().registry.push_back(handle);
        // m_SubMenus lists popups alone, so it is often shorter than the menu and the position has
        // to be limited to its size.
        const auto at = std::min<std::size_t>(position, m_SubMenus.size());
        m_SubMenus.insert(m_SubMenus.begin() + static_cast<std::ptrdiff_t>(at), handle);
    }
    const BOOL result = ::InsertMenuW(m_hMenu, position, flags, id, reinterpret_cast<LPCWSTR>(record));
    if (m_loadmenu)
        MakeTopLevelPlain();
    return result;
}

BOOL BCMenu::InsertItem(UINT position, const char* text, UINT flags, UINT_PTR id, int iconSource)
{
    Narrow n(text);
    return InsertItem(position, n.get(), flags, id, iconSource);
}

BOOL BCMenu::InsertImageItem(UINT position, const WCHAR* text, UINT flags, UINT_PTR id, CImageList* list, int index)
{
    if (!(flags & MF_BYPOSITION))
    {
        int at = -1;
        BCMenu* holder = FindCommand(position, at);
        if (!holder)
            return FALSE;
        return holder->InsertImageItem(static_cast<UINT>(at), text, flags | MF_BYPOSITION, id, list, index);
    }
    if (position == static_cast<UINT>(-1))
        position = static_cast<UINT>(::GetMenuItemCount(m_hMenu));
    flags = OwnerFlags(flags, id) | MF_BYPOSITION;
    RegisterPopup(flags, id);
    auto record = std::make_unique<BCMenuData>();
    record->nFlags = flags;
    record->nID = id;
    record->SetWideString(text);
    // Stored under the command in the shared cache. If the command already has an icon there, that
    // picture is replaced for everything that refers to it.
    if (list)
        record->global_offset = AddToGlobalImages(list, index, id);
    const int at = std::clamp(static_cast<int>(position), 0, GetRecordCount());
    // Taken before the record moves into the list, since the system call below still needs the
    // address.
    BCMenuData* raw = record.get();
    m_MenuList.insert(m_MenuList.begin() + at, std::move(record));
    return ::InsertMenuW(m_hMenu, position, flags, id, reinterpret_cast<LPCWSTR>(raw));
}

BOOL BCMenu::InsertImageItem(UINT position, const WCHAR* text, UINT flags, UINT_PTR id, CBitmap* bitmap)
{
    if (!bitmap)
        return InsertImageItem(position, text, flags, id, static_cast<CImageList*>(nullptr), 0);
    CImageList temporary;
    ListOfBitmap(*bitmap, temporary);
    return InsertImageItem(position, text, flags, id, &temporary, 0);
}

// The popup returned is empty and belongs to this menu; the caller fills it but must not delete
// it.
BCMenu* BCMenu::AppendPopup(const WCHAR* text)
{
    BCMenu* sub = AdoptPopup(::CreatePopupMenu());
    AppendItem(text, MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_hMenu), BCMENU_NO_ICON);
    return sub;
}

BCMenu* BCMenu::AppendPopup(const char* text)
{
    Narrow n(text);
    return AppendPopup(n.get());
}

// Turns the popups of this level into plain strings that the system draws, in the record's flags
// and in the system item alike. Items without a popup or without a record are left as they are.
void BCMenu::MakeTopLevelPlain()
{
    const int start = GetMenuStart();
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = start; i < count; ++i)
    {
        BCMenuData* record = GetRecord(i - start);
        HMENU sub = ::GetSubMenu(m_hMenu, i);
        if (!record || !sub)
            continue;
        record->nFlags = MF_BYPOSITION | MF_POPUP;
        ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING,
                      reinterpret_cast<UINT_PTR>(sub), record->Text().c_str());
    }
}

// Counts the items other code has put in front of a loaded menu. The first caption that equals a
// record's text decides: system item 2 matching record 0 gives 2, and so would item 3 matching
// record 1. Without a match, or with a negative difference, the answer is 0.
int BCMenu::GetMenuStart()
{
    if (!m_loadmenu)
        return 0;
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int p = 0; p < count; ++p)
    {
        const std::u16string name = MenuString(m_hMenu, p);
        if (name.empty())
            continue;
        for (int r = 0; r < GetRecordCount(); ++r)
            if (GetRecord(r)->GetWideString() && GetRecord(r)->Text() == name)
                return p >= r ? p - r : 0;
    }
    return 0;
}

// Lines up the accelerator texts by padding the label in front of each tab with spaces. Only
// records change, so system items that hold a text of their own need a ModifyMenuW afterwards, as
// LoadMenu does for its top level.
void BCMenu::AlignAccelerators()
{
    HWND window = bcmenu::DeviceWindow();
    HDC dc = GetDC(window);
    HFONT font = bcmenu::CreateMenuFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    auto widthOf = [dc](const std::u16string& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    int widest = 0;
    for (auto& r : m_MenuList)
    {
        const std::u16string& t = r->Text();
        // Without a tab, find gives npos and the whole text counts as the label. The added space
        // leaves a gap before the accelerator even in the widest line.
        widest = std::max(widest, widthOf(t.substr(0, t.find(u'\t')) + u" "));
    }
    for (auto& r : m_MenuList)
    {
        const std::u16string& t = r->Text();
        const auto tab = t.find(u'\t');
        if (tab == std::u16string::npos)
            continue;
        // Were each character 7 wide, "Save As" with its space would set the target at 56; "Open"
        // starts at 28 and gets four spaces. With a proportional font the label may end slightly
        // past the target.
        std::u16string label = t.substr(0, tab);
        // Spaces until the label is as wide as the widest (bounded for a
        // font whose space has no width).
        for (int guard = 0; widthOf(label) < widest && guard < 1000; ++guard)
            label += u' ';
        r->SetWideString((label + t.substr(tab)).c_str());
    }
    // A font still selected into a DC cannot be deleted, so the old one goes back first.
    if (old)
        SelectObject(dc, old);
    if (font)
        DeleteObject(font);
    ReleaseDC(window, dc);
}

// ---- changing -----------------------------------------------------------------------------------------------------

BOOL BCMenu::ModifyOccurrences(const WCHAR* text, UINT id, const std::function<void(BCMenuData&)>& setIcon)
{
    // A null text keeps the present one. The fields for a record's own icon are cleared before
    // setIcon runs, so the callback has only to fill in what it wants. MF_BYPOSITION is left out
    // of the stored flags and added again in the call that needs it.
    auto apply = [&](BCMenuData& record) {
        if (text)
            record.SetWideString(text);
        record.menuIconNormal = BCMENU_NO_ICON;
        record.xoffset = BCMENU_NO_ICON;
        setIcon(record);
        record.nFlags = (record.nFlags & ~static_cast<UINT>(MF_BYPOSITION)) | MF_OWNERDRAW;
        record.nID = id;
    };
    std::vector<BCMenu*> menus;
    std::vector<int> positions;
    int position = -1;
    BCMenu* holder = FindCommand(id, position);
    // No BCMenu in the tree holds the command. It may still sit in a popup that is a plain CMenu,
    // which MF_BYCOMMAND reaches, so a new record is kept in this menu for it.
    if (!holder)
    {
        m_MenuList.push_back(std::make_unique<BCMenuData>());
        BCMenuData* record = m_MenuList.back().get();
        apply(*record);
        return ::ModifyMenuW(m_hMenu, id, MF_BYCOMMAND | record->nFlags, id, reinterpret_cast<LPCWSTR>(record));
    }
    // Each (menu, position) holding the command once; each system item keeps
    // its own record, so two places of one command keep their own texts.
    BOOL result = FALSE;
    // Each place is noted before it is changed, even if it has no record, and FindNextCommand
    // skips noted places. That is what ends the loop. The result is that of the last item changed.
    while (holder)
    {
        menus.push_back(holder);
        positions.push_back(position);
        if (BCMenuData* record = holder->GetRecord(position))
        {
            apply(*record);
            result = ::ModifyMenuW(holder->m_hMenu, static_cast<UINT>(position), MF_BYPOSITION | record->nFlags, id,
                                   reinterpret_cast<LPCWSTR>(record));
        }
        holder = FindNextCommand(id, position, menus, positions);
    }
    return result;
}

BOOL BCMenu::ModifyItem(const WCHAR* text, UINT id, int iconSource)
{
    return ModifyOccurrences(text, id, [this, id, iconSource](BCMenuData& record) {
        // If the resource cannot be loaded the record keeps its present cache index, so a failed
        // change of icon does not lose the old one.
        record.global_offset = IconFromSource(id, iconSource, record.global_offset);
    });
}

BOOL BCMenu::ModifyItem(const char* text, UINT id, int iconSource)
{
    Narrow n(text);
    return ModifyItem(n.get(), id, iconSource);
}

BOOL BCMenu::ModifyImageItem(const WCHAR* text, UINT id, CImageList* list, int index)
{
    return ModifyOccurrences(text, id, [this, id, list, index](BCMenuData& record) {
        if (!list)
            return;
        // The icon now comes from the cache, so a list of the record's own is dropped. When the
        // command occurs several times, the first call adds the cache entry and the later ones
        // find it under the same id and replace it.
        record.bitmap.reset();
        record.global_offset = AddToGlobalImages(list, index, id);
    });
}

BOOL BCMenu::ModifyImageItem(const WCHAR* text, UINT id, CBitmap* bitmap)
{
    if (!bitmap)
        return ModifyImageItem(text, id, static_cast<CImageList*>(nullptr), 0);
    CImageList temporary;
    ListOfBitmap(*bitmap, temporary);
    return ModifyImageItem(text, id, &temporary, 0);
}

// Draws a bordered, filled rectangle into a bitmap of the icon size and uses that as the command's
// icon. A hatch of -1 means a solid fill; other values go to CreateHatchBrush. A size that is not
// positive stands for the full icon.
BOOL BCMenu::ModifySwatchItem(const WCHAR* text, UINT id, COLORREF fill, COLORREF border, int hatch, SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0)
        size = SIZE{m_iconX, m_iconY};
    HWND window = bcmenu::DeviceWindow();
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP swatch = CreateCompatibleBitmap(screen, m_iconX, m_iconY);
    HGDIOBJ oldBitmap = SelectObject(dc, swatch);
    // A smaller swatch leaves a margin, and a new bitmap's content is not defined, so the whole
    // area is painted first.
    if (size.cx < m_iconX || size.cy < m_iconY)
    {
        RECT all{0, 0, m_iconX, m_iconY};
        HBRUSH back = CreateSolidBrush(GetSysColor(IsLunaTheme() ? COLOR_3DFACE : COLOR_MENU));
        FillRect(dc, &all, back);
        DeleteObject(back);
    }
    // Centres the swatch: with icons of 16 and a size of 12, it starts at 2 and ends at 14.
    const int left = (m_iconX - size.cx) / 2, top = (m_iconY - size.cy) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HBRUSH brush = hatch == -1 ? CreateSolidBrush(fill) : CreateHatchBrush(hatch, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, left, top, left + size.cx, top + size.cy);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    // The bitmap has to leave the DC before an image list can read it and before it can be
    // deleted.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    ReleaseDC(window, screen);
    CBitmap bitmap;
    // The CBitmap takes over the handle and deletes it on return, after ModifyImageItem has copied
    // the picture.
    bitmap.Attach(swatch);
    return ModifyImageItem(text, id, &bitmap);
}

// Changes the first record that FindItemByText meets and does not touch the system item. A null
// newText keeps the label. The icon goes into the record's own list, so the shared cache stays as
// it is.
BOOL BCMenu::ModifyItemByText(const WCHAR* newText, const WCHAR* oldText, int iconSource)
{
    BCMenuData* record = FindItemByText(oldText);
    if (!record)
        return FALSE;
    if (newText)
        record->SetWideString(newText);
    record->menuIconNormal = iconSource;
    record->xoffset = BCMENU_NO_ICON;
    if (iconSource >= 0)
    {
        record->xoffset = 0;
        record->bitmap = std::make_unique<CImageList>();
        CreateIconList(*record->bitmap, m_iconX, m_iconY);
        // Without a picture the three icon fields are put back together, so they do not point into
        // a list that is gone.
        if (!AddImageToList(*record->bitmap, iconSource))
        {
            record->bitmap.reset();
            record->menuIconNormal = BCMENU_NO_ICON;
            record->xoffset = BCMENU_NO_ICON;
        }
    }
    return TRUE;
}

// The record of a position, or of a command in whichever menu holds it.
BCMenuData* BCMenu::RecordAt(UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION)
        return GetRecord(static_cast<int>(item));
    int at = -1;
    BCMenu* holder = FindCommand(item, at);
    return holder ? holder->GetRecord(at) : nullptr;
}

// Works on the record alone. FALSE means that no record was found; a null text is accepted and
// leaves the record without text.
BOOL BCMenu::SetItemText(UINT item, const WCHAR* text, UINT flags)
{
    BCMenuData* record = RecordAt(item, flags);
    if (record)
        record->SetWideString(text);
    return record != nullptr;
}

BOOL BCMenu::GetItemText(UINT item, std::u16string& text, UINT flags)
{
    BCMenuData* record = RecordAt(item, flags);
    if (record)
        text = record->Text();
    return record != nullptr;
}

// ---- removing -----------------------------------------------------------------------------------------------------

void BCMenu::RemoveRecordOf(UINT_PTR command, bool fromEnd)
{
    auto matches = [command](const std::unique_ptr<BCMenuData>& r) { return r->nID == command; };
    if (fromEnd)
    {
        auto it = std::find_if(m_MenuList.rbegin(), m_MenuList.rend(), matches);
        // A reverse iterator's base is the element after the one it refers to. For a match at
        // index 1, it.base() is index 2 and std::next(it).base() is index 1, the one to erase.
        if (it != m_MenuList.rend())
            m_MenuList.erase(std::next(it).base());
    }
    else if (auto it = std::find_if(m_MenuList.begin(), m_MenuList.end(), matches); it != m_MenuList.end())
        m_MenuList.erase(it);
}

// Takes an item out of the system menu together with its records, emptying a BCMenu popup on the
// way. `destroy` chooses between DeleteMenu, which also destroys a popup, and RemoveMenu, which
// leaves its handle alive.
BOOL BCMenu::TakeOut(UINT item, UINT flags, bool destroy)
{
    if (!(flags & MF_BYPOSITION))
    {
        int at = -1;
        if (BCMenu* holder = FindCommand(item, at))
            return holder->TakeOut(static_cast<UINT>(at), MF_BYPOSITION, destroy);
        // No BCMenu holds the command, so there is no position to work with and the system is left
        // to look for it.
        return destroy ? ::DeleteMenu(m_hMenu, item, flags) : ::RemoveMenu(m_hMenu, item, flags);
    }
    const UINT state = ::GetMenuState(m_hMenu, item, MF_BYPOSITION);
    HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(item));
    // For a popup, GetMenuState returns the item count in the high byte. A popup of 8 items gives
    // 0x0800, the value of MF_SEPARATOR, so the flag means something only when there is no popup.
    const bool plainSeparator = (state & MF_SEPARATOR) && !sub;
    if (!plainSeparator)
    {
        if (BCMenu* subMenu = AsBCMenu(sub))
        {
            EraseHandle(m_SubMenus, sub);
            EraseHandle(State().registry, sub);
            // From the last item down, so that a removal does not shift the positions still to
            // come.
            for (int i = ::GetMenuItemCount(sub) - 1; i >= 0; --i)
                subMenu->TakeOut(static_cast<UINT>(i), MF_BYPOSITION, destroy);
            // A popup's record carries the handle in nID, which is how it is found here.
            RemoveRecordOf(reinterpret_cast<UINT_PTR>(sub), true);
            auto owned = std::find_if(m_ownedSubMenus.begin(), m_ownedSubMenus.end(),
                                      [sub](const auto& p) { return p->m_hMenu == sub; });
            if (owned != m_ownedSubMenus.end())
            {
                // The system item goes below; the object must not destroy it first.
                (*owned)->Detach();
                m_ownedSubMenus.erase(owned);
            }
        }
        else if (!sub)
            RemoveRecordOf(::GetMenuItemID(m_hMenu, static_cast<int>(item)), false);
    }
    else if (BCMenuData* record = GetRecord(static_cast<int>(item)); record && (!destroy || record->Text().empty()))
        m_MenuList.erase(m_MenuList.begin() + static_cast<int>(item));
    // The system item goes last, since the steps above read its state, its popup and its command
    // by position.
    return destroy ? ::DeleteMenu(m_hMenu, item, MF_BYPOSITION) : ::RemoveMenu(m_hMenu, item, MF_BYPOSITION);
}

BOOL BCMenu::RemoveItem(UINT item, UINT flags) { return TakeOut(item, flags, false); }
BOOL BCMenu::DeleteItem(UINT item, UINT flags) { return TakeOut(item, flags, true); }

int BCMenu::TakeOutByText(const WCHAR* text, int separatorOption, bool destroy)
{
    // GetItemPosition gives a record index, which is used as a system position below. The two
    // agree only while records and system items are in step.
    const int at = GetItemPosition(text);
    if (at < 0)
        return -1;
    TakeOut(static_cast<UINT>(at), MF_BYPOSITION, destroy);
    const int before = separatorOption == BCMENU_HEAD || separatorOption == BCMENU_TAIL ? 1
                       : separatorOption == BCMENU_BOTH                                ? 2
                                                                                       : 0;
    for (int i = 0; i < before && at - 1 >= 0; ++i)
        TakeOut(static_cast<UINT>(at - 1 - i), MF_BYPOSITION, destroy);
    return at;
}

int BCMenu::RemoveItem(const WCHAR* text, int separatorOption) { return TakeOutByText(text, separatorOption, false); }
int BCMenu::DeleteItem(const WCHAR* text, int separatorOption) { return TakeOutByText(text, separatorOption, true); }

// ---- finding ------------------------------------------------------------------------------------------------------

BCMenu* BCMenu::FindCommand(UINT_PTR command, int& position)
{
    // With no places noted as visited, the search returns the first occurrence, or null with
    // `position` set to -1.
    std::vector<BCMenu*> menus;
    std::vector<int> positions;
    return FindNextCommand(command, position, menus, positions);
}

// Searches depth first, entering each BCMenu popup where it stands among the items, and returns
// the menu that holds the next occurrence not yet listed. `menus` and `positions` are parallel
// lists of the places already seen; the caller adds each find before asking again.
BCMenu* BCMenu::FindNextCommand(UINT_PTR command, int& position, std::vector<BCMenu*>& menus,
                                std::vector<int>& positions)
{
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i)
    {
        if (BCMenu* sub = AsBCMenu(::GetSubMenu(m_hMenu, i)))
        {
            if (BCMenu* found = sub->FindNextCommand(command, position, menus, positions))
                return found;
            continue;
        }
        // A popup that is not a BCMenu also gets here. GetMenuItemID gives -1 for it, so its
        // contents are not searched.
        if (::GetMenuItemID(m_hMenu, i) != static_cast<UINT>(command))
            continue;
        bool visited = false;
        // Menu and position are compared as a pair, because one command may stand at the same
        // position in two menus or twice in one.
        for (std::size_t v = 0; v < menus.size(); ++v)
            visited = visited || (menus[v] == this && positions[v] == i);
        if (!visited)
        {
            position = i;
            return this;
        }
    }
    position = -1;
    return nullptr;
}

// Looks through this menu's records first and only then for the menu that holds the command.
BCMenuData* BCMenu::FindItem(UINT_PTR command)
{
    for (auto& r : m_MenuList)
        if (r->nID == command)
            return r.get();
    int position = -1;
    // The test against `this` stops an endless recursion: a system item of this menu that has no
    // record would lead straight back here.
    if (BCMenu* holder = FindCommand(command, position); holder && holder != this)
        return holder->FindItem(command);
    return nullptr;
}

BCMenuData* BCMenu::FindItemByText(const WCHAR* text)
{
    if (!text)
        return nullptr;
    const int count = ::GetMenuItemCount(m_hMenu);
    // The records are scanned inside the loop, so a popup at position 0 is searched before this
    // menu's own records. A menu without system items finds nothing.
    for (int i = 0; i < count; ++i)
    {
        if (BCMenu* sub = AsBCMenu(::GetSubMenu(m_hMenu, i)))
            if (BCMenuData* found = sub->FindItemByText(text))
                return found;
        for (auto& r : m_MenuList)
            if (r->GetWideString() && r->Text() == text)
                return r.get();
    }
    return nullptr;
}

// The text may belong to an ordinary item, whose nID is a command, so the handle is checked before
// it is used. A popup that is not a BCMenu gives null.
BCMenu* BCMenu::GetSubMenuByText(const WCHAR* text)
{
    BCMenuData* record = FindItemByText(text);
    return record && IsPopupHandle(record->nID) ? AsBCMenu(reinterpret_cast<HMENU>(record->nID)) : nullptr;
}

// Compares the system's captions on this level only, and the first equal caption ends the search.
// The result may be one of MFC's temporary objects, so it should not be kept beyond the current
// message.
CMenu* BCMenu::GetSubMenuByCaption(const WCHAR* name)
{
    if (!name)
        return nullptr;
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i)
        if (MenuString(m_hMenu, i) == name)
            return CMenu::FromHandle(::GetSubMenu(m_hMenu, i));
    return nullptr;
}

int BCMenu::GetItemPosition(const WCHAR* text)
{
    if (!text)
        return -1;
    // A menu that consists of popups alone, as a menu bar often does, gives -1 whatever the text.
    bool plainItem = false;
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count && !plainItem; ++i)
        plainItem = ::GetSubMenu(m_hMenu, i) == nullptr;
    if (!plainItem)
        return -1;
    for (int r = 0; r < GetRecordCount(); ++r)
        if (GetRecord(r)->GetWideString() && GetRecord(r)->Text() == text)
            return r;
    return -1;
}

// ---- synchronising and mnemonics ----------------------------------------------------------------------------------

void BCMenu::Synchronize(CMenu* menu)
{
    if (BCMenu* bc = menu ? AsBCMenu(menu->m_hMenu) : nullptr)
        bc->SynchronizeRecords();
}

// Brings the records back in step with the system menu after other code has changed it. Each
// system item claims a record or gets a new one, and the list is then rebuilt in system order, so
// that record i again describes item i.
void BCMenu::SynchronizeRecords()
{
    SetSyncMarks(0);
    std::vector<BCMenuData*> fresh;
    // Owns the new records until the final list takes them, while `fresh` only notes the order.
    std::vector<std::unique_ptr<BCMenuData>> created;
    // The mark lets a record be claimed once, so two separators or two items with one command end
    // up with two different records.
    auto takeUnmarked = [this](UINT_PTR command) -> BCMenuData* {
        for (auto& r : m_MenuList)
            if (!r->syncflag && r->nID == command)
            {
                r->syncflag = 1;
                return r.get();
            }
        return nullptr;
    };
    // MF_SEPARATOR and a popup's item count lie above these bits, while the grayed, disabled and
    // checked states lie within them.
    constexpr UINT kLowStateBits = 0xFF;
    for (int i = 0; i < ::GetMenuItemCount(m_hMenu); ++i)
    {
        const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        const std::u16string text = MenuString(m_hMenu, i);
        BCMenuData* record = nullptr;
        // Popups are tested first, because the item count in the high byte of their state can look
        // like MF_SEPARATOR.
        if (HMENU sub = ::GetSubMenu(m_hMenu, i))
        {
            const auto handle = reinterpret_cast<UINT_PTR>(sub);
            record = takeUnmarked(handle);
            // An empty caption means the system has no string for the item, so the recorded text
            // is the better one and stays.
            if (record && !text.empty())
                record->SetWideString(text.c_str());
            if (!record)
            {
                created.push_back(std::make_unique<BCMenuData>());
                record = created.back().get();
                record->nFlags = ((state & kLowStateBits) & ~static_cast<UINT>(MF_POPUP)) | MF_BYPOSITION |
                                 MF_OWNERDRAW | MF_POPUP;
                record->nID = handle;
                record->SetWideString(text.c_str());
                record->syncflag = 1;
                ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), record->nFlags, handle,
                              reinterpret_cast<LPCWSTR>(record));
            }
        }
        else if (state & MF_SEPARATOR)
        {
            record = takeUnmarked(0);
            if (!record)
            {
                created.push_back(std::make_unique<BCMenuData>());
                record = created.back().get();
                record->nFlags = (state & kLowStateBits) | MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW;
                record->SetWideString(u"");
                record->syncflag = 1;
            }
            ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0,
                          reinterpret_cast<LPCWSTR>(record));
        }
        else
        {
            const UINT command = ::GetMenuItemID(m_hMenu, i);
            record = takeUnmarked(command);
            if (!record)
            {
                created.push_back(std::make_unique<BCMenuData>());
                record = created.back().get();
                record->nID = command;
                record->syncflag = 1;
            }
            // The state bits are carried into the flags because ModifyMenuW sets the state anew;
            // without them a grayed or checked item would lose its look.
            record->nFlags = (state & kLowStateBits) | MF_BYPOSITION | MF_OWNERDRAW;
            if (!text.empty())
                record->SetWideString(text.c_str());
            ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), record->nFlags, command, reinterpret_cast<LPCWSTR>(record));
        }
        fresh.push_back(record);
    }
    // The new list in system order; records nothing matched are freed.
    std::vector<std::unique_ptr<BCMenuData>> list;
    for (BCMenuData* r : fresh)
    {
        // Moving a record out leaves a null entry behind, which cannot equal a later `r`, so the
        // search stays correct while the old list empties.
        auto own = std::find_if(m_MenuList.begin(), m_MenuList.end(), [r](const auto& p) { return p.get() == r; });
        if (own != m_MenuList.end())
            list.push_back(std::move(*own));
        else
        {
            auto made = std::find_if(created.begin(), created.end(), [r](const auto& p) { return p.get() == r; });
            list.push_back(std::move(*made));
        }
    }
    // Done after the loop over the system items, because the assignment frees the records that no
    // item claimed.
    m_MenuList = std::move(list);
}

// Answers a key pressed in an open menu in the form WM_MENUCHAR expects: position in the low word,
// MNC_EXECUTE in the high word, and 0 when nothing fits. The first match wins, so a mnemonic used
// twice runs the upper item.
LRESULT BCMenu::FindMnemonicItem(UINT character, UINT flags, CMenu* menu)
{
    BCMenu* bc = menu ? AsBCMenu(menu->m_hMenu) : nullptr;
    if (!bc || !(flags & MF_POPUP))
        return 0;
    // Key 'A' becomes "&a", which is found in "save &as". Both sides are in lower case, so Shift
    // and Caps Lock make no difference.
    const std::u16string key = Lower(std::u16string{u'&', static_cast<WCHAR>(character)});
    // Records serve as positions in the loop below, so a differing count has to be repaired first.
    if (::GetMenuItemCount(bc->m_hMenu) != bc->GetRecordCount())
        bc->SynchronizeRecords();
    for (int i = 0; i < bc->GetRecordCount(); ++i)
        if (Lower(bc->GetRecord(i)->Text()).find(key) != std::u16string::npos)
            return MAKELRESULT(i, MNC_EXECUTE);
    return 0;
}

// ---- toolbars -----------------------------------------------------------------------------------------------------

BOOL BCMenuToolBar::LoadToolBar(LPCWSTR name)
{
    // Remembered because LoadBitmap must take the picture from the same module as the toolbar.
    m_module = bcmenu::ModuleFor(name, RT_TOOLBAR);
    win::ToolbarTemplate toolbar;
    if (!win::LoadToolbarTemplate(m_module, name, toolbar))
        return FALSE;
    m_iconX = toolbar.buttonWidth;
    m_iconY = toolbar.buttonHeight;
    m_commands = toolbar.commands;
    // Keeps the pointer and no copy of the name, so a name given as a string has to outlive this
    // object. A resource number packed into the pointer has no such limit.
    m_name = name;
    return TRUE;
}

// Separators have command 0 and take no picture in the strip, so they are not counted. With
// commands 10, 0 and 20, button 2 has image 1.
int BCMenuToolBar::ImageOfButton(int index) const
{
    int image = 0;
    for (int i = 0; i < index && i < static_cast<int>(m_commands.size()); ++i)
        if (m_commands[static_cast<std::size_t>(i)])
            ++image;
    return image;
}

HBITMAP BCMenuToolBar::LoadBitmap() const { return m_name ? LoadBitmapW(m_module, m_name) : nullptr; }

BOOL BCMenu::GetToolbarImageIndex(UINT_PTR command, UINT toolbar, int& index)
{
    BCMenuToolBar bar;
    if (!bar.LoadToolBar(toolbar))
        return FALSE;
    const auto& commands = bar.Commands();
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i] && commands[i] == command)
        {
            const int image = bar.ImageOfButton(static_cast<int>(i));
            // Image 0 does not write `index`, so the caller has to preset it, as IconFromSource
            // does with 0. The return value alone tells whether the command was found.
            if (image > 0)
                index = image;
            return TRUE;
        }
    return FALSE;
}

BOOL BCMenu::LoadToolbarIcons(UINT toolbar)
{
    BCMenuToolBar bar;
    if (!bar.LoadToolBar(toolbar))
        return FALSE;
    int width = 0, height = 0;
    bar.GetImageSize(width, height);
    // The icon size only grows here, so a toolbar with small pictures does not shrink the icons of
    // one loaded before.
    m_iconX = std::max(m_iconX, width);
    m_iconY = std::max(m_iconY, height);
    CImageList images;
    CreateIconList(images, m_iconX, m_iconY);
    if (!AddImageToList(images, static_cast<int>(toolbar)))
        return FALSE;
    const auto& commands = bar.Commands();
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        const UINT command = commands[i];
        // Skips separators and commands that neither this menu nor its popups contain;
        // ModifyImageItem would otherwise add a record without an item.
        if (!command || ::GetMenuState(m_hMenu, command, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue;
        const int image = bar.ImageOfButton(static_cast<int>(i));
        ModifyImageItem(nullptr, command, &images, image > 0 ? image : static_cast<int>(i));
    }
    return TRUE;
}

// A toolbar that fails does not stop the others; it only turns the result to FALSE. A null array
// counts as nothing to do and gives TRUE.
BOOL BCMenu::LoadToolbarIcons(const UINT* toolbars, int count)
{
    BOOL all = TRUE;
    for (int i = 0; toolbars && i < count; ++i)
        if (!LoadToolbarIcons(toolbars[i]))
            all = FALSE;
    return all;
}

// Takes the buttons from a live toolbar window instead of a resource. The window tells the picture
// of each button itself, so separators need not be counted out.
void BCMenu::AddToolbarIcons(HWND toolbar, UINT bitmap)
{
    const int count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON button{};
        if (!::SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
            continue;
        const UINT command = static_cast<UINT>(button.idCommand);
        if (!command || ::GetMenuState(m_hMenu, command, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue;
        BCMenuData* record = FindItem(command);
        if (!record)
        {
            m_MenuList.push_back(std::make_unique<BCMenuData>());
            record = m_MenuList.back().get();
        }
        record->menuIconNormal = static_cast<int>(bitmap);
        record->nID = command;
        record->nFlags = MF_OWNERDRAW;
        // The record's own list receives the whole strip of pictures, and this offset selects the
        // button's one.
        record->xoffset = button.iBitmap;
        record->bitmap = std::make_unique<CImageList>();
        CreateIconList(*record->bitmap, m_iconX, m_iconY);
        if (!AddImageToList(*record->bitmap, static_cast<int>(bitmap)))
        {
            record->bitmap.reset();
            record->menuIconNormal = BCMENU_NO_ICON;
            record->xoffset = BCMENU_NO_ICON;
        }
        ::ModifyMenuW(m_hMenu, command, MF_BYCOMMAND | MF_OWNERDRAW, command, reinterpret_cast<LPCWSTR>(record));
    }
}

// ---- icons --------------------------------------------------------------------------------------------------------

HBITMAP BCMenu::LoadSysColorBitmap(int resource)
{
    const LPCWSTR name = MAKEINTRESOURCEW(resource);
    HBITMAP bitmap = LoadBitmapW(bcmenu::ModuleFor(name, RT_BITMAP), name);
    if (!bitmap)
        return nullptr;
    // Only a 16-colour picture takes the system colours.
    constexpr WORD kSixteenColours = 4;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    // Null for another colour depth is not an error: the callers load such a picture again without
    // this test. A bitmap that is returned belongs to the caller.
    if (info.bmBitsPixel != kSixteenColours)
    {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// Adds the whole strip and returns 1 or 0, not an image number. The variants follow behind the
// last picture.
int BCMenu::AddImageToList(CImageList& list, int resource)
{
    const COLORREF mask = TransparentColor();
    HBITMAP bitmap = LoadSysColorBitmap(resource);
    if (!bitmap)
        bitmap = LoadBitmapW(bcmenu::ModuleFor(MAKEINTRESOURCEW(resource), RT_BITMAP), MAKEINTRESOURCEW(resource));
    if (!bitmap)
        return 0;
    const int added = ImageList_AddMasked(list, bitmap, mask);
    DeleteObject(bitmap);
    if (added < 0)
        return 0;
    AddVariants(list);
    return 1;
}

// In the XP style with 3D icons: image 0 faded and as a shadow, appended.
void BCMenu::AddVariants(CImageList& list)
{
    // The variants belong to image 0 alone. In a list with one picture they become images 1
    // (faded) and 2 (shadow), the same order AddToGlobalImages uses in the cache.
    if (!UsesXPStyle() || !State().icons3D)
        return;
    // IconToBitmap paints the empty area in this colour, so masking with it makes that area
    // transparent again.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    CBitmap faded, shadow;
    IconToBitmap(nullptr, &list, 0, faded);
    MakeFadedImage(faded);
    list.Add(&faded, face);
    IconToBitmap(nullptr, &list, 0, shadow);
    MakeShadowImage(shadow);
    list.Add(&shadow, face);
}

BOOL BCMenu::CopyImageToList(CImageList* source, int index, CImageList& created)
{
    if (!source || index < 0)
        return FALSE;
    HICON icon = source->ExtractIcon(index);
    if (!icon)
        return FALSE;
    int width = m_iconX, height = m_iconY;
    // The copy takes the size of its source; the menu's own icon size is only the fallback if the
    // size cannot be read.
    ImageList_GetIconSize(*source, &width, &height);
    CreateIconList(created, width, height);
    created.Add(icon);
    DestroyIcon(icon);
    AddVariants(created);
    return TRUE;
}

// Stores one icon for a command and returns its index in the shared cache, or -1 when there is no
// list or no icon. Records keep that index, so entries are replaced in place and not moved.
int BCMenu::AddToGlobalImages(CImageList* list, int index, UINT_PTR command)
{
    auto& s = State();
    if (!list || index < 0)
        return -1;
    // Made at the first use with the icon size of the menu that comes first; later menus share it
    // whatever their own size.
    if (!s.cache)
    {
        s.cache = std::make_unique<CImageList>();
        CreateIconList(*s.cache, m_iconX, m_iconY);
    }
    HICON icon = list->ExtractIcon(index);
    if (!icon)
        return -1;
    const bool threeD = UsesXPStyle() && s.icons3D;
    CBitmap faded, shadow;
    if (threeD)
    {
        IconToBitmap(nullptr, list, index, faded);
        MakeFadedImage(faded);
        IconToBitmap(nullptr, list, index, shadow);
        MakeShadowImage(shadow);
    }
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    int at = FindGlobalImage(command);
    if (at < 0)
    {
        // One command is pushed for each image, which keeps the two lists parallel. With 3D icons
        // the first command takes images 0 to 2 and the next one starts at 3.
        at = s.cache->Add(icon);
        s.cacheCommands.push_back(command);
        if (threeD)
        {
            s.cache->Add(&faded, face);
            s.cacheCommands.push_back(command);
            s.cache->Add(&shadow, face);
            s.cacheCommands.push_back(command);
        }
    }
    else
    {
        s.cache->Replace(at, icon);
        // An entry stored without 3D icons has a single slot, and the two after it belong to other
        // commands. They may be overwritten only if all three carry this command.
        if (threeD && IsGlobalImage3D(at))
        {
            // Unlike Add, Replace does not take a transparent colour, so the masks have to be
            // supplied as bitmaps.
            CBitmap fadedMask, shadowMask;
            bcmenu::MaskOf(faded, face, fadedMask);
            bcmenu::MaskOf(shadow, face, shadowMask);
            s.cache->Replace(at + 1, &faded, &fadedMask);
            s.cache->Replace(at + 2, &shadow, &shadowMask);
        }
    }
    DestroyIcon(icon);
    return at;
}

// The first entry of a command is its normal picture, since the variants are stored behind it.
int BCMenu::FindGlobalImage(UINT_PTR command)
{
    const auto& c = State().cacheCommands;
    const auto it = std::find(c.begin(), c.end(), command);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

BOOL BCMenu::IsGlobalImage3D(int index)
{
    const auto& c = State().cacheCommands;
    // Two more entries must follow. With three in the list, index 0 passes, while index 1 stops
    // here because 1 + 2 is not below 3.
    if (index < 0 || static_cast<std::size_t>(index) + 2 >= c.size())
        return FALSE;
    const auto i = static_cast<std::size_t>(index);
    return c[i + 1] == c[i] && c[i + 2] == c[i];
}

// Draws an image onto a background of the dialog face colour, which the later steps treat as
// empty. Without an icon the bitmap is that plain colour. What `bitmap` held before is deleted.
BOOL BCMenu::IconToBitmap(CDC* dc, CImageList* list, int index, CBitmap& bitmap)
{
    HICON icon = list ? list->ExtractIcon(index) : nullptr;
    HDC target = dc ? dc->GetSafeHdc() : nullptr;
    HDC screen = target ? nullptr : GetDC(nullptr);
    HDC reference = target ? target : screen;
    HDC memory = CreateCompatibleDC(reference);
    bitmap.DeleteObject();
    // Made for the reference DC and not for `memory`: a new memory DC holds a monochrome bitmap,
    // and one compatible with it would lose the colours.
    bitmap.Attach(CreateCompatibleBitmap(reference, m_iconX, m_iconY));
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A system brush, which must not be deleted.
    HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
    RECT all{0, 0, m_iconX, m_iconY};
    FillRect(memory, &all, face);
    if (icon)
        DrawIconEx(memory, 0, 0, icon, m_iconX, m_iconY, 0, face, DI_NORMAL);
    SelectObject(memory, old);
    DeleteDC(memory);
    if (screen)
        ReleaseDC(nullptr, screen);
    if (icon)
        DestroyIcon(icon);
    return TRUE;
}

// Expects a bitmap as IconToBitmap leaves it, since the background is told from the picture by its
// colour.
void BCMenu::MakeFadedImage(CBitmap& bitmap)
{
    bcmenu::ForEachNonFacePixel(bitmap, [](COLORREF c) { return LightenColor(c, 0.3); });
}

void BCMenu::MakeShadowImage(CBitmap& bitmap)
{
    // One colour replaces whatever ForEachNonFacePixel hands over, so the picture becomes a flat
    // silhouette. The lambda ignores the old colour for that reason.
    const COLORREF shadow =
        IsLunaTheme() ? GetSysColor(COLOR_3DSHADOW) : LightenColor(GetSysColor(COLOR_3DSHADOW), 0.49);
    bcmenu::ForEachNonFacePixel(bitmap, [shadow](COLORREF) { return shadow; });
}
