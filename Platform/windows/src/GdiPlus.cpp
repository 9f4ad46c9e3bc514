// The GDI+-shaped layer over QPainter: on a DC each call paints through a
// DcPainter (the DC's transform, clip and surface), on a bitmap into its
// premultiplied ARGB image.

#include "Platform/windows/GdiPlus.h"

#include "GdiObjects.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace Gdiplus
{
// The pixel store behind an Image. It stays a null QImage until a Bitmap constructor succeeds, and
// the rest of the layer tests for that null to refuse a bitmap that failed to build. The
// premultiplied format matters to GetPixel and SetPixel, which read and write the scan lines as
// raw QRgb values.
struct Image::Pixels
{
    QImage image; // Format_ARGB32_Premultiplied
};

// Where a Graphics paints: a DC by handle or an image by pointer. Paint looks at `image` first and
// turns to `hdc` when it is null. The image is borrowed, so it has to outlive the Graphics drawing
// on it.
struct Graphics::Target
{
    HDC hdc = nullptr;
    Image* image = nullptr;
};

namespace
{
QColor ToQ(ARGB v) { return QColor::fromRgba(v); }

// Builds the Qt brush anew for a drawing call, so changed colours or wrap mode show at the next
// call. The gradient line is in the same coordinates as the shapes, so the painter's translation
// moves both together.
QBrush MakeBrush(const Brush& b)
{
    if (b.kind == Brush::Kind::Solid)
        return QBrush(ToQ(b.colors[0]));
    QLinearGradient g(QPointF(b.from.X, b.from.Y), QPointF(b.to.X, b.to.Y));
    g.setColorAt(0, ToQ(b.colors[0]));
    g.setColorAt(1, ToQ(b.colors[1]));
    // The wrap mode says what lies beyond the ends of the gradient line. For a line from x = 0 to
    // x = 10, the colour at x = 12 is that of 10 when clamped, that of 8 when flipped and that of
    // 2 when tiled. A gradient varies along one direction, so the three flip modes share one
    // spread.
    switch (b.wrap)
    {
    case WrapModeClamp: g.setSpread(QGradient::PadSpread); break;
    case WrapModeTileFlipX:
    case WrapModeTileFlipY:
    case WrapModeTileFlipXY: g.setSpread(QGradient::ReflectSpread); break;
    default: g.setSpread(QGradient::RepeatSpread); break;
    }
    return QBrush(g);
}

// Turns a pen into a QPen. Widths up to 1 become a cosmetic pen one pixel wide, which a scaling DC
// transform does not thicken or thin; wider pens are in logical units and scale with the DC.
QPen MakePen(const Pen& p)
{
    QPen pen(ToQ(p.color));
    pen.setWidthF(p.width <= 1.0f ? 1.0 : p.width);
    pen.setCosmetic(p.width <= 1.0f);
    switch (p.lineJoin)
    {
    case LineJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: pen.setJoinStyle(Qt::RoundJoin); break;
    default: pen.setJoinStyle(Qt::MiterJoin); break;
    }
    // Qt's own default is a square cap, which would lengthen a line by half the pen width at both
    // ends: 0 to 10 with a width of 4 would cover -2 to 12.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Replays the recorded steps into a Qt path. The meaning of the values in `v` depends on the
// step's kind, and their order has to match what the Add methods of GraphicsPath store.
QPainterPath MakePath(const GraphicsPath& path)
{
    QPainterPath out;
    out.setFillRule(path.fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    bool open = false; // inside a figure
    // Reaches a step's starting point. The first point of a figure is a move; inside an open
    // figure it is a line, which is how separate segments and arcs get joined into one outline.
    auto lineTo = [&](QPointF p) {
        if (!open)
        {
            out.moveTo(p);
            open = true;
        }
        else
            out.lineTo(p);
    };
    for (const auto& s : path.steps)
    {
        switch (s.kind)
        {
        case GraphicsPath::Step::Kind::Line:
            lineTo(QPointF(s.v[0], s.v[1]));
            out.lineTo(QPointF(s.v[2], s.v[3]));
            break;
        case GraphicsPath::Step::Kind::Arc:
        {
            // Angles clockwise in screen space: Qt counts counter-clockwise.
            QRectF r(s.v[0], s.v[1], s.v[2], s.v[3]);
            // The arc's starting point is worked out by hand so that lineTo can move there when no
            // figure is open; arcTo alone would draw a line from wherever the path last was. With
            // y growing downwards, 90 degrees in the box 0, 0, 10, 10 gives (5, 10), the bottom.
            const double start = s.v[4] * M_PI / 180.0;
            QPointF first(r.center().x() + r.width() / 2 * std::cos(start),
                          r.center().y() + r.height() / 2 * std::sin(start));
            lineTo(first);
            // Both the start and the sweep are negated, which turns the clockwise angles into Qt's
            // counter-clockwise ones and lands on the point computed above.
            out.arcTo(r, -s.v[4], -s.v[5]);
            break;
        }
        case GraphicsPath::Step::Kind::Bezier:
            lineTo(QPointF(s.v[0], s.v[1]));
            out.cubicTo(QPointF(s.v[2], s.v[3]), QPointF(s.v[4], s.v[5]), QPointF(s.v[6], s.v[7]));
            break;
        // Rectangles and ellipses are closed outlines of their own. Clearing `open` makes the next
        // line, arc or curve begin a new figure instead of continuing from the shape; a figure
        // that was open before it stays unclosed.
        case GraphicsPath::Step::Kind::Rectangle:
            out.addRect(QRectF(s.v[0], s.v[1], s.v[2], s.v[3]));
            open = false;
            break;
        case GraphicsPath::Step::Kind::Ellipse:
            out.addEllipse(QRectF(s.v[0], s.v[1], s.v[2], s.v[3]));
            open = false;
            break;
        case GraphicsPath::Step::Kind::Start: open = false; break;
        // A close with no open figure, for example two in a row or one right after a rectangle,
        // leaves the path alone.
        case GraphicsPath::Step::Kind::Close:
            if (open)
                out.closeSubpath();
            open = false;
            break;
        }
    }
    return out;
}

// The font both DrawString and MeasureString use, so that measured and drawn text get the same
// smoothing choice. Hints outside the two groups leave the style strategy as MakeQFont set it.
QFont MakeFont(const Font& font, TextRenderingHint hint)
{
    QFont f = win::MakeQFont(font.logfont);
    if (hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit)
        f.setStyleStrategy(QFont::NoAntialias);
    else if (hint == TextRenderingHintAntiAlias || hint == TextRenderingHintAntiAliasGridFit ||
             hint == TextRenderingHintClearTypeGridFit)
        f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Translates a StringFormat into Qt's text flags. A null format means left, top and word wrap.
// Without a hotkey prefix mode no mnemonic flag is set, and Qt then draws an ampersand as an
// ordinary character.
int TextFlags(const StringFormat* format)
{
    int flags = 0;
    StringAlignment h = format ? format->alignment : StringAlignmentNear;
    StringAlignment v = format ? format->lineAlignment : StringAlignmentNear;
    flags |= h == StringAlignmentCenter ? Qt::AlignHCenter : h == StringAlignmentFar ? Qt::AlignRight : Qt::AlignLeft;
    flags |= v == StringAlignmentCenter ? Qt::AlignVCenter : v == StringAlignmentFar ? Qt::AlignBottom : Qt::AlignTop;
    if (!format || !(format->flags & StringFormatFlagsNoWrap))
        flags |= Qt::TextWordWrap;
    if (format && format->hotkeyPrefix == HotkeyPrefixShow)
        flags |= Qt::TextShowMnemonic;
    else if (format && format->hotkeyPrefix == HotkeyPrefixHide)
        flags |= Qt::TextHideMnemonic;
    return flags;
}

// A negative count means the text ends at its zero character. Otherwise exactly `count` UTF-16
// units are taken, with no search for a terminator, so the buffer must hold that many; a character
// outside the basic plane counts as two.
QString TextOf(const WCHAR* text, INT count)
{
    if (!text)
        return {};
    std::size_t n = count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<std::size_t>(count);
    return QString::fromUtf16(text, static_cast<qsizetype>(n));
}

// Points become pixels at 96 per inch: 12 points give 12 * 96 / 72 = 16 pixels. Other units pass
// through unchanged.
REAL PixelsOf(REAL size, Unit unit)
{
    switch (unit)
    {
    case UnitPoint: return size * 96.0f / 72.0f;
    default: return size;
    }
}
} // namespace

// Reaches the private state of Graphics for the painting helper.
struct GraphicsAccess
{
    // Paints with a painter set up for the target and the graphics' state.
    template <class F> static Status Paint(const Graphics& g, F&& draw)
    {
        // Applied to the painter on every call, since the Graphics keeps its settings as plain
        // values and holds no painter between calls. The clip is set after the translation and so
        // is read in translated coordinates: a clip from 0 to 10 with a translation of 5 lets
        // painting reach 5 to 15. Intersecting keeps the clip that DcPainter has already set for
        // the DC; replacing it would let drawing escape the DC's visible area.
        auto setup = [&](QPainter& p) {
            const bool smooth = g.smoothing == SmoothingModeAntiAlias || g.smoothing == SmoothingModeHighQuality;
            p.setRenderHint(QPainter::Antialiasing, smooth);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.translate(g.translation.X, g.translation.Y);
            if (g.clipped)
                p.setClipRect(QRectF(g.clip.X, g.clip.Y, g.clip.Width, g.clip.Height), Qt::IntersectClip);
        };
        if (g.target->image)
        {
            QImage& image = g.target->image->pixels->image;
            if (image.isNull())
                return g.lastStatus = InvalidParameter;
            QPainter p(&image);
            setup(p);
            draw(p);
            return g.lastStatus = Ok;
        }
        // The handle is looked up again at each call, so a DC that has left the object table gives
        // InvalidParameter. The shared pointer keeps the Dc alive while the painter refers to it.
        auto dc = win::FindDc(g.target->hdc);
        if (!dc)
            return g.lastStatus = InvalidParameter;
        win::DcPainter p(*dc);
        if (!p.Ok())
            return g.lastStatus = Ok; // nothing visible
        // The painter belongs to DcPainter. Saving and restoring gives it back with the transform,
        // clip, pen and composition mode it had before this call, ahead of DcPainter's destructor.
        p->save();
        setup(*p);
        draw(*p);
        p->restore();
        return g.lastStatus = Ok;
    }
    static TextRenderingHint Hint(const Graphics& g) { return g.textHint; }
};

// ---- brushes -----------------------------------------------------------------------------------------
Status SolidBrush::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    color->SetValue(colors[0]);
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    // Both entries are kept equal for a solid brush, though MakeBrush and GetColor read the first
    // one.
    colors[0] = colors[1] = color.GetValue();
    return Ok;
}

namespace
{
// Picks the gradient line for a rectangle. For one at (10, 20) of size 100 by 50, vertical runs
// from (10, 20) to (10, 70), forward diagonal from (10, 20) to (110, 70), and backward diagonal
// from (110, 20) to (10, 70). The first colour belongs to `from`.
void GradientLine(const RectF& r, LinearGradientMode mode, PointF& from, PointF& to)
{
    from = PointF(r.X, r.Y);
    switch (mode)
    {
    case LinearGradientModeHorizontal: to = PointF(r.X + r.Width, r.Y); break;
    case LinearGradientModeVertical: to = PointF(r.X, r.Y + r.Height); break;
    case LinearGradientModeForwardDiagonal: to = PointF(r.X + r.Width, r.Y + r.Height); break;
    case LinearGradientModeBackwardDiagonal:
        from = PointF(r.X + r.Width, r.Y);
        to = PointF(r.X, r.Y + r.Height);
        break;
    }
}
} // namespace

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : LinearGradientBrush(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                                static_cast<REAL>(rect.Height)),
                          color1, color2, mode)
{
}

// A constructor has no Status to return, so a rectangle without a positive width and height is
// reported through lastStatus, after the colours and line have been filled in.
LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
{
    kind = Kind::Linear;
    colors[0] = color1.GetValue();
    colors[1] = color2.GetValue();
    GradientLine(rect, mode, from, to);
    if (rect.Width <= 0 || rect.Height <= 0)
        lastStatus = InvalidParameter;
}

LinearGradientBrush::LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1,
                                         const Color& color2)
    : LinearGradientBrush(PointF(static_cast<REAL>(point1.X), static_cast<REAL>(point1.Y)),
                          PointF(static_cast<REAL>(point2.X), static_cast<REAL>(point2.Y)), color1, color2)
{
}

// The comparison is exact: points that differ by the smallest amount still make a valid line.
LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1,
                                         const Color& color2)
{
    kind = Kind::Linear;
    colors[0] = color1.GetValue();
    colors[1] = color2.GetValue();
    from = point1;
    to = point2;
    if (point1.X == point2.X && point1.Y == point2.Y)
        lastStatus = OutOfMemory; // as the library reports a degenerate line
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode)
{
    wrap = mode;
    return Ok;
}

