// Update regions, WM_PAINT, BeginPaint/EndPaint and window DCs.

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace win
{

namespace
{
// Client coordinates start at 0,0 and are those of the update region. The client rectangle itself
// is kept relative to the window's top left corner.
QRect ClientQRect(const Window& w)
{
    return QRect(0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top);
}

// True when the client area does not fill the window: in a window of 200 by 100, a client of
// {4,24,196,96} leaves a frame and {0,0,200,100} leaves none.
bool HasFrame(const Window& w)
{
    return w.client.left || w.client.top || w.client.right != w.rect.right - w.rect.left ||
           w.client.bottom != w.rect.bottom - w.rect.top;
}

// Records what has to be painted, without sending a message: the region waits for PaintNow or
// BeginPaint. A call without erase does not take back an earlier request to erase, as the flag is
// only ever raised here.
void Invalidate(const WindowPtr& w, const QRegion& region, bool erase)
{
    QRegion r = region.intersected(ClientQRect(*w));
    if (r.isEmpty())
        return;
    w->update += r;
    if (erase)
        w->erase = true;
    // Present is given window coordinates, hence the shift by the client's corner.
    Present(*w, r.boundingRect().translated(w->client.left, w->client.top));
}
} // namespace

// The backing covers the whole window, frame included. On a change of size a new surface replaces
// it and the part common to both is copied from the top left: going from 100 by 50 to 120 by 40
// keeps 100 by 40.
void SizeBacking(Window& w)
{
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (w.backing && w.backing->Width() == width && w.backing->Height() == height)
        return;
    auto fresh = std::make_shared<Surface>(width, height);
    if (w.backing && width && height)
    {
        QRect common = w.backing->Bounds().intersected(fresh->Bounds());
        fresh->Write(QPoint(0, 0), w.backing->Read(common), QRegion(common));
    }
    w.backing = fresh;
}

void InvalidateWhole(const WindowPtr& w, bool erase, bool frame)
{
    // Without a frame there is nothing for WM_NCPAINT to draw, so none is requested.
    if (frame && HasFrame(*w))
    {
        w->ncUpdate = true;
        Present(*w, QRect(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    }
    Invalidate(w, QRegion(ClientQRect(*w)), erase);
}

// Calls the window procedure directly for whatever is pending, the frame before the client area,
// and tells whether it called it at all. With redraw off the pending state is kept for later.
bool PaintNow(const WindowPtr& w)
{
    if (!w->redraw || w->destroying)
        return false;
    bool did = false;
    if (w->ncUpdate)
    {
        // Cleared before the call, so a frame request made by the procedure itself is not lost.
        w->ncUpdate = false;
        // A wParam of 1 stands for the whole frame in place of a region handle.
        CallProc(w, WM_NCPAINT, 1, 0);
        did = true;
    }
    // The procedure may have destroyed the window during WM_NCPAINT, so the handle is tested again
    // here, and once more after WM_PAINT.
    if (!w->update.isEmpty() && IsWindow(w->handle))
    {
        CallProc(w, WM_PAINT, 0, 0);
        if (IsWindow(w->handle))
        {
            // A procedure that leaves the region must not make WM_PAINT spin.
            w->update = QRegion();
            w->erase = false;
        }
        did = true;
    }
    return did;
}

namespace
{
// Declared ahead because the composing functions call each other: a child of an opaque window may
// be layered, and a layered one is first composed as opaque.
void ComposeOpaque(QImage& target, const WindowPtr& w, QPoint at, const QRect& clip);

// A layered window: composed on a copy of what lies under it, then blended
// back at its alpha, its key colour letting the pixels under it show.
void ComposeLayered(QImage& target, const WindowPtr& w, QPoint at, const QRect& clip)
{
    QImage layer = target.copy();
    ComposeOpaque(layer, w, at, clip);
    QSize size(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    // Rows are addressed by raw pointer below, so the range must lie inside the target.
    QRect r = QRect(at, size).intersected(clip).intersected(target.rect());
    const bool useAlpha = (w->layeredFlags & LWA_ALPHA) != 0;
    const bool useKey = (w->layeredFlags & LWA_COLORKEY) != 0;
    // The top byte is dropped on both sides, so the key is compared by colour alone.
    const DWORD key = ToArgb(w->layeredKey) & 0x00FFFFFFu;
    // At 255 the blend below yields the window's own pixel, so a window with just a key colour
    // needs no separate path.
    const unsigned a = useAlpha ? w->layeredAlpha : 255u;
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        auto* t = reinterpret_cast<DWORD*>(target.scanLine(y));
        const auto* l = reinterpret_cast<const DWORD*>(layer.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
        {
            DWORD over = l[x] & 0x00FFFFFFu;
            if (useKey && over == key)
                continue;
            DWORD under = t[x];
            DWORD out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                int u = static_cast<int>((under >> shift) & 0xFF), o = static_cast<int>((over >> shift) & 0xFF);
                // Rounds to nearest. Division cuts toward zero, so the 127 takes the sign of the
                // difference: at alpha 128, going from 100 to 200 adds 12927 / 255 = 50, and going
                // from 200 to 100 takes off 50, both giving 150.
                int v = u + ((o - u) * static_cast<int>(a) + (o >= u ? 127 : -127)) / 255;
                out |= static_cast<DWORD>(v) << shift;
            }
            t[x] = out;
        }
    }
}
} // namespace

// Picks how one window is drawn. Content from a layered update goes before the attributes, and a
// layered window with neither is drawn opaque. The position and the clip are both in the target's
// coordinates.
void ComposeWindow(QImage& target, const WindowPtr& w, QPoint at, const QRect& clip)
{
    if ((w->exStyle & WS_EX_LAYERED) && w->hasLayeredUpdate)
        ComposeLayeredUpdate(target, *w, at, clip);
    else if ((w->exStyle & WS_EX_LAYERED) && w->layeredFlags)
        ComposeLayered(target, w, at, clip);
    else
        ComposeOpaque(target, w, at, clip);
}

namespace
{
// Parents are painted before their children. Each child is looked up just before its turn, since a
// paint procedure may have destroyed it.
void PaintTree(const WindowPtr& w)
{
    PaintNow(w);
    for (HWND c : ChildrenOf(*w))
        if (auto cw = FindWindowPtr(c))
            PaintTree(cw);
}
} // namespace

// Paints the tree up to date first, then composes it into an image of the window's size. The
// window's own WS_VISIBLE is not asked for, so a hidden one can be rendered, while its hidden
// children are left out.
bool RenderTree(HWND hwnd, QImage* out)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !out)
        return false;
    PaintTree(w);
    QImage target(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, QImage::Format_ARGB32);
    // Opaque black remains wherever a shaped window draws nothing.
    target.fill(0xFF000000u);
    ComposeWindow(target, w, QPoint(0, 0), target.rect());
    *out = std::move(target);
    return true;
}

namespace
{
// Lays down the backing, then the hosted widget, then the children, each over the last. The clip
// must lie within the target, because rows are written through raw pointers.
void ComposeOpaque(QImage& target, const WindowPtr& w, QPoint at, const QRect& clip)
{
    if (!w->backing)
        return;
    const Surface& backing = *w->backing;
    const QRect r = QRect(at, QSize(backing.Width(), backing.Height())).intersected(clip);
    // A backing of 32 bits a pixel is read in place; another depth is read
    // as 32-bit values first, the part shown only.
    QImage converted;
    if (backing.Bits() != 32 && !r.isEmpty())
        converted = backing.Read(r.translated(-at));
    // A shaped window (SetWindowRgn) shows only inside its region, children included.
    const QRegion shape = w->shape.translated(at);
    // Row pointers once a row: scanLine detaches, which costs a call a pixel otherwise.
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        auto* to = reinterpret_cast<DWORD*>(target.scanLine(y)) + r.left();
        // Each source has its own origin. The backing starts at the window's corner, so with the
        // window at x 10 and the drawn part at 15 reading starts at column 5. The converted image
        // already starts at the drawn part.
        const DWORD* from = converted.isNull()
                                ? backing.Line32(y - at.y()) + (r.left() - at.x())
                                : reinterpret_cast<const DWORD*>(converted.constScanLine(y - r.top()));
        const int count = r.width();
        // Either way the alpha byte is forced to opaque, whatever the backing holds there.
        if (!w->shaped)
            for (int i = 0; i < count; ++i)
                to[i] = 0xFF000000u | from[i];
        else
            for (int i = 0; i < count; ++i)
                if (shape.contains(QPoint(r.left() + i, y)))
                    to[i] = 0xFF000000u | from[i];
    }
    // The client area in target coordinates. It becomes the clip for what follows, so children
    // cannot draw over the frame.
    QRect client = QRect(at + QPoint(w->client.left, w->client.top),
                         QSize(w->client.right - w->client.left, w->client.bottom - w->client.top))
                       .intersected(clip);
    if (w->shaped)
        client = client.intersected(shape.boundingRect());
    if (QWidget* hosted = w->hosted.data(); hosted && hosted->isVisible())
    {
        // A layer's own widget renders itself over the client area.
        const QImage pixels = hosted->grab().toImage();
        QPainter painter(&target);
        painter.setClipRect(client);
        painter.drawImage(at + hosted->pos(), pixels);
    }
    // The list runs from front to back, so it is walked in reverse and the front child is drawn
    // last. A child's position counts from the parent's client corner: parent at (100,50), client
    // at (4,24) and child at (10,10) put it at (114,84).
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (auto c = FindWindowPtr(*it); c && (c->style & WS_VISIBLE))
            ComposeWindow(target, c, at + QPoint(w->client.left + c->rect.left, w->client.top + c->rect.top), client);
}
} // namespace

