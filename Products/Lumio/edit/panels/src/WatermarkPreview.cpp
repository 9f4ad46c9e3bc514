// The watermark's preview control.
#include "Products/Lumio/edit/panels/WatermarkPreview.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
// Implements a child window that stretches a picture over its client area and lets a click pick a
// colour from it. The owner drives it by messages: one sets the shown picture, one sets another
// picture to pick from, one centres the window in a rectangle. A button release maps the point to
// a pixel and sends its colour to the parent. The state hangs on the window's user data from
// WM_NCCREATE to WM_NCDESTROY.
constexpr int kBorder = 4;

// Holds borrowed pointers: the window deletes this struct but not the pictures, so the sender must
// keep them alive until they are replaced or the window is gone.
struct Preview
{
    const BITMAPINFO* info = nullptr;
    const BYTE* bits = nullptr;
    // What the eyedropper reads, when not the shown picture.
    const BITMAPINFO* pickInfo = nullptr;
    const BYTE* pickBits = nullptr;
};

Preview* PreviewOf(HWND hwnd) { return reinterpret_cast<Preview*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// A negative biHeight marks a top-down bitmap, so the row count is its absolute value.
LONG Height(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }

// The picture's colour under a client point (the picture stretched over the client area).
bool ColourAt(HWND hwnd, const Preview& p, POINT at, COLORREF& colour)
{
    // The pick picture counts only when both its header and its bits are set; otherwise the shown
    // one is read.
    const bool own = p.pickInfo && p.pickBits;
    const BITMAPINFO* info = own ? p.pickInfo : p.info;
    const BYTE* bits = own ? p.pickBits : p.bits;
    if (!info || !bits)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Other depths would need a palette or bit masks to decode, so they yield no colour.
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return false;
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return false;
    // MulDiv rounds to nearest, so the last column can overshoot: at.x 199 in a client 200 wide
    // over a picture 100 wide gives 100, which the clamp brings back to 99.
    const int x = std::clamp<int>(MulDiv(at.x, h.biWidth, client.right), 0, h.biWidth - 1);
    const int y = std::clamp<int>(MulDiv(at.y, Height(h), client.bottom), 0, Height(h) - 1);
    // Bottom-up bitmaps store the lowest row first: with 102 rows, y 0 reads row 101.
    const int row = h.biHeight < 0 ? y : Height(h) - 1 - y;
    // DIB rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes, giving a stride of 16.
    const size_t stride = (static_cast<size_t>(h.biWidth) * h.biBitCount / 8 + 3) & ~size_t(3);
    const BYTE* pixel = bits + stride * row + static_cast<size_t>(x) * (h.biBitCount / 8);
    // DIB pixels lie in memory as blue, green, red.
    colour = RGB(pixel[2], pixel[1], pixel[0]);
    return true;
}

LRESULT PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Preview* p = PreviewOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        if (!p)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Preview));
        break;
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message finds null instead of a freed
        // struct.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete p;
        p = nullptr;
        break;
    // WM_PAINT fills the whole client area, so skipping the erase avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        if (p && p->info && p->bits)
        {
            const BITMAPINFOHEADER& h = p->info->bmiHeader;
            StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, h.biWidth, Height(h), p->bits, p->info,
                          DIB_RGB_COLORS, SRCCOPY);
        }
        else
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case kWatermarkPreviewSetImage:
        if (!p)
            return 0;
        p->info = reinterpret_cast<const BITMAPINFO*>(wParam);
        p->bits = reinterpret_cast<const BYTE*>(lParam);
        // A new picture drops the pick picture, so a sender that wants both must set the shown one
        // first.
        p->pickInfo = nullptr;
        p->pickBits = nullptr;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    case kWatermarkPreviewSetPickImage:
        if (!p)
            return 0;
        // Nothing drawn depends on the pick picture, so no repaint is asked for.
        p->pickInfo = reinterpret_cast<const BITMAPINFO*>(wParam);
        p->pickBits = reinterpret_cast<const BYTE*>(lParam);
        return 1;
    case kWatermarkPreviewPlace:
    {
        const auto* r = reinterpret_cast<const RECT*>(lParam);
        if (!p || !r)
            return 0;
        int w = r->right - r->left, h = r->bottom - r->top;
        if (p->info)
        {
            // The window shrinks to the picture but never grows past the rectangle.
            w = std::min<int>(w, p->info->bmiHeader.biWidth);
            h = std::min<int>(h, Height(p->info->bmiHeader));
        }
        // Centres the picture with kBorder added on each side: a 100 x 80 picture in (0, 0, 200,
        // 100) puts the window at (46, 6), sized 108 x 88.
        SetWindowPos(hwnd, nullptr, (r->left + r->right - w) / 2 - kBorder, (r->top + r->bottom - h) / 2 - kBorder,
                     w + 2 * kBorder, h + 2 * kBorder, SWP_NOZORDER | SWP_NOACTIVATE);
        return 1;
    }
    case WM_LBUTTONUP:
    {
        COLORREF colour = 0;
        // The casts through short keep negative coordinates negative.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (p && ColourAt(hwnd, *p, at, colour))
            SendMessageW(GetParent(hwnd), kWatermarkPreviewColour, 0, static_cast<LPARAM>(colour));
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

BOOL RegisterWatermarkPreviewClass(HINSTANCE instance)
{
    WNDCLASSW existing{};
    // A repeated call succeeds here without building another cursor.
    if (GetClassInfoW(instance, kWatermarkPreviewClass, &existing))
        return TRUE;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PreviewProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWatermarkPreviewClass;
    HICON icon = static_cast<HICON>(
        LoadImageW(win::GetDefaultResourceModule(), MAKEINTRESOURCEW(kEyedropperIcon), IMAGE_ICON, 32, 32, 0));
    if (icon)
    {
        ICONINFO info{};
        if (GetIconInfo(icon, &info))
        {
            // With fIcon FALSE the same bitmaps make a cursor, and the hot spot is honoured.
            info.fIcon = FALSE;
            info.xHotspot = kEyedropperHotSpot.x;
            info.yHotspot = kEyedropperHotSpot.y;
            wc.hCursor = CreateIconIndirect(&info);
            // GetIconInfo hands over copies of both bitmaps, and CreateIconIndirect copies them
            // again, so they are freed here.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
        DestroyIcon(icon);
    }
    if (!wc.hCursor)
        wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    return RegisterClassW(&wc) != 0 ? TRUE : FALSE;
}
