// The GDI object table, stock objects, device contexts and their state,
// coordinates, regions and clipping.

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace win
{

namespace
{
// Guards the handle table and nextGdiHandle. A std::mutex cannot be locked twice by one thread, so
// code that holds it must not call AddGdiObject, FindGdiObject or RemoveGdiObject.
std::mutex gdiMutex;
// Handle -> object. A hash table: a file list keeps thousands of thumbnail
// bitmaps alive and makes and deletes them all the time.
std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>>& GdiTable()
{
    // Built on the first call, so code that runs during static initialisation elsewhere still
    // finds a ready table.
    static std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> table;
    return table;
}
// Goes up by 4 before each use, so the first handle is 0x200004. Numbers are not handed out again:
// a stale handle finds nothing rather than a newer object.
std::uintptr_t nextGdiHandle = 0x200000;

// Indexed by the stock object's number, with DC_PEN the highest. A slot that EnsureStock does not
// fill stays null, and GetStockObject then returns null for it.
HGDIOBJ stockObjects[DC_PEN + 1] = {};
// The one-pixel bitmap a memory DC draws on until another is selected. A new memory DC keeps a
// null bitmap handle in its state to mean this one; SelectObject, GetCurrentObject and RestoreDC
// translate that null.
HBITMAP defaultBitmap = nullptr;

// The stock flag exempts an object from deletion: DeleteObject reports success but leaves it,
// Select does not remove it, and LiveGdiObjectCount skips it.
HGDIOBJ MakeStock(std::shared_ptr<GdiObject> o)
{
    o->stock = true;
    return AddGdiObject(std::move(o));
}

HGDIOBJ StockBrush(COLORREF c, int style = BS_SOLID)
{
    auto b = std::make_shared<Brush>();
    b->color = c;
    b->style = style;
    return MakeStock(b);
}

HGDIOBJ StockPen(COLORREF c, int style = PS_SOLID)
{
    auto p = std::make_shared<Pen>();
    p->color = c;
    p->style = style;
    return MakeStock(p);
}

// The face name is copied without a length check, so a name given here has to fit lfFaceName. The
// QFont is made last because it is derived from the filled LOGFONT.
HGDIOBJ StockFont(int height, const char16_t* face, int weight = FW_NORMAL)
{
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    std::u16string_view name(face);
    std::copy(name.begin(), name.end(), f->lf.lfFaceName);
    f->qfont = MakeQFont(f->lf);
    return MakeStock(f);
}

// Fills the stock table once, whichever thread comes first. Nothing inside the lambda may call
// GetStockObject or NewDc: both come back here, and entering the same call_once from within it
// would hang. It must not be called with gdiMutex held either, since each object is added to the
// table.
void EnsureStock()
{
    static std::once_flag once;
    std::call_once(once, [] {
        stockObjects[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255));
        stockObjects[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192));
        stockObjects[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128));
        stockObjects[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64));
        stockObjects[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0));
        stockObjects[NULL_BRUSH] = StockBrush(0, BS_NULL);
        stockObjects[WHITE_PEN] = StockPen(RGB(255, 255, 255));
        stockObjects[BLACK_PEN] = StockPen(RGB(0, 0, 0));
        stockObjects[NULL_PEN] = StockPen(0, PS_NULL);
        stockObjects[OEM_FIXED_FONT] = StockFont(-12, u"Courier New");
        stockObjects[ANSI_FIXED_FONT] = StockFont(-12, u"Courier New");
        stockObjects[ANSI_VAR_FONT] = StockFont(-12, u"MS Sans Serif");
        stockObjects[SYSTEM_FONT] = StockFont(-13, u"System", FW_BOLD);
        stockObjects[DEVICE_DEFAULT_FONT] = StockFont(-13, u"System");
        stockObjects[SYSTEM_FIXED_FONT] = StockFont(-12, u"Fixedsys");
        stockObjects[DEFAULT_GUI_FONT] = StockFont(-11, u"MS Shell Dlg");
        auto dcBrush = std::make_shared<Brush>();
        dcBrush->dcBrush = true;
        stockObjects[DC_BRUSH] = MakeStock(dcBrush);
        auto dcPen = std::make_shared<Pen>();
        dcPen->dcPen = true;
        stockObjects[DC_PEN] = MakeStock(dcPen);
        // One pixel by one pixel at one bit; the negative height means the rows run from the top
        // down. Its two palette entries are black and white.
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, -1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        auto bm = std::make_shared<Bitmap>();
        bm->surface = std::make_shared<Surface>(h, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
        bm->surface->monoDdb = true;
        defaultBitmap = static_cast<HBITMAP>(MakeStock(bm));
    });
}

// Makes a DC with the default pen, brush and font but does not count them as selected and does not
// enter it in the table. The caller finishes the state, calls HoldState with +1 and then
// AddGdiObject; without that count, a later release would take away one that was never added.
std::shared_ptr<Dc> NewDc(Dc::Type type)
{
    EnsureStock();
    auto dc = std::make_shared<Dc>();
    dc->type = type;
    dc->s.pen = static_cast<HPEN>(stockObjects[BLACK_PEN]);
    dc->s.brush = static_cast<HBRUSH>(stockObjects[WHITE_BRUSH]);
    dc->s.font = static_cast<HFONT>(stockObjects[SYSTEM_FONT]);
    return dc;
}

// Changes the number of DC states that hold an object. When the last one lets go, an object whose
// deletion was asked for meanwhile is removed here. A null or dead handle is ignored, which lets
// HoldState pass a null bitmap.
void Select(const void* h, int delta)
{
    if (auto o = FindGdiObject(h))
    {
        o->selected += delta;
        if (o->selected <= 0 && o->deletePending && !o->stock)
            RemoveGdiObject(h);
    }
}

// Counts the four handles of one state. The current state and each entry in `saved` hold their own
// counts, so an object stays alive while a SaveDC entry may still bring it back.
void HoldState(const DcState& s, int delta)
{
    Select(s.pen, delta);
    Select(s.brush, delta);
    Select(s.font, delta);
    Select(s.bitmap, delta);
}

// Fixed map modes at 96 dots per inch: window extent per viewport extent.
void FixedExtents(DcState& s)
{
    // `w` logical units cover `v` pixels. In MM_LOMETRIC, 254 tenths of a millimetre are one inch,
    // so x 254 becomes 96. With yUp the vertical extent is negative and y 254 becomes -96.
    auto set = [&](int w, int v, bool yUp) {
        s.winExt = SIZE{w, w};
        s.vpExt = SIZE{v, yUp ? -v : v};
    };
    switch (s.mapMode)
    {
    case MM_TEXT: set(1, 1, false); break;
    case MM_LOMETRIC: set(254, 96, true); break;
    case MM_HIMETRIC: set(2540, 96, true); break;
    case MM_LOENGLISH: set(100, 96, true); break;
    case MM_HIENGLISH: set(1000, 96, true); break;
    case MM_TWIPS: set(1440, 96, true); break;
    // MM_ISOTROPIC and MM_ANISOTROPIC keep the extents in force until SetWindowExtEx or
    // SetViewportExtEx changes them.
    default: break;
    }
}

