// Lines, shapes, rectangle fills, edges, focus rectangles and single pixels.

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

#include <QPainterPath>

#include <cmath>

using namespace win;

namespace
{
// Implements the GDI drawing calls over Qt. A call first turns its HDC into a Dc, then takes one
// of two routes: lines and outlined shapes go through a DcPainter set up with the selected pen,
// brush and ROP2 mode, while rectangle and region fills, frames and inversions become RasterOp
// calls on device rectangles. Single pixels are read from and written to the surface directly. The
// current position in the Dc links MoveToEx, LineTo and the polyline calls. Most shapes report
// success when the painter has nothing to paint on, and fail on a bad handle.
std::shared_ptr<Dc> DcOf(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// A pen handle that no longer resolves counts as a null pen, so callers draw nothing instead of
// dereferencing it.
bool PenIsNull(const Dc& dc)
{
    auto p = FindGdi<Pen>(dc.s.pen, GdiKind::Pen);
    return !p || p->style == PS_NULL;
}

bool BrushIsNull(const Dc& dc)
{
    auto b = FindGdi<Brush>(dc.s.brush, GdiKind::Brush);
    return !b || b->style == BS_NULL;
}

// Never less than 1: a pen of width 0 is the thinnest pen, and a missing one is measured the same
// way.
int PenWidth(const Dc& dc)
{
    auto p = FindGdi<Pen>(dc.s.pen, GdiKind::Pen);
    return p ? std::max(1, p->width) : 1;
}

// The part of a shape a pen of width w outlines, as a rectangle the stroke is centred on.
QRectF OutlineRect(int l, int t, int r, int b, int width)
{
    // Corners may come in either order, so they are sorted before any width is computed.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Right and bottom are exclusive. For l = 0 and r = 10 the outline runs from 0 to 9, so a
    // one-pixel stroke covers pixels 0 to 9.
    if (width <= 1)
        return QRectF(l, t, r - l - 1, b - t - 1);
    // Moves the stroke's centre line inward so that a wide pen stays inside the bounds. With l =
    // 0, r = 10 and width 3 the line runs from 1 to 8, and the stroke covers pixels 0 to 2 and 7
    // to 9.
    double half = width / 2.0;
    return QRectF(l + half - 0.5, t + half - 0.5, r - l - width, b - t - width);
}

void FillWithBrush(Dc& dc, const QRect& device, const Brush& brush)
{
    RasterOp(dc, device, nullptr, QPoint(), PATCOPY, &brush);
}

// Accepts a real brush handle or a system colour index plus one, because the value passes through
// BrushFromParam first. The result is null if neither resolves.
std::shared_ptr<Brush> BrushFromHandle(HBRUSH h)
{
    return FindGdi<Brush>(BrushFromParam(h), GdiKind::Brush);
}

// Degrees counter-clockwise from three o'clock, as Qt measures them. The y difference is taken as
// cy - y because y grows downwards on the device.
double AngleOf(double cx, double cy, int x, int y) { return std::atan2(cy - y, x - cx) * 180.0 / M_PI; }

enum class ArcKind
{
    Arc,
    Pie,
    Chord
};

// Shared body of Arc, Pie and Chord. The two extra points need not lie on the ellipse, since just
// their direction from its centre is used.
BOOL DrawArc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    QRectF rect = OutlineRect(l, t, r, b, 1);
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double a0 = AngleOf(cx, cy, xs, ys), a1 = AngleOf(cx, cy, xe, ye);
    double span = a1 - a0;
    // Sweeps counter-clockwise from start to end. From 90 to 0 degrees the difference is -90,
    // which becomes 270; equal angles give 360, the whole ellipse.
    while (span <= 0)
        span += 360;
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    if (kind == ArcKind::Arc)
    {
        p.NoBrush();
        p.UseRop2();
        // Qt takes arc angles in sixteenths of a degree, so 90 degrees is passed as 1440.
        p->drawArc(rect, static_cast<int>(a0 * 16), static_cast<int>(span * 16));
        return TRUE;
    }
    p.UseBrush();
    p.UseRop2();
    if (kind == ArcKind::Pie)
        p->drawPie(rect, static_cast<int>(a0 * 16), static_cast<int>(span * 16));
    else
        p->drawChord(rect, static_cast<int>(a0 * 16), static_cast<int>(span * 16));
    return TRUE;
}
} // namespace