// `out` must have room for two colours, the one at the start of the line and the one at its end.
Status LinearGradientBrush::GetLinearColors(Color* out) const
{
    if (!out)
        return InvalidParameter;
    out[0].SetValue(colors[0]);
    out[1].SetValue(colors[1]);
    return Ok;
}

// ---- paths -------------------------------------------------------------------------------------------
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    // Only the step is recorded here; joining it to the figure before it happens when MakePath
    // replays the list.
    steps.push_back({Step::Kind::Line, {x1, y1, x2, y2}});
    return Ok;
}

// Makes count - 1 segments, so three points A, B, C give A-B and B-C. A single point is stored as
// a line of no length: on replay it starts a figure there, or connects the open figure to that
// point.
Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count < 1)
        return InvalidParameter;
    for (INT i = 1; i < count; ++i)
        AddLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
    if (count == 1)
        AddLine(points[0].X, points[0].Y, points[0].X, points[0].Y);
    return Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count < 1)
        return InvalidParameter;
    // Converted in one go and handed to the PointF overload, so the single-point case is dealt
    // with in one place. The count check above guarantees that data() points at an element.
    std::vector<PointF> f;
    for (INT i = 0; i < count; ++i)
        f.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
    return AddLines(f.data(), count);
}

// The box has to have a positive size. Angles are in degrees, clockwise from the positive x axis,
// and are stored as given; MakePath converts them to Qt's direction.
Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    if (width <= 0 || height <= 0)
        return InvalidParameter;
    steps.push_back({Step::Kind::Arc, {x, y, width, height, startAngle, sweepAngle}});
    return Ok;
}