int RegionType(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes corners in either order, with the right and bottom edges exclusive. QRect's own corner is
// inclusive, hence the -1: (10, 0, 4, 5) covers x 4 to 9 and y 0 to 4. Equal edges give an empty
// rectangle.
QRect FromRect(int l, int t, int r, int b)
{
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
}
} // namespace

// The table becomes an owner of the object, and the handle is just its key. Finish setting the
// object up before this call, because other threads can find it afterwards.
HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object)
{
    std::lock_guard lock(gdiMutex);
    nextGdiHandle += 4;
    GdiTable()[nextGdiHandle] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(nextGdiHandle);
}

// Returns a shared owner, so the object outlives a removal by another thread for as long as the
// caller keeps the pointer. Null and unknown handles both give null.
std::shared_ptr<GdiObject> FindGdiObject(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard lock(gdiMutex);
    auto it = GdiTable().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == GdiTable().end() ? nullptr : it->second;
}

std::shared_ptr<Dc> FindDc(HDC hdc) { return FindGdi<Dc>(hdc, GdiKind::Dc); }

void RemoveGdiObject(const void* handle)
{
    // Has to be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // free again when the object's destructor runs.
    std::shared_ptr<GdiObject> doomed; // released outside the lock
    std::lock_guard lock(gdiMutex);
    auto it = GdiTable().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it != GdiTable().end())
    {
        doomed = it->second;
        GdiTable().erase(it);
    }
}

// DCs are counted too, and so are objects still waiting for their last deselection before they go.
std::size_t LiveGdiObjectCount()
{
    std::lock_guard lock(gdiMutex);
    std::size_t n = 0;
    for (auto& [h, o] : GdiTable())
        if (!o->stock)
            ++n;
    return n;
}

// Gives a DC that draws straight into the window's backing surface. `origin` is where the DC's (0,
// 0) lies on that surface: the corner of the window, or of its client area. `visible` has to be
// given relative to that same origin.
HDC MakeWindowDc(const WindowPtr& w, bool wholeWindow, const std::optional<QRegion>& visible)
{
    auto dc = NewDc(Dc::Type::Window);
    dc->hwnd = w->handle;
    // A window may not have been drawn yet; its backing must exist before the DC takes a share of
    // it.
    if (!w->backing)
        SizeBacking(*w);
    dc->surface = w->backing;
    QRect client(w->client.left, w->client.top, w->client.right - w->client.left, w->client.bottom - w->client.top);
    if (wholeWindow)
    {
        dc->origin = QPoint(0, 0);
        dc->visible = visible ? *visible : QRegion(dc->surface->Bounds());
    }
    else
    {
        dc->origin = client.topLeft();
        // The client area starts at (0, 0) here because the DC's coordinates are relative to
        // `origin`. Cutting with it keeps a client DC from drawing on the window's frame.
        QRegion v(QRect(QPoint(0, 0), client.size()));
        dc->visible = visible ? v.intersected(*visible) : v;
    }
    HoldState(dc->s, +1);
    return static_cast<HDC>(AddGdiObject(dc));
}

// Lets go of the objects in the current state and in the saved ones before the DC leaves the
// table. Skipping the saved ones would leave their counts raised, and DeleteObject would go on
// refusing those objects.
void ReleaseWindowDc(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return;
    HoldState(dc->s, -1);
    for (auto& s : dc->saved)
        HoldState(s, -1);
    RemoveGdiObject(hdc);
}

// Maps x to (x - winOrg) * scale + vpOrg. With window extent 100, viewport extent 200, winOrg 10
// and vpOrg 5, x 20 becomes 25. The result is relative to the DC's own origin; `dc.origin` must
// still be added to reach surface pixels.
QTransform LogicalToDevice(const Dc& dc)
{
    const DcState& s = dc.s;
    // A window extent of zero would divide by zero, so the scale falls back to 1.
    double sx = s.winExt.cx ? double(s.vpExt.cx) / s.winExt.cx : 1.0;
    double sy = s.winExt.cy ? double(s.vpExt.cy) / s.winExt.cy : 1.0;
    return QTransform(sx, 0, 0, sy, s.vpOrg.x - s.winOrg.x * sx, s.vpOrg.y - s.winOrg.y * sy);
}

