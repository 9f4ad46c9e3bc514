// Alpha bitmaps: icon pictures by size, looks, blending, alpha icon statics
// and the colour/alpha split.

#include "Common/ui/AlphaBitmap.h"

#include "Common/imaging/DIBFactory.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// A readable 32-bit DIB section: its size, orientation and memory.
struct Section32
{
    int width = 0;
    int height = 0;
    // True when memory starts with the picture's top row; a positive biHeight means the rows are
    // stored bottom first.
    bool topDown = false;
    BYTE* bits = nullptr;
    // Pixel (x, y counted from the top): B, G, R, A.
    BYTE* At(int x, int y) const
    {
        // Callers always count y from the top. In a bottom-up section of height 10, y = 0 is
        // memory row 9.
        const int row = topDown ? y : height - 1 - y;
        // No row padding is needed: a 32-bit pixel is 4 bytes, so rows are aligned at any width.
        // The cast comes before the multiplication so that the offset is computed in size_t.
        return bits + (static_cast<std::size_t>(row) * width + x) * 4;
    }
};

// Accepts only a bitmap for which GetObjectW fills a whole DIBSECTION; a device-dependent bitmap
// yields just the smaller BITMAP and is refused. On failure out is left untouched. The bits still
// belong to the bitmap, so out must not be used after the bitmap is deleted.
bool ReadSection32(HBITMAP bitmap, Section32& out)
{
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBmih.biBitCount != 32)
        return false;
    out.width = ds.dsBm.bmWidth;
    out.height = ds.dsBm.bmHeight;
    out.topDown = ds.dsBmih.biHeight < 0;
    out.bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    return true;
}

// Width or height 0 take the bitmap's; false when the region leaves it.
bool Region(const Section32& s, int x, int y, int& width, int& height)
{
    // Zero means the bitmap's full size, not what remains right of x: with x = 4 on a 16-pixel
    // bitmap, width becomes 16 and the region is refused.
    if (width == 0)
        width = s.width;
    if (height == 0)
        height = s.height;
    // Written as a subtraction because x + width could overflow for large arguments.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x <= s.width - width && y <= s.height - height;
}

// The positive height makes the section bottom-up, which Convert and SplitAlphaBitmap rely on when
// they write rows. The memory lives as long as the bitmap, which the caller must delete.
HBITMAP NewSection(int width, int height, int bits, void** memory)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0,
                                    0, 0};
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, memory, nullptr, 0);
}

// A power above 1 pulls the middle tones down and leaves the ends alone: 128 becomes 97, while 0
// and 255 stay.
BYTE Darken(BYTE c) { return static_cast<BYTE>(std::trunc(std::pow(c / 255.0, 1.4) * 255.0)); }

// Weighs the channels into one brightness, then takes the square root, which lifts the middle
// tones: 64 in all three channels gives 127.
BYTE Grey(BYTE b, BYTE g, BYTE r)
{
    return static_cast<BYTE>(std::trunc(std::pow((0.587 * g + 0.299 * r + 0.114 * b) / 255.0, 0.5) * 255.0));
}

// The region converted to the look and premultiplied; iconStyle makes fully
// transparent pixels opaque black.
HBITMAP Convert(HBITMAP bitmap, int x, int y, int width, int height, int look, bool iconStyle)
{
    Section32 src;
    // Region also replaces zero sizes, so everything below works with the resolved width and
    // height.
    if (!ReadSection32(bitmap, src) || !Region(src, x, y, width, height))
        return nullptr;
    void* memory = nullptr;
    HBITMAP out = NewSection(width, height, 32, &memory);
    if (!out)
        return nullptr;
    // The orientation has to match NewSection's bottom-up rows; otherwise the result would be
    // upside down.
    Section32 dst{width, height, false, static_cast<BYTE*>(memory)};
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const BYTE* s = src.At(x + col, y + row);
            BYTE* d = dst.At(col, row);
            BYTE b = s[0], g = s[1], r = s[2];
            const BYTE a = s[3];
            if (iconStyle && a == 0)
            {
                d[0] = d[1] = d[2] = 0;
                d[3] = 255;
                continue;
            }
            // The look is applied to straight colours, before the multiplication by alpha, because
            // both curves are not linear. Any other look value leaves the colours as they are.
            if (look == kAlphaLookDark)
            {
                b = Darken(b);
                g = Darken(g);
                r = Darken(r);
            }
            else if (look == kAlphaLookGrey)
                b = g = r = Grey(b, g, r);
            // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by alpha. A channel
            // of 200 at alpha 128 becomes 100, and no channel can end up above its alpha.
            d[0] = static_cast<BYTE>(b * a / 255);
            d[1] = static_cast<BYTE>(g * a / 255);
            d[2] = static_cast<BYTE>(r * a / 255);
            d[3] = a;
        }
    return out;
}

// Copies at 1:1 scale. The source must be premultiplied; constantAlpha fades the whole picture on
// top of the alpha of each pixel.
BOOL Blend(HDC hdc, int dx, int dy, int width, int height, HBITMAP source, int sx, int sy, BYTE constantAlpha)
{
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, source);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(hdc, dx, dy, width, height, memory, sx, sy, width, height, blend);
    // The source is deselected before the DC goes, since callers delete their converted bitmap
    // right after this returns.
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok;
}