// The order is start point, two control points, end point. The start joins the open figure, if
// there is one, by a straight line.
Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
{
    steps.push_back({Step::Kind::Bezier, {p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y}});
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    steps.push_back({Step::Kind::Rectangle, {r.X, r.Y, r.Width, r.Height}});
    return Ok;
}

Status GraphicsPath::AddRectangle(const Rect& r)
{
    return AddRectangle(RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                              static_cast<REAL>(r.Height)));
}

Status GraphicsPath::AddEllipse(const RectF& r)
{
    steps.push_back({Step::Kind::Ellipse, {r.X, r.Y, r.Width, r.Height}});
    return Ok;
}

// StartFigure first, or the polygon's first point would be joined to a figure still open.
// CloseFigure last, to draw the edge back to the first point and let later steps begin afresh.
Status GraphicsPath::AddPolygon(const PointF* points, INT count)
{
    if (!points || count < 3)
        return InvalidParameter;
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

Status GraphicsPath::AddPolygon(const Point* points, INT count)
{
    if (!points || count < 3)
        return InvalidParameter;
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

// Ends the current figure without closing it: the next step moves instead of drawing a connecting
// line, and no edge back to the start is added.
Status GraphicsPath::StartFigure()
{
    steps.push_back({Step::Kind::Start, {}});
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    steps.push_back({Step::Kind::Close, {}});
    return Ok;
}

Status GraphicsPath::CloseAllFigures() { return CloseFigure(); }

// The fill mode goes back to alternate along with the steps, so a caller wanting winding has to
// set it again after a reset.
Status GraphicsPath::Reset()
{
    steps.clear();
    fillMode = FillModeAlternate;
    return Ok;
}

// Builds the Qt path for the measurement at each call. The box is that of the outline alone; the
// width of a pen that may stroke it later is not counted.
Status GraphicsPath::GetBounds(RectF* bounds) const
{
    if (!bounds)
        return InvalidParameter;
    QRectF r = MakePath(*this).boundingRect();
    *bounds = RectF(static_cast<REAL>(r.x()), static_cast<REAL>(r.y()), static_cast<REAL>(r.width()),
                    static_cast<REAL>(r.height()));
    return Ok;
}

// ---- fonts -------------------------------------------------------------------------------------------
Font::Font(HDC hdc)
{
    // Copies the description of the font selected in the DC at this moment. Selecting another font
    // afterwards does not change this object.
    auto dc = win::FindDc(hdc);
    auto f = dc ? win::CurrentFont(*dc) : nullptr;
    if (!f)
        status = InvalidParameter;
    else
        logfont = f->lf;
}

// The DC plays no part. A null handle is caught before GetObjectW, and a result of 0 from it means
// that nothing was copied.
Font::Font(HDC, HFONT font)
{
    if (!font || GetObjectW(font, sizeof logfont, &logfont) == 0)
        status = InvalidParameter;
}

Font::Font(HDC, const LOGFONTW* lf)
{
    if (!lf)
        status = InvalidParameter;
    else
        logfont = *lf;
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit)
{
    // A negative lfHeight asks for the height of the characters themselves, without internal
    // leading, which is what an em size means. 12 points become 16 pixels and so -16; fractions
    // are rounded to the nearest pixel.
    logfont.lfHeight = -static_cast<LONG>(std::lround(PixelsOf(emSize, unit)));
    logfont.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    logfont.lfItalic = (style & FontStyleItalic) ? 1 : 0;
    logfont.lfUnderline = (style & FontStyleUnderline) ? 1 : 0;
    logfont.lfStrikeOut = (style & FontStyleStrikeout) ? 1 : 0;
    if (familyName)
    {
        // At most LF_FACESIZE - 1 characters are copied, so a longer name is cut and the array's
        // last element is left for the terminating zero.
        std::size_t n = std::min<std::size_t>(std::char_traits<char16_t>::length(familyName), LF_FACESIZE - 1);
        std::memcpy(logfont.lfFaceName, familyName, n * sizeof(WCHAR));
    }
    if (emSize <= 0)
        status = InvalidParameter;
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* out) const
{
    if (!out)
        return InvalidParameter;
    *out = logfont;
    return Ok;
}

// Asks the same MakeQFont that drawing uses, so the size is the one of the Qt font and not a
// figure derived from lfHeight here.
REAL Font::GetPixelSize() const
{
    QFont f = win::MakeQFont(logfont);
    return static_cast<REAL>(f.pixelSize());
}

// ---- images ------------------------------------------------------------------------------------------
Image::Image() : pixels(std::make_unique<Pixels>()) {}
// Defined here, where Pixels is a complete type: the unique_ptr has to be able to delete it.
Image::~Image() = default;
UINT Image::GetWidth() const { return static_cast<UINT>(pixels->image.width()); }
UINT Image::GetHeight() const { return static_cast<UINT>(pixels->image.height()); }

// The requested pixel format is not used: the image is premultiplied ARGB whatever the caller asks
// for. On failure `pixels` keeps a null image and both dimensions read as 0.
Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    if (width <= 0 || height <= 0)
    {
        status = InvalidParameter;
        return;
    }
    pixels->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (pixels->image.isNull())
    {
        status = OutOfMemory;
        return;
    }
    // QImage does not initialise its memory, so a new bitmap has to be cleared before anything is
    // blended onto it.
    pixels->image.fill(Qt::transparent);
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
    {
        status = InvalidParameter;
        return;
    }
    const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
    BITMAPINFO bi{};
    // The negative height asks for rows from the top down, the order QImage uses. At 32 bits a
    // pixel both sides have rows of exactly w * 4 bytes, so GetDIBits can write straight into the
    // image.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    QImage image(w, h, QImage::Format_ARGB32);
    HDC screen = GetDC(nullptr);
    int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), image.bits(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer lines than asked for count as failure, and the partly filled image is dropped before
    // it reaches `pixels`.
    if (lines != h)
    {
        status = InvalidParameter;
        return;
    }
    // Only a 32-bit section keeps an alpha channel of its own.
    if (bm.bmBitsPixel != 32)
        for (int y = 0; y < h; ++y)
        {
            // GetDIBits gives no meaningful alpha for bitmaps of other depths. It must be made
            // opaque before the conversion below, because premultiplying by an alpha of 0 would
            // turn the colour black and lose it.
            auto* line = reinterpret_cast<DWORD*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] |= 0xFF000000u;
        }
    pixels->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Returns straight alpha, the inverse of what SetPixel stores. The round trip is exact for opaque
// colours but not for faint ones: 0x00FF0000 is stored as 0 and reads back as 0. A null image has
// a width of 0, so the range check refuses it as well.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    const QImage& img = pixels->image;
    if (!color || x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return InvalidParameter;
    color->SetValue(qUnpremultiply(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    QImage& img = pixels->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return InvalidParameter;
    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = qPremultiply(color.GetValue());
    return Ok;
}

// Flattens the image onto the background colour and copies the result into a new 32-bit DIB
// section. On success the caller owns the bitmap and has to delete it; on failure `*out` is left
// untouched.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const
{
    if (!out || pixels->image.isNull())
        return InvalidParameter;
    const QImage& img = pixels->image;
    QImage composed(img.size(), QImage::Format_ARGB32);
    composed.fill(QColor::fromRgba(background.GetValue()));
    {
        // The inner scope ends the painter before the composed pixels are read.
        QPainter p(&composed);
        p.drawImage(0, 0, img);
    }
    BITMAPINFO bi{};
    // A positive height makes the section bottom-up, which is why the copy below reverses the
    // rows.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), img.width(), img.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return OutOfMemory;
    const int stride = img.width() * 4;
    // Row y goes to row height - 1 - y: in an image three rows high, row 0 lands in row 2. The
    // stride needs no padding, since 32-bit rows are already multiples of four bytes.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(img.height() - 1 - y) * stride,
                    composed.constScanLine(y), static_cast<std::size_t>(stride));
    *out = bmp;
    return Ok;
}

// ---- graphics ----------------------------------------------------------------------------------------
Graphics::Graphics(HDC hdc) : target(std::make_unique<Target>())
{
    // The handle is stored even when the lookup fails. The failure shows in lastStatus, and Paint
    // looks the handle up again at every drawing call.
    target->hdc = hdc;
    if (!win::FindDc(hdc))
        lastStatus = InvalidParameter;
}

Graphics::Graphics(Image* image) : target(std::make_unique<Target>())
{
    target->image = image;
    // A bitmap that failed to build is treated like a null pointer. Clearing the target here keeps
    // Paint from taking the image branch.
    if (!image || image->pixels->image.isNull())
    {
        target->image = nullptr;
        lastStatus = InvalidParameter;
    }
}

// Defined where Target is complete, as with Image and its Pixels.
Graphics::~Graphics() = default;

// Stored and turned into render hints by Paint. It affects the edges of shapes and also how
// DrawImage scales, but not text, which follows SetTextRenderingHint.
Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode == SmoothingModeInvalid)
        return InvalidParameter;
    smoothing = mode;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    textHint = hint;
    return Ok;
}

