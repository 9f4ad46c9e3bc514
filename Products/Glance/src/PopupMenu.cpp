#include "Products/Glance/PopupMenu.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/Resource.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/ThemeColors.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{
// MaskBlt's raster operation: the brush where the mask is 0, the destination where it is 1.
constexpr DWORD kMaskBrushOverBackground = 0xF0AA0029;
constexpr int kLongestPopupItemText = 260;
constexpr int kClassNameLength = 16;

// Measures of the items.
constexpr int kStripRight = 24;       // the strip runs from the item's left to x = 24
constexpr int kTextLeft = 32;         // the text starts 32 pixels into the item
constexpr int kTextRightGap = 12;     // and ends 12 pixels before its right edge
constexpr int kTextVerticalGap = 4;
constexpr int kItemExtraWidth = 44;   // beside the texts
constexpr int kItemExtraHeight = 8;
constexpr int kSeparatorWidth = 10;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckInset = 2;
constexpr int kArrowGap = 6;          // the submenu arrow's distance from the right edge
constexpr int kSystemArrowWidth = 12; // kept from the system's own arrow

// Bar palette entries of the menus.
enum MenuColour
{
    kCheckBottom = 3,
    kCheckTop = 4,
    kCheckFrame = 5,
    kCheckMark = 6,
    kStripRightColour = 8,
    kStripLeftColour = 9,
    kSeparatorLine = 10,
    kHighlightFrame = 11,
    kHighlightFill = 12,
    kItemGround = 13,
    kPopupFrame = 14,
    kItemText = 15,
    kItemTextHighlighted = 16,
    kItemTextGrayed = 17,
};

COLOR16 Channel(BYTE c) { return static_cast<COLOR16>(c << 8); }

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    if (IsRectEmpty(&r))
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// A one-pixel polyline in `colour` through `points`.
void Lines(HDC dc, const POINT* points, int count, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(dc, points[i].x, points[i].y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The creation hook while a popup is tracked, and the popup windows it took over.
HHOOK g_createHook = nullptr;
std::map<HWND, WNDPROC>& TakenOver()
{
    static std::map<HWND, WNDPROC> windows;
    return windows;
}

LRESULT PopupProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto found = TakenOver().find(window);
    const WNDPROC previous = found == TakenOver().end() ? nullptr : found->second;
    switch (msg)
    {
    case WM_NCPAINT:
    case WM_PRINT:
    {
        const LRESULT result = previous ? CallWindowProcW(previous, window, msg, wParam, lParam) : 0;
        PaintPopupFrame(window, msg == WM_PRINT ? reinterpret_cast<HDC>(wParam) : nullptr);
        return result;
    }
    case WM_DESTROY:
        if (previous)
        {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            TakenOver().erase(window);
            return CallWindowProcW(previous, window, msg, wParam, lParam);
        }
        return 0;
    default: return previous ? CallWindowProcW(previous, window, msg, wParam, lParam) : 0;
    }
}

// The system's popup-menu windows get the popup procedure as they are made.
LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
    {
        HWND window = reinterpret_cast<HWND>(wParam);
        WCHAR name[kClassNameLength] = {};
        GetClassNameW(window, name, kClassNameLength);
        if (std::u16string(name) == u"#32768")
        {
            const auto previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProc)));
            if (previous)
                TakenOver()[window] = previous;
        }
    }
    return CallNextHookEx(g_createHook, code, wParam, lParam);
}

// The creation hook for the time of one popup (none when one is installed already).
class CreationHookScope
{
public:
    CreationHookScope()
    {
        if (!g_createHook)
        {
            g_createHook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
            owned = g_createHook != nullptr;
        }
    }
    ~CreationHookScope()
    {
        if (!owned)
            return;
        UnhookWindowsHookEx(g_createHook);
        g_createHook = nullptr;
    }
    CreationHookScope(const CreationHookScope&) = delete;
    CreationHookScope& operator=(const CreationHookScope&) = delete;

private:
    bool owned = false;
};

struct ItemFacts
{
    UINT type = 0;
    UINT state = 0;
    HMENU submenu = nullptr;
    std::u16string text;
};