// The state of an alpha icon static, kept in its user data.
struct AlphaIconData
{
    WNDPROC previous = nullptr;
    // Straight, not premultiplied alpha, owned by this record and deleted on WM_DESTROY.
    HBITMAP image = nullptr;
    int look = kAlphaLookAsIs;
};

// Stands in front of the static's own procedure: it takes over painting and the look message, and
// passes the rest on to previous.
LRESULT AlphaIconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<AlphaIconData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Reached once WM_DESTROY has cleared the user data, for instance by WM_NCDESTROY.
    if (!data)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Copied out first because WM_DESTROY deletes data before it calls the previous procedure.
    const WNDPROC previous = data->previous;
    switch (msg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawAlphaImage(dc, 0, 0, 0, 0, 0, 0, data->image, data->look, false);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETALPHALOOK:
    {
        BITMAP bm{};
        const int look = static_cast<int>(lParam);
        if (look != data->look && GetObjectW(data->image, sizeof bm, &bm))
        {
            data->look = look;
            // The parent's area under the picture is painted again, with erasing.
            HWND parent = GetParent(hwnd);
            // The picture is blended over what is already there, so the old look has to be erased
            // before the new one is drawn. The rectangle is mapped as two points, from this window
            // to its parent.
            RECT r{0, 0, bm.bmWidth, std::abs(bm.bmHeight)};
            MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&r), 2);
            InvalidateRect(parent, &r, TRUE);
        }
        return 0;
    }
    case WM_DESTROY:
        DeleteObject(data->image);
        delete data;
        // Cleared before the message is passed on, so that nothing arriving during that call can
        // reach the deleted record.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    default: return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    }
}
} // namespace

// The caller owns the result. Whether it is premultiplied has to be remembered, as DrawAlphaBitmap
// must be told. If the conversion fails, the loaded image is freed and null comes back.
HBITMAP LoadIconResourceBitmap(HMODULE module, UINT iconId, int width, int height, bool premultiply)
{
    HBITMAP image = win::LoadIconImage(module, MAKEINTRESOURCEW(iconId), width, height, nullptr);
    if (!image || !premultiply)
        return image;
    HBITMAP converted = ConvertAlphaBitmap(image, 0, 0, 0, 0, kAlphaLookAsIs);
    DeleteObject(image);
    return converted;
}

HBITMAP LoadIconResourceBitmaps(HMODULE module, UINT iconId, int width, int height, HBITMAP* mask)
{
    return win::LoadIconImage(module, MAKEINTRESOURCEW(iconId), width, height, mask);
}

// The two paths differ in ownership: LoadIconW returns a shared icon that must not be destroyed,
// while a sized icon is created here and is the caller's to destroy.
HICON LoadSizedIcon(HMODULE module, UINT iconId, int width, int height)
{
    if (width == 0 || height == 0)
        return LoadIconW(module, MAKEINTRESOURCEW(iconId));
    HBITMAP mask = nullptr;
    HBITMAP color = win::LoadIconImage(module, MAKEINTRESOURCEW(iconId), width, height, &mask);
    if (!color)
        return nullptr;
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the originals are released whether or not it
    // succeeded.
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

HBITMAP ConvertAlphaBitmap(HBITMAP bitmap, int x, int y, int width, int height, int look)
{
    return Convert(bitmap, x, y, width, height, look, false);
}

// x, y, width and height select the part of the bitmap; dx and dy place it on the target.
BOOL DrawAlphaBitmap(HDC hdc, int x, int y, int width, int height, int dx, int dy, HBITMAP bitmap, int look,
                     bool premultiplied, BYTE constantAlpha)
{
    Section32 src;
    if (!ReadSection32(bitmap, src) || !Region(src, x, y, width, height))
        return FALSE;
    // Such a bitmap can go to AlphaBlend directly, offset included, without a temporary copy.
    if (look == kAlphaLookAsIs && premultiplied)
        return Blend(hdc, dx, dy, width, height, bitmap, x, y, constantAlpha);
    HBITMAP converted = Convert(bitmap, x, y, width, height, look, false);
    if (!converted)
        return FALSE;
    // The converted copy holds just the region, so its source offset is 0, 0 rather than x, y.
    BOOL ok = Blend(hdc, dx, dy, width, height, converted, 0, 0, constantAlpha);
    DeleteObject(converted);
    return ok;
}

// Unlike DrawAlphaBitmap, this converts on each call and has no constant alpha; it expects
// straight alpha.
BOOL DrawAlphaImage(HDC hdc, int x, int y, int width, int height, int dx, int dy, HBITMAP bitmap, int look,
                    bool iconStyle)
{
    Section32 src;
    if (!ReadSection32(bitmap, src) || !Region(src, x, y, width, height))
        return FALSE;
    HBITMAP work = Convert(bitmap, x, y, width, height, look, iconStyle);
    if (!work)
        return FALSE;
    BOOL ok = Blend(hdc, dx, dy, width, height, work, 0, 0, 255);
    DeleteObject(work);
    return ok;
}

// Flattens the picture onto the brush's colour, so half-transparent edges blend with that colour
// and the mask alone decides the icon's shape. The caller destroys the icon.
HICON CreateAlphaIcon(HMODULE module, UINT iconId, int width, int height, HBRUSH brush)
{
    HBITMAP mask = nullptr;
    HBITMAP image = LoadIconResourceBitmaps(module, iconId, width, height, &mask);
    if (!image)
        return nullptr;
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would have no colours.
    HBITMAP color = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, color);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    // Icon style turns fully transparent pixels black. Where the mask is set, black is the colour
    // that leaves the screen unchanged when the icon is drawn.
    DrawAlphaImage(dc, 0, 0, width, height, 0, 0, image, kAlphaLookAsIs, true);
    // The bitmap must be out of the DC before CreateIconIndirect reads it and DeleteObject frees
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    DeleteObject(image);
    return icon;
}