QPoint ToDevice(const Dc& dc, int x, int y)
{
    QPointF p = LogicalToDevice(dc).map(QPointF(x, y));
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// Maps two opposite corners. In the modes where y points up they come out swapped, and FromRect
// puts them in order.
QRect ToDeviceRect(const Dc& dc, int left, int top, int right, int bottom)
{
    QPoint a = ToDevice(dc, left, top), b = ToDevice(dc, right, bottom);
    return FromRect(a.x(), a.y(), b.x(), b.y());
}

// What may be drawn on, in device coordinates: the surface, cut by the visible part and by the
// clip the program set. A DC without a surface gets an empty region, so nothing counts as visible
// on it.
QRegion EffectiveClip(const Dc& dc)
{
    QRegion r;
    // Surface bounds are in surface pixels; shifting them by -origin brings them into the DC's
    // coordinates, where the other two regions already are.
    if (dc.surface)
        r = QRegion(dc.surface->Bounds().translated(-dc.origin));
    if (dc.visible)
        r &= *dc.visible;
    if (dc.s.clip)
        r &= *dc.s.clip;
    return r;
}

// Drops the top byte of the colour, and on a one-bit device bitmap reduces the rest to black or
// white by brightness. Pure red reaches 76 and turns black; pure green reaches 150 and turns
// white.
COLORREF DeviceColor(const Dc& dc, COLORREF c)
{
    c &= 0x00FFFFFF;
    if (dc.surface && dc.surface->Bits() == 1 && dc.surface->monoDdb)
    {
        int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        return lum >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    return c;
}

// The stock DC brush has no colour of its own: the colour is read from the DC's state at drawing
// time, so one shared object can look different in each DC.
COLORREF ColorOfBrush(const Dc& dc, const Brush& b) { return DeviceColor(dc, b.dcBrush ? dc.s.dcBrush : b.color); }
COLORREF ColorOfPen(const Dc& dc, const Pen& p) { return DeviceColor(dc, p.dcPen ? dc.s.dcPen : p.color); }

// Gives the brush's opaque colour at one device pixel, counted from the brush origin. Styles it
// does not handle, BS_NULL among them, come out black, so a caller has to deal with BS_NULL first,
// as MakeQBrush does.
DWORD BrushPixel(const Dc& dc, const Brush& b, int x, int y)
{
    // C++ keeps the sign in a remainder; adding m once more makes it positive, so one pixel left
    // of the origin gives 7 in an 8-pixel hatch and not -1.
    auto mod = [](int v, int m) { return ((v % m) + m) % m; };
    switch (b.style)
    {
    case BS_SOLID: return ToArgb(ColorOfBrush(dc, b));
    case BS_HATCHED:
    {
        int hx = mod(x - dc.s.brushOrg.x, 8), hy = mod(y - dc.s.brushOrg.y, 8);
        bool on = false;
        switch (b.hatch)
        {
        case HS_HORIZONTAL: on = hy == 7; break;
        case HS_VERTICAL: on = hx == 7; break;
        case HS_FDIAGONAL: on = hx == hy; break;
        case HS_BDIAGONAL: on = hx + hy == 7; break;
        case HS_CROSS: on = hx == 7 || hy == 7; break;
        case HS_DIAGCROSS: on = hx == hy || hx + hy == 7; break;
        }
        // Hatch lines take the brush's colour and the gaps take the DC's background colour.
        return ToArgb(DeviceColor(dc, on ? b.color : dc.s.bk));
    }
    case BS_PATTERN:
    case BS_DIBPATTERNPT:
    {
        if (b.pattern.isNull())
            return 0xFF000000u;
        int px = mod(x - dc.s.brushOrg.x, b.pattern.width()), py = mod(y - dc.s.brushOrg.y, b.pattern.height());
        DWORD v = reinterpret_cast<const DWORD*>(b.pattern.constScanLine(py))[px];
        // A monochrome pattern carries no colours: a set pixel takes the DC's background colour
        // and a clear one its text colour, both as they are at drawing time.
        if (b.monoPattern)
            return ToArgb(DeviceColor(dc, (v & 0xFFFFFF) ? dc.s.bk : dc.s.text));
        return 0xFF000000u | v;
    }
    default: return 0xFF000000u;
    }
}

// Turns a GDI brush into a Qt brush for a painter whose transform is `world`. Hatches and patterns
// become a tile image, computed pixel by pixel with BrushPixel.
QBrush MakeQBrush(const Dc& dc, const Brush& b, const QTransform& world)
{
    if (b.style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (b.style == BS_SOLID)
        return QBrush(ToQColor(ColorOfBrush(dc, b)));
    // Patterns are device pixels aligned to the brush origin.
    int w = b.style == BS_HATCHED ? 8 : std::max(1, b.pattern.width());
    int h = b.style == BS_HATCHED ? 8 : std::max(1, b.pattern.height());
    QImage tile(w, h, QImage::Format_ARGB32);
    bool transparentGaps = b.style == BS_HATCHED && dc.s.bkMode == TRANSPARENT;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            DWORD v = BrushPixel(dc, b, x + dc.s.brushOrg.x, y + dc.s.brushOrg.y);
            if (transparentGaps)
            {
                Dc probe = dc;
                probe.s.bk = b.color ^ 0xFFFFFF; // any colour other than the hatch colour
                if (BrushPixel(probe, b, x + dc.s.brushOrg.x, y + dc.s.brushOrg.y) != v)
                    v = 0;
            }
            reinterpret_cast<DWORD*>(tile.scanLine(y))[x] = v;
        }
    QBrush brush(tile);
    // Qt applies the painter's transform on top of the brush's own. Multiplying by the inverse of
    // `world` cancels it, so the tile keeps its size in pixels under any map mode and starts at
    // the brush origin on the surface.
    QTransform toSurface = QTransform::fromTranslate(dc.s.brushOrg.x + dc.origin.x(), dc.s.brushOrg.y + dc.origin.y());
    brush.setTransform(toSurface * world.inverted());
    return brush;
}

// Falls back to the system font when the selected handle no longer leads to a font.
std::shared_ptr<Font> CurrentFont(const Dc& dc)
{
    auto f = FindGdi<Font>(dc.s.font, GdiKind::Font);
    if (!f)
        f = FindGdi<Font>(GetStockObject(SYSTEM_FONT), GdiKind::Font);
    return f;
}

// ---- DcPainter --------------------------------------------------------------------------

DcPainter::DcPainter(Dc& d, const QRect& bounds) : dc(d)
{
    // On each early return above the assignment to `area`, that rectangle stays invalid and `ok`
    // is not set; the destructor takes the invalid area as a sign that there is nothing to finish.
    if (!dc.surface || dc.surface->Width() == 0 || dc.surface->Height() == 0)
        return;
    QRegion clip = EffectiveClip(dc);
    // A null rectangle means the whole clip. Other bounds are device coordinates and are cut to
    // the clip's box, which keeps the touched area small.
    QRect b = bounds.isNull() ? clip.boundingRect() : bounds.intersected(clip.boundingRect());
    if (b.isEmpty())
        return;
    // From here on `area` is valid, so the destructor calls End on the surface even if the painter
    // fails to start.
    area = b.translated(dc.origin).intersected(dc.surface->Bounds());
    QImage& image = dc.surface->Begin(area);
    if (!painter.begin(&image))
        return;
    // The clip goes in before the transform is set: Qt reads a clip region in the painter's
    // current coordinates, and at this point those are still surface pixels.
    painter.setClipRegion(clip.translated(dc.origin));
    // Logical to device first, then device to surface. The order matters, because the origin is in
    // pixels and must not be scaled.
    painter.setTransform(LogicalToDevice(dc) * QTransform::fromTranslate(dc.origin.x(), dc.origin.y()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    ok = true;
}

// Ends the painter, repairs the alpha where needed, closes the surface access and only then
// presents the window, so that what is shown is the finished drawing.
DcPainter::~DcPainter()
{
    if (!area.isValid())
        return;
    // Has to be read before end(), while the painter still has its mode. The test relies on Qt
    // listing the raster operations after the blending modes.
    bool rasterOp = painter.isActive() && painter.compositionMode() >= QPainter::RasterOp_SourceOrDestination;
    if (painter.isActive())
        painter.end();
    if (!dc.surface->IsDib() && rasterOp)
    {
        // Raster operations work on all 32 bits; our own images stay opaque.
        QImage& image = dc.surface->Begin(area);
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            auto* line = reinterpret_cast<DWORD*>(image.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    dc.surface->End(area);
    // Touch expects device coordinates, so the surface area is shifted back by the origin.
    Touch(dc, area.translated(-dc.origin));
}

// Builds the Qt pen from the selected one. The width is worked out in pixels first and the pen is
// then cosmetic, so the painter's transform does not scale it a second time.
void DcPainter::UsePen()
{
    auto p = FindGdi<Pen>(dc.s.pen, GdiKind::Pen);
    if (!p || p->style == PS_NULL)
    {
        painter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(ColorOfPen(dc, *p)));
    int width = p->width;
    // Outside MM_TEXT a width above 1 is in logical units and follows the horizontal scale: 100 in
    // MM_HIMETRIC is 100 * 96 / 2540, which rounds to 4 pixels. A thick pen does not drop below
    // one pixel.
    if (dc.s.mapMode != MM_TEXT && width > 1)
        width = std::max(1, static_cast<int>(std::lround(width * std::abs(LogicalToDevice(dc).m11()))));
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCosmetic(true);
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Only pens from ExtCreatePen carry cap and join bits that count. When those bits name neither
    // of the two tested values, the result is round.
    if (p->geometric)
    {
        const int cap = p->style & PS_ENDCAP_MASK, join = p->style & PS_JOIN_MASK;
        pen.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
        pen.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    }
    // Qt measures dash patterns in pen widths, so the dashes and gaps grow with a thicker pen.
    switch (p->style & PS_STYLE_MASK)
    {
    case PS_DASH: pen.setDashPattern({18, 6}); break;
    case PS_DOT: pen.setDashPattern({3, 3}); break;
    case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    painter.setPen(pen);
}

// Needs the transform that the constructor set, because MakeQBrush cancels it for the pattern. A
// missing brush means no filling.
void DcPainter::UseBrush()
{
    auto b = FindGdi<Brush>(dc.s.brush, GdiKind::Brush);
    painter.setBrush(b ? MakeQBrush(dc, *b, painter.transform()) : QBrush(Qt::NoBrush));
}

// Has to come after UsePen and UseBrush: for R2_BLACK and R2_WHITE it recolours the pen and brush
// they chose, and calling them later would undo that.
void DcPainter::UseRop2()
{
    using M = QPainter::CompositionMode;
    // Indexed by the R2_ code, which runs from 1 to 16; slot 0 only fills the place before the
    // first code.
    static const M modes[17] = {M::CompositionMode_SourceOver,
                                M::CompositionMode_Source, // R2_BLACK (pen made black)
                                M::RasterOp_NotSourceAndNotDestination,
                                M::RasterOp_NotSourceAndDestination,
                                M::RasterOp_NotSource,
                                M::RasterOp_SourceAndNotDestination,
                                M::RasterOp_NotDestination,
                                M::RasterOp_SourceXorDestination,
                                M::RasterOp_NotSourceOrNotDestination,
                                M::RasterOp_SourceAndDestination,
                                M::RasterOp_NotSourceXorDestination,
                                M::CompositionMode_Destination, // R2_NOP
                                M::RasterOp_NotSourceOrDestination,
                                M::CompositionMode_SourceOver, // R2_COPYPEN
                                M::RasterOp_SourceOrNotDestination,
                                M::RasterOp_SourceOrDestination,
                                M::CompositionMode_Source}; // R2_WHITE
    int rop = std::clamp(dc.s.rop2, 1, 16);
    painter.setCompositionMode(modes[rop]);
    // These two ignore the colours of pen and brush. An absent pen or brush stays absent, so
    // nothing extra is outlined or filled, while a patterned brush becomes a solid one.
    if (rop == R2_BLACK || rop == R2_WHITE)
    {
        QColor c = rop == R2_BLACK ? Qt::black : Qt::white;
        QPen pen = painter.pen();
        if (pen.style() != Qt::NoPen)
        {
            pen.setColor(c);
            painter.setPen(pen);
        }
        if (painter.brush().style() != Qt::NoBrush)
            painter.setBrush(c);
    }
}

// Brings drawing on a window DC to the screen; other kinds of DC have no window to update.
void Touch(Dc& dc, const QRect& deviceRect)
{
    if (dc.type != Dc::Type::Window)
        return;
    auto w = FindWindowPtr(dc.hwnd);
    // If the window has been given a new backing since the DC was made, the drawing went to the
    // old surface and there is nothing to present.
    if (w && w->backing == dc.surface)
        Present(*w, deviceRect.translated(dc.origin));
}

} // namespace win

using namespace win;

// ---- objects --------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    // Comes before the range check and the read, because the table is empty until the first call
    // that needs it.
    EnsureStock();
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stockObjects[index];
}

// Swaps the object in the DC's state and returns the one it replaces, so that callers can put it
// back. Null means failure and leaves the DC as it was.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = FindDc(hdc);
    auto o = FindGdiObject(object);
    if (!dc || !o)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->kind)
    {
    case GdiKind::Pen: old = dc->s.pen; dc->s.pen = static_cast<HPEN>(object); break;
    case GdiKind::Brush: old = dc->s.brush; dc->s.brush = static_cast<HBRUSH>(object); break;
    case GdiKind::Font: old = dc->s.font; dc->s.font = static_cast<HFONT>(object); break;
    case GdiKind::Region:
        // A region is not held by the DC but becomes its clip, so the value returned is the region
        // type cast to a handle, not an earlier object.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    case GdiKind::Bitmap:
    {
        if (dc->type != Dc::Type::Memory)
            return nullptr;
        auto bm = std::static_pointer_cast<Bitmap>(o);
        // A bitmap can be selected into one memory DC at a time.
        if (bm->selected > 0 && dc->s.bitmap != object && !bm->stock)
            return nullptr;
        // A new memory DC has a null handle for its bitmap. The caller gets the default bitmap's
        // handle instead, since null would read as failure and could not be selected back.
        old = dc->s.bitmap ? static_cast<HGDIOBJ>(dc->s.bitmap) : static_cast<HGDIOBJ>(defaultBitmap);
        dc->s.bitmap = static_cast<HBITMAP>(object);
        // The DC draws on the bitmap's own surface from now on. The clip is dropped because it was
        // set for the earlier bitmap, whose size may differ.
        dc->surface = bm->surface;
        dc->s.clip.reset();
        break;
    }
    default: return nullptr;
    }
    // Selecting the same object again must not change its count. Otherwise the new one is counted
    // first and the old one let go, which removes the old object if its deletion was waiting for
    // this.
    if (old != object)
    {
        o->selected++;
        Select(old, -1);
    }
    return old;
}

// Returns TRUE for stock objects without touching them, so code may delete whatever brush or pen
// it was given. DCs are refused here, as they hold counts that DeleteDC or ReleaseWindowDc must
// give back.
BOOL DeleteObject(HGDIOBJ object)
{
    auto o = FindGdiObject(object);
    if (!o || o->kind == GdiKind::Dc)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selected > 0)
    {
        // Still selected into a DC: Windows refuses; we release it when deselected.
        o->deletePending = true;
        return FALSE;
    }
    RemoveGdiObject(object);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto o = FindGdiObject(object);
    if (!o)
        return 0;
    switch (o->kind)
    {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    // Window, printer and information DCs all answer OBJ_DC; only memory DCs differ.
    case GdiKind::Dc: return std::static_pointer_cast<Dc>(o)->type == Dc::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    case GdiKind::Palette: return OBJ_PAL;
    default: return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    switch (type)
    {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap ? static_cast<HGDIOBJ>(dc->s.bitmap) : static_cast<HGDIOBJ>(defaultBitmap);
    default: return nullptr;
    }
}

// Fills the structure that fits the object's kind and returns the number of bytes. Regions,
// palettes and DCs have none here and give 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    auto o = FindGdiObject(object);
    if (!o)
        return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets the first `size`
    // bytes, and that smaller number is returned.
    auto copy = [&](const void* data, int n) {
        if (!buffer)
            return n;
        if (size < n)
            n = size;
        std::memcpy(buffer, data, static_cast<std::size_t>(n));
        return n;
    };
    switch (o->kind)
    {
    case GdiKind::Pen:
    {
        auto p = std::static_pointer_cast<Pen>(o);
        LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
        return copy(&lp, sizeof lp);
    }
    case GdiKind::Brush:
    {
        auto b = std::static_pointer_cast<Brush>(o);
        LOGBRUSH lb{static_cast<UINT>(b->style), b->color, static_cast<ULONG_PTR>(b->hatch)};
        return copy(&lb, sizeof lb);
    }
    case GdiKind::Font: return copy(&std::static_pointer_cast<Font>(o)->lf, sizeof(LOGFONTW));
    case GdiKind::Bitmap:
    {
        auto& s = *std::static_pointer_cast<Bitmap>(o)->surface;
        DIBSECTION ds{};
        ds.dsBm.bmWidth = s.Width();
        ds.dsBm.bmHeight = s.Height();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(s.Bits());
        if (s.IsDib())
        {
            ds.dsBm.bmWidthBytes = s.Stride();
            ds.dsBm.bmBits = s.Memory();
            // A negative height is the DIB convention for rows stored from the top down.
            ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), s.Width(), s.TopDown() ? -s.Height() : s.Height(), 1,
                                         static_cast<WORD>(s.Bits()), BI_RGB,
                                         static_cast<DWORD>(s.Stride()) * static_cast<DWORD>(s.Height()), 0, 0,
                                         static_cast<DWORD>(s.Palette().size()), 0};
        }
        else
            ds.dsBm.bmWidthBytes = ((s.Width() * s.Bits() + 15) / 16) * 2; // device bitmaps: rows padded to 2 bytes
        // A monochrome device bitmap is stored as a DIB but must look like a device bitmap: no
        // pointer to the bits, and rows padded to 2 bytes, so a width of 17 pixels gives 4 bytes.
        if (s.IsDib() && s.monoDdb)
        {
            ds.dsBm.bmBits = nullptr;
            ds.dsBm.bmWidthBytes = ((s.Width() + 15) / 16) * 2;
        }
        // Only a real DIB section returns the long structure, and only if the buffer has room for
        // it or the size is being asked for. A caller that passes a plain BITMAP gets just that
        // part.
        bool section = s.IsDib() && !s.monoDdb;
        if (section && (size >= static_cast<int>(sizeof(DIBSECTION)) || !buffer))
            return copy(&ds, sizeof ds);
        return copy(&ds.dsBm, sizeof(BITMAP));
    }
    default: return 0;
    }
}