// The item by command from `menu`; false when it is not there.
bool ReadItem(HMENU menu, UINT command, ItemFacts& out)
{
    WCHAR text[kLongestPopupItemText + 1] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_CHECKMARKS;
    info.dwTypeData = text;
    info.cch = kLongestPopupItemText + 1;
    if (!GetMenuItemInfoW(menu, command, FALSE, &info))
        return false;
    out.type = info.fType;
    out.state = info.fState;
    out.submenu = info.hSubMenu;
    out.text = text;
    return true;
}

SIZE Extent(HDC dc, const std::u16string& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}
} // namespace

COLORREF BarColor(int entry) { return GetThemeColors()->GetBarColor(entry); }

HFONT BarFont()
{
    HFONT font = GetThemeColors()->GetMenuFont();
    return font ? font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
}

void GradientRect(HDC dc, const RECT& rect, COLORREF color1, COLORREF color2, int horizontal)
{
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, Channel(GetRValue(color1)), Channel(GetGValue(color1)), Channel(GetBValue(color1)), 0},
        {rect.right, rect.bottom, Channel(GetRValue(color2)), Channel(GetGValue(color2)), Channel(GetBValue(color2)),
         0},
    };
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, vertices, 2, &mesh, 1,
                 horizontal == kGradientHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void DrawMaskBitmap(HDC dc, int id, COLORREF color, const RECT& rect, int alignment)
{
    HBITMAP picture = LoadBitmapW(GetLanguageLibrary(), MAKEINTRESOURCEW(id));
    if (!picture)
        return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    // The bitmap is its own mask: its white pixels are the 1 bits.
    HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HDC source = CreateCompatibleDC(dc);
    HDC maskDc = CreateCompatibleDC(dc);
    HGDIOBJ oldSource = SelectObject(source, picture);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(source, RGB(255, 255, 255));
    BitBlt(maskDc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(maskDc, oldMask);
    int x = rect.left;
    if (alignment == kAlignCentre)
        x = rect.left + (rect.right - rect.left - info.bmWidth) / 2;
    else if (alignment == kAlignRight)
        x = rect.right - info.bmWidth;
    const int y = rect.top + (rect.bottom - rect.top - info.bmHeight) / 2;
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    MaskBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, mask, 0, 0, kMaskBrushOverBackground);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SelectObject(source, oldSource);
    DeleteDC(maskDc);
    DeleteDC(source);
    DeleteObject(mask);
    DeleteObject(picture);
}

void MakeMenuOwnerDrawn(HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        HMENU submenu = info.hSubMenu;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(menu);
        info.fType |= MFT_OWNERDRAW;
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (submenu)
            MakeMenuOwnerDrawn(submenu);
    }
}

BOOL ShowPopupMenu(HMENU menu, int x, int y, HWND owner, const RECT* exclude)
{
    CreationHookScope hook;
    MakeMenuOwnerDrawn(menu);
    return TrackPopupMenu(menu, TPM_VERTICAL, x, y, 0, owner, exclude);
}

BOOL ShowPopupMenuEx(HMENU menu, int x, int y, HWND owner, TPMPARAMS* params)
{
    CreationHookScope hook;
    MakeMenuOwnerDrawn(menu);
    return TrackPopupMenuEx(menu, TPM_VERTICAL, x, y, owner, params);
}

int MeasureMenuItem(MEASUREITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU)
        return 0;
    item->itemWidth = 0;
    item->itemHeight = 0;
    ItemFacts facts;
    if (!ReadItem(reinterpret_cast<HMENU>(item->itemData), item->itemID, facts))
        return 1;
    if (facts.type & MFT_SEPARATOR)
    {
        item->itemWidth = kSeparatorWidth;
        item->itemHeight = kSeparatorHeight;
        return 1;
    }
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, BarFont());
    std::u16string label = facts.text, accelerator;
    if (const auto tab = label.find(u'\t'); tab != std::u16string::npos)
    {
        accelerator = label.substr(tab + 1);
        label.resize(tab);
    }
    SIZE accel{};
    if (!accelerator.empty())
        accel = Extent(screen, accelerator);
    const SIZE text = Extent(screen, label);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    item->itemWidth = static_cast<UINT>(accel.cx + text.cx + kItemExtraWidth);
    item->itemHeight = static_cast<UINT>(std::max(accel.cy, text.cy) + kItemExtraHeight);
    return 1;
}

