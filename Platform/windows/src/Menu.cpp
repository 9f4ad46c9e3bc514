// Menus: the handle table, item editing, the "#32768" popup window and its
// menu loop, and the menus windows carry.

#include "Platform/windows/Menu.h"
#include "Platform/windows/Monitor.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "ControlSupport.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
// Type bits that MakeItem and ApplyInfo keep from a caller's flags; other bits are dropped.
// MF_POPUP is in neither this mask nor kStateMask, because an item counts as opening a sub-menu
// when its `sub` handle is set.
constexpr UINT kTypeMask = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK |
                           MF_RIGHTJUSTIFY | MFT_RADIOCHECK;
constexpr UINT kStateMask = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE;

struct Item
{
    UINT type = 0;  // MFT_*
    UINT state = 0; // MFS_*
    UINT id = 0;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
    HBITMAP checked = nullptr;   // the item's own check-mark pictures (MIIM_CHECKMARKS)
    HBITMAP unchecked = nullptr;
    std::u16string text;
};

struct MenuData
{
    bool popup = false;
    std::vector<Item> items;
};

// Guards the menu table, the handle counter and the two window-to-menu maps. Find, FindByCommand,
// Locate, MakeItem, ApplyInfo and DestroyTree take no lock themselves, so their callers must hold
// this one for as long as they use the pointers they get back.
std::recursive_mutex tableMutex;
std::unordered_map<HMENU, MenuData>& Table()
{
    static std::unordered_map<HMENU, MenuData> table;
    return table;
}
// Handles are plain numbers used as map keys, not addresses. The counter goes up and a destroyed
// handle is not given out again, so a stale handle fails in Find instead of naming a newer menu.
std::uintptr_t nextHandle = 0x4000;

std::unordered_map<HWND, HMENU>& WindowMenus()
{
    static std::unordered_map<HWND, HMENU> menus;
    return menus;
}

// Gives null for an unknown or destroyed handle. The pointer survives the creation of other menus,
// since unordered_map does not move its elements, but it dies when this menu is erased.
MenuData* Find(HMENU menu)
{
    auto it = Table().find(menu);
    return it == Table().end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    std::lock_guard lock(tableMutex);
    HMENU h = reinterpret_cast<HMENU>(nextHandle++);
    Table()[h].popup = popup;
    return h;
}

// The menu holding an item and its index: by position in `menu`, or by
// command depth first through the sub-menus.
struct Where
{
    // Borrowed from the table: `menu` and `index` are good while tableMutex is held and the item
    // list is unchanged. After an insert or erase the index may name another item.
    MenuData* menu = nullptr;
    HMENU handle = nullptr;
    size_t index = 0;
};

// Walks the items in order and goes into a sub-menu before looking at the items after it. The top
// menu has depth 0 and the walk stops beyond 32, so menus that contain each other cannot recurse
// without end.
bool FindByCommandIn(HMENU handle, UINT id, bool separators, Where& out, int depth)
{
    MenuData* m = Find(handle);
    if (!m || depth > 32)
        return false;
    // Remembers the first sub-menu item whose own id matches while the search goes on. With items
    // A (id 5, a sub-menu holding 7) and B (id 5, a plain command), a search for 5 finds nothing
    // inside A, keeps A here, then returns B. Without B it returns A.
    Where fallback;
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        const Item& it = m->items[i];
        if (it.sub)
        {
            if (FindByCommandIn(it.sub, id, separators, out, depth + 1))
                return true;
            // An item that opens a sub-menu answers to its own id when nothing inside it does.
            if (it.id == id && !fallback.menu)
                fallback = {m, handle, i};
            continue;
        }
        if (it.id == id && (separators || !(it.type & MF_SEPARATOR)))
        {
            out = {m, handle, i};
            return true;
        }
    }
    if (!fallback.menu)
        return false;
    out = fallback;
    return true;
}

// Items other than separators first; a separator only when none has the command.
bool FindByCommand(HMENU handle, UINT id, Where& out)
{
    return FindByCommandIn(handle, id, false, out, 0) || FindByCommandIn(handle, id, true, out, 0);
}

// With MF_BYPOSITION `item` is an index into this menu alone. Otherwise it is a command id, and
// the match may lie in a sub-menu, so callers edit through `out.menu` and not through the handle
// they passed.
bool Locate(HMENU handle, UINT item, UINT flags, Where& out)
{
    if (flags & MF_BYPOSITION)
    {
        MenuData* m = Find(handle);
        if (!m || item >= m->items.size())
            return false;
        out = {m, handle, item};
        return true;
    }
    return FindByCommand(handle, item, out);
}

// The item that AppendMenu, InsertMenu and ModifyMenu describe.
bool MakeItem(UINT flags, UINT_PTR newItem, LPCWSTR text, Item& item)
{
    // Radio and highlight bits are not taken from these flags. The radio type comes through
    // ApplyInfo or CheckMenuRadioItem, and the highlight belongs to the open popup, which sets it
    // in MarkHilite.
    item.type = flags & kTypeMask & ~MFT_RADIOCHECK;
    item.state = flags & kStateMask & ~MF_HILITE;
    if (flags & MF_POPUP)
    {
        // For a popup item `newItem` is the sub-menu's handle. It must be in the table already,
        // otherwise the item is refused. The low 32 bits of the handle also become the item's id,
        // so such an item has no separate command id.
        item.sub = reinterpret_cast<HMENU>(newItem);
        if (!Find(item.sub))
            return false;
        Find(item.sub)->popup = true;
        item.id = static_cast<UINT>(newItem);
    }
    else
        item.id = static_cast<UINT>(newItem);
    // What `text` means depends on the type: a value for the owner, a bitmap handle, or a real
    // string that is copied. Owner drawing is tested first and wins when both bits are set. A
    // separator's text is ignored, and a null string leaves the text empty.
    if (item.type & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (item.type & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<WCHAR*>(text));
    else if (!(item.type & MF_SEPARATOR) && text)
        item.text = text;
    return true;
}

// Removes a menu and the sub-menus below it from the table. Handles to them kept elsewhere, such
// as in another menu's item, are not touched and simply stop resolving in Find.
void DestroyTree(HMENU menu, int depth = 0)
{
    MenuData* m = Find(menu);
    if (!m || depth > 32)
        return;
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.sub)
            subs.push_back(it.sub);
    // The sub-menu handles are collected before this because erasing the entry ends the life of
    // `m`. Erasing before the recursion also means a sub-menu that leads back here finds nothing
    // and stops.
    Table().erase(menu);
    for (HMENU s : subs)
        DestroyTree(s, depth + 1);
}