namespace win
{
HBRUSH BrushFromParam(HBRUSH brush)
{
    auto v = reinterpret_cast<std::uintptr_t>(brush);
    // Callers may pass a system colour index plus one in place of a handle; the one is added so
    // that index 0 differs from a null handle. COLOR_WINDOW is 5, so the value 6 selects its
    // brush.
    if (v >= 1 && v <= COLOR_MENUBAR + 1)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return brush;
}
} // namespace win

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->s.cur;
    dc->s.cur = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point)
{
    auto dc = DcOf(hdc);
    if (!dc || !point)
        return FALSE;
    *point = dc->s.cur;
    return TRUE;
}

// Draws from the current position to the given point and makes that point the new current
// position.
BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    POINT from = dc->s.cur;
    // Moved before any drawing test, so a null pen or an unusable painter still advances the
    // position for the next LineTo.
    dc->s.cur = POINT{x, y};
    if (PenIsNull(*dc))
        return TRUE;
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    p.UseRop2();
    auto pen = FindGdi<Pen>(dc->s.pen, GdiKind::Pen);
    if (PenWidth(*dc) <= 1 && pen && (pen->style & PS_STYLE_MASK) == PS_SOLID)
    {
        // Thin solid lines step pixel by pixel (Bresenham) and leave out the end point.
        QPoint a = ToDevice(*dc, from.x, from.y), b = ToDevice(*dc, x, y);
        // dy is kept negative, so err = dx + dy holds the balance of both axes in one number. From
        // (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the loop collects (0,0), (1,0)
        // and (2,1) and stops on reaching (3,1).
        int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
        int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1, err = dx + dy;
        QVector<QPoint> points;
        for (int px = a.x(), py = a.y(); px != b.x() || py != b.y();)
        {
            points.push_back(QPoint(px, py));
            // Both tests use the error from before this step, so one pass can move along x and y
            // together, which makes a diagonal step.
            int e2 = 2 * err;
            if (e2 >= dy)
            {
                err += dy;
                px += sx;
            }
            if (e2 <= dx)
            {
                err += dx;
                py += sy;
            }
        }
        // The points are already in device coordinates, so the painter's transform is replaced by
        // the bare origin offset; otherwise the mapping would be applied twice.
        p->setTransform(QTransform::fromTranslate(dc->origin.x(), dc->origin.y()));
        p->drawPoints(points.data(), static_cast<int>(points.size()));
        return TRUE;
    }
    if (pen && pen->geometric && from.x == x && from.y == y)
    {
        // A geometric pen's zero-length line is one dab of its end caps.
        const int cap = pen->style & PS_ENDCAP_MASK;
        if (cap == PS_ENDCAP_FLAT)
            return TRUE;
        // Read before the pen is switched off, because the dab is filled with the pen's colour and
        // not with the selected brush.
        const QColor colour = p->pen().color();
        const double half = PenWidth(*dc) / 2.0;
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        if (cap == PS_ENDCAP_SQUARE)
            p->drawRect(QRectF(x - half, y - half, 2 * half, 2 * half));
        else
            p->drawEllipse(QPointF(x, y), half, half);
        return TRUE;
    }
    p->drawLine(QPoint(from.x, from.y), QPoint(x, y));
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    auto dc = DcOf(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    // LineTo works from the current position, so Polyline borrows it and puts it back afterwards.
    // Thin solid segments leave out their end point, which the next segment then paints as its
    // start, so a shared corner is painted once.
    POINT saved = dc->s.cur;
    MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(hdc, points[i].x, points[i].y);
    dc->s.cur = saved;
    return TRUE;
}