// ---- DCs -------------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC)
{
    EnsureStock();
    auto dc = NewDc(Dc::Type::Memory);
    // The null handle stands for the default bitmap, while the surface is already that bitmap's
    // single pixel. Drawing of any size needs a real bitmap selected first.
    dc->s.bitmap = nullptr;
    dc->surface = FindGdi<Bitmap>(defaultBitmap, GdiKind::Bitmap)->surface;
    HoldState(dc->s, +1);
    return static_cast<HDC>(AddGdiObject(dc));
}

// Makes a printer DC, which draws on the page of a new print job, or else an information DC, which
// has no surface and serves to ask about fonts and device values.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void* init)
{
    // A named device other than the display is a printer.
    const bool display = driver && std::u16string(driver) == u"DISPLAY";
    if (!display && device && *device)
    {
        auto job = MakePrintJob(device, init);
        if (!job)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto dc = NewDc(Dc::Type::Printer);
        dc->job = job;
        dc->surface = PrintJobPage(*job);
        HoldState(dc->s, +1);
        return static_cast<HDC>(AddGdiObject(dc));
    }
    auto dc = NewDc(Dc::Type::Info);
    HoldState(dc->s, +1);
    return static_cast<HDC>(AddGdiObject(dc));
}

// Gives back the counts of the current and the saved states before the DC goes. A bitmap whose
// deletion was refused while it was selected here is released at this point.
BOOL DeleteDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    HoldState(dc->s, -1);
    for (auto& s : dc->saved)
        HoldState(s, -1);
    RemoveGdiObject(hdc);
    return TRUE;
}