HMENU BuildFromTemplate(const std::vector<win::MenuItemTemplate>& items, bool popup)
{
    HMENU menu = NewMenu(popup);
    for (const auto& t : items)
    {
        if (t.flags & MF_POPUP)
        {
            // The sub-menu is built and filled before its item is added, since MakeItem refuses a
            // handle that is not in the table. The template's id is not used for such an item; its
            // id comes from the handle.
            HMENU sub = BuildFromTemplate(t.items, true);
            AppendMenuW(menu, (t.flags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        }
        else if (t.flags & MF_SEPARATOR)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, t.flags, t.id, t.text.c_str());
    }
    return menu;
}

// Decides what may be chosen, not what may be highlighted. Arrow keys and the mouse can rest on a
// grayed item, and MenuLoop::Choose then refuses it.
bool Selectable(const Item& it)
{
    return !(it.type & MF_SEPARATOR) && !(it.state & (MF_GRAYED | MF_DISABLED));
}

// ---- the popup window --------------------------------------------------------------------------

constexpr int kCheckWidth = 20;
// Layout adds this and kCheckWidth to the text width, and DrawItem takes them off again. A text 50
// pixels wide asks for 50 + 20 + 16 = 86, which leaves columns 20 to 70 for the text. Change the
// sums in both places together.
constexpr int kArrowWidth = 16;
constexpr int kSeparatorHeight = 8;

// State of one open popup window, held in Popups() from OpenPopupWindow until RunPopup erases it.
// `items`, `rects` and `hot` share the same indexes, so the item list must not change length after
// Layout has run.
struct Popup
{
    HMENU menu = nullptr;
    HWND owner = nullptr;
    UINT flags = 0;
    // False under TPM_NONOTIFY, which silences WM_MENUSELECT in TellSelection.
    bool notify = true;
    std::vector<Item> items; // copy taken when the popup opened
    // One rectangle per item in client coordinates, filled by Layout.
    std::vector<RECT> rects;
    // Index of the highlighted item, -1 for none. Change it through SetHot, which keeps the
    // MF_HILITE bits, the painting and the owner's notification in step with it.
    int hot = -1;
};
// An open sub-menu has its own entry beside its parent's. Adding or erasing one entry leaves
// references to the others valid, which the nested loops depend on.
std::unordered_map<HWND, Popup>& Popups()
{
    static std::unordered_map<HWND, Popup> popups;
    return popups;
}

// Empty until SetPopupMenuAnswerer installs something. While one is installed, the menu loops stop
// when the message queue is empty instead of waiting for input.
win::PopupMenuAnswerer& Answerer()
{
    static win::PopupMenuAnswerer answerer;
    return answerer;
}
// Set by EndMenu and read by the menu loops. It stays set while nested loops unwind, so one
// request closes the whole chain; TrackPopupMenuEx clears it before and after a run.
bool endMenuRequested = false;

// The special item pictures (HBMMENU_CALLBACK -1, HBMMENU_SYSTEM 1 ... 11)
// are no bitmaps of their own.
bool IsItemBitmap(HBITMAP bitmap)
{
    // The cast is signed on purpose: -1 then compares below the limit and is rejected together
    // with null and the small special values. As an unsigned number it would pass as a real
    // handle.
    const auto value = reinterpret_cast<std::intptr_t>(bitmap);
    return value > 0x100;
}

// An item's own picture (MIIM_BITMAP) centred in the check column; a 32-bit
// one blended by its alpha, others copied.
void DrawItemBitmap(HDC dc, HBITMAP bitmap, const RECT& r)
{
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    // A picture larger than its space is cropped from its top left corner, not scaled. In a row 18
    // pixels high, a 32x32 picture shows its first 20x18 pixels, while a 16x16 one is placed at
    // offset (2, 1).
    const int width = std::min<int>(info.bmWidth, kCheckWidth);
    const int height = std::min<int>(std::abs(info.bmHeight), r.bottom - r.top);
    const int x = r.left + (kCheckWidth - width) / 2, y = r.top + (r.bottom - r.top - height) / 2;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    if (info.bmBitsPixel == 32)
    {
        // The constant alpha of 255 leaves the blending to the bitmap's own alpha channel.
        // AC_SRC_ALPHA expects colour values already multiplied by that alpha.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
    }
    else
        BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    // The bitmap belongs to the application, so it is taken out of the memory DC before the DC is
    // deleted.
    SelectObject(source, old);
    DeleteDC(source);
}

void DrawItem(HWND hwnd, HDC dc, const Popup& p, size_t i)
{
    const Item& it = p.items[i];
    RECT r = p.rects[i];
    bool hot = static_cast<int>(i) == p.hot && !(it.type & MF_SEPARATOR);
    bool grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
    // Tested before the separator branch so that an owner-drawn separator reaches the owner, which
    // Layout has also asked for its size.
    if (it.type & MF_OWNERDRAW)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = it.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                        ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                        ((it.state & MF_DEFAULT) ? ODS_DEFAULT : 0);
        // For a menu item this field carries the menu's handle, although its type is a window
        // handle.
        dis.hwndItem = reinterpret_cast<HWND>(p.menu);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        SendMessageW(p.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        if (it.sub)
        {
            // The arrow of a sub-menu is the menu's own, as on owner-drawn items elsewhere.
            RECT ar{r.right - kArrowWidth, r.top, r.right, r.bottom};
            DrawFrameControl(dc, &ar, DFC_MENU, DFCS_MENUARROW);
        }
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (it.type & MF_SEPARATOR)
    {
        // The line is one pixel high. In a row from 0 to 8, y is 4 and the line covers 3 to 4.
        int y = (r.top + r.bottom) / 2;
        RECT line{r.left + 2, y - 1, r.right - 2, y};
        FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : (hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
    // Picture and check mark share the left column, so a checked item shows the mark in place of
    // its picture.
    if (!(it.type & MF_BITMAP) && IsItemBitmap(it.bitmap) && !(it.state & MF_CHECKED))
        DrawItemBitmap(dc, it.bitmap, r);
    if (it.state & MF_CHECKED)
    {
        // A 14 pixel square centred in the row: a row from 0 to 18 puts it at 2 to 16. `bottom` is
        // set on the next line, once `top` is known.
        RECT mark{r.left + 2, r.top + (r.bottom - r.top - 14) / 2, r.left + 16, 0};
        mark.bottom = mark.top + 14;
        DrawFrameControl(dc, &mark, DFC_MENU, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
    std::u16string label = it.text, accel;
    // The text after a tab is the shortcut, drawn at the right edge of the same rectangle.
    // "&Close\tAlt+F4" gives "&Close" on the left and "Alt+F4" on the right, where DT_NOPREFIX
    // keeps an ampersand in the shortcut from being read as a mnemonic mark.
    if (auto tab = label.find(u'\t'); tab != std::u16string::npos)
    {
        accel = label.substr(tab + 1);
        label.resize(tab);
    }
    RECT tr{r.left + kCheckWidth, r.top, r.right - kArrowWidth, r.bottom};
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accel.empty())
        DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &tr,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (it.sub)
    {
        RECT ar{r.right - kArrowWidth, r.top, r.right, r.bottom};
        DrawFrameControl(dc, &ar, DFC_MENU, DFCS_MENUARROW);
    }
    (void)hwnd;
}

void PaintItems(HWND hwnd, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    // The window exists for a moment before its entry is stored and again after the entry is
    // erased. A paint in between shows just the background filled above.
    auto it = Popups().find(hwnd);
    if (it == Popups().end())
        return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    Popup copy = it->second; // owner drawing may reenter
    for (size_t i = 0; i < copy.items.size(); ++i)
        DrawItem(hwnd, dc, copy, i);
    SelectObject(dc, oldFont);
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintItems(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The DC comes from the sender in wParam, so there is no BeginPaint or EndPaint here.
    if (msg == WM_PRINTCLIENT)
    {
        PaintItems(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    // A click on the popup must not take activation from the owner's window.
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterPopupClass()
{
    // The initialiser of a function-local static runs once, so the class is registered on the
    // first popup and later calls cost nothing.
    static bool done = [] {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = PopupProc;
        // A class background may be a system colour index plus one instead of a brush handle.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_MENU + 1));
        wc.lpszClassName = u"#32768";
        RegisterClassW(&wc);
        return true;
    }();
    (void)done;
}

// Lays the items out top to bottom; owner-drawn items are measured by the owner.
SIZE Layout(Popup& p)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // This must be the font PaintItems selects, otherwise the measured widths would not fit the
    // drawn text.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE letter{};
    GetTextExtentPoint32W(dc, u"Ag", 2, &letter);
    // Rows are at least 18 pixels high: a font height of 13 gives 19, one of 10 gives 16 and is
    // raised to 18.
    int lineHeight = std::max<int>(letter.cy + 6, 18);
    int width = 0;
    std::vector<int> heights;
    for (const Item& it : p.items)
    {
        int w = 0, h = lineHeight;
        if ((it.type & MF_SEPARATOR) && !(it.type & MF_OWNERDRAW))
            h = kSeparatorHeight;
        else if (it.type & MF_OWNERDRAW) // owner-drawn separators too
        {
            // The height starts at a normal row and the width at 0, so an owner that does not
            // answer still gets a usable row. No room for check mark or arrow is added to the
            // owner's width.
            MEASUREITEMSTRUCT mis{};
            mis.CtlType = ODT_MENU;
            mis.itemID = it.id;
            mis.itemData = it.data;
            mis.itemHeight = static_cast<UINT>(lineHeight);
            SendMessageW(p.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            w = static_cast<int>(mis.itemWidth);
            h = static_cast<int>(mis.itemHeight);
        }
        else
        {
            std::u16string label = it.text;
            std::u16string shown;
            // Measures the text as it will look. An ampersand is skipped and the character after
            // it is kept, so "&Save" counts as "Save" and "A && B" as "A & B". A single ampersand
            // at the very end stays. A tab counts as a space, and the width below gets 16 more
            // pixels to part the shortcut from the label.
            for (size_t i = 0; i < label.size(); ++i)
            {
                if (label[i] == u'&' && i + 1 < label.size())
                    ++i;
                shown += label[i] == u'\t' ? u' ' : label[i];
            }
            SIZE s{};
            GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
            w = s.cx + kCheckWidth + kArrowWidth + (label.find(u'\t') != std::u16string::npos ? 16 : 0);
        }
        width = std::max(width, w);
        heights.push_back(h);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    width = std::max(width, 40);
    int y = 0;
    p.rects.clear();
    // The rectangles need a second pass because the common width is known only after the last item
    // is measured. Heights 18, 8 and 18 give tops 0, 18 and 26 and a total of 44.
    for (int h : heights)
    {
        p.rects.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    return SIZE{width, y};
}

// Also finds separators and disabled items; callers leave their refusal to Choose. PtInRect leaves
// out the bottom edge, so a point on the border of two rows belongs to the lower one. Outside the
// rows, as on the frame, the answer is -1.
int ItemAt(const Popup& p, POINT client)
{
    for (size_t i = 0; i < p.rects.size(); ++i)
        if (PtInRect(&p.rects[i], client))
            return static_cast<int>(i);
    return -1;
}

// MF_HILITE on item `index` of the menu (and of the popup's copy), or off.
void MarkHilite(Popup& p, int index, bool on)
{
    // Callers pass -1 when nothing is highlighted, so a bad index is quietly ignored.
    if (index < 0 || static_cast<size_t>(index) >= p.items.size())
        return;
    auto mark = [on](UINT& state) { state = on ? (state | MF_HILITE) : (state & ~UINT(MF_HILITE)); };
    mark(p.items[static_cast<size_t>(index)].state);
    std::lock_guard lock(tableMutex);
    // The menu is looked up again and its size checked, because it may have been destroyed or
    // shortened while the popup was open. The popup's own copy is marked in either case.
    if (MenuData* m = Find(p.menu); m && static_cast<size_t>(index) < m->items.size())
        mark(m->items[static_cast<size_t>(index)].state);
}

// A message of the menu loop for the thread's WH_MSGFILTER hooks; true when
// one swallowed it. Pointer messages carry their point in screen coordinates.
bool Filtered(const MSG& m)
{
    MSG copy = m;
    // The wheel is left out because its message already carries screen coordinates. The conversion
    // is made on a copy, since the loop still needs the original point relative to `m.hwnd`.
    if (copy.message >= WM_MOUSEFIRST && copy.message <= WM_MOUSELAST && copy.message != WM_MOUSEWHEEL && copy.hwnd)
    {
        POINT pt{GET_X_LPARAM(copy.lParam), GET_Y_LPARAM(copy.lParam)};
        ClientToScreen(copy.hwnd, &pt);
        copy.lParam = MAKELPARAM(pt.x, pt.y);
    }
    return CallMsgFilterW(&copy, MSGF_MENU) != FALSE;
}

// WM_MENUSELECT for item `index` of the popup, through the hooks to the owner.
void TellSelection(const Popup& p, int index)
{
    if (!p.notify || index < 0 || static_cast<size_t>(index) >= p.items.size())
        return;
    const Item& it = p.items[static_cast<size_t>(index)];
    // The state comes from the popup's copy, which SetHot has marked before calling here, so
    // MF_HILITE is among the flags.
    const UINT flags = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE)) |
                       (it.type & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) | (it.sub ? MF_POPUP : 0);
    // The low word is the item's position when it opens a sub-menu and its id otherwise. The third
    // item, opening a sub-menu, is reported as 2 with MF_POPUP in the high word.
    const WPARAM wParam = MAKEWPARAM(it.sub ? static_cast<UINT>(index) : it.id, flags);
    MSG m{p.owner, WM_MENUSELECT, wParam, reinterpret_cast<LPARAM>(p.menu), 0, {}};
    if (!Filtered(m))
        SendMessageW(p.owner, WM_MENUSELECT, wParam, reinterpret_cast<LPARAM>(p.menu));
}

// Moves the highlight, repaints, then tells the owner. Nothing happens when the item is already
// hot, so mouse moves within one row cause neither a repaint nor another WM_MENUSELECT.
void SetHot(HWND popup, int hot)
{
    auto it = Popups().find(popup);
    if (it == Popups().end() || it->second.hot == hot)
        return;
    MarkHilite(it->second, it->second.hot, false);
    it->second.hot = hot;
    MarkHilite(it->second, hot, true);
    InvalidateRect(popup, nullptr, FALSE);
    UpdateWindow(popup);
    // UpdateWindow paints at once and may send WM_DRAWITEM to the owner, whose handler could end
    // this popup. The entry is therefore looked up afresh before it is used.
    if (auto again = Popups().find(popup); again != Popups().end())
        TellSelection(again->second, hot);
}

// Whether `id` is an enabled command of the menu tree.
bool Choosable(HMENU menu, UINT id)
{
    std::lock_guard lock(tableMutex);
    Where w;
    // Zero is refused first because it stands for "no command" in LoopResult. The lock covers the
    // whole expression, as `w` points into the table.
    return id != 0 && FindByCommand(menu, id, w) && Selectable(w.menu->items[w.index]);
}

// Three outcomes matter to a parent loop: {id, true} is a choice, {0, true} closes the whole chain
// without one, and {0, false} closes just this popup, so the parent carries on.
struct LoopResult
{
    UINT command = 0;  // chosen command, 0 when none
    bool all = false;  // the whole menu chain ends (a choice, a click outside, EndMenu)
};

// Declared early because the calls form a circle: RunPopup starts a MenuLoop, which reaches
// OpenSub through Choose, and OpenSub calls RunPopup for the next level.
LoopResult RunPopup(HMENU menu, UINT flags, int x, int y, HWND owner, bool notify, int depth,
                      bool highlightFirst = false, const RECT* exclude = nullptr);

// Opens the sub-menu of item `index` beside it and runs it.
LoopResult OpenSub(HWND popup, int index, UINT flags, bool notify, int depth, bool byKey)
{
    // The popup must be open and `index` must be a valid item with a sub-menu; neither is checked
    // here, Choose has done it.
    const Popup& p = Popups()[popup];
    RECT r = p.rects[static_cast<size_t>(index)];
    POINT corner{r.right, r.top};
    ClientToScreen(popup, &corner);
    // The alignment flags describe the point given for the top menu, so they are removed and the
    // sub-menu opens right and down from its row's top right corner. The other flags, such as
    // TPM_RIGHTBUTTON, carry over.
    return RunPopup(p.items[static_cast<size_t>(index)].sub, flags & ~(TPM_RIGHTALIGN | TPM_CENTERALIGN |
                                                                        TPM_BOTTOMALIGN | TPM_VCENTERALIGN),
                    corner.x, corner.y, p.owner, notify, depth + 1, byKey);
}

// Creates the "#32768" window of `menu` at (x, y), placed as the TPM_*
// alignment flags say; opened from the keyboard (`highlightFirst`) it starts
// on its first item. Null when the menu is gone or empty.
// The popup's frame: the classic three pixels (WS_DLGFRAME).
constexpr int kPopupFrame = 3;

// Moves the popup's rectangle out of `exclude`: below it, else above it
// (TPM_VERTICAL), or beside it, right else left.
void KeepOut(POINT& at, SIZE size, UINT flags, const RECT& exclude)
{
    RECT popup{at.x, at.y, at.x + size.cx, at.y + size.cy}, overlap{};
    if (!IntersectRect(&overlap, &popup, &exclude))
        return;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Below is taken when it fits, and also when neither side does. On a screen 1080 high with a
    // popup of 200, a rectangle from 1000 to 1030 leaves no room below, so the popup goes to 800;
    // one from 100 to 130 puts it at 130.
    if (flags & TPM_VERTICAL)
        at.y = exclude.bottom + size.cy <= screenH || exclude.top - size.cy < 0 ? exclude.bottom : exclude.top - size.cy;
    else
        at.x = exclude.right + size.cx <= screenW || exclude.left - size.cx < 0 ? exclude.right : exclude.left - size.cx;
}

// A menu that would reach past the monitor's right or bottom edge opens to
// the left of or above its point instead, and never off the monitor.
void KeepOnMonitor(POINT& at, SIZE size)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const RECT m = info.rcMonitor;
    // The flip comes first and the clamp then corrects what is still outside. On a monitor from 0
    // to 1920, a popup 200 wide at 1800 moves to 1600.
    if (at.x + size.cx > m.right)
        at.x -= size.cx;
    if (at.y + size.cy > m.bottom)
        at.y -= size.cy;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A popup wider than the monitor ends up at its left edge.
    at.x = std::clamp<LONG>(at.x, m.left, std::max<LONG>(m.left, m.right - size.cx));
    at.y = std::clamp<LONG>(at.y, m.top, std::max<LONG>(m.top, m.bottom - size.cy));
}

HWND OpenPopupWindow(HMENU menu, UINT flags, POINT at, HWND owner, bool highlightFirst, bool notify,
                     const RECT* exclude)
{
    Popup p;
    p.menu = menu;
    p.owner = owner;
    p.flags = flags;
    p.notify = notify;
    {
        // The lock is held just for copying the items. Layout below sends messages to the owner,
        // whose handlers may run for a while and edit menus.
        std::lock_guard lock(tableMutex);
        MenuData* m = Find(menu);
        if (!m)
            return nullptr;
        p.items = m->items;
    }
    if (p.items.empty())
        return nullptr;
    SIZE size = Layout(p);
    // Layout returns the client size, so the frame is added on both sides: 120x90 becomes 126x96.
    // This must precede the alignment and placement steps, which work with the full window size.
    size.cx += 2 * kPopupFrame;
    size.cy += 2 * kPopupFrame;
    int first = -1;
    for (size_t i = 0; highlightFirst && i < p.items.size(); ++i)
        if (!(p.items[i].type & MF_SEPARATOR))
        {
            first = static_cast<int>(i);
            break;
        }
    if (flags & TPM_RIGHTALIGN)
        at.x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        at.x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        at.y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        at.y -= size.cy / 2;
    if (exclude)
        KeepOut(at, size, flags, *exclude);
    // Runs last, so the monitor's edges win over the alignment and over the excluded rectangle.
    KeepOnMonitor(at, size);
    RegisterPopupClass();
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", nullptr, WS_POPUP | WS_DLGFRAME, at.x,
                                 at.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!popup)
        return nullptr;
    // The entry must exist before SetHot and the first paint, since both look the popup up by its
    // window and do nothing useful without it.
    Popups()[popup] = std::move(p);
    if (first >= 0)
        SetHot(popup, first);
    // Shown without activation, so the keyboard focus stays with the owner's window while the loop
    // reads the keys.
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    UpdateWindow(popup);
    return popup;
}

// The item whose mnemonic ("&x") is `c`, -1 for none.
int ItemByMnemonic(const Popup& p, WCHAR c)
{
    // The first enabled item with the letter wins. Disabled items are passed over, so a later item
    // with the same letter can still be reached.
    WCHAR key = win32::ToUpper16(c);
    for (size_t i = 0; i < p.items.size(); ++i)
        if (win::controls::MnemonicOf(p.items[i].text) == key && Selectable(p.items[i]))
            return static_cast<int>(i);
    return -1;
}

// The loop of one open popup: it takes the thread's messages until an item
// is chosen, the menu is left (Escape, Left in a sub-menu, a click outside,
// Alt) or ended. Keys, characters and mouse messages drive the menu; the
// rest are dispatched as usual. Sub-menus run loops of their own inside it.
struct MenuLoop
{
    HWND popup = nullptr;
    UINT flags = 0;
    bool notify = false;
    int depth = 0;
    LoopResult result;
    bool decided = false;

    void Decide(LoopResult r)
    {
        result = r;
        decided = true;
    }

    // Looks the popup up on each call and relies on its entry existing, which holds from
    // OpenPopupWindow until RunPopup erases it after the loop.
    const Popup& Current() { return Popups()[popup]; }

    // An item chosen: a sub-menu opens (its choice ends this loop too), a
    // command ends the loop. False when the item cannot be chosen.
    bool Choose(int index, bool byKey)
    {
        if (index < 0)
            return false;
        const Item& it = Current().items[static_cast<size_t>(index)];
        if (!Selectable(it))
            return false;
        if (!it.sub)
        {
            Decide({it.id, true});
            return true;
        }
        // Runs the sub-menu to its end before returning. If it closed with {0, false}, as after
        // Escape, this loop stays undecided and goes on with its own popup; the result is still
        // true because the item was acted on.
        LoopResult sub = OpenSub(popup, index, flags, notify, depth, byKey);
        if (sub.all)
            Decide(sub);
        return true;
    }

    // Up and Down: the next item that is not a separator, round the end.
    void Move(int step)
    {
        const Popup& cur = Current();
        int n = static_cast<int>(cur.items.size());
        int i = cur.hot;
        for (int k = 0; k < n; ++k)
        {
            // With nothing hot, Down starts at the first item and Up at the last. Adding n keeps
            // the remainder from going negative: among 3 items, Up from 0 gives (0 - 1 + 3) % 3 =
            // 2. The count in `k` ends the search when there are just separators.
            i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
            if (!(cur.items[static_cast<size_t>(i)].type & MF_SEPARATOR))
            {
                SetHot(popup, i);
                return;
            }
        }
    }

    // The mouse message's point in the popup's client coordinates; true
    // when it lies on the popup.
    bool PointInPopup(const MSG& m, POINT& pt)
    {
        // Goes through screen coordinates because the message may be aimed at another window, such
        // as the owner. The test uses the window rectangle, so the frame counts as inside even
        // though ItemAt finds no item there. `pt` is filled in both cases.
        pt = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        if (m.hwnd)
            ClientToScreen(m.hwnd, &pt);
        RECT wr;
        GetWindowRect(popup, &wr);
        bool inside = PtInRect(&wr, pt) != FALSE;
        ScreenToClient(popup, &pt);
        return inside;
    }

    // Keys handled here are not translated, so Enter does not come back as a character. The
    // remaining keys go through TranslateMessage, and the WM_CHAR or WM_SYSCHAR it posts brings
    // them to OnChar.
    void OnKeyDown(MSG& m)
    {
        if (m.wParam == VK_UP)
            Move(-1);
        else if (m.wParam == VK_DOWN)
            Move(1);
        else if (m.wParam == VK_ESCAPE || (m.wParam == VK_LEFT && depth > 0))
            Decide({0, false}); // back to the menu that opened this one
        else if (m.wParam == VK_RETURN || m.wParam == VK_RIGHT)
        {
            // Enter chooses; Right only opens a sub-menu.
            int hot = Current().hot;
            if (m.wParam == VK_RETURN || (hot >= 0 && Current().items[static_cast<size_t>(hot)].sub))
                Choose(hot, true);
        }
        else if (m.wParam == VK_MENU)
            Decide({0, true});
        else
            TranslateMessage(&m);
    }

    void OnChar(const MSG& m)
    {
        int index = ItemByMnemonic(Current(), static_cast<WCHAR>(m.wParam));
        if (index < 0)
        {
            // No item's text has the letter (owner-drawn items have none):
            // the owner may name one.
            const Popup& cur = Current();
            // The answer's high word is the action and its low word an item position. The position
            // is checked against the popup before use, and an action not listed below leaves the
            // menu as it is.
            LRESULT answer = SendMessageW(cur.owner, WM_MENUCHAR, MAKEWPARAM(m.wParam, MF_POPUP),
                                          reinterpret_cast<LPARAM>(cur.menu));
            const int named = LOWORD(answer);
            if (named < 0 || static_cast<std::size_t>(named) >= cur.items.size())
                return;
            switch (HIWORD(answer))
            {
            case MNC_CLOSE: Decide({0, true}); return;
            case MNC_SELECT: SetHot(popup, named); return;
            // Leaves the switch so that the named item takes the same path as a mnemonic match.
            case MNC_EXECUTE: index = named; break;
            default: return;
            }
        }
        SetHot(popup, index);
        Choose(index, true);
    }

    void OnMouseMove(const MSG& m)
    {
        POINT pt;
        // A move outside leaves the highlight where it was, while one over the frame clears it.
        // While a sub-menu is open its loop receives the moves, so the parent's row stays lit.
        if (PointInPopup(m, pt))
            SetHot(popup, ItemAt(Current(), pt));
    }

    // A press outside the popup ends the whole menu.
    void OnButtonDown(const MSG& m)
    {
        // A press inside does nothing, as the choice falls on release. With a sub-menu open, a
        // press on the parent popup lies outside the inner one and therefore closes the whole
        // chain.
        POINT pt;
        if (!PointInPopup(m, pt))
            Decide({0, true});
    }

    // The left button chooses, the right one too with TPM_RIGHTBUTTON.
    void OnButtonUp(const MSG& m)
    {
        UINT upButton = (flags & TPM_RIGHTBUTTON) ? WM_RBUTTONUP : WM_LBUTTONUP;
        if (m.message != upButton && m.message != WM_LBUTTONUP)
            return;
        POINT pt;
        // A release outside is ignored, so letting go of the button that opened the menu does not
        // close it.
        if (!PointInPopup(m, pt))
            return;
        int index = ItemAt(Current(), pt);
        SetHot(popup, index);
        Choose(index, false);
    }

    // The next message; false ends the loop: EndMenu, WM_QUIT (posted again
    // for the loop outside), or, where a test answers the menus, its input ran out.
    bool Next(MSG& m, bool answered)
    {
        if (endMenuRequested)
            return false;
        // PeekMessage returns at once, so an empty queue ends the loop. It also reports WM_QUIT as
        // an ordinary message, which is why Quit has to check for it.
        if (answered)
            return PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE && !Quit(m);
        if (GetMessageW(&m, nullptr, 0, 0) <= 0)
        {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        return !Quit(m);
    }

    static bool Quit(const MSG& m)
    {
        if (m.message != WM_QUIT)
            return false;
        PostQuitMessage(static_cast<int>(m.wParam));
        return true;
    }

    LoopResult Run(bool answered)
    {
        while (!decided)
        {
            MSG m;
            // Also counts as the end of the whole chain: each parent loop receives {0, true} from
            // its sub-menu and ends too, without fetching a message of its own.
            if (!Next(m, answered))
                return {0, true};
            // A swallowed message is dropped. If a hook called EndMenu, the message is dropped as
            // well, and Next ends the loop on the following turn.
            if (Filtered(m) || endMenuRequested)
                continue;
            switch (m.message)
            {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: OnKeyDown(m); break;
            case WM_CHAR:
            case WM_SYSCHAR: OnChar(m); break;
            // Releases are consumed so that the application's windows do not see the end of a key
            // press that drove the menu.
            case WM_KEYUP:
            case WM_SYSKEYUP: break;
            case WM_MOUSEMOVE: OnMouseMove(m); break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN: OnButtonDown(m); break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP: OnButtonUp(m); break;
            // Paints, timers and the like still reach their windows, including the popup's own
            // WM_PAINT.
            default: DispatchMessageW(&m); break;
            }
        }
        return result;
    }
};

LoopResult RunPopup(HMENU menu, UINT flags, int x, int y, HWND owner, bool notify, int depth,
                    bool highlightFirst, const RECT* exclude)
{
    // Sent before OpenPopupWindow copies the items, so changes the owner makes in its handler
    // appear in the popup.
    if (notify)
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    HWND popup = OpenPopupWindow(menu, flags, POINT{x, y}, owner, highlightFirst, notify, exclude);
    // An unknown or empty menu gives {0, false}, so when a sub-menu cannot open its parent keeps
    // running.
    if (!popup)
        return {};
    MenuLoop loop{.popup = popup, .flags = flags, .notify = notify, .depth = depth};
    // A test's answerer decides the top menu, or lets the loop run on its input.
    bool answered = static_cast<bool>(Answerer());
    if (depth == 0 && answered)
    {
        // Asked once the popup is open and laid out, so GetPopupItemRect already works on it. An
        // id that is not an enabled command of the menu counts as closing it without a choice.
        int a = Answerer()(win::PopupMenuRequest{menu, owner, popup, flags});
        if (a != win::kPopupMenuRunLoop)
        {
            UINT id = static_cast<UINT>(a);
            loop.Decide({Choosable(menu, id) ? id : 0u, true});
        }
    }
    LoopResult result = loop.Run(answered);
    // Takes the highlight off the menu in the table, which outlives the popup; otherwise the bit
    // would remain in its item state. The window is destroyed last, after its entry is gone.
    if (auto it = Popups().find(popup); it != Popups().end())
        MarkHilite(it->second, it->second.hot, false);
    Popups().erase(popup);
    DestroyWindow(popup);
    return result;
}
} // namespace

// ---- handles -----------------------------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    // Sub-menus are destroyed with it. A window still holding the handle loses it the next time
    // GetMenu looks.
    std::lock_guard lock(tableMutex);
    if (!Find(menu))
        return FALSE;
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard lock(tableMutex);
    return Find(menu) ? TRUE : FALSE;
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    std::vector<win::MenuItemTemplate> items;
    if (!win::LoadMenuTemplate(module, name, items))
        return nullptr;
    return BuildFromTemplate(items, false);
}

// ---- editing -----------------------------------------------------------------------------------

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR newItem, LPCWSTR text)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    Item item;
    // MakeItem also checks the sub-menu's handle. A menu cannot be added directly to itself; the
    // depth limits cover longer circles.
    if (!m || !MakeItem(flags, newItem, text, item) || item.sub == menu)
        return FALSE;
    m->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text)
{
    std::lock_guard lock(tableMutex);
    Item item;
    if (!Find(menu) || !MakeItem(flags, newItem, text, item) || item.sub == menu)
        return FALSE;
    Where w;
    if (flags & MF_BYPOSITION)
    {
        MenuData* m = Find(menu);
        // A position past the end (-1 included) appends.
        size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    if (!FindByCommand(menu, position, w))
        return FALSE;
    // The new item goes before the one found, in whichever menu holds that command, so this may
    // change a sub-menu of `menu`.
    w.menu->items.insert(w.menu->items.begin() + static_cast<std::ptrdiff_t>(w.index), std::move(item));
    return TRUE;
}

namespace
{
// Applies the fields of `info` that its mask names.
bool ApplyInfo(Item& item, const MENUITEMINFOW& info)
{
    // Done first because it is the one step that can fail, so a refusal leaves the item unchanged.
    // A null handle detaches the sub-menu without destroying it.
    if (info.fMask & MIIM_SUBMENU)
    {
        if (info.hSubMenu && !Find(info.hSubMenu))
            return false;
        item.sub = info.hSubMenu;
        if (item.sub)
            Find(item.sub)->popup = true;
    }
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE))
        item.type = info.fType & kTypeMask;
    if (info.fMask & MIIM_STATE)
        item.state = info.fState & kStateMask;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    if (info.fMask & MIIM_BITMAP)
        item.bitmap = info.hbmpItem;
    if (info.fMask & MIIM_CHECKMARKS)
    {
        item.checked = info.hbmpChecked;
        item.unchecked = info.hbmpUnchecked;
    }
    // MIIM_TYPE replaces the text just for text items: with MF_SEPARATOR the old text stays.
    // MIIM_FTYPE alone does not touch it, and a null string clears it.
    if ((info.fMask & MIIM_STRING) || ((info.fMask & MIIM_TYPE) && !(info.fType & (MF_BITMAP | MF_SEPARATOR |
                                                                                     MF_OWNERDRAW))))
        item.text = info.dwTypeData ? std::u16string(info.dwTypeData) : std::u16string();
    return true;
}
} // namespace

BOOL InsertMenuItemW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    Item item;
    if (!m || !info || !ApplyInfo(item, *info) || item.sub == menu)
        return FALSE;
    if (byPosition)
    {
        size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    Where w;
    if (!FindByCommand(menu, position, w))
        return FALSE;
    w.menu->items.insert(w.menu->items.begin() + static_cast<std::ptrdiff_t>(w.index), std::move(item));
    return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCWSTR text)
{
    std::lock_guard lock(tableMutex);
    Where w;
    Item item;
    if (!Locate(menu, position, flags, w) || !MakeItem(flags, newItem, text, item) || item.sub == menu)
        return FALSE;
    Item& old = w.menu->items[w.index];
    // Must come before the item is overwritten, as the old handle is read from it. Setting the
    // same sub-menu again keeps that menu alive.
    if (old.sub && old.sub != item.sub)
        DestroyTree(old.sub); // the replaced sub-menu goes with its item
    w.menu->items[w.index] = std::move(item);
    return TRUE;
}

namespace
{
BOOL TakeOut(HMENU menu, UINT position, UINT flags, bool destroy)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!Locate(menu, position, flags, w))
        return FALSE;
    // Read before the erase. DeleteMenu destroys the sub-menu, while RemoveMenu leaves it in the
    // table for the caller to reuse or destroy.
    HMENU sub = w.menu->items[w.index].sub;
    w.menu->items.erase(w.menu->items.begin() + static_cast<std::ptrdiff_t>(w.index));
    if (destroy && sub)
        DestroyTree(sub);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, false); }

// ---- queries -----------------------------------------------------------------------------------

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return MENU_ITEM_NONE;
    const Item& it = m->items[static_cast<size_t>(position)];
    // The stored id of a sub-menu item is usually its handle's low bits, so it is not handed out
    // as a command.
    return it.sub ? MENU_ITEM_NONE : it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!Locate(menu, id, flags, w))
        return MENU_ITEM_NONE;
    const Item& it = w.menu->items[w.index];
    UINT state = (it.type & ~MFT_RADIOCHECK) | it.state;
    if (it.sub)
    {
        MenuData* s = Find(it.sub);
        // For a sub-menu the low byte holds the flags and the bits above it the item count. A
        // checked item (0x8) whose sub-menu has 3 items gives 0x8 | 0x10 | 0x300 = 0x318. Higher
        // type bits are cut off first so they cannot mix with the count.
        state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(s ? s->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!Locate(menu, item, flags, w))
        return 0;
    const std::u16string& t = w.menu->items[w.index].text;
    if (!buffer)
        return static_cast<int>(t.size());
    if (maxCount <= 0)
        return 0;
    // One place is kept for the terminator: a buffer of 5 receives 4 characters of an 8 character
    // text, and the result is 4.
    size_t n = std::min(t.size(), static_cast<size_t>(maxCount - 1));
    std::copy_n(t.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w))
        return FALSE;
    const Item& it = w.menu->items[w.index];
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it.type;
    if (info->fMask & MIIM_STATE)
        info->fState = it.state;
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it.sub;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = it.bitmap;
    if (info->fMask & MIIM_CHECKMARKS)
    {
        info->hbmpChecked = it.checked;
        info->hbmpUnchecked = it.unchecked;
    }
    if (info->fMask & (MIIM_STRING | MIIM_TYPE))
    {
        // With a buffer the text is copied (cut to cch-1) and cch set to the
        // copied length; without one cch gets the text's length.
        if (info->dwTypeData && info->cch > 0)
        {
            size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
            std::copy_n(it.text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = static_cast<UINT>(n);
        }
        else
            info->cch = static_cast<UINT>(it.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w))
        return FALSE;
    // Changes are made on a copy and stored at the end, so a refused call leaves the item as it
    // was. Unlike ModifyMenuW, replacing a sub-menu here does not destroy the old one.
    Item changed = w.menu->items[w.index];
    if (!ApplyInfo(changed, *info) || changed.sub == menu)
        return FALSE;
    w.menu->items[w.index] = std::move(changed);
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!Locate(menu, position, flags, w))
        return FALSE;
    Item& it = w.menu->items[w.index];
    it.checked = checked;
    it.unchecked = unchecked;
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    return m->items[static_cast<size_t>(position)].sub;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check)
{
    std::lock_guard lock(tableMutex);
    Where w;
    // `check` serves twice: its MF_BYPOSITION bit tells how to find the item and its MF_CHECKED
    // bit is the new state. All bits set means no such item, which differs from 0, "was not
    // checked".
    if (!Locate(menu, id, check, w))
        return 0xFFFFFFFFu;
    Item& it = w.menu->items[w.index];
    DWORD old = it.state & MF_CHECKED;
    it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
    std::lock_guard lock(tableMutex);
    Where w;
    if (!Locate(menu, id, enable, w))
        return -1;
    Item& it = w.menu->items[w.index];
    // The old bits are returned, so 0 means the item was enabled and -1 that it was not found.
    // Passing neither bit enables the item.
    BOOL old = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(tableMutex);
    if (flags & MF_BYPOSITION)
    {
        MenuData* m = Find(menu);
        // The range is checked before the loop, so a bad call changes nothing, and `last` below
        // the size keeps the indexes valid.
        if (!m || first > last || last >= m->items.size() || check < first || check > last)
            return FALSE;
        for (UINT i = first; i <= last; ++i)
        {
            Item& it = m->items[i];
            if (i == check)
            {
                it.state |= MF_CHECKED;
                it.type |= MFT_RADIOCHECK;
            }
            else
                it.state &= ~MF_CHECKED;
        }
        return TRUE;
    }
    // By command: the menu that holds `check` is the one whose items change.
    Where w;
    if (check < first || check > last || !FindByCommand(menu, check, w))
        return FALSE;
    for (Item& it : w.menu->items)
    {
        // Sub-menus and separators inside the id range are skipped here, whereas the branch by
        // position treats the whole range alike. With 10 to 12 and `check` 11, item 11 gets the
        // mark and 10 and 12 lose theirs.
        if (it.sub || (it.type & MF_SEPARATOR) || it.id < first || it.id > last)
            continue;
        if (it.id == check)
        {
            it.state |= MF_CHECKED;
            it.type |= MFT_RADIOCHECK;
        }
        else
            it.state &= ~MF_CHECKED;
    }
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard lock(tableMutex);
    MenuData* m = Find(menu);
    if (!m)
        return FALSE;
    Where w;
    if (item != MENU_ITEM_NONE && !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, w))
        return FALSE;
    // A command found in a sub-menu is refused, and this happens before the old default is
    // cleared. For MENU_ITEM_NONE `w.menu` is still null, so the code below just clears.
    if (w.menu && w.menu != m)
        return FALSE;
    for (Item& it : m->items)
        it.state &= ~MF_DEFAULT;
    if (w.menu)
        m->items[w.index].state |= MF_DEFAULT;
    return TRUE;
}