namespace
{
// The screen as the program's own windows show it: the desktop colour under
// the visible top-level windows, painted up to date, in their z-order.
HDC ScreenDc()
{
    auto desktop = FindWindowPtr(DesktopHandle());
    QRect screen(desktop->rect.left, desktop->rect.top, desktop->rect.right - desktop->rect.left,
                 desktop->rect.bottom - desktop->rect.top);
    QImage image(screen.size(), QImage::Format_ARGB32);
    image.fill(ToArgb(GetSysColor(COLOR_DESKTOP)));
    auto tops = ChildrenOf(*desktop);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (auto w = FindWindowPtr(*it); w && (w->style & WS_VISIBLE))
        {
            // Painting runs a window's procedure, which belongs on the thread that owns it. Other
            // threads' windows are shown as their backing stands.
            if (w->threadId == ThreadId())
                PaintNow(w);
            // Taking off the desktop's corner allows for a desktop that starts below zero: a
            // window at -1900 on a desktop from -1920 lands at 20.
            ComposeWindow(image, w, QPoint(w->rect.left, w->rect.top) - screen.topLeft(), image.rect());
        }
    // The composed image becomes the snapshot's own, without another copy:
    // programs ask for the screen's DC often, mostly to measure text.
    auto snapshot = std::make_shared<Surface>(std::move(image));
    HDC hdc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (auto dc = FindDc(hdc))
    {
        // Typed as a window DC so that ReleaseDC, which turns memory DCs away, accepts it.
        dc->type = Dc::Type::Window;
        dc->hwnd = DesktopHandle();
        dc->surface = snapshot;
    }
    return hdc;
}
} // namespace