// Declares `dc` in the calling function and returns `fail` from it when the handle is unknown. It
// is several statements, so it belongs at the top of a function body and not under a bare `if`.
// The shared pointer keeps the DC alive until the function returns.
#define WITH_DC(hdc, fail)                                                                                             \
    auto dc = FindDc(hdc);                                                                                             \
    if (!dc)                                                                                                           \
    {                                                                                                                  \
        SetLastError(ERROR_INVALID_HANDLE);                                                                            \
        return fail;                                                                                                   \
    }

// Like most setters below, returns the value it replaces so that the caller can restore it. The
// top byte is masked off, so a stored colour cannot be equal to CLR_INVALID.
COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    WITH_DC(hdc, CLR_INVALID);
    return std::exchange(dc->s.text, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc)
{
    WITH_DC(hdc, CLR_INVALID);
    return dc->s.text;
}
COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    WITH_DC(hdc, CLR_INVALID);
    return std::exchange(dc->s.bk, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc)
{
    WITH_DC(hdc, CLR_INVALID);
    return dc->s.bk;
}
int SetBkMode(HDC hdc, int mode)
{
    WITH_DC(hdc, 0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(dc->s.bkMode, mode);
}
int GetBkMode(HDC hdc)
{
    WITH_DC(hdc, 0);
    return dc->s.bkMode;
}
// Rejects codes outside R2_BLACK to R2_WHITE and leaves the old one in force, so GetROP2 reports a
// code that UseRop2 can look up.
int SetROP2(HDC hdc, int rop2)
{
    WITH_DC(hdc, 0);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc->s.rop2, rop2);
}
int GetROP2(HDC hdc)
{
    WITH_DC(hdc, 0);
    return dc->s.rop2;
}
int SetPolyFillMode(HDC hdc, int mode)
{
    WITH_DC(hdc, 0);
    return std::exchange(dc->s.polyFill, mode);
}
int SetStretchBltMode(HDC hdc, int mode)
{
    WITH_DC(hdc, 0);
    return std::exchange(dc->s.stretchMode, mode);
}
int GetStretchBltMode(HDC hdc)
{
    WITH_DC(hdc, 0);
    return dc->s.stretchMode;
}
UINT SetTextAlign(HDC hdc, UINT align)
{
    WITH_DC(hdc, GDI_ERROR);
    return std::exchange(dc->s.align, align);
}
UINT GetTextAlign(HDC hdc)
{
    WITH_DC(hdc, GDI_ERROR);
    return dc->s.align;
}
int SetTextCharacterExtra(HDC hdc, int extra)
{
    WITH_DC(hdc, 0x80000000);
    return std::exchange(dc->s.charExtra, extra);
}
// `extra` is the space to share out over `count` breaks. A count of zero or less clears both, so
// no leftover space stays behind without breaks to take it.
BOOL SetTextJustification(HDC hdc, int extra, int count)
{
    WITH_DC(hdc, FALSE);
    dc->s.breakExtra = count > 0 ? extra : 0;
    dc->s.breakCount = count > 0 ? count : 0;
    return TRUE;
}
// Stored in the DC's state and not in the shared stock brush, so it affects this DC alone and is
// saved and restored by SaveDC and RestoreDC.
COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    WITH_DC(hdc, CLR_INVALID);
    return std::exchange(dc->s.dcBrush, c & 0xFFFFFF);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    WITH_DC(hdc, CLR_INVALID);
    return std::exchange(dc->s.dcPen, c & 0xFFFFFF);
}
// The origin is in device pixels and is not mapped: BrushPixel subtracts it directly from device
// coordinates.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.brushOrg;
    dc->s.brushOrg = POINT{x, y};
    return TRUE;
}

