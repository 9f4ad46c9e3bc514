// UpdateLayeredWindow: a top-level window that shows given premultiplied
// pixels instead of painting.

#include "GdiObjects.h"
#include "WindowSystem.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <algorithm>

using namespace win;

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dst, SIZE* size, HDC srcDc, POINT* src, COLORREF,
                         BLENDFUNCTION* blend, DWORD flags)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // All argument checks, here and on the source below, come before the first change, so a failed
    // call leaves the window's place and pixels as they were.
    if (!(w->exStyle & WS_EX_LAYERED) || !IsTopLevel(*w) || (flags & ~static_cast<DWORD>(ULW_ALPHA)) ||
        (blend && blend->BlendOp != AC_SRC_OVER))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a size the window keeps its own, and that many pixels are taken from the source.
    const int width = size ? size->cx : w->rect.right - w->rect.left;
    const int height = size ? size->cy : w->rect.bottom - w->rect.top;
    QImage pixels;
    if (srcDc)
    {
        auto source = FindDc(srcDc);
        if (!source || !source->surface || width <= 0 || height <= 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The point is in the coordinates of the DC; adding its origin gives the place on the
        // surface.
        const QPoint from = (src ? QPoint(src->x, src->y) : QPoint(0, 0)) + source->origin;
        const QRect area(from, QSize(width, height));
        // The area must lie wholly on the surface. A part that sticks out fails the call instead
        // of being cut off.
        if (!source->surface->Bounds().contains(area))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Read gives the stored values; for a 32-bit DIB they are the caller's premultiplied BGRA.
        const QImage raw = source->surface->Read(area);
        // This image only relabels the bytes of raw as premultiplied, with no conversion, and
        // borrows their memory. The copy gives pixels storage of its own that outlives raw.
        pixels = QImage(raw.constBits(), raw.width(), raw.height(), raw.bytesPerLine(),
                        QImage::Format_ARGB32_Premultiplied)
                     .copy();
    }
    if (dst || size)
    {
        // Only a real change moves or sizes the window: a window that redraws
        // on WM_SIZE through this call would otherwise call itself for ever.
        UINT move = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
        if (!dst || (dst->x == w->rect.left && dst->y == w->rect.top))
            move |= SWP_NOMOVE;
        if (!size || (width == w->rect.right - w->rect.left && height == w->rect.bottom - w->rect.top))
            move |= SWP_NOSIZE;
        SetWindowPos(hwnd, nullptr, dst ? dst->x : 0, dst ? dst->y : 0, width, height, move);
    }
    // Without a source DC the call only moves or sizes the window, and the pixels and alpha of the
    // last update stay.
    if (srcDc)
    {
        w->layeredPixels = std::move(pixels);
        // The constant alpha counts only with both ULW_ALPHA and a blend function; otherwise 255
        // leaves the pixels' own alpha unchanged.
        w->updateAlpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
        w->hasLayeredUpdate = true;
        ++w->layeredUpdates;
        SyncWidgetLayeredUpdate(*w);
    }
    return TRUE;
}

namespace win
{
bool LayeredUpdateIsClearAt(const Window& w, POINT p)
{
    // The point counts from the picture's top left corner. Outside the picture, or before any
    // update, the answer is false.
    if (!w.hasLayeredUpdate || !w.layeredPixels.rect().contains(p.x, p.y))
        return false;
    return qAlpha(w.layeredPixels.pixel(p.x, p.y)) == 0;
}

void ComposeLayeredUpdate(QImage& target, const Window& w, QPoint at, const QRect& clip)
{
    const QImage& own = w.layeredPixels;
    // Clipping to both images keeps the row pointers and column offsets below in range; an empty
    // result skips the loops.
    const QRect r = QRect(at, own.size()).intersected(clip).intersected(target.rect());
    const DWORD ca = w.updateAlpha;
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        auto* to = reinterpret_cast<DWORD*>(target.scanLine(y));
        const auto* from = reinterpret_cast<const DWORD*>(own.constScanLine(y - at.y()));
        for (int x = r.left(); x <= r.right(); ++x)
        {
            const DWORD p = from[x - at.x()];
            const DWORD sa = (p >> 24) * ca / 255;
            // The result is opaque whatever the target held before.
            DWORD out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                const DWORD s = ((p >> shift) & 0xFF) * ca / 255;
                const DWORD d = (to[x] >> shift) & 0xFF;
                // The colours are already multiplied by their alpha, so only the target is
                // weighted. With ca 255, a pixel of alpha 128 and channel 128 over 200 gives 128 +
                // 200 * 127 / 255 = 227. The minimum keeps a channel brighter than its alpha from
                // spilling into the next one.
                out |= std::min<DWORD>(255, s + d * (255 - sa) / 255) << shift;
            }
            to[x] = out;
        }
    }
}

} // namespace win

namespace win::test
{
LayeredUpdate LastLayeredUpdate(HWND hwnd)
{
    LayeredUpdate update;
    auto w = FindWindowPtr(hwnd);
    if (!w || !w->hasLayeredUpdate)
        return update;
    update.count = w->layeredUpdates;
    update.constantAlpha = w->updateAlpha;
    update.pixels.width = w->layeredPixels.width();
    update.pixels.height = w->layeredPixels.height();
    // Rows go in from the top without gaps, so argb holds width times height values.
    for (int y = 0; y < update.pixels.height; ++y)
    {
        const auto* row = reinterpret_cast<const DWORD*>(w->layeredPixels.constScanLine(y));
        update.pixels.argb.insert(update.pixels.argb.end(), row, row + update.pixels.width);
    }
    return update;
}
} // namespace win::test
