#include "Common/foundation/WindowScrolling.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Scrolling.h"

void ScrollWindowAndInvalidate(HWND hwnd, int dx, int dy, const RECT* scroll)
{
    if (!IsWindow(hwnd))
        return;
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    ScrollWindowEx(hwnd, dx, dy, scroll, scroll, update, nullptr, 0);

    RECT client{};
    GetClientRect(hwnd, &client);
    HRGN bands = CreateRectRgn(0, 0, 0, 0);
    auto addBand = [&](int left, int top, int right, int bottom) {
        HRGN band = CreateRectRgn(left, top, right, bottom);
        CombineRgn(bands, bands, band, RGN_OR);
        DeleteObject(band);
    };
    if (dx > 0)
        addBand(0, 0, dx, client.bottom);
    else if (dx < 0)
        addBand(client.right + dx, 0, client.right, client.bottom);
    if (dy > 0)
        addBand(0, 0, client.right, dy);
    else if (dy < 0)
        addBand(0, client.bottom + dy, client.right, client.bottom);

    HRGN beyond = CreateRectRgn(0, 0, 0, 0);
    int rest = CombineRgn(beyond, update, bands, RGN_DIFF);
    InvalidateRgn(hwnd, rest == NULLREGION ? bands : update, FALSE);
    UpdateWindow(hwnd);
    DeleteObject(beyond);
    DeleteObject(bands);
    DeleteObject(update);
}