int SetMapMode(HDC hdc, int mode)
{
    WITH_DC(hdc, 0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = std::exchange(dc->s.mapMode, mode);
    // Reads the mode, so it must follow the exchange. Origins are kept; the fixed modes overwrite
    // both extents.
    FixedExtents(dc->s);
    return old;
}
int GetMapMode(HDC hdc)
{
    WITH_DC(hdc, 0);
    return dc->s.mapMode;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.vpOrg;
    dc->s.vpOrg = POINT{x, y};
    return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org)
{
    WITH_DC(hdc, FALSE);
    *org = dc->s.vpOrg;
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.vpOrg;
    dc->s.vpOrg.x += dx;
    dc->s.vpOrg.y += dy;
    return TRUE;
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.winOrg;
    dc->s.winOrg = POINT{x, y};
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org)
{
    WITH_DC(hdc, FALSE);
    *org = dc->s.winOrg;
    return TRUE;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.winOrg;
    dc->s.winOrg.x += dx;
    dc->s.winOrg.y += dy;
    return TRUE;
}
// Takes effect only in the two modes with free extents, yet succeeds in the others and still
// reports the extent in use. A zero in either direction leaves both as they were, which keeps the
// mapping invertible for DPtoLP.
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.vpExt;
    if (dc->s.mapMode == MM_ISOTROPIC || dc->s.mapMode == MM_ANISOTROPIC)
        if (x && y)
            dc->s.vpExt = SIZE{x, y};
    return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old)
{
    WITH_DC(hdc, FALSE);
    if (old)
        *old = dc->s.winExt;
    if (dc->s.mapMode == MM_ISOTROPIC || dc->s.mapMode == MM_ANISOTROPIC)
        if (x && y)
            dc->s.winExt = SIZE{x, y};
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE extent)
{
    WITH_DC(hdc, FALSE);
    if (extent)
        *extent = dc->s.vpExt;
    return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE extent)
{
    WITH_DC(hdc, FALSE);
    if (extent)
        *extent = dc->s.winExt;
    return TRUE;
}
// Converts in place with the same rounding that drawing uses. The result is relative to the DC's
// origin, not to the surface.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    WITH_DC(hdc, FALSE);
    for (int i = 0; i < count; ++i)
    {
        QPoint p = ToDevice(*dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}
// Rounds to whole logical units, so a round trip through LPtoDP can lose detail: in MM_HIMETRIC x
// 10 maps to pixel 0 and comes back as 0.
BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    WITH_DC(hdc, FALSE);
    QTransform inv = LogicalToDevice(*dc).inverted();
    for (int i = 0; i < count; ++i)
    {
        QPointF p = inv.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
    }
    return TRUE;
}

// Pushes a copy of the state and counts its objects once more, on behalf of that copy. The number
// returned is its place on the stack, counting from 1, and can be given to RestoreDC.
int SaveDC(HDC hdc)
{
    WITH_DC(hdc, 0);
    HoldState(dc->s, +1);
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    WITH_DC(hdc, FALSE);
    int n = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the latest: with three saved states, -1 means 3 and -3
    // means 1. Zero and numbers beyond the stack are refused before anything changes.
    int target = saved < 0 ? n + saved + 1 : saved;
    if (target < 1 || target > n)
        return FALSE;
    // Drops the states saved after the target. They were never made current again, but each still
    // holds counts that must be given back.
    while (static_cast<int>(dc->saved.size()) > target)
    {
        HoldState(dc->saved.back(), -1);
        dc->saved.pop_back();
    }
    // The state being left gives up its counts. The restored one needs no new ones: it brings
    // along those SaveDC took for it, so adding more here would keep its objects from being
    // deleted.
    HoldState(dc->s, -1);
    dc->s = dc->saved.back();
    dc->saved.pop_back();
    // The surface is not part of the saved state, so a memory DC has to find it again from the
    // restored bitmap, or from the default bitmap if the handle is null.
    if (dc->type == Dc::Type::Memory)
    {
        auto bm = FindGdi<Bitmap>(dc->s.bitmap ? static_cast<HGDIOBJ>(dc->s.bitmap) : static_cast<HGDIOBJ>(defaultBitmap),
                                  GdiKind::Bitmap);
        if (bm)
            dc->surface = bm->surface;
    }
    return TRUE;
}