// Takes over the window's user data and procedure, so the static must not use its user data for
// anything else. If the picture fails to load, the window is left unchanged.
BOOL AttachAlphaIcon(HWND hwnd, UINT iconId, int width, int height)
{
    auto module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    HBITMAP image = LoadIconResourceBitmap(module, iconId, width, height, false);
    if (!image)
        return FALSE;
    auto data = std::make_unique<AlphaIconData>();
    data->image = image;
    data->previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    // The record is stored before the procedure is switched, since AlphaIconProc finds its state
    // there. From here the window owns it until WM_DESTROY.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data.release()));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AlphaIconProc));
    return TRUE;
}

// Fills m_first with the colours and m_second with the alpha as a grey picture, both 24-bit and of
// the region's size.
BOOL CDIBPair::SplitAlphaBitmap(HBITMAP bitmap, int x, int y, int width, int height)
{
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBmih.biBitCount != 32)
        return 0;
    const int sourceWidth = ds.dsBm.bmWidth, sourceHeight = ds.dsBm.bmHeight;
    if (width == 0)
        width = sourceWidth;
    if (height == 0)
        height = sourceHeight;
    // Here y counts memory rows, so for a bottom-up source it starts at the bottom of the picture,
    // unlike in Section32::At.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > sourceWidth - width || y > sourceHeight - height)
        return 0;
    void* colorBits = nullptr;
    void* alphaBits = nullptr;
    HBITMAP color = NewSection(width, height, 24, &colorBits);
    if (!color)
        return 0;
    HBITMAP alpha = NewSection(width, height, 24, &alphaBits);
    if (!alpha)
    {
        DeleteObject(color);
        return 0;
    }
    // Rows of a 24-bit section are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    const auto* source = static_cast<const BYTE*>(ds.dsBm.bmBits);
    // Rows in the source's memory order, from memory row y.
    for (int row = 0; row < height; ++row)
    {
        const BYTE* s = source + (static_cast<std::size_t>(y + row) * sourceWidth + x) * 4;
        BYTE* c = static_cast<BYTE*>(colorBits) + row * stride;
        BYTE* a = static_cast<BYTE*>(alphaBits) + row * stride;
        for (int col = 0; col < width; ++col, s += 4, c += 3, a += 3)
        {
            c[0] = s[0];
            c[1] = s[1];
            c[2] = s[2];
            a[0] = a[1] = a[2] = s[3];
        }
    }
    CDIBFactoryLock factory;
    if (!factory.IsValid())
    {
        DeleteObject(color);
        DeleteObject(alpha);
        return 0;
    }
    // The factory takes the sections over; one it refuses stays ours.
    m_first = factory->CreateFromBitmap(color);
    if (m_first.IsNull())
        DeleteObject(color);
    m_second = factory->CreateFromBitmap(alpha);
    if (m_second.IsNull())
        DeleteObject(alpha);
    // One half may have succeeded on its own, so after a 0 the members may be partly replaced.
    return !m_first.IsNull() && !m_second.IsNull() ? 1 : 0;
}

CString GetWindowTextString(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    // The length asked for beforehand may be larger than the real one, so the string is built from
    // the count actually copied.
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    return CString(text.data(), copied);
}

CString GetTrimmedWindowText(HWND hwnd)
{
    CString text = GetWindowTextString(hwnd);
    text.Trim();
    return text;
}

void SetWindowTextString(HWND hwnd, const CString& text) { SetWindowTextW(hwnd, text.GetString()); }

// The style bit has this meaning for edit controls; other window classes may use it differently.
bool IsReadOnly(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) != 0; }

// Splits into a local pair first, so the caller's pair keeps its old pictures when the split
// fails.
BOOL CreateDIB24FromBitmap(CDIBPair& pair, HBITMAP bitmap, int x, int y, int width, int height)
{
    CDIBPair made;
    if (!made.SplitAlphaBitmap(bitmap, x, y, width, height))
        return FALSE;
    pair = made;
    return TRUE;
}