Status Graphics::SetClip(const Rect& rect)
{
    return SetClip(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                         static_cast<REAL>(rect.Height)));
}

// Replaces the previous rectangle; two calls do not intersect. The clip takes effect at the next
// drawing call.
Status Graphics::SetClip(const RectF& rect)
{
    clip = rect;
    clipped = true;
    return Ok;
}

Status Graphics::ResetClip()
{
    // The rectangle keeps its old values but is ignored while this is false. The clip of the DC
    // itself still applies.
    clipped = false;
    return Ok;
}

// Translations add up: 5 and then 3 move drawing by 8.
Status Graphics::TranslateTransform(REAL dx, REAL dy)
{
    translation.X += dx;
    translation.Y += dy;
    return Ok;
}

// Undoes this object's own translation. The DC's mapping, set up by DcPainter, is not touched.
Status Graphics::ResetTransform()
{
    translation = PointF();
    return Ok;
}

namespace
{
bool Bad(const void* p) { return p == nullptr; }
QRectF Q(const RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }
// Does no checking itself: the callers refuse null pointers and short counts before Paint runs
// their lambda.
QPolygonF Poly(const Point* points, INT count)
{
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    return poly;
}
QPolygonF Poly(const PointF* points, INT count)
{
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    return poly;
}
} // namespace