// ---- popup menus -------------------------------------------------------------------------------

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    if (!IsMenu(menu) || !IsWindow(owner))
    {
        SetLastError(!IsMenu(menu) ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // One popup menu at a time: a second one asked for while a menu runs (a
    // click's second notification handled inside the first menu) is refused.
    static thread_local int running = 0;
    constexpr DWORD kPopupAlreadyActive = 1446; // ERROR_POPUP_ALREADY_ACTIVE
    if (running > 0)
    {
        SetLastError(kPopupAlreadyActive);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    // Drops a request left by an EndMenu call made while no menu was open, which would otherwise
    // close this one immediately.
    endMenuRequested = false;
    if (notify)
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    ++running;
    LoopResult r = RunPopup(menu, flags, x, y, owner, notify, 0, false, params ? &params->rcExclude : nullptr);
    --running;
    endMenuRequested = false;
    // The owner may have been destroyed by a message handled while the menu ran.
    if (notify && IsWindow(owner))
    {
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, MF_MENUCLOSED), 0);
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(r.command);
    // Posted rather than sent, so the owner handles the command after this call has returned. With
    // TPM_RETURNCMD the id goes back to the caller instead and nothing is posted.
    if (r.command && notify)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(r.command, 0), 0);
    return r.command ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT* exclude)
{
    TPMPARAMS params{sizeof(TPMPARAMS), exclude ? *exclude : RECT{}};
    return TrackPopupMenuEx(menu, flags, x, y, owner, exclude ? &params : nullptr);
}

