#include "Products/Glance/PopupMenu.h"

#include "Platform/windows/Resource.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/ThemeColors.h"

namespace
{
// MaskBlt's raster operation: the brush where the mask is 0, the destination where it is 1.
constexpr DWORD kMaskBrushOverBackground = 0xF0AA0029;

COLOR16 Channel(BYTE c) { return static_cast<COLOR16>(c << 8); }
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
    GradientFill(dc, vertices, 2, &mesh, 1, horizontal == kGradientHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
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