Status Graphics::Clear(const Color& color)
{
    if (!target->image && !target->hdc)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        // Source mode writes the colour and its alpha as they are. Under the usual blending,
        // clearing to a transparent colour would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // A rectangle from -1,000,000 to 1,000,000 both ways stands for the whole target, wherever
        // the translation has moved the origin. A clip set with SetClip or on the DC still limits
        // it.
        p.fillRect(QRectF(-1e6, -1e6, 2e6, 2e6), ToQ(color.GetValue()));
    });
}

// The integer and coordinate overloads end up here. fillRect uses no pen, so nothing needs to be
// switched off first.
Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (Bad(brush) || (!target->image && !target->hdc))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) { p.fillRect(Q(rect), MakeBrush(*brush)); });
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y),
                                      static_cast<REAL>(rect.Width), static_cast<REAL>(rect.Height)));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

// The line is centred on the rectangle's edge, so a pen of width 4 reaches 2 units outside and 2
// inside. The brush is switched off because drawRect would otherwise fill the interior too.
Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    if (Bad(pen))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(Q(rect));
    });
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                                    static_cast<REAL>(rect.Height)));
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, Rect(x, y, width, height));
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    if (Bad(brush))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        // drawEllipse also strokes with the painter's current pen, so without this the filled
        // shape would gain an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(MakeBrush(*brush));
        p.drawEllipse(Q(rect));
    });
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(brush, RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                                    static_cast<REAL>(height)));
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    if (Bad(pen))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(Q(rect));
    });
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawEllipse(pen, RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                                  static_cast<REAL>(height)));
}