// Unlike Polyline, this starts at the current position and leaves it at the last point reached.
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count)
{
    for (DWORD i = 0; i < count; ++i)
        if (!LineTo(hdc, points[i].x, points[i].y))
            return FALSE;
    return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    bool nullPen = PenIsNull(*dc);
    if (!BrushIsNull(*dc))
    {
        // Without a pen the interior is one pixel smaller, as on Windows.
        p.NoPen();
        p.UseBrush();
        p.UseRop2();
        // For 0 to 10 the fill is 10 pixels wide with a pen, whose outline then covers the rim,
        // and 9 wide without one.
        p->drawRect(QRect(l, t, r - l - (nullPen ? 1 : 0), b - t - (nullPen ? 1 : 0)));
    }
    if (!nullPen)
    {
        p.UsePen();
        p.NoBrush();
        p.UseRop2();
        p->drawRect(OutlineRect(l, t, r, b, PenWidth(*dc)));
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    p.UseBrush();
    p.UseRop2();
    // The corner ellipse is given by its full width and height, but Qt wants radii: a w of 8
    // becomes a radius of 4.
    p->drawRoundedRect(OutlineRect(l, t, r, b, PenWidth(*dc)), w / 2.0, h / 2.0);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    p.UseBrush();
    p.UseRop2();
    p->drawEllipse(OutlineRect(l, t, r, b, PenWidth(*dc)));
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    auto dc = DcOf(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    p.UseBrush();
    p.UseRop2();
    // The last point is joined to the first by drawPolygon, so callers need not repeat it.
    p->drawPolygon(poly, dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons)
{
    auto dc = DcOf(hdc);
    if (!dc || !points || !counts)
        return FALSE;
    // All polygons go into one path so that the fill rule works across them. With counts of 4 and
    // 4 for two nested squares, the odd-even rule leaves the inner one as a hole; drawn
    // separately, it would be filled.
    QPainterPath path;
    path.setFillRule(dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const POINT* pt = points;
    for (int i = 0; i < polygons; ++i)
    {
        QPolygon poly;
        for (int k = 0; k < counts[i]; ++k)
            poly << QPoint(pt[k].x, pt[k].y);
        // The points of all polygons lie in one array, so the next polygon starts right after the
        // points of this one.
        pt += counts[i];
        path.addPolygon(poly);
        path.closeSubpath();
    }
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    p.UsePen();
    p.UseBrush();
    p.UseRop2();
    p->drawPath(path);
    return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = DcOf(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !rect || !b)
        return 0;
    FillWithBrush(*dc, ToDeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), *b);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = DcOf(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !rect || !b)
        return 0;
    // An empty or inverted rectangle has no frame, but that still counts as success.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const RECT& r = *rect;
    // One-pixel strips just inside the rectangle. They overlap at the corners, which does no harm
    // because PATCOPY gives the same result twice.
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (auto& e : edges)
        FillWithBrush(*dc, ToDeviceRect(*dc, e.left, e.top, e.right, e.bottom), *b);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    auto dc = DcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    RasterOp(*dc, ToDeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), nullptr, QPoint(), DSTINVERT,
             nullptr);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    auto dc = DcOf(hdc);
    if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return FALSE;
    // Every other pixel of the frame inverted, aligned to the device grid.
    Brush dots;
    dots.style = BS_PATTERN;
    dots.pattern = QImage(2, 2, QImage::Format_ARGB32);
    // White pixels flip the colour under PATINVERT and black ones leave it, so the pixels with x +
    // y even are inverted. The alpha byte is zero in all four.
    dots.pattern.setPixel(0, 0, 0x00FFFFFF);
    dots.pattern.setPixel(1, 1, 0x00FFFFFF);
    dots.pattern.setPixel(1, 0, 0);
    dots.pattern.setPixel(0, 1, 0);
    // Works on a copy so that the caller's brush origin stays as it was. With the origin fixed at
    // 0,0 the dots depend on device position alone, and drawing the same rectangle again removes
    // it.
    Dc aligned = *dc;
    aligned.s.brushOrg = POINT{0, 0};
    const RECT& r = *rect;
    // The side strips leave out the top and bottom rows, unlike those of FrameRect: a corner
    // inverted twice would return to its old colour.
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                     {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    for (auto& e : edges)
        RasterOp(aligned, ToDeviceRect(*dc, e.left, e.top, e.right, e.bottom), nullptr, QPoint(), PATINVERT, &dots);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    auto dc = DcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    // Working copy that shrinks as rings are drawn; the caller's rectangle changes only with
    // BF_ADJUST.
    RECT r = *rect;
    auto line = [&](int l, int t, int rr, int b, int color) {
        if (rr > l && b > t)
            if (auto br = BrushFromHandle(GetSysColorBrush(color)))
                FillWithBrush(*dc, ToDeviceRect(*dc, l, t, rr, b), *br);
    };
    // Draws one ring on the chosen sides and then moves those sides in by a pixel, so the next
    // ring nests inside. With all four sides on a 10 by 10 box, left and top stop a pixel short,
    // and the bottom-left and top-right corners take the second colour. The box left over runs
    // from 1 to 9.
    auto ring = [&](int tl, int brc) {
        if (flags & BF_LEFT)
            line(r.left, r.top, r.left + 1, r.bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
        if (flags & BF_TOP)
            line(r.left, r.top, r.right - ((flags & BF_RIGHT) ? 1 : 0), r.top + 1, tl);
        if (flags & BF_RIGHT)
            line(r.right - 1, r.top, r.right, r.bottom, brc);
        if (flags & BF_BOTTOM)
            line(r.left, r.bottom - 1, r.right, r.bottom, brc);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    };
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO)
    {
        if (outer)
            ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        if (inner)
            ring(COLOR_WINDOW, COLOR_WINDOW);
    }
    else if (flags & BF_FLAT)
    {
        if (outer)
            ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        if (inner)
            ring(COLOR_BTNFACE, COLOR_BTNFACE);
    }
    else
    {
        if (outer & BDR_RAISEDOUTER)
            ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (outer & BDR_SUNKENOUTER)
            ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        if (inner & BDR_RAISEDINNER)
            ring(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else if (inner & BDR_SUNKENINNER)
            ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    // Comes after the rings, so it fills just the area they left.
    if (flags & BF_MIDDLE)
        line(r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
    auto dc = DcOf(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !b)
        return FALSE;
    QRegion r = RegionOf(hdc, region);
    // The region's rectangles are used as RegionOf returns them, without a further ToDeviceRect.
    for (const QRect& rc : r)
        FillWithBrush(*dc, rc, *b);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region)
{
    auto dc = DcOf(hdc);
    return dc && FillRgn(hdc, region, dc->s.brush);
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int w, int h)
{
    auto dc = DcOf(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !b)
        return FALSE;
    QRegion r = RegionOf(hdc, region);
    // A point is inside if the points w to its left and right and h above and below are in the
    // region too. For a 10 by 10 square with w and h of 1 that keeps 1 to 8 on both axes, and the
    // subtraction leaves a ring one pixel wide.
    QRegion inner = r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, h) & r.translated(0, -h);
    for (const QRect& rc : r.subtracted(inner))
        FillWithBrush(*dc, rc, *b);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region)
{
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    // Rectangles of a QRegion do not overlap, so a pixel is inverted once and not restored by a
    // second pass.
    for (const QRect& rc : RegionOf(hdc, region))
        RasterOp(*dc, rc, nullptr, QPoint(), DSTINVERT, nullptr);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = DcOf(hdc);
    if (!dc || !dc->surface)
        return CLR_INVALID;
    QPoint d = ToDevice(*dc, x, y);
    // The clip is tested in device coordinates, before the origin is added; surface reads and
    // writes need the origin included.
    if (!EffectiveClip(*dc).contains(d))
        return CLR_INVALID;
    QImage px = dc->surface->Read(QRect(d + dc->origin, QSize(1, 1)));
    return FromArgb(reinterpret_cast<const DWORD*>(px.constScanLine(0))[0]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = DcOf(hdc);
    if (!dc || !dc->surface)
        return static_cast<COLORREF>(-1);
    QPoint d = ToDevice(*dc, x, y);
    QRegion clip = EffectiveClip(*dc);
    if (!clip.contains(d))
        return static_cast<COLORREF>(-1);
    COLORREF c = DeviceColor(*dc, color);
    QImage px(1, 1, QImage::Format_ARGB32);
    px.setPixel(0, 0, ToArgb(c) & 0x00FFFFFFu);
    // The position and the clip must be in the same space, so both are shifted by the origin here.
    // Touch below takes the unshifted rectangle.
    dc->surface->Write(d + dc->origin, px, clip.translated(dc->origin));
    Touch(*dc, QRect(d, QSize(1, 1)));
    // The colour actually stored (the nearest the surface holds).
    QImage back = dc->surface->Read(QRect(d + dc->origin, QSize(1, 1)));
    return FromArgb(reinterpret_cast<const DWORD*>(back.constScanLine(0))[0]);
}

// Relies on SetPixel returning -1 just for failure, which a COLORREF with a zero high byte can't
// equal.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != static_cast<COLORREF>(-1); }
