// BCMenu's painting: measuring, the standard and XP looks, check marks,
// embossed disabled icons, the colour functions and the off-screen DC.

#include "Common/ui/BCMenu.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include "BCMenuSupport.h"

#include <algorithm>
#include <cstring>

using bcmenu::State;

namespace
{
// Pixels added to the icon size on both axes, about half on each side. In the flat look a 16-pixel
// icon gets a 20-pixel bar, or 23 with the three-dimensional icons' padding.
constexpr int kPadPlain = 4;
constexpr int kPad3D = 7;
// Side of the flat look's check box. It stays the same whatever the icon size, and the box is
// centred in the bar.
constexpr int kXPCheckBox = 16;
constexpr UINT kPaletteCaps = 0x0100;   // RC_PALETTE of RASTERCAPS
constexpr DWORD kBrushWhereSourceSet = 0xE20746; // DSPDxax: the brush where the source is set
constexpr DWORD kBrushWhereSourceClear = 0xB8074A; // PSDPxax: the brush where the source is clear

// Halves a leftover space to centre something, rounding a half up and stopping at 0 when the
// content is larger than the space. 7 gives 4, 4 gives 2 and -3 gives 0.
int Rounded(double v) { return std::max(0, static_cast<int>(v * 0.5 + 0.5)); }

// The brush lives only for this call, so repeated painting leaves no GDI objects behind. FillRect
// leaves out the right column and bottom row of the rectangle.
void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws a border one pixel wide just inside the rectangle and leaves the interior as it was.
void Frame(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void Draw3D(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    CDC::FromHandle(dc)->Draw3dRect(&r, topLeft, bottomRight);
}

// Whether the system item has a checked-state picture (a radio item).
bool HasCheckedPicture(HMENU menu, UINT command)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    // The item is looked up by command, not by position. A failed lookup counts as no picture, so
    // the item gets the plain check mark rather than the dot.
    return ::GetMenuItemInfoW(menu, command, FALSE, &info) && info.hbmpChecked;
}

// The image source of a record: its own list, else the cache.
struct ImageSource
{
    // Borrowed from the record or the cache, which keep ownership; the struct must not outlive
    // them.
    CImageList* images = nullptr;
    int index = BCMENU_NO_ICON;
    // Decides whether the item counts as having an icon. Pictures taken from the cache set it to
    // 0, so the drawing code treats them like the record's own.
    int iconSource = BCMENU_NO_ICON;
    int faded = -1, shadow = -1; // 3D variants, -1 none
};

bool Disabled(UINT state) { return (state & (ODS_GRAYED | ODS_DISABLED)) != 0; }

// The picture an item of the flat look shows: its own image list's, or the
// process-wide cache's, with their faded and shadow variants when the
// icons are three-dimensional.
ImageSource XPImageSource(const BCMenuData& record, bool threeDIcons)
{
    ImageSource src{record.bitmap.get(), record.xoffset, record.menuIconNormal};
    // A list of at least three images whose normal picture is image 0 is read as a set: normal,
    // faded, shadow. With another index or a shorter list the variants stay -1 and the normal
    // picture is used throughout.
    if (src.index == 0 && threeDIcons && src.images && src.images->GetImageCount() > 2)
    {
        src.faded = 1;
        src.shadow = 2;
    }
    // The cache is only a fallback: the record must have neither an icon source nor an index of
    // its own. The standard look tests the icon source alone.
    if (src.iconSource < 0 && src.index < 0 && record.global_offset >= 0 && State().cache)
    {
        // Replacing the whole struct also resets the variants to -1. For a three-dimensional
        // picture at offset 5 they then become 6 and 7.
        src = ImageSource{State().cache.get(), record.global_offset, 0};
        if (BCMenu::IsGlobalImage3D(record.global_offset) && threeDIcons)
        {
            src.faded = record.global_offset + 1;
            src.shadow = record.global_offset + 2;
        }
    }
    return src;
}

// The flat look's text colour: grey when disabled, lighter still on the
// classic palette when not selected.
COLORREF XPTextColor(bool disabled, bool luna, bool selected)
{
    if (!disabled)
        return GetSysColor(COLOR_MENUTEXT);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    return !luna && !selected ? BCMenu::LightenColor(grey, 0.4) : grey;
}

} // namespace