// Qt closes the polygon from the last point to the first. The mode matters where the outline
// crosses itself: a five-pointed star drawn in one stroke has an empty centre with alternate and a
// filled one with winding.
Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode)
{
    if (Bad(brush) || Bad(points) || count < 3)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(MakeBrush(*brush));
        p.drawPolygon(Poly(points, count), mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    });
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode)
{
    if (Bad(brush) || Bad(points) || count < 3)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(MakeBrush(*brush));
        p.drawPolygon(Poly(points, count), mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    });
}

// Two points are enough here, since an outline needs no area. The edge back to the first point is
// drawn, unlike in DrawLines.
Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    if (Bad(pen) || Bad(points) || count < 2)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(Poly(points, count));
    });
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count)
{
    if (Bad(pen) || Bad(points) || count < 2)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(Poly(points, count));
    });
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (Bad(pen))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    });
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

// Passes the integer coordinates to the INT overload, which converts them to REAL.
Status Graphics::DrawLine(const Pen* pen, const Point& p1, const Point& p2) { return DrawLine(pen, p1.X, p1.Y, p2.X, p2.Y); }

// The polyline stays open at its ends, and drawPolyline does not fill, so the brush need not be
// cleared as in DrawPolygon.
Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count)
{
    if (Bad(pen) || Bad(points) || count < 2)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.drawPolyline(Poly(points, count));
    });
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    if (Bad(pen) || Bad(points) || count < 2)
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setPen(MakePen(*pen));
        p.drawPolyline(Poly(points, count));
    });
}