namespace win
{
namespace
{
// Zero means no override, here and for the depth below; setting zero brings the real value back.
std::atomic<int> dpiOverride{0};
std::atomic<int> screenBitsOverride{0};
}

void SetScreenBitsOverride(int bits) { screenBitsOverride = bits; }

int LogicalDpi()
{
    // Tested before EnsureGui, so with an override set the answer needs neither the GUI nor a
    // screen.
    if (int forced = dpiOverride.load())
        return forced;
    EnsureGui();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

void SetLogicalDpiOverride(int dpi) { dpiOverride = dpi; }
} // namespace win

int GetDeviceCaps(HDC hdc, int index)
{
    // An unknown or null handle is not an error here: the questions below are then answered for
    // the screen.
    auto dc = FindDc(hdc);
    if (dc && dc->type == Dc::Type::Printer)
        return PrinterDeviceCaps(*dc, index);
    switch (index)
    {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // Millimetres at a fixed 96 dots per inch, kept in whole numbers: 1920 pixels give 1920 * 254
    // / 960 = 508. The DPI override does not change it.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case BITSPIXEL:
        // A window's or the screen's DC shows the screen's depth, which tests may choose.
        if (int forced = screenBitsOverride.load(); forced && dc && dc->type == Dc::Type::Window)
            return forced;
        return dc && dc->surface ? dc->surface->Bits() : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return LogicalDpi();
    case SIZEPALETTE: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default: return 0;
    }
}

// ---- pens and brushes ---------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<Pen>();
    p->style = style;
    // Negative widths become 0, and UsePen draws a width of 0 as one pixel.
    p->width = std::max(width, 0);
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddGdiObject(p));
}

// Handles solid colours only: a pen with its own dash list or with a hatched or patterned brush is
// refused with null.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    (void)styles;
    if (!brush || styleCount != 0 || brush->lbStyle != BS_SOLID)
        return nullptr;
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    auto p = std::make_shared<Pen>();
    p->style = static_cast<int>(style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK));
    // Cosmetic pens are one pixel wide whatever width is asked for. The cap at 0x7FFFFFFF keeps a
    // large DWORD from turning negative as an int.
    p->width = geometric ? static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF)) : 1;
    p->color = brush->lbColor & 0xFFFFFF;
    p->geometric = geometric;
    return static_cast<HPEN>(AddGdiObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<Brush>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

// The brush holds an image of the bitmap's pixels, not its handle, so it takes no count on the
// bitmap and does not stop it from being deleted.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bm = FindGdi<Bitmap>(bitmap, GdiKind::Bitmap);
    if (!bm)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->pattern = bm->surface->Read(bm->surface->Bounds());
    // Marks the pattern to be coloured from the DC's text and background colours when drawn. A
    // one-bit DIB section is left out, since it has colours of its own.
    b->monoPattern = bm->surface->Bits() == 1 && bm->surface->monoDdb;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

// Reads a packed DIB, in which the header, the colour table and the pixels follow one another. It
// goes through a temporary bitmap so that the usual DIB code converts the pixels.
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT)
{
    if (!packed)
        return nullptr;
    auto* info = static_cast<const BITMAPINFO*>(packed);
    const auto& h = info->bmiHeader;
    // A biClrUsed of 0 stands for the full table: 256 entries at 8 bits, so the pixels start 1024
    // bytes after the header. Above 8 bits no table is skipped.
    std::size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    const BYTE* bits = static_cast<const BYTE*>(packed) + h.biSize + colors * sizeof(RGBQUAD);
    HBITMAP tmp = CreateDIBitmap(nullptr, &h, CBM_INIT, bits, info, DIB_RGB_COLORS);
    auto bm = FindGdi<Bitmap>(tmp, GdiKind::Bitmap);
    if (!bm)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_DIBPATTERNPT;
    b->pattern = bm->surface->Read(bm->surface->Bounds());
    // The temporary bitmap was never selected into a DC, so it goes at once; the brush keeps the
    // pixels read from it.
    DeleteObject(tmp);
    return static_cast<HBRUSH>(AddGdiObject(b));
}

// What lbHatch means depends on the style: a hatch number, a bitmap handle or the address of a
// packed DIB. BS_NULL returns the shared stock brush, which a caller can still pass to
// DeleteObject.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle)
    {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    default: return nullptr;
    }
}

// ---- regions -----------------------------------------------------------------------------------------

namespace
{
// Each call makes a new object under its own handle, which the caller has to delete.
HRGN NewRegion(const QRegion& r)
{
    auto o = std::make_shared<Region>();
    o->rgn = r;
    return static_cast<HRGN>(AddGdiObject(o));
}
std::shared_ptr<Region> FindRegion(HRGN h) { return FindGdi<Region>(h, GdiKind::Region); }

QRegion EllipseRegion(int l, int t, int r, int b)
{
    QRect rect = FromRect(l, t, r, b);
    return QRegion(rect, QRegion::Ellipse);
}
} // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(QRegion(FromRect(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(EllipseRegion(l, t, r, b)); }
HRGN CreateEllipticRgnIndirect(const RECT* r)
{
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    QPainterPath path;
    // GDI gives the full width and height of the corner ellipse, while Qt wants radii, hence the
    // halves.
    path.addRoundedRect(QRectF(FromRect(l, t, r, b)), w / 2.0, h / 2.0);
    return NewRegion(QRegion(path.toFillPolygon().toPolygon()));
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    if (!pts || count < 2)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    return NewRegion(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}
// Stores the result in `dst`, which must already be a region. `dst` may also be one of the
// sources, because the result is complete before it is assigned.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    auto d = FindRegion(dst), ra = FindRegion(a);
    // RGN_COPY does not use `b`; letting `ra` stand in for it allows a null there to pass the
    // check below.
    auto rb = mode == RGN_COPY ? ra : FindRegion(b);
    if (!d || !ra || !rb)
        return ERROR;
    switch (mode)
    {
    case RGN_AND: d->rgn = ra->rgn.intersected(rb->rgn); break;
    case RGN_OR: d->rgn = ra->rgn.united(rb->rgn); break;
    case RGN_XOR: d->rgn = ra->rgn.xored(rb->rgn); break;
    case RGN_DIFF: d->rgn = ra->rgn.subtracted(rb->rgn); break;
    case RGN_COPY: d->rgn = ra->rgn; break;
    default: return ERROR;
    }
    return RegionType(d->rgn);
}
int OffsetRgn(HRGN h, int dx, int dy)
{
    auto r = FindRegion(h);
    if (!r)
        return ERROR;
    r->rgn.translate(dx, dy);
    return RegionType(r->rgn);
}
BOOL SetRectRgn(HRGN h, int l, int t, int r, int b)
{
    auto o = FindRegion(h);
    if (!o)
        return FALSE;
    o->rgn = QRegion(FromRect(l, t, r, b));
    return TRUE;
}
int GetRgnBox(HRGN h, LPRECT rect)
{
    auto r = FindRegion(h);
    if (!r || !rect)
        return ERROR;
    // QRect's right and bottom are the last pixels inside, RECT's are one beyond, so a box over x
    // 0 to 9 is reported with right 10.
    QRect b = r->rgn.boundingRect();
    *rect = r->rgn.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(r->rgn);
}
BOOL PtInRegion(HRGN h, int x, int y)
{
    auto r = FindRegion(h);
    return r && r->rgn.contains(QPoint(x, y));
}
BOOL RectInRegion(HRGN h, const RECT* rect)
{
    auto r = FindRegion(h);
    return r && rect && r->rgn.intersects(FromRect(rect->left, rect->top, rect->right, rect->bottom));
}
BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = FindRegion(a), rb = FindRegion(b);
    return ra && rb && ra->rgn == rb->rgn;
}