BOOL EndMenu()
{
    endMenuRequested = true;
    return TRUE;
}

// ---- window menus ------------------------------------------------------------------------------

HMENU GetMenu(HWND hwnd)
{
    std::lock_guard lock(tableMutex);
    auto it = WindowMenus().find(hwnd);
    if (it == WindowMenus().end())
        return nullptr;
    // A window or menu that has gone is noticed here and its pairing dropped, since destroying
    // either does not update this map.
    if (!IsWindow(hwnd) || !Find(it->second))
    {
        WindowMenus().erase(it);
        return nullptr;
    }
    return it->second;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (!IsWindow(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        return FALSE;
    std::lock_guard lock(tableMutex);
    if (menu && !Find(menu))
        return FALSE;
    // The map stores the handle alone; a menu that is replaced or detached stays in the table.
    if (menu)
        WindowMenus()[hwnd] = menu;
    else
        WindowMenus().erase(hwnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) { return GetMenu(hwnd) ? TRUE : FALSE; }

namespace
{
std::unordered_map<HWND, HMENU>& SystemMenus()
{
    static std::unordered_map<HWND, HMENU> menus;
    return menus;
}
} // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL bRevert)
{
    // Handles are gathered under the lock and destroyed after the walk, by DestroyMenu, which
    // locks for itself.
    std::vector<HMENU> gone;
    HMENU menu = nullptr;
    {
        std::lock_guard lock(tableMutex);
        // The copies of windows that are gone go with them.
        for (auto it = SystemMenus().begin(); it != SystemMenus().end();)
            if (!IsWindow(it->first) || (bRevert && it->first == hwnd))
            {
                gone.push_back(it->second);
                it = SystemMenus().erase(it);
            }
            else
                ++it;
        if (auto it = SystemMenus().find(hwnd); it != SystemMenus().end())
            menu = it->second;
    }
    for (HMENU m : gone)
        DestroyMenu(m);
    // Reverting discards the window's copy and returns null; the next plain call builds a new one.
    // An existing copy is returned as it stands, with the caller's edits. Child windows and dead
    // handles get null.
    if (bRevert || menu || !IsWindow(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        return bRevert ? nullptr : menu;
    // The items follow the style at the time of building, and later style changes do not alter the
    // copy. A window with just a minimize box gets Restore, Move, Minimize, a separator and Close.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    menu = CreatePopupMenu();
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        AppendMenuW(menu, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, u"&Move");
    if (style & WS_THICKFRAME)
        AppendMenuW(menu, MF_STRING, SC_SIZE, u"&Size");
    if (style & WS_MINIMIZEBOX)
        AppendMenuW(menu, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    if (style & WS_MAXIMIZEBOX)
        AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
    std::lock_guard lock(tableMutex);
    SystemMenus()[hwnd] = menu;
    return menu;
}

namespace win
{
PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer answerer)
{
    // The previous answerer is returned so the caller can put it back. Installing an empty one
    // makes menus wait for real input again.
    PopupMenuAnswerer old = std::move(Answerer());
    Answerer() = std::move(answerer);
    return old;
}

BOOL GetPopupItemRect(HWND popup, int position, RECT* rect)
{
    // The rectangle is in the popup's client coordinates. A popup that has closed has no entry, so
    // the call fails and leaves `rect` untouched.
    auto it = Popups().find(popup);
    if (it == Popups().end() || !rect || position < 0 || static_cast<size_t>(position) >= it->second.rects.size())
        return FALSE;
    *rect = it->second.rects[static_cast<size_t>(position)];
    return TRUE;
}
} // namespace win