// Finds the first window of the calling thread with something pending that may be painted now. A
// filter narrows this to one window and its descendants. Windows that are hidden or have redraw
// off are passed over and keep their regions.
WindowPtr WindowNeedingPaint(HWND filter)
{
    for (auto& w : WindowsOfThread(ThreadId()))
    {
        if ((w->update.isEmpty() && !w->ncUpdate) || !w->redraw || w->destroying)
            continue;
        if (filter && filter != w->handle && !IsDescendant(filter, w->handle))
            continue;
        if (!IsWindowVisible(w->handle))
            continue;
        return w;
    }
    return nullptr;
}

} // namespace win

using namespace win;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    auto w = CheckWindow(hwnd);
    if (!w || !ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    // The pending state is taken and cleared before a message goes out, so whatever the procedures
    // invalidate meanwhile gathers in a new region and does not alter this one.
    QRegion region = w->update;
    bool erase = w->erase;
    w->update = QRegion();
    w->erase = false;
    if (w->ncUpdate)
    {
        w->ncUpdate = false;
        CallProc(w, WM_NCPAINT, 1, 0);
    }
    HDC hdc = MakeWindowDc(w, false, region);
    ps->hdc = hdc;
    QRect b = region.boundingRect();
    // QRect's right and bottom are the last pixels inside, while a RECT ends one past them: a
    // region 10 wide from 0 has right() 9 and gives 10.
    ps->rcPaint = region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    ps->fErase = FALSE;
    // The background is erased through the DC just made. A zero answer means the procedure did not
    // erase, and fErase then tells the caller to do it.
    if (erase)
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    // Nothing is validated here, as BeginPaint has already emptied the update region.
    ReleaseWindowDc(ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd)
    {
        // Without a window, the calling thread's windows are invalidated whole, frames included
        // and with erasing, whatever the arguments say.
        for (auto& w : WindowsOfThread(ThreadId()))
            InvalidateWhole(w, true, true);
        return TRUE;
    }
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // A null rectangle means the whole client area. One that encloses nothing changes nothing and
    // still succeeds.
    if (!rect)
        Invalidate(w, QRegion(QRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top)), erase);
    else if (rect->right > rect->left && rect->bottom > rect->top)
        Invalidate(w, QRegion(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)), erase);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    if (auto* r = RegionData(region))
        Invalidate(w, *r, erase);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (!rect)
    {
        // Validating everything also drops the erase request. A partial validation keeps it for
        // what remains.
        w->update = QRegion();
        w->erase = false;
    }
    else
        w->update -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (!region)
        return ValidateRect(hwnd, nullptr);
    if (auto* r = RegionData(region))
        w->update -= *r;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    QRect b = w->update.boundingRect();
    // The rectangle is optional: a caller may ask just whether anything is pending. Neither this
    // nor GetUpdateRgn validates.
    if (rect)
        *rect = w->update.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return !w->update.isEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    auto w = CheckWindow(hwnd);
    auto* r = RegionData(region);
    if (!w || !r)
        return ERROR;
    *r = w->update;
    // Classed by the number of rectangles: none, one or more.
    return w->update.isEmpty() ? NULLREGION : (w->update.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

// Paints at once instead of waiting for the message loop. A hidden window keeps its region, and
// the call succeeds even when there was nothing to paint.
BOOL UpdateWindow(HWND hwnd)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (IsWindowVisible(hwnd))
        PaintNow(w);
    return TRUE;
}