// The fill rule travels inside the path built by MakePath. Qt fills figures left open as if they
// were closed, without changing the path.
Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (Bad(brush) || Bad(path))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) { p.fillPath(MakePath(*path), MakeBrush(*brush)); });
}

// Strokes the outline as recorded: a figure that was not closed shows a gap between its end and
// its start.
Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (Bad(pen) || Bad(path))
        return lastStatus = InvalidParameter;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) { p.strokePath(MakePath(*path), MakePen(*pen)); });
}

Status Graphics::DrawString(const WCHAR* text, INT count, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    if (Bad(text) || Bad(font) || Bad(brush))
        return lastStatus = InvalidParameter;
    const QString s = TextOf(text, count);
    const QFont f = MakeFont(*font, GraphicsAccess::Hint(*this));
    // A layout with either side at zero or below counts as having no box. The overloads taking a
    // point rely on this by passing a size of 0 by 0.
    const bool unbounded = layout.Width <= 0 || layout.Height <= 0;
    return GraphicsAccess::Paint(*this, [&](QPainter& p) {
        p.setFont(f);
        // Qt draws text with the pen, so the brush is wrapped in one; this lets a gradient brush
        // colour the letters.
        p.setPen(QPen(MakeBrush(*brush), 1));
        int flags = TextFlags(format);
        QRectF r = Q(layout);
        if (unbounded)
        {
            flags &= ~Qt::TextWordWrap;
            r = QRectF(layout.X, layout.Y, 100000, 100000);
            flags = (flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) |
                    Qt::AlignLeft | Qt::AlignTop;
        }
        p.drawText(r, flags, s);
    });
}