// ---- colours ------------------------------------------------------------------------------------------------------

COLORREF BCMenu::LightenColor(COLORREF color, double factor)
{
    // Written as a negated range test so that NaN is refused too; a factor outside (0, 1] returns
    // the colour unchanged. Each channel moves towards 255 by the given share and is cut to a
    // whole number: 100 with 0.5 becomes 177, and a factor of 1 gives white.
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    auto up = [factor](BYTE c) { return static_cast<BYTE>(c + (255 - c) * factor); };
    return RGB(up(GetRValue(color)), up(GetGValue(color)), up(GetBValue(color)));
}

COLORREF BCMenu::DarkenColor(COLORREF color, double factor)
{
    // Takes the same factor range as LightenColor but moves each channel towards 0: 101 with 0.5
    // becomes 50, and a factor of 1 gives black.
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    auto down = [factor](BYTE c) { return static_cast<BYTE>(c - c * factor); };
    return RGB(down(GetRValue(color)), down(GetGValue(color)), down(GetBValue(color)));
}

// ---- shared pixel helpers -----------------------------------------------------------------------------------------

namespace bcmenu
{
// Builds a one-bit mask as large as the bitmap, replacing whatever the mask held. GDI does the
// comparison: in a copy from colour to monochrome, pixels equal to the source DC's background
// colour become 1 and the others 0. The bitmap must not be selected into another DC when this is
// called.
void MaskOf(CBitmap& bitmap, COLORREF transparent, CBitmap& mask)
{
    BITMAP info{};
    bitmap.GetBitmap(&info);
    // The CBitmap must let go of its old handle before CreateBitmap can attach a new one.
    mask.DeleteObject();
    mask.CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, mask);
    SetBkColor(source, transparent);
    BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // Both bitmaps come out before their DCs are deleted, because GDI lets a bitmap be selected
    // into only one DC at a time and the caller goes on using them.
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
    DeleteDC(target);
    DeleteDC(source);
}

// Rewrites the bitmap in place, passing each pixel that differs from the button-face colour
// through the callback. Pixels are visited once, so the callback sees original colours. A bitmap
// that cannot be queried is left untouched.
void ForEachNonFacePixel(CBitmap& bitmap, const std::function<COLORREF(COLORREF)>& change)
{
    BITMAP info{};
    if (!bitmap.GetBitmap(&info))
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    // The face as the device renders it.
    HDC probe = CreateCompatibleDC(nullptr);
    // Writing the face colour to a one-pixel bitmap and reading it back gives a value in the same
    // form GetPixel returns below, so the two can be compared directly.
    HBITMAP faceBitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ oldProbe = SelectObject(probe, faceBitmap);
    SetPixel(probe, 0, 0, GetSysColor(COLOR_3DFACE));
    const COLORREF face = GetPixel(probe, 0, 0);
    SelectObject(probe, oldProbe);
    DeleteObject(faceBitmap);
    DeleteDC(probe);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if (const COLORREF c = GetPixel(dc, x, y); c != face)
                SetPixel(dc, x, y, change(c));
    SelectObject(dc, old);
    DeleteDC(dc);
}
} // namespace bcmenu

// ---- measuring ----------------------------------------------------------------------------------------------------

void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    auto* record = mis ? reinterpret_cast<BCMenuData*>(mis->itemData) : nullptr;
    if (!record)
        return;
    const bool xp = UsesXPStyle() != FALSE;
    // The wider padding applies only to the flat look with three-dimensional icons. DrawXPItem
    // picks its padding by the same setting, and the two must agree or the text will not fit the
    // measured width.
    const int pad = State().icons3D && xp ? kPad3D : kPadPlain;
    const int barHeight = GetSystemMetrics(SM_CYMENU);
    if (record->nFlags & MF_SEPARATOR)
    {
        // Zero width keeps a separator from widening the menu. It gets half an ordinary item's
        // height: with a 20-pixel bar height, 16-pixel icons and padding 4, both terms give 10.
        mis->itemWidth = 0;
        mis->itemHeight = static_cast<UINT>(std::max(barHeight / 2, (m_iconY + pad) / 2));
        return;
    }
    // Measured in the menu font the item is drawn in, whatever font the
    // window's DC holds.
    int textWidth = 0;
    if (GetOSClass() != 0)
    {
        HWND window = bcmenu::DeviceWindow();
        HDC dc = GetDC(window);
        HFONT font = bcmenu::CreateMenuFont();
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SIZE size{};
        const std::u16string& text = record->Text();
        // The text is measured whole, tab included, so the label and the shortcut that DrawText
        // later separates both count towards the width.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        textWidth = size.cx;
        // The font has to leave the DC before it is deleted, and the DC goes back to the same
        // window it came from.
        if (old)
            SelectObject(dc, old);
        if (font)
            DeleteObject(font);
        ReleaseDC(window, dc);
    }
    // In the flat look the sum mirrors DrawXPItem: the bar takes icon plus padding and the text
    // starts 8 pixels after it. Text of 80 with 16-pixel icons and padding 4 gives 108; the
    // standard look gives 80 + 32 + 1 = 113.
    mis->itemWidth = static_cast<UINT>(xp ? textWidth + m_iconX + pad + 8 : textWidth + 2 * m_iconX + 1);
    mis->itemHeight = static_cast<UINT>(std::max(barHeight, m_iconY + pad));
}