// Marks first and paints afterwards: the flags change the pending state of the window and its
// children, and only then does the immediate update run.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    if (!hwnd)
        hwnd = GetDesktopWindow();
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // A special window has no pending state changed here; the call is passed on to its children
    // below.
    if (!w->special)
    {
        if (flags & RDW_INVALIDATE)
        {
            if (region)
                InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
            else
                InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
            // Needed because the calls above, given a window, mark the client area alone.
            if ((flags & RDW_FRAME) && HasFrame(*w))
                w->ncUpdate = true;
        }
        if (flags & RDW_VALIDATE)
        {
            if (region)
                ValidateRgn(hwnd, region);
            else
                ValidateRect(hwnd, rect);
            if (flags & RDW_NOFRAME)
                w->ncUpdate = false;
        }
    }
    if ((flags & RDW_ALLCHILDREN) || w->special)
    {
        for (HWND c : ChildrenOf(*w))
            RedrawWindow(c, nullptr, nullptr, (flags & ~static_cast<UINT>(RDW_UPDATENOW | RDW_ERASENOW)) | RDW_ALLCHILDREN);
    }
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && !w->special)
    {
        // The parent goes first, then its descendants.
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN)
            EnumChildWindows(
                hwnd, [](HWND c, LPARAM) -> BOOL { return UpdateWindow(c); }, 0);
    }
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // Both checks come before any field is written, so a refused call leaves the old attributes in
    // force.
    if (!(w->exStyle & WS_EX_LAYERED) || (flags & ~static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // ComposeWindow reads these. Flags of 0 make it draw the window as opaque.
    w->layeredFlags = flags;
    w->layeredAlpha = alpha;
    w->layeredKey = key;
    SyncWidgetOpacity(*w);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each output is optional.
    if (key)
        *key = w->layeredKey;
    if (alpha)
        *alpha = w->layeredAlpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // The handle is checked before the window changes. When the call returns 0 the caller still
    // owns the region.
    auto r = region ? FindGdi<Region>(region, GdiKind::Region) : nullptr;
    if (region && !r)
        return 0;
    // The flag is kept apart from the region because an empty region is a valid shape that hides
    // the whole window, whereas no region means no shape at all.
    w->shaped = r != nullptr;
    w->shape = r ? r->rgn : QRegion();
    // The window keeps the region: the caller's handle is the system's now.
    if (region)
        DeleteObject(region);
    SyncWidgetShape(*w);
    if (redraw)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    auto w = FindWindowPtr(hwnd);
    auto r = region ? FindGdi<Region>(region, GdiKind::Region) : nullptr;
    // A window without a shape gives ERROR and leaves the caller's region as it was.
    if (!w || !r || !w->shaped)
        return ERROR;
    r->rgn = w->shape;
    return r->rgn.isEmpty() ? NULLREGION : r->rgn.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return ScreenDc();
    auto w = CheckWindow(hwnd);
    // A special window gets the composed screen snapshot, as a null handle does, while a bad
    // handle gets no DC.
    if (!w || w->special)
        return w ? ScreenDc() : nullptr;
    // Unlike in BeginPaint, the update region is not passed, so drawing is not held to the invalid
    // part.
    return MakeWindowDc(w, false, std::nullopt);
}

HDC GetWindowDC(HWND hwnd)
{
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return GetDC(nullptr);
    // True asks for the whole window, with the origin at the frame's corner and not the client's.
    return MakeWindowDc(w, true, std::nullopt);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return GetDC(nullptr);
    std::optional<QRegion> visible;
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)))
        if (auto* r = RegionData(clip))
        {
            // The region is in screen coordinates.
            RECT wr = ScreenRect(*w);
            // The corner that the DC counts from, on the screen: for a window at (100,50) with its
            // client at (4,24) it is (104,74), so screen x 110 becomes 6.
            QPoint base = (flags & DCX_WINDOW) ? QPoint(wr.left, wr.top)
                                               : QPoint(wr.left + w->client.left, wr.top + w->client.top);
            QRegion local = r->translated(-base);
            QRect all = (flags & DCX_WINDOW) ? QRect(0, 0, wr.right - wr.left, wr.bottom - wr.top)
                                             : QRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
            // Excluding needs a full area to subtract from, which is why the whole rectangle is
            // built above.
            visible = (flags & DCX_INTERSECTRGN) ? local : QRegion(all).subtracted(local);
        }
    return MakeWindowDc(w, (flags & DCX_WINDOW) != 0, visible);
}

