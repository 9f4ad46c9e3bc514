// Control frames (DrawFrameControl) and drawing states (DrawStateW).

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

using namespace win;

namespace
{
// The part a DFCS_ state names (DFCS_SCROLLUP, DFCS_MENUCHECK ...), below its flags.
constexpr UINT kPartMask = 0x001F;

// System colour brushes belong to the system, so there is nothing to delete.
void Fill(HDC hdc, const RECT& r, int color) { FillRect(hdc, &r, GetSysColorBrush(color)); }

// A small solid triangle pointing in a direction, centred in r.
void Arrow(HDC hdc, const RECT& r, UINT direction, COLORREF color)
{
    // Builds the triangle from one-pixel strips, strip i being 2 * i + 1 long, starting at the
    // tip. In a 16 by 16 box the centre is (8, 8) and `size` is 4, so an up arrow starts with one
    // pixel at y 6 and ends seven wide at y 9.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    HBRUSH brush = CreateSolidBrush(color);
    for (int i = 0; i < size; ++i)
    {
        RECT line{};
        switch (direction)
        {
        case DFCS_SCROLLUP: line = {cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}; break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: line = {cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}; break;
        case DFCS_SCROLLLEFT: line = {cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}; break;
        // A direction not named above points right, which DrawFrameControl uses for submenu
        // arrows.
        default: line = {cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}; break;
        }
        FillRect(hdc, &line, brush);
    }
    DeleteObject(brush);
}

// Draws the tick as columns three pixels high: a short stroke down, then a longer one up.
void CheckMark(HDC hdc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x0 = r.left + w / 4, y0 = r.top + h / 2;
    for (int i = 0; i < w / 2; ++i)
    {
        // In a 12 by 12 box the columns run from x 3 to 8 and their middles go 6, 7, 8, then 7, 6,
        // 5, turning at i = w / 6.
        int y = i < w / 6 + 1 ? y0 + i : y0 + (w / 6) - (i - w / 6);
        RECT dot{x0 + i, y - 1, x0 + i + 1, y + 2};
        FillRect(hdc, &dot, brush);
    }
    DeleteObject(brush);
}
} // namespace

// Draws on a copy of the rectangle, which DrawEdge shrinks to the space inside the border; the
// caller's own changes only with DFCS_ADJUSTRECT. An unknown type returns FALSE with nothing
// drawn.
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    if (!FindDc(hdc) || !rect)
        return FALSE;
    RECT r = *rect;
    bool pushed = (state & DFCS_PUSHED) != 0, inactive = (state & DFCS_INACTIVE) != 0;
    COLORREF ink = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    switch (type)
    {
    case DFC_BUTTON:
    {
        UINT kind = state & kPartMask;
        if (kind == DFCS_BUTTONPUSH)
        {
            // A checked push button looks held down, so it shares the sunken edge with a pushed
            // one.
            UINT edge = pushed || (state & DFCS_CHECKED) ? EDGE_SUNKEN : EDGE_RAISED;
            DrawEdge(hdc, &r, edge, BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        }
        else
        {
            // Check boxes and radio buttons: a sunken box of the window colour.
            int side = std::min(r.right - r.left, r.bottom - r.top);
            // The mark is square, as large as the shorter side allows, and sits at the top left of
            // the rectangle.
            RECT box{r.left, r.top, r.left + side, r.top + side};
            if (kind & DFCS_BUTTONRADIO)
            {
                // Without a pen an ellipse comes out one pixel short at the right and bottom,
                // which the extra 1 in the coordinates makes up for. The face drawn two pixels
                // inside the shadow disc leaves a ring as the border.
                HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
                HBRUSH face = GetSysColorBrush(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
                HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(COLOR_BTNSHADOW));
                Ellipse(hdc, box.left, box.top, box.right + 1, box.bottom + 1);
                SelectObject(hdc, face);
                Ellipse(hdc, box.left + 2, box.top + 2, box.right - 1, box.bottom - 1);
                if (state & DFCS_CHECKED)
                {
                    HBRUSH dot = CreateSolidBrush(ink);
                    SelectObject(hdc, dot);
                    Ellipse(hdc, box.left + side / 3, box.top + side / 3, box.right - side / 3 + 1, box.bottom - side / 3 + 1);
                    // Takes the dot's brush out of the DC, since a selected brush must not be
                    // deleted.
                    SelectObject(hdc, face);
                    DeleteObject(dot);
                }
                SelectObject(hdc, oldBrush);
                SelectObject(hdc, oldPen);
            }
            else
            {
                // BF_ADJUST shrinks the box to its inside, so the fill and the tick below do not
                // cover the edge.
                DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
                Fill(hdc, box, pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
                if (state & DFCS_CHECKED)
                    CheckMark(hdc, box, ink);
            }
        }
        break;
    }
    case DFC_SCROLL:
    {
        if ((state & kPartMask) == DFCS_SCROLLSIZEGRIP)
        {
            Fill(hdc, r, COLOR_BTNFACE);
            // Diagonal strokes across the bottom right corner, four pixels apart, stopping at the
            // shorter side.
            for (int i = 3; i < std::min(r.right - r.left, r.bottom - r.top); i += 4)
            {
                HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
                HGDIOBJ old = SelectObject(hdc, pen);
                MoveToEx(hdc, r.right - 1, r.bottom - 1 - i, nullptr);
                LineTo(hdc, r.right - 1 - i, r.bottom - 1);
                SelectObject(hdc, old);
                DeleteObject(pen);
            }
            break;
        }
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | (pushed ? BF_FLAT : 0));
        // The arrow moves one pixel down and right along with the pressed face.
        if (pushed)
            OffsetRect(&r, 1, 1);
        Arrow(hdc, r, state & kPartMask, ink);
        break;
    }
    case DFC_CAPTION:
    {
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ old = SelectObject(hdc, pen);
        // The glyph's margin is a quarter of the width left inside the edge, but at least two
        // pixels.
        int m = std::max(2, (r.right - r.left) / 4);
        switch (state & kPartMask)
        {
        case DFCS_CAPTIONCLOSE:
            MoveToEx(hdc, r.left + m, r.top + m, nullptr);
            LineTo(hdc, r.right - m, r.bottom - m);
            // LineTo leaves out its end point, so this stroke starts and ends one pixel further
            // left to mirror the first. With r from 0 to 12 and m = 3, both cover x 3 to 8.
            MoveToEx(hdc, r.right - m - 1, r.top + m, nullptr);
            LineTo(hdc, r.left + m - 1, r.bottom - m);
            break;
        case DFCS_CAPTIONMIN:
            MoveToEx(hdc, r.left + m, r.bottom - m, nullptr);
            LineTo(hdc, r.right - m, r.bottom - m);
            break;
        default:
            Rectangle(hdc, r.left + m, r.top + m, r.right - m, r.bottom - m);
            break;
        }
        SelectObject(hdc, old);
        DeleteObject(pen);
        break;
    }
    case DFC_MENU:
        if ((state & kPartMask) == DFCS_MENUCHECK)
            CheckMark(hdc, r, ink);
        else if ((state & kPartMask) == DFCS_MENUBULLET)
        {
            HBRUSH dot = CreateSolidBrush(ink);
            HGDIOBJ oldBrush = SelectObject(hdc, dot);
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
            int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            // The bullet has a fixed size, centred in the rectangle whatever its dimensions.
            Ellipse(hdc, cx - 3, cy - 3, cx + 4, cy + 4);
            SelectObject(hdc, oldPen);
            SelectObject(hdc, oldBrush);
            DeleteObject(dot);
        }
        else
            Arrow(hdc, r, DFCS_SCROLLRIGHT, ink);
        break;
    default: return FALSE;
    }
    if (state & DFCS_ADJUSTRECT)
        *rect = r;
    return TRUE;
}