namespace
{
// A logical region of a DC in device coordinates.
QRegion RegionToDevice(const Dc& dc, const QRegion& r)
{
    QTransform t = LogicalToDevice(dc);
    if (t.isIdentity())
        return r;
    // A pure translation has a scale of exactly 1, so its offsets are differences of whole numbers
    // and the casts lose nothing.
    if (t.type() == QTransform::TxTranslate)
        return r.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    QRegion out;
    // The +1 turns the inclusive edges into exclusive ones before they are scaled. Without it
    // neighbouring rectangles would show gaps between them at scales above 1.
    for (const QRect& rc : r)
        out += ToDeviceRect(dc, rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1);
    return out;
}
} // namespace

// Combines a region with the DC's clip. The region is taken in device coordinates and is not
// mapped, and the DC keeps its own value, so the caller may change or delete the region
// afterwards.
int ExtSelectClipRgn(HDC hdc, HRGN h, int mode)
{
    WITH_DC(hdc, ERROR);
    auto r = FindRegion(h);
    if (!r)
    {
        // No region with RGN_COPY means no clip of the program's own; the other modes have nothing
        // to combine with.
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.clip.reset();
        return RegionType(EffectiveClip(*dc));
    }
    // With no clip set yet, the combination starts from the area that can be drawn on now, so
    // RGN_DIFF for example cuts a hole into that area.
    QRegion current = dc->s.clip ? *dc->s.clip : EffectiveClip(*dc);
    switch (mode)
    {
    case RGN_COPY: dc->s.clip = r->rgn; break;
    case RGN_AND: dc->s.clip = current.intersected(r->rgn); break;
    case RGN_OR: dc->s.clip = current.united(r->rgn); break;
    case RGN_XOR: dc->s.clip = current.xored(r->rgn); break;
    case RGN_DIFF: dc->s.clip = current.subtracted(r->rgn); break;
    default: return ERROR;
    }
    // The type describes what can really be drawn on. A clip lying wholly outside the visible part
    // therefore reports NULLREGION.
    return RegionType(EffectiveClip(*dc));
}

int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

// The rectangle is in logical units and is mapped before it is combined, unlike the region in
// ExtSelectClipRgn. The clip can only become smaller.
int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    WITH_DC(hdc, ERROR);
    QRegion current = dc->s.clip ? *dc->s.clip : EffectiveClip(*dc);
    dc->s.clip = current.intersected(ToDeviceRect(*dc, l, t, r, b));
    return RegionType(EffectiveClip(*dc));
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    WITH_DC(hdc, ERROR);
    QRegion current = dc->s.clip ? *dc->s.clip : EffectiveClip(*dc);
    dc->s.clip = current.subtracted(ToDeviceRect(*dc, l, t, r, b));
    return RegionType(EffectiveClip(*dc));
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    WITH_DC(hdc, ERROR);
    if (dc->s.clip)
        dc->s.clip->translate(dx, dy);
    return RegionType(EffectiveClip(*dc));
}

// Gives the box around the drawable area in logical units, ready to compare with drawing
// coordinates.
int GetClipBox(HDC hdc, LPRECT rect)
{
    WITH_DC(hdc, ERROR);
    QRegion clip = EffectiveClip(*dc);
    if (clip.isEmpty())
    {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = clip.boundingRect();
    QTransform inv = LogicalToDevice(*dc).inverted();
    // Built from width and height, so the edges are exclusive as RECT needs them. mapRect puts the
    // edges in order when the mapping flips y.
    QRectF lb = inv.mapRect(QRectF(b.left(), b.top(), b.width(), b.height()));
    *rect = RECT{static_cast<LONG>(std::lround(lb.left())), static_cast<LONG>(std::lround(lb.top())),
                 static_cast<LONG>(std::lround(lb.right())), static_cast<LONG>(std::lround(lb.bottom()))};
    return RegionType(clip);
}

// Gives 1 and copies the clip, 0 if the program set none, in which case the region is left
// unchanged, and -1 for a bad handle. Only the program's own clip is returned, without the
// window's visible part.
int GetClipRgn(HDC hdc, HRGN h)
{
    WITH_DC(hdc, -1);
    auto r = FindRegion(h);
    if (!r)
        return -1;
    if (!dc->s.clip)
        return 0;
    r->rgn = *dc->s.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    WITH_DC(hdc, FALSE);
    return EffectiveClip(*dc).contains(ToDevice(*dc, x, y));
}

BOOL RectVisible(HDC hdc, const RECT* r)
{
    WITH_DC(hdc, FALSE);
    return r && EffectiveClip(*dc).intersects(ToDeviceRect(*dc, r->left, r->top, r->right, r->bottom));
}

namespace win
{
// The region as pixels of the DC, for callers that take it in logical units. A bad handle gives an
// empty region.
QRegion RegionOf(HDC hdc, HRGN h)
{
    auto dc = FindDc(hdc);
    auto r = FindRegion(h);
    if (!dc || !r)
        return QRegion();
    return RegionToDevice(*dc, r->rgn);
}
// A pointer into the region object itself, so changes through it change the region. It holds no
// ownership: do not use it after the handle has been deleted.
QRegion* RegionData(HRGN h)
{
    auto r = FindRegion(h);
    return r ? &r->rgn : nullptr;
}
} // namespace win