int ReleaseDC(HWND, HDC hdc)
{
    auto dc = FindDc(hdc);
    // Memory DCs are not handed out by the GetDC family, so they are refused here.
    if (!dc || dc->type == Dc::Type::Memory)
        return 0;
    ReleaseWindowDc(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    QRect client(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
    QRect area = scroll ? QRect(scroll->left, scroll->top, scroll->right - scroll->left, scroll->bottom - scroll->top)
                              .intersected(client)
                        : client;
    if (clip)
        area &= QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    if (w->backing && !area.isEmpty())
    {
        QPoint o(w->client.left, w->client.top);
        // The pixels are read into an image of their own before being written back, so source and
        // destination may overlap. The backing includes the frame, hence the added client corner.
        QImage pixels = w->backing->Read(area.translated(o));
        // Where shifted pixels land and still lie in the area. Scrolling 100 rows by -10 fills
        // rows 0 to 89 and leaves 90 to 99 to be invalidated.
        QRect moved = area.translated(dx, dy).intersected(area);
        w->backing->Write(area.topLeft() + o + QPoint(dx, dy), pixels, QRegion(moved.translated(o)));
        // Pending invalid parts move with the pixels; the uncovered part becomes invalid.
        QRegion pending = w->update.intersected(area);
        w->update = w->update.subtracted(area).united(pending.translated(dx, dy).intersected(area));
        Invalidate(w, QRegion(area).subtracted(moved), true);
        Present(*w, area.translated(o));
    }
    // Children move along only when no scroll rectangle is given.
    if (!scroll)
        for (HWND c : w->children)
            if (auto cw = FindWindowPtr(c))
                SetWindowPos(c, nullptr, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return TRUE;
}
