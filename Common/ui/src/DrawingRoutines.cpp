// Gradient rectangles, checkerboard frames, the frame refresh and the themed
// images of push buttons.

#include "Common/ui/DrawingRoutines.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Theme.h"

namespace
{
// TRIVERTEX wants 16-bit channels, so each 8-bit value moves to the high byte: 0xFF becomes
// 0xFF00.
TRIVERTEX Vertex(LONG x, LONG y, COLORREF c)
{
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8), 0};
}

// The 2 x 2 checkerboard with the top-left and bottom-right pixels set, as a
// monochrome pattern brush (rows padded to 16 bits).
HBRUSH CheckerBrush()
{
    const BYTE rows[] = {0xA0, 0x00, 0x50, 0x00};
    HBITMAP pattern = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    // The brush keeps its own copy of the pattern, so the bitmap can be deleted at once.
    DeleteObject(pattern);
    return brush;
}

// Paints the one-pixel frame of `rect` with the checkerboard: a monochrome
// pattern takes the background colour for its set bits and the text colour
// for the others.
void CheckerFrame(HDC hdc, const RECT* rect, COLORREF setColor, COLORREF clearColor, DWORD rop)
{
    int saved = SaveDC(hdc);
    HBRUSH brush = CheckerBrush();
    SetBkColor(hdc, setColor);
    SetTextColor(hdc, clearColor);
    SetBrushOrgEx(hdc, 0, 0, nullptr);
    // Cutting out the interior leaves just the one-pixel border for the fill below.
    ExcludeClipRect(hdc, rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1);
    SelectObject(hdc, brush);
    PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, rop);
    // This also selects the old brush back, which must happen before the checker brush is deleted.
    RestoreDC(hdc, saved);
    DeleteObject(brush);
}

// Whether the visual-styles library loads and says the program is themed;
// the library is released again.
bool AppThemedNow()
{
    HMODULE library = win::LoadLayerLibrary(u"uxtheme.dll");
    if (!library)
        return false;
    auto isAppThemed = reinterpret_cast<PFN_IsAppThemed>(win::GetLayerProcAddress(library, "IsAppThemed"));
    // The function is called before the library is freed, as its address is void afterwards; a
    // library without it counts as not themed.
    const bool themed = isAppThemed && isAppThemed();
    win::FreeLayerLibrary(library);
    return themed;
}

void GiveImageList(HWND button, HIMAGELIST list)
{
    BUTTON_IMAGELIST il{list, RECT{0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_CENTER};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&il));
}
} // namespace

// LineTo leaves out its end point. With size 9 the bar covers left to left + 8, and the upright at
// left + 4 runs from middle - 4 to middle + 4, which is what the + 1 is for.
void DrawPlusMinusGlyph(HDC hdc, int left, int middle, int size, bool expanded, COLORREF ink)
{
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ before = SelectObject(hdc, pen);
    MoveToEx(hdc, left, middle, nullptr);
    LineTo(hdc, left + size, middle);
    if (!expanded)
    {
        MoveToEx(hdc, left + size / 2, middle - size / 2, nullptr);
        LineTo(hdc, left + size / 2, middle + size / 2 + 1);
    }
    SelectObject(hdc, before);
    DeleteObject(pen);
}

void DrawGradientRect(HDC hdc, const RECT* rect, COLORREF a, COLORREF b, bool horizontal, bool mirrored)
{
    const ULONG mode = horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V;
    int saved = SaveDC(hdc);
    if (!mirrored)
    {
        TRIVERTEX v[2] = {Vertex(rect->left, rect->top, a), Vertex(rect->right, rect->bottom, b)};
        GRADIENT_RECT mesh{0, 1};
        GradientFill(hdc, v, 2, &mesh, 1, mode);
    }
    else
    {
        // Two meshes meeting in the middle: a to b, then b to a.
        const LONG midX = (rect->left + rect->right) / 2, midY = (rect->top + rect->bottom) / 2;
        // Each mesh names an upper-left and a lower-right vertex. For a horizontal fill from 0 to
        // 100, the first runs from a at 0 to b at 50 and the second from b at 50 to a at 100.
        TRIVERTEX v[4] = {Vertex(rect->left, rect->top, a),
                          horizontal ? Vertex(midX, rect->bottom, b) : Vertex(rect->right, midY, b),
                          horizontal ? Vertex(midX, rect->top, b) : Vertex(rect->left, midY, b),
                          Vertex(rect->right, rect->bottom, a)};
        GRADIENT_RECT mesh[2] = {{0, 1}, {2, 3}};
        GradientFill(hdc, v, 4, mesh, 2, mode);
    }
    RestoreDC(hdc, saved);
}

// PATINVERT combines the pattern with the pixels by XOR. Black clear bits leave their pixels as
// they are, which makes the gaps transparent, and drawing the same frame twice removes it.
void DrawDottedFocusFrame(HDC hdc, const RECT* rect, COLORREF color, bool transparent, COLORREF background)
{
    CheckerFrame(hdc, rect, color, transparent ? RGB(0, 0, 0) : background, PATINVERT);
}

void DrawPatternFrame(HDC hdc, const RECT* rect, COLORREF color, COLORREF background)
{
    CheckerFrame(hdc, rect, color, background, PATCOPY);
}

// SWP_FRAMECHANGED makes the window recompute its non-client area though neither place nor size
// changes; invalidate covers the client area alone.
void RefreshWindowFrame(HWND hwnd, bool invalidate, bool frameChanged)
{
    if (frameChanged)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (invalidate)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// Unthemed, the button gets the icon itself, which must live as long as the button shows it.
// Themed, the icon is copied into a new image list that ReleaseButtonIconThemed destroys.
void SetButtonIconThemed(HWND button, HICON icon)
{
    if (!AppThemedNow())
    {
        SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        return;
    }
    // The image list takes the icon's size from its colour bitmap.
    ICONINFO info{};
    int width = 0, height = 0;
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete.
    if (GetIconInfo(icon, &info))
    {
        BITMAP bm{};
        if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm))
        {
            width = bm.bmWidth;
            // An icon without a colour bitmap has its two masks stacked in one bitmap, so 32 x 64
            // means a 32 x 32 icon.
            height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        }
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR8 | ILC_MASK, 1, 0);
    ImageList_AddIcon(list, icon);
    GiveImageList(button, list);
}

void SetButtonBitmapThemed(HWND button, HBITMAP bitmap)
{
    if (!AppThemedNow())
    {
        SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        return;
    }
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    HIMAGELIST list = ImageList_Create(bm.bmWidth, std::abs(bm.bmHeight), ILC_COLOR8, 1, 0);
    ImageList_Add(list, bitmap, nullptr);
    GiveImageList(button, list);
}

void ReleaseButtonIconThemed(HWND button)
{
    if (!AppThemedNow())
        return;
    BUTTON_IMAGELIST il{};
    if (SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&il)) && il.himl)
    {
        // The list is the program's to destroy, not the button's; the empty structure then keeps
        // the button from using the dead handle.
        ImageList_Destroy(il.himl);
        BUTTON_IMAGELIST none{};
        SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&none));
    }
}