// ---- drawing ------------------------------------------------------------------------------------------------------

void BCMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->itemData)
        return;
    // The item is drawn in the menu font, as the menu's DC holds it.
    HFONT font = bcmenu::CreateMenuFont();
    HGDIOBJ old = font ? SelectObject(dis->hDC, font) : nullptr;
    // Palette devices get the standard look even when the flat one is chosen, so the blended
    // colours of DrawXPItem are not used there.
    const bool palette = (GetDeviceCaps(dis->hDC, RASTERCAPS) & kPaletteCaps) != 0;
    if (palette || !UsesXPStyle())
        DrawStandardItem(dis);
    else
        DrawXPItem(dis);
    // The menu's own font is put back first, since a font still selected into a DC must not be
    // deleted.
    if (old)
        SelectObject(dis->hDC, old);
    if (font)
        DeleteObject(font);
}

void BCMenu::DrawText(CDC& dc, const CRect& rect, const BCMenuData& record, COLORREF color, bool embossed,
                      COLORREF highlightCopy)
{
    const std::u16string& text = record.Text();
    std::u16string left = text, right;
    CRect r = rect;
    // The label ends at the first tab and the shortcut starts after the last one, so anything
    // between two tabs is not drawn. "Open\tCtrl+O" puts "Open" at the left and "Ctrl+O" at the
    // right.
    if (const auto first = text.find(u'\t'); first != std::u16string::npos)
    {
        left = text.substr(0, first);
        right = text.substr(text.rfind(u'\t') + 1);
        // Leaves one icon width free at the right edge, so shortcuts do not touch the border.
        r.right -= m_iconX;
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.GetTextColor();
    // The box is taken by value, so each call draws from its own copy and the caller's rectangle
    // stays unchanged.
    auto both = [&](CRect box, COLORREF c) {
        dc.SetTextColor(c);
        dc.DrawText(left.c_str(), static_cast<int>(left.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!right.empty())
            dc.DrawText(right.c_str(), static_cast<int>(right.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    };
    // The light copy, one pixel down and right, must come first so that the real text covers it
    // and only its edge shows. In the other order the copy would hide the text.
    if (embossed)
    {
        CRect copy = r;
        copy.OffsetRect(1, 1);
        both(copy, highlightCopy);
    }
    both(r, color);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

// Paints from back to front: row background, image cell, check box, then text. Later steps rely on
// the colours laid down by earlier ones, so the order matters.
void BCMenu::DrawStandardItem(LPDRAWITEMSTRUCT dis)
{
    auto* record = reinterpret_cast<BCMenuData*>(dis->itemData);
    CDC& dc = *CDC::FromHandle(dis->hDC);
    HDC hdc = dis->hDC;
    const CRect r = dis->rcItem;
    const int iw = m_iconX, ih = m_iconY;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = Disabled(dis->itemState);
    const bool checked = (dis->itemState & ODS_CHECKED) != 0;
    // Clearing the flag here makes the rest of the method treat a disabled item under the cursor
    // as an unselected one, unless the setting allows the highlight.
    if (disabled && selected && !State().standardSelectsDisabled)
        selected = false;
    const COLORREF back = GetSysColor(IsLunaTheme() ? COLOR_3DFACE : COLOR_MENU);
    if (record->nFlags & MF_SEPARATOR)
    {
        Fill(hdc, r, back);
        CRect edge = r;
        // Only the top edge of the rectangle is drawn, so moving it down by half the height puts
        // the etched line in the middle of the row.
        edge.top += r.Height() / 2;
        dc.DrawEdge(&edge, EDGE_ETCHED, BF_TOP);
        return;
    }
    ImageSource src{record->bitmap.get(), record->xoffset, record->menuIconNormal};
    if (src.iconSource < 0 && record->global_offset >= 0 && State().cache)
        src = ImageSource{State().cache.get(), record->global_offset, 0};
    // A custom mark is only for checked items without an icon. An unselected item needs
    // m_unselectcheck above 0; for a selected one either setting is enough.
    const bool customCheck =
        checked && src.iconSource < 0 && ((selected && m_selectcheck > 0) || m_unselectcheck > 0);
    const bool hasIcon = !customCheck && src.iconSource != BCMENU_NO_ICON;
    const bool selectedIcon = hasIcon && selected && !disabled;
    const bool disabledIcon = hasIcon && disabled;

    COLORREF textColor = GetSysColor(COLOR_MENUTEXT);
    if (selected)
    {
        CRect fill = r;
        // When the image cell is in use the highlight starts to its right, at offset 21 for a
        // 16-pixel icon, so the picture or check box keeps its own background.
        if (customCheck || hasIcon || checked)
            fill.left = r.left + iw + 5;
        Fill(hdc, fill, GetSysColor(COLOR_HIGHLIGHT));
        textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    else
    {
        Fill(hdc, r, back);
        Frame(hdc, r, back);
    }
    // Centres the image cell, which is the icon plus 2 pixels on each side. With a row of 24 and a
    // 16-pixel icon the cell is 20 high and dy is 2. The frame lies one pixel inside the cell and
    // the picture two.
    const int dy = std::max(0, (r.Height() - ih - 4) / 2);
    const CRect frame(r.left + 1, r.top + dy + 1, r.left + iw + 3, r.top + dy + ih + 3);
    const CRect cell(r.left, r.top + dy, r.left + iw + 4, r.top + dy + ih + 4);
    const POINT at{r.left + 2, r.top + dy + 2};
    const bool raisedFrames = GetOSClass() >= 2;
    auto draw = [&](CImageList* images, int index, POINT p) {
        if (images)
            ImageList_Draw(*images, index, hdc, p.x, p.y, ILD_TRANSPARENT);
    };
    if (customCheck || hasIcon)
    {
        Frame(hdc, frame, back);
        if (customCheck)
        {
            if (checkmaps)
            {
                Fill(hdc, frame, back);
                Frame(hdc, cell, back);
                draw(checkmaps, selected ? 1 : 0, at);
            }
        }
        else if (disabledIcon)
        {
            CBitmap picture;
            IconToBitmap(&dc, src.images, src.index, picture);
            Frame(hdc, cell, back);
            // Two ways to the same embossed look. Both are given the row's background colour,
            // because they paint the area around the picture as well.
            if (m_disabledDib)
                DrawDisabledImageDib(&dc, at.x, at.y, iw, ih, picture, 0, 0, back);
            else
                DrawDisabledImage(&dc, at.x, at.y, iw, ih, picture, 0, 0, back);
        }
        else if (selectedIcon)
        {
            Fill(hdc, frame, back);
            if (raisedFrames)
            {
                const COLORREF light = GetSysColor(COLOR_3DHILIGHT), dark = GetSysColor(COLOR_3DSHADOW);
                // Light above and dark below makes the cell look raised. Swapping the two colours
                // for a checked item makes it look pressed in.
                Draw3D(hdc, cell, checked ? dark : light, checked ? light : dark);
            }
            draw(src.images, src.index, at);
        }
        else
        {
            if (checked)
            {
                // Without a highlight, the lighter fill and the sunken edge are what show that an
                // item with an icon is checked.
                Fill(hdc, frame, LightenColor(back, 0.6));
                if (raisedFrames)
                    Draw3D(hdc, cell, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
            }
            else
            {
                Fill(hdc, frame, back);
                Frame(hdc, cell, back);
            }
            draw(src.images, src.index, at);
        }
    }
    // Checked items with neither an icon nor a custom mark get a drawn box. For menu items,
    // Windows passes the menu handle in hwndItem, hence the cast.
    if (src.iconSource < 0 && checked && !customCheck)
    {
        const bool radio = HasCheckedPicture(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID);
        DrawStandardCheckBox(&dc, CRect(r.left + 1, r.top + dy + 2, r.left + iw + 1, r.top + dy + ih + 2), selected,
                             radio);
    }
    const CRect text(r.left + iw + 9, r.top - 1, r.right, r.bottom - 1);
    if (disabled)
    {
        // Embossing would be hard to read on the highlight, so a selected disabled item gets flat
        // text in the background colour; otherwise it is grey text over a light copy.
        if (selected)
            DrawText(dc, text, *record, back, false, 0);
        else
            DrawText(dc, text, *record, GetSysColor(COLOR_GRAYTEXT), true, GetSysColor(COLOR_3DHILIGHT));
    }
    else
        DrawText(dc, text, *record, textColor, false, 0);
}

void BCMenu::DrawXPItem(LPDRAWITEMSTRUCT dis)
{
    auto* record = reinterpret_cast<BCMenuData*>(dis->itemData);
    const CRect r = dis->rcItem;
    const int iw = m_iconX, ih = m_iconY;
    const bool threeDIcons = State().icons3D != FALSE;
    const int pad = threeDIcons ? kPad3D : kPadPlain;
    const int barWidth = iw + pad;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = Disabled(dis->itemState);
    const bool checked = (dis->itemState & ODS_CHECKED) != 0;
    // A disabled item that cannot be selected is drawn off-screen first.
    std::unique_ptr<BCMenuMemDC> memory;
    HFONT memoryFont = nullptr;
    HGDIOBJ oldFont = nullptr;
    CDC* target = CDC::FromHandle(dis->hDC);
    if (disabled && !State().xpSelectsDisabled)
    {
        // From here on the row is painted as unselected, into a memory DC that reaches the screen
        // in a single copy.
        selected = false;
        memory = std::make_unique<BCMenuMemDC>(target, r);
        // The memory DC does not inherit the font DrawItem selected into the menu's DC, so it
        // needs one of its own.
        memoryFont = bcmenu::CreateMenuFont();
        if (memoryFont)
            oldFont = memory->SelectObject(memoryFont);
    }
    CDC& dc = memory ? *memory : *target;
    HDC hdc = dc.GetSafeHdc();

    const bool luna = IsLunaTheme() != FALSE;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF bar = luna ? GetSysColor(COLOR_3DFACE) : LightenColor(GetSysColor(COLOR_3DFACE), 0.25);
    const COLORREF selectionFill = LightenColor(highlight, luna ? 0.7 : 0.85);
    const CRect barRect(r.left, r.top, r.left + barWidth, r.bottom);

    // Has to run on every way out, and last, because dc refers to the memory object it destroys.
    // The font leaves the DC first, then the reset copies the finished row to the menu, and only
    // then is the font deleted.
    auto finish = [&] {
        if (memory)
        {
            if (oldFont)
                memory->SelectObject(oldFont);
            memory.reset();
        }
        if (memoryFont)
            DeleteObject(memoryFont);
    };
    if (record->nFlags & MF_SEPARATOR)
    {
        Fill(hdc, r, window);
        Fill(hdc, barRect, bar);
        Frame(hdc, barRect, bar);
        // The line starts one padding beyond the bar, so the bar runs through separators unbroken:
        // with a 20-pixel bar and padding 4 it begins at 24.
        CRect edge(r.left + barWidth + pad, r.top, r.right, r.bottom);
        edge.top += r.Height() / 2;
        dc.DrawEdge(&edge, EDGE_ETCHED, BF_TOP);
        finish();
        return;
    }
    const ImageSource src = XPImageSource(*record, threeDIcons);
    const bool customCheck =
        checked && src.iconSource < 0 && ((selected && m_selectcheck > 0) || m_unselectcheck > 0);
    const bool hasIcon = !customCheck && src.iconSource != BCMENU_NO_ICON;
    const bool selectedIcon = hasIcon && selected && !disabled;
    const bool disabledIcon = hasIcon && disabled;

    if (selected)
    {
        // The selection covers the bar as well, so the highlight runs the full width of the row.
        Fill(hdc, r, selectionFill);
        Frame(hdc, r, highlight);
    }
    else
    {
        // Covers the whole row before anything else is drawn. The off-screen bitmap starts with
        // undefined contents, so a gap here would show up as garbage.
        Fill(hdc, r, window);
        Frame(hdc, r, window);
        Fill(hdc, barRect, bar);
        Frame(hdc, barRect, bar);
    }
    // Centres the picture in the bar and the row. The horizontal rest is just the padding, so dx
    // is 2 for padding 4 and 4 for padding 7.
    const int dy = Rounded(r.Height() - ih);
    const int dx = Rounded(barWidth - iw);
    // One pixel smaller than the bar on each side, so filling the cell does not paint over the
    // highlight frame around a selected row.
    const CRect cell(r.left + 1, r.top + 1, r.left + barWidth - 1, r.bottom - 1);
    const int x = r.left + dx, y = r.top + dy;
    auto draw = [&](CImageList* images, int index, int px, int py) {
        if (images && index >= 0)
            ImageList_Draw(*images, index, hdc, px, py, ILD_TRANSPARENT);
    };
    if (customCheck)
    {
        if (checkmaps)
        {
            Fill(hdc, cell, bar);
            draw(checkmaps, selected ? 1 : 0, x, y);
        }
    }
    else if (disabledIcon)
    {
        CBitmap picture;
        IconToBitmap(&dc, src.images, src.index, picture);
        // The embossed picture brings its own background, which must match what already lies
        // beneath it: the selection fill or the bar.
        const COLORREF under = selected ? selectionFill : bar;
        if (m_disabledDib)
            DrawDisabledImageDib(&dc, x, y, iw, ih, picture, 0, 0, under);
        else
            DrawDisabledImage(&dc, x, y, iw, ih, picture, 0, 0, under);
        // Redrawn after the picture so that the row's border ends up on top.
        if (selected)
            Frame(hdc, r, highlight);
    }
    else if (selectedIcon)
    {
        Fill(hdc, cell, selectionFill);
        int px = x, py = y;
        if (checked)
        {
            Frame(hdc, cell, highlight);
            --px;
            --py;
        }
        // The shadow moves one pixel down and right and the picture one up and left, which lifts
        // the icon by two pixels: at x 4 they land at 5 and 3. A checked icon is framed instead
        // and shows no shadow.
        if (src.shadow >= 0 && !checked)
        {
            draw(src.images, src.shadow, px + 1, py + 1);
            draw(src.images, src.index, px - 1, py - 1);
        }
        else
            draw(src.images, src.index, px, py);
    }
    else if (hasIcon)
    {
        if (checked)
        {
            Fill(hdc, cell, LightenColor(highlight, 0.85));
            Frame(hdc, cell, highlight);
            draw(src.images, src.index, x - 1, y - 1);
        }
        else
        {
            Fill(hdc, cell, bar);
            Frame(hdc, cell, bar);
            // At rest a three-dimensional icon shows its faded variant when it has one; the full
            // picture appears on selection or when checked.
            draw(src.images, src.faded >= 0 ? src.faded : src.index, x, y);
        }
    }
    if (src.iconSource < 0 && checked && !customCheck)
    {
        // Centred by the box's own size rather than the icon's. In a 20-pixel bar the box starts
        // at 2, in a 23-pixel one at 4, and in a bar narrower than the box at 0.
        const int left = r.left + Rounded(barWidth - kXPCheckBox);
        const int top = r.top + Rounded(r.Height() - kXPCheckBox);
        const bool radio = HasCheckedPicture(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID);
        DrawXPCheckBox(&dc, CRect(left, top, left + kXPCheckBox, top + kXPCheckBox), radio, highlight);
    }
    // The offset of 8 after the bar is the same 8 MeasureItem adds to the width; change them
    // together.
    const CRect text(r.left + barWidth + 8, r.top - 1, r.right, r.bottom - 1);
    DrawText(dc, text, *record, XPTextColor(disabled, luna, selected), false, 0);
    finish();
}

// ---- glyphs and boxes ---------------------------------------------------------------------------------------------

void BCMenu::DrawCheckMark(CDC* dc, int x, int y, COLORREF color)
{
    // Top row of each of the seven columns. LineTo leaves out its end point, so each column is
    // three pixels tall: the first covers rows 2 to 4, the third, at the lowest point, 4 to 6, and
    // the last 0 to 2.
    static constexpr int kStrokeTops[] = {2, 3, 4, 3, 2, 1, 0};
    constexpr int kStroke = 3;
    HDC hdc = dc->GetSafeHdc();
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(hdc, pen);
    for (int i = 0; i < 7; ++i)
    {
        MoveToEx(hdc, x + i, y + kStrokeTops[i], nullptr);
        LineTo(hdc, x + i, y + kStrokeTops[i] + kStroke);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// Outline and filling share one colour, giving a solid dot within a 6-pixel box whose top left
// corner is x, y.
void BCMenu::DrawRadioDot(CDC* dc, int x, int y, COLORREF color)
{
    HDC hdc = dc->GetSafeHdc();
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    Ellipse(hdc, x, y, x + 6, y + 6);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void BCMenu::DrawStandardCheckBox(CDC* dc, CRect rect, BOOL selected, BOOL radio)
{
    COLORREF fill = GetSysColor(IsLunaTheme() ? COLOR_3DFACE : COLOR_MENU);
    // Away from the highlight the box is lighter than the menu, so it stands out from the row
    // behind it.
    if (!selected)
        fill = LightenColor(fill, 0.6);
    Fill(dc->GetSafeHdc(), rect, fill);
    if (GetOSClass() >= 2)
        dc->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    const COLORREF glyph = GetSysColor(COLOR_MENUTEXT);
    if (radio)
        DrawRadioDot(dc, rect.left + 5, rect.top + 4, glyph);
    else
        DrawCheckMark(dc, rect.left + 4, rect.top + 4, glyph);
}

void BCMenu::DrawXPCheckBox(CDC* dc, CRect rect, BOOL radio, COLORREF color)
{
    // Border and filling come from one colour, the filling moved 85 percent towards white: a
    // channel of 0 becomes 216.
    Fill(dc->GetSafeHdc(), rect, LightenColor(color, 0.85));
    Frame(dc->GetSafeHdc(), rect, color);
    const COLORREF glyph = GetSysColor(COLOR_MENUTEXT);
    if (radio)
        DrawRadioDot(dc, rect.left + 5, rect.top + 4, glyph);
    else
        DrawCheckMark(dc, rect.left + 5, rect.top + 4, glyph);
}

// ---- disabled images ----------------------------------------------------------------------------------------------

void BCMenu::DrawDisabledImage(CDC* dc, int x, int y, int width, int height, CBitmap& source, int sx, int sy,
                               COLORREF background)
{
    // Overwrites the source bitmap: once the mask is taken, its pixels serve as scratch space for
    // composing the result. Pass only a bitmap whose contents are no longer needed, as the item
    // drawing does with its local picture.
    HDC target = dc->GetSafeHdc();
    HDC maskDC = CreateCompatibleDC(target);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    PatBlt(maskDC, 0, 0, width, height, WHITENESS);
    HDC sourceDC = CreateCompatibleDC(target);
    HGDIOBJ oldSource = SelectObject(sourceDC, source);
    // Button-face and button-highlight pixels become white, the rest black.
    SetBkColor(sourceDC, GetSysColor(COLOR_3DFACE));
    BitBlt(maskDC, 0, 0, width, height, sourceDC, sx, sy, SRCCOPY);
    // The second pass is combined by OR, so pixels already marked as button face stay white while
    // the highlight-coloured ones are added.
    SetBkColor(sourceDC, GetSysColor(COLOR_3DHILIGHT));
    BitBlt(maskDC, 0, 0, width, height, sourceDC, sx, sy, SRCPAINT);
    // The picture again, as one colour on the background.
    RECT all{0, 0, width, height};
    Fill(sourceDC, all, background);
    // When a monochrome bitmap is copied to a colour DC, 0 bits take the text colour and 1 bits
    // the background colour. White text on black therefore turns the mask round: the picture's
    // pixels count as set and receive the brush.
    SetBkColor(sourceDC, RGB(0, 0, 0));
    SetTextColor(sourceDC, RGB(255, 255, 255));
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_3DHILIGHT));
    HBRUSH dark = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ oldBrush = SelectObject(sourceDC, light);
    BitBlt(sourceDC, 0, 0, width, height, maskDC, 0, 0, kBrushWhereSourceSet);
    // The light copy goes out one pixel down and right. The final copy covers most of it, leaving
    // only its last column and row visible; for a 16-pixel picture those are at offset 16.
    BitBlt(target, x + 1, y + 1, width, height, sourceDC, 0, 0, SRCCOPY);
    // Puts the light edge into the scratch picture too, since the final copy is opaque and would
    // otherwise erase it. The dark picture follows at 0, 0 and covers the light one drawn there
    // before.
    BitBlt(sourceDC, 1, 1, width, height, maskDC, 0, 0, kBrushWhereSourceSet);
    SelectObject(sourceDC, dark);
    BitBlt(sourceDC, 0, 0, width, height, maskDC, 0, 0, kBrushWhereSourceSet);
    BitBlt(target, x, y, width, height, sourceDC, 0, 0, SRCCOPY);
    SelectObject(sourceDC, oldBrush);
    DeleteObject(light);
    DeleteObject(dark);
    SelectObject(sourceDC, oldSource);
    DeleteDC(sourceDC);
    SelectObject(maskDC, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDC);
}

void BCMenu::DrawDisabledImageDib(CDC* dc, int x, int y, int width, int height, CBitmap& source, int sx, int sy,
                                  COLORREF background)
{
    // Unlike DrawDisabledImage this only reads the source and paints straight onto the target. The
    // light copy reaches one pixel beyond the given width and height.
    HDC target = dc->GetSafeHdc();
    struct OneBitInfo
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    // Entry 0 stays black from the zero initialisation, so a clear bit reads as black and a set
    // bit as white in the copies below.
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP oneBit = CreateDIBSection(target, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    HDC bitDC = CreateCompatibleDC(target);
    HGDIOBJ oldBit = SelectObject(bitDC, oneBit);
    HDC sourceDC = CreateCompatibleDC(target);
    HGDIOBJ oldSource = SelectObject(sourceDC, source);
    // Pixels of the source's background colour (white) become 1.
    BitBlt(bitDC, 0, 0, width, height, sourceDC, sx, sy, SRCCOPY);
    SelectObject(sourceDC, oldSource);
    DeleteDC(sourceDC);
    RECT area{x, y, x + width, y + height};
    // Must come before the brush copies, which touch only the picture's pixels and leave the rest
    // of the area as they find it.
    Fill(target, area, background);
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_3DHILIGHT));
    HBRUSH dark = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ oldBrush = SelectObject(target, light);
    // Light first and offset, dark second in place: the dark picture covers the light one except
    // along its lower right edges.
    BitBlt(target, x + 1, y + 1, width, height, bitDC, 0, 0, kBrushWhereSourceClear);
    SelectObject(target, dark);
    BitBlt(target, x, y, width, height, bitDC, 0, 0, kBrushWhereSourceClear);
    SelectObject(target, oldBrush);
    DeleteObject(light);
    DeleteObject(dark);
    SelectObject(bitDC, oldBit);
    DeleteDC(bitDC);
    DeleteObject(oneBit);
}

// ---- BCMenuMemDC --------------------------------------------------------------------------------------------------

BCMenuMemDC::BCMenuMemDC(CDC* target, const CRect& rect) : m_pDC(target), m_rect(rect)
{
    // Raster printers are drawn to directly; other devices get a bitmap. Callers use the object in
    // the same way in both cases.
    m_bMemDC = target->GetDeviceCaps(TECHNOLOGY) != DT_RASPRINTER;
    if (!m_bMemDC)
    {
        // The handles are only borrowed from the target, so the destructor has to clear them
        // again.
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_oldBitmap = ::SelectObject(m_hDC, m_bitmap);
    // Moves the origin so that callers keep using the target's coordinates. For a row whose top is
    // 40, drawing at y 45 lands on row 5 of the bitmap.
    SetWindowOrg(m_rect.left, m_rect.top);
}

BCMenuMemDC::~BCMenuMemDC()
{
    if (!m_bMemDC)
    {
        // Without this the CDC base destructor would delete the target's DC along with this
        // object.
        m_hDC = m_hAttribDC = nullptr;
        return;
    }
    // The target must still exist here, because destroying the object is what makes the drawing
    // visible. Both sides use the same coordinates thanks to the shifted origin. The bitmap is
    // deselected afterwards so that its own destructor can delete it.
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
}