Status Graphics::DrawString(const WCHAR* text, INT count, const Font* font, const PointF& origin, const Brush* brush)
{
    return DrawString(text, count, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT count, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush)
{
    return DrawString(text, count, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT count, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds) const
{
    if (Bad(text) || Bad(font) || Bad(bounds))
        return lastStatus = InvalidParameter;
    // QFontMetricsF needs Qt's GUI application to exist, so this comes before the metrics are
    // created.
    win::EnsureGui();
    QFontMetricsF m(MakeFont(*font, textHint));
    int flags = TextFlags(format);
    QRectF r = Q(layout);
    // The same handling as in DrawString, and the two must change together, or the measured box
    // would no longer match the drawn text.
    if (layout.Width <= 0 || layout.Height <= 0)
    {
        flags &= ~Qt::TextWordWrap;
        r = QRectF(layout.X, layout.Y, 100000, 100000);
        flags = (flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) | Qt::AlignLeft |
                Qt::AlignTop;
    }
    QString s = TextOf(text, count);
    QRectF b = m.boundingRect(r, flags, s);
    if (format && (format->flags & StringFormatFlagsMeasureTrailingSpaces))
    {
        // Trailing spaces count: their advance widens the box.
        int trailing = 0;
        // Counts the spaces at the end of the string; for "ab" followed by two spaces it stops at
        // 2. The size test ends the loop for a text made of nothing but spaces, and for an empty
        // one.
        while (trailing < s.size() && s[s.size() - 1 - trailing] == u' ')
            ++trailing;
        b.setWidth(b.width() + m.horizontalAdvance(QString(trailing, u' ')));
    }
    *bounds = RectF(static_cast<REAL>(b.x()), static_cast<REAL>(b.y()), static_cast<REAL>(b.width()),
                    static_cast<REAL>(b.height()));
    return lastStatus = Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT count, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const
{
    return MeasureString(text, count, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

// Draws at one unit per image pixel. On a DC with a scaling transform the picture is therefore
// scaled as well.
Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    if (Bad(image) || image->pixels->image.isNull())
        return lastStatus = InvalidParameter;
    return DrawImage(image, x, y, image->pixels->image.width(), image->pixels->image.height());
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    if (Bad(image) || image->pixels->image.isNull())
        return lastStatus = InvalidParameter;
    // QImage shares its data until one side is written. When source and target are the same image,
    // painting makes the target detach, and the source keeps the pixels from before the call.
    const QImage source = image->pixels->image; // a shared copy, so an image may draw on itself
    // The image is stretched to the given size. Paint turns on smooth scaling for the AntiAlias
    // and HighQuality smoothing modes; otherwise Qt picks the nearest pixel.
    return GraphicsAccess::Paint(*this, [&](QPainter& p) { p.drawImage(QRectF(x, y, width, height), source); });
}

// There is nothing to set up, so the token is a fixed non-zero value and the startup input is
// ignored. A null token pointer is accepted.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*)
{
    if (token)
        *token = 1;
    return Ok;
}

// Has nothing to release, since startup acquires nothing.
void GdiplusShutdown(ULONG_PTR) {}
} // namespace Gdiplus
