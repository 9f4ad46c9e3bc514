#include "Common/foundation/DibView.h"

#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
// Kept in the window's user-data slot from its first creation message to
// its destruction.
struct DibView
{
    HWND hwnd;
    const BITMAPINFO* info;
    const void* bits;
};

DibView* ViewOf(HWND hwnd) { return reinterpret_cast<DibView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void Paint(HWND hwnd, DibView* view)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (view && view->info && view->bits)
    {
        const BITMAPINFOHEADER& h = view->info->bmiHeader;
        const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, h.biWidth, height, view->bits, view->info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    else
    {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(hwnd, &ps);
}

LRESULT DibViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DibView* view = ViewOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        if (!view)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new DibView{hwnd, nullptr, nullptr}));
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete view;
        view = nullptr;
        break;
    case WM_ERASEBKGND:
        return 1; // painting covers the whole client area
    case WM_PAINT:
        Paint(hwnd, view);
        return 0;
    case DVM_SETDIB:
        if (!view)
            return 0;
        view->info = reinterpret_cast<const BITMAPINFO*>(wParam);
        view->bits = reinterpret_cast<const void*>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    case DVM_SETPACKEDDIB:
    {
        // Global memory here is fixed: the handle is the block's address.
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(lParam);
        if (!view || !header)
            return 0;
        view->info = reinterpret_cast<const BITMAPINFO*>(header);
        view->bits = PackedDibBits(header);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case DVM_FITTORECT:
    {
        const auto* r = reinterpret_cast<const RECT*>(lParam);
        if (!view || !r || !view->info)
            return 0;
        const BITMAPINFOHEADER& h = view->info->bmiHeader;
        const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        const int w = std::min<LONG>(r->right - r->left, h.biWidth);
        const int hh = std::min<LONG>(r->bottom - r->top, height);
        SetWindowPos(hwnd, nullptr, (r->left + r->right - w - 4) / 2, (r->top + r->bottom - hh - 4) / 2, w + 4,
                     hh + 4, SWP_NOZORDER);
        return 1;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

BOOL RegisterDibViewClass(HINSTANCE instance)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DibViewProc;
    wc.hInstance = instance;
    wc.lpszClassName = DIBVIEW_CLASS;
    return RegisterClassW(&wc) != 0 ? TRUE : FALSE;
}

DWORD PackedDibColorCount(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    if (header->biClrUsed != 0)
        return header->biClrUsed;
    return header->biBitCount <= 8 ? 1u << header->biBitCount : 0;
}

const BYTE* PackedDibBits(const BITMAPINFOHEADER* header)
{
    if (!header)
        return nullptr;
    return reinterpret_cast<const BYTE*>(header) + header->biSize + 4 * PackedDibColorCount(header);
}