// Works out the item's size, then takes one of two ways. The normal look is drawn directly; the
// other states draw the item into a scratch bitmap, take its dark pixels as a shape and paint that
// shape in flat system or brush colours.
BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    constexpr UINT kKindBits = 0x000F; // DST_COMPLEX ... DST_BITMAP; the DSS_ states above them
    UINT kind = flags & kKindBits;
    const WCHAR* text = reinterpret_cast<const WCHAR*>(lData);
    // A length of 0 means that the text ends in a null and is counted below, so the pointer must
    // then be valid and the text terminated.
    int textLength = (kind == DST_TEXT || kind == DST_PREFIXTEXT) ? (wData ? static_cast<int>(wData) : -1) : 0;
    if ((kind == DST_TEXT || kind == DST_PREFIXTEXT) && textLength < 0)
        for (textLength = 0; text[textLength]; ++textLength)
        {
        }
    // Only a dimension given as 0 is measured; the other keeps the caller's value. A DST_COMPLEX
    // item cannot be measured, so its caller has to pass both.
    if (cx == 0 || cy == 0)
    {
        SIZE size{0, 0};
        if (kind == DST_TEXT || kind == DST_PREFIXTEXT)
            GetTextExtentPoint32W(hdc, text, textLength, &size);
        else if (kind == DST_ICON)
        {
            auto icon = FindGdi<Icon>(reinterpret_cast<HICON>(lData), GdiKind::Icon);
            size = icon ? SIZE{icon->Width(), icon->Height()} : SIZE{0, 0};
        }
        else if (kind == DST_BITMAP)
        {
            BITMAP bm{};
            GetObjectW(reinterpret_cast<HBITMAP>(lData), sizeof bm, &bm);
            size = SIZE{bm.bmWidth, bm.bmHeight};
        }
        if (cx == 0)
            cx = size.cx;
        if (cy == 0)
            cy = size.cy;
    }
    // An item without extent, such as an empty string, counts as drawn.
    if (cx <= 0 || cy <= 0)
        return TRUE;
    // Draw the item black on white into a scratch bitmap to find its shape.
    HDC scratch = CreateCompatibleDC(hdc);
    BITMAPINFO bi{};
    // The negative height puts the top row first, and 32-bit rows need no padding, so `paint` can
    // find a pixel at yy * cx + xx.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldCanvas = SelectObject(scratch, canvas);
    // White stands for "not part of the shape", so the whole canvas must be white before the item
    // is drawn.
    PatBlt(scratch, 0, 0, cx, cy, WHITENESS);
    // The text was measured with the target's font, so the scratch DC needs the same one for the
    // text to fit.
    HGDIOBJ oldFont = SelectObject(scratch, dc->s.font);
    SetBkMode(scratch, TRANSPARENT);
    SetTextColor(scratch, RGB(0, 0, 0));
    // Only these three states recolour the item. Flags such as DSS_RIGHT or DSS_HIDEPREFIX change
    // the text's layout and are handled in `drawItem`.
    bool plain = !(flags & (DSS_DISABLED | DSS_MONO | DSS_UNION));
    // Shared by both ways: the plain look passes the real target with x and y, the others the
    // scratch DC with 0, 0.
    auto drawItem = [&](HDC target, int ox, int oy) {
        switch (kind)
        {
        case DST_TEXT:
        case DST_PREFIXTEXT:
        {
            RECT r{ox, oy, ox + cx, oy + cy};
            UINT format = DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0) | ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0) |
                          ((flags & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0) | ((flags & DSS_RIGHT) ? DT_RIGHT : 0);
            DrawTextW(target, text, textLength, &r, format);
            break;
        }
        case DST_ICON: DrawIconEx(target, ox, oy, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL); break;
        case DST_BITMAP:
        {
            HDC src = CreateCompatibleDC(target);
            HGDIOBJ o = SelectObject(src, reinterpret_cast<HBITMAP>(lData));
            // Bitmaps are copied at their own scale, so cx and cy only limit the part shown,
            // whereas an icon is stretched to them.
            BitBlt(target, ox, oy, cx, cy, src, 0, 0, SRCCOPY);
            SelectObject(src, o);
            DeleteDC(src);
            break;
        }
        default:
            if (proc)
            {
                // The callback draws from (0, 0) with the origin moved to the item's corner.
                // Saving the DC lets that origin and whatever the callback selects or sets be
                // undone afterwards.
                int saved = SaveDC(target);
                SetViewportOrgEx(target, ox, oy, nullptr);
                proc(target, lData, wData, cx, cy);
                RestoreDC(target, saved);
            }
            break;
        }
    };
    if (plain)
    {
        // The normal look draws straight onto the target.
        SelectObject(scratch, oldFont);
        // The canvas has to leave the DC before it can be deleted.
        SelectObject(scratch, oldCanvas);
        DeleteObject(canvas);
        DeleteDC(scratch);
        drawItem(hdc, x, y);
        return TRUE;
    }
    drawItem(scratch, 0, 0);
    // Paint the shape's pixels in one colour at an offset.
    auto paint = [&](COLORREF color, int ox, int oy) {
        Dc& target = *dc;
        QImage shape(cx, cy, QImage::Format_ARGB32);
        QImage mask(cx, cy, QImage::Format_ARGB32);
        for (int yy = 0; yy < cy; ++yy)
            for (int xx = 0; xx < cx; ++xx)
            {
                DWORD v = static_cast<const DWORD*>(bits)[yy * cx + xx] & 0xFFFFFF;
                // The weights add up to 100, so the limit is scaled by 100 as well and the sum
                // stays in integers. Pure red gives 255 * 30 = 7650, below 12800, and belongs to
                // the shape; pure green gives 15045 and does not.
                int lum = ((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11;
                bool on = lum < 128 * 100;
                // `shape` is one colour all over; the outline comes from the mask alone.
                reinterpret_cast<DWORD*>(shape.scanLine(yy))[xx] = ToArgb(color) & 0xFFFFFF;
                reinterpret_cast<DWORD*>(mask.scanLine(yy))[xx] = on ? 0xFFFFFF : 0;
            }
        // The offset is added in the target's logical units, before they are mapped to device
        // pixels.
        QRect d = ToDeviceRect(target, x + ox, y + oy, x + ox + cx, y + oy + cy);
        RasterOp(target, d, &shape, d.topLeft(), SRCCOPY, nullptr, &mask, 0x00AA0029u);
    };
    if (flags & DSS_DISABLED)
    {
        // The highlight goes first, one unit down and right, so that the shadow painted over it
        // leaves only a light rim: the engraved look. The other order would put the highlight on
        // top.
        paint(GetSysColor(COLOR_3DHILIGHT), 1, 1);
        paint(GetSysColor(COLOR_3DSHADOW), 0, 0);
    }
    else
    {
        // Starts with the shadow colour, so DSS_MONO without a brush still has a colour to paint
        // with. DSS_UNION on its own does not use the brush's colour.
        LOGBRUSH lb{BS_SOLID, GetSysColor(COLOR_3DSHADOW), 0};
        if (brush)
            GetObjectW(BrushFromParam(brush), sizeof lb, &lb);
        paint((flags & DSS_MONO) ? lb.lbColor : GetSysColor(COLOR_3DSHADOW), 0, 0);
    }
    // The canvas is freed only here because `paint` reads its pixels through `bits`.
    SelectObject(scratch, oldFont);
    SelectObject(scratch, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(scratch);
    return TRUE;
}