int DrawMenuItem(const DRAWITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_MENU)
        return 0;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const int saved = SaveDC(dc);
    Fill(dc, r, BarColor(kItemGround));
    ItemFacts facts;
    if (!ReadItem(reinterpret_cast<HMENU>(item->hwndItem), item->itemID, facts))
    {
        RestoreDC(dc, saved);
        return 1;
    }
    GradientRect(dc, RECT{r.left, r.top, kStripRight, r.bottom}, BarColor(kStripLeftColour),
                 BarColor(kStripRightColour), kGradientHorizontal);
    RECT text{r.left + kTextLeft, r.top + kTextVerticalGap, r.right - kTextRightGap, r.bottom - kTextVerticalGap};
    const RECT highlight{r.left, r.top, r.right - 1, r.bottom - 1};
    const bool grayed = (facts.state & MFS_GRAYED) != 0;
    const bool highlighted = (facts.state & MFS_HILITE) != 0;
    if (!grayed && highlighted)
    {
        Fill(dc, highlight, BarColor(kHighlightFill));
        const POINT outline[] = {{highlight.left, highlight.top},
                                 {highlight.right, highlight.top},
                                 {highlight.right, highlight.bottom},
                                 {highlight.left, highlight.bottom},
                                 {highlight.left, highlight.top}};
        Lines(dc, outline, 5, BarColor(kHighlightFrame));
    }
    if (facts.type & MFT_SEPARATOR)
    {
        const int y = r.top + (r.bottom - r.top) / 2;
        const POINT line[] = {{text.left, y}, {r.right, y}};
        Lines(dc, line, 2, BarColor(kSeparatorLine));
        RestoreDC(dc, saved);
        return 1;
    }
    const COLORREF colour =
        BarColor(grayed ? kItemTextGrayed : highlighted ? kItemTextHighlighted : kItemText);
    if (facts.state & MFS_CHECKED)
    {
        RECT box{r.left, r.top, kStripRight, r.bottom};
        InflateRect(&box, -kCheckInset, -kCheckInset);
        GradientRect(dc, box, BarColor(kCheckTop), BarColor(kCheckBottom), kGradientVertical);
        Frame(dc, box, BarColor(kCheckFrame));
        DrawMaskBitmap(dc, kBitmapCheckMark, BarColor(kCheckMark), box, kAlignCentre);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SelectObject(dc, BarFont());
    std::u16string label = facts.text;
    if (const auto tab = label.find(u'\t'); tab != std::u16string::npos)
    {
        const std::u16string accelerator = label.substr(tab + 1);
        label.resize(tab);
        DrawTextW(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &text,
                  DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (facts.submenu)
        DrawMaskBitmap(dc, kBitmapSubmenuArrow, colour, RECT{r.left, r.top, r.right - kArrowGap, r.bottom},
                       kAlignRight);
    RestoreDC(dc, saved);
    // The system's own arrow is not painted over this one.
    if (facts.submenu)
        ExcludeClipRect(dc, r.right - kSystemArrowWidth, r.top, r.right, r.bottom);
    return 1;
}

void PaintPopupFrame(HWND window, HDC given)
{
    RECT bounds{}, client{};
    GetWindowRect(window, &bounds);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -bounds.left, -bounds.top);
    const RECT whole{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (EqualRect(&whole, &client))
        return;
    HDC dc = given ? given : GetWindowDC(window);
    const COLORREF ground = BarColor(kItemGround);
    Fill(dc, RECT{1, 1, client.right, client.top}, ground);
    Fill(dc, RECT{client.right, 1, whole.right - 1, whole.bottom - 1}, ground);
    Fill(dc, RECT{1, client.bottom, client.right, whole.bottom - 1}, ground);
    // The strip runs on through the frame above and below the items.
    for (const RECT& part : {RECT{client.left, 2, client.left + kStripRight, client.top},
                             RECT{client.left, client.bottom, client.left + kStripRight, whole.bottom - 2}})
        if (!IsRectEmpty(&part))
            GradientRect(dc, part, BarColor(kStripLeftColour), BarColor(kStripRightColour), kGradientHorizontal);
    Fill(dc, RECT{1, 2, client.left, whole.bottom - 2}, BarColor(kStripLeftColour));
    Frame(dc, whole, BarColor(kPopupFrame));
    if (!given)
        ReleaseDC(window, dc);
}
