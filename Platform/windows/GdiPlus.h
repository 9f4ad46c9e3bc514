// A small GDI+-shaped drawing layer: graphics on a device context or on a
// 32-bit ARGB bitmap, with smoothing, solid and linear-gradient brushes with
// alpha, pens, rectangles, ellipses, polygons, lines, paths (rounded shapes
// from arcs and lines) and text.
//
// Colours are 32-bit ARGB (alpha in the top byte), not COLORREF. Drawing on a
// DC goes through the DC's own transform and clip; drawing with alpha blends
// over what is there. Pixel centres lie half a pixel inside integer
// coordinates, so an aliased FillRectangle(0, 0, 10, 10) covers pixels 0..9
// and an aliased one-pixel DrawRectangle(0, 0, 10, 10) pixels 0..10.
//
//     Gdiplus::Graphics g(hdc);
//     g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
//     Gdiplus::LinearGradientBrush face(Gdiplus::Rect(0, 0, 80, 24), Gdiplus::Color(255, 240, 240, 240),
//                                       Gdiplus::Color(255, 200, 200, 200), Gdiplus::LinearGradientModeVertical);
//     g.FillRectangle(&face, 0, 0, 80, 24);
#pragma once

#include "Platform/windows/Gdi.h"

#include <memory>
#include <vector>

namespace Gdiplus
{
using ARGB = DWORD;
using REAL = float;
using INT = int;

enum Status
{
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
};

enum SmoothingMode
{
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum TextRenderingHint
{
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum LinearGradientMode
{
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

enum WrapMode
{
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};

enum FillMode
{
    FillModeAlternate = 0,
    FillModeWinding = 1,
};

enum LineJoin
{
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
    LineJoinMiterClipped = 3,
};

enum Unit
{
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
};

enum FontStyle
{
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum StringAlignment
{
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum HotkeyPrefix
{
    HotkeyPrefixNone = 0,
    HotkeyPrefixShow = 1,
    HotkeyPrefixHide = 2,
};

enum StringFormatFlags
{
    StringFormatFlagsNoWrap = 0x00001000,
    StringFormatFlagsMeasureTrailingSpaces = 0x00000800,
    StringFormatFlagsNoClip = 0x00004000,
    StringFormatFlagsLineLimit = 0x00002000,
};

using PixelFormat = INT;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

class Color
{
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB value) : argb(value) {}
    BYTE GetA() const { return static_cast<BYTE>(argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(argb); }
    BYTE GetAlpha() const { return GetA(); }
    ARGB GetValue() const { return argb; }
    void SetValue(ARGB value) { argb = value; }
    // An opaque colour from a COLORREF (0x00BBGGRR).
    void SetFromCOLORREF(COLORREF c) { argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB argb = 0xFF000000u;
};

struct Point
{
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
    INT X = 0;
    INT Y = 0;
};

struct PointF
{
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    REAL X = 0;
    REAL Y = 0;
};

struct SizeF
{
    SizeF() = default;
    SizeF(REAL w, REAL h) : Width(w), Height(h) {}
    REAL Width = 0;
    REAL Height = 0;
};

struct Rect
{
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    void Inflate(INT dx, INT dy)
    {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

struct RectF
{
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};

// ---- brushes and pens ----------------------------------------------------------------------------
class Brush
{
public:
    virtual ~Brush() = default;
    Status GetLastStatus() const { return lastStatus; }

    // What the drawing code reads.
    enum class Kind
    {
        Solid,
        Linear
    };
    Kind kind = Kind::Solid;
    ARGB colors[2] = {0xFF000000u, 0xFF000000u};
    PointF from, to; // the gradient's line: first colour at `from`, second at `to`
    WrapMode wrap = WrapModeTile;

protected:
    Brush() = default;
    Status lastStatus = Ok;
};

class SolidBrush : public Brush
{
public:
    explicit SolidBrush(const Color& color) { colors[0] = colors[1] = color.GetValue(); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
};

// The first colour at the start edge of the rectangle (left for horizontal,
// top for vertical) and the second at the opposite edge; or from point to point.
class LinearGradientBrush : public Brush
{
public:
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2);
    Status SetWrapMode(WrapMode mode);
    Status GetLinearColors(Color* out) const;
};

class Pen
{
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : color(color.GetValue()), width(width) {}
    Status SetColor(const Color& c)
    {
        color = c.GetValue();
        return Ok;
    }
    Status SetWidth(REAL w)
    {
        width = w;
        return Ok;
    }
    Status SetLineJoin(LineJoin join)
    {
        lineJoin = join;
        return Ok;
    }
    REAL GetWidth() const { return width; }
    Status GetLastStatus() const { return Ok; }

    ARGB color;
    REAL width;
    LineJoin lineJoin = LineJoinMiter;
};

// ---- paths ----------------------------------------------------------------------------------------
// Figures of lines, arcs, Béziers, rectangles and ellipses, kept as drawing
// steps and replayed when filled or drawn.
class GraphicsPath
{
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate) : fillMode(mode) {}
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2)
    {
        return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
    }
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    // An elliptical arc of the rectangle, angles in degrees clockwise from the x axis.
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
    {
        return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                      static_cast<REAL>(height), startAngle, sweepAngle);
    }
    Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddEllipse(const RectF& rect);
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status Reset();
    Status SetFillMode(FillMode mode)
    {
        fillMode = mode;
        return Ok;
    }
    FillMode GetFillMode() const { return fillMode; }
    // The smallest rectangle holding every point of the path.
    Status GetBounds(RectF* bounds) const;

    // The recorded steps (the drawing code reads them).
    struct Step
    {
        enum class Kind
        {
            Line,
            Arc,
            Bezier,
            Rectangle,
            Ellipse,
            Start,
            Close
        } kind;
        REAL v[8];
    };
    std::vector<Step> steps;
    FillMode fillMode;
};

// ---- text -------------------------------------------------------------------------------------------
class Font
{
public:
    // The font selected into the DC.
    explicit Font(HDC hdc);
    Font(HDC hdc, HFONT font);
    Font(HDC hdc, const LOGFONTW* logfont);
    // A face by name ("Tahoma" and the other usual faces map as GDI maps them).
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Status GetLastStatus() const { return status; }
    Status GetLogFontW(const class Graphics* g, LOGFONTW* out) const;
    // The size in pixels of an em.
    REAL GetPixelSize() const;

    LOGFONTW logfont{};
    Status status = Ok;
};

class StringFormat
{
public:
    explicit StringFormat(INT flags = 0) : flags(flags) {}
    Status SetAlignment(StringAlignment a)
    {
        alignment = a;
        return Ok;
    }
    Status SetLineAlignment(StringAlignment a)
    {
        lineAlignment = a;
        return Ok;
    }
    Status SetHotkeyPrefix(HotkeyPrefix p)
    {
        hotkeyPrefix = p;
        return Ok;
    }
    Status SetFormatFlags(INT f)
    {
        flags = f;
        return Ok;
    }
    StringAlignment GetAlignment() const { return alignment; }
    INT flags;
    StringAlignment alignment = StringAlignmentNear;
    StringAlignment lineAlignment = StringAlignmentNear;
    HotkeyPrefix hotkeyPrefix = HotkeyPrefixNone;
};

// ---- images ---------------------------------------------------------------------------------------
class Image
{
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    UINT GetWidth() const;
    UINT GetHeight() const;
    Status GetLastStatus() const { return status; }

    struct Pixels;
    std::unique_ptr<Pixels> pixels; // the layer's own pixel store

protected:
    Image();
    Status status = Ok;
};

// A 32-bit ARGB bitmap in memory, fully transparent when made.
class Bitmap : public Image
{
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // A copy of a GDI bitmap's pixels (opaque unless it is a 32-bit DIB section).
    Bitmap(HBITMAP bitmap, HPALETTE palette);
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    // A new 32-bit DIB section with the pixels blended over `background`.
    Status GetHBITMAP(const Color& background, HBITMAP* out) const;
};

// ---- graphics -------------------------------------------------------------------------------------
class Graphics
{
public:
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    Status GetLastStatus() const { return lastStatus; }

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return smoothing; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return textHint; }
    // Drawing is limited to the rectangle until ResetClip.
    Status SetClip(const Rect& rect);
    Status SetClip(const RectF& rect);
    Status ResetClip();
    Status TranslateTransform(REAL dx, REAL dy);
    Status ResetTransform();

    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const Point& p1, const Point& p2);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // count -1: the text is NUL-terminated.
    Status DrawString(const WCHAR* text, INT count, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const WCHAR* text, INT count, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* text, INT count, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    Status MeasureString(const WCHAR* text, INT count, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds) const;
    Status MeasureString(const WCHAR* text, INT count, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* bounds) const;
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, const Rect& rect) { return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height); }

    struct Target;

private:
    std::unique_ptr<Target> target;
    SmoothingMode smoothing = SmoothingModeDefault;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    bool clipped = false;
    RectF clip;
    PointF translation;
    mutable Status lastStatus = Ok;
    friend struct GraphicsAccess;
};

// Start-up and shut-down of the library (nothing to do here; kept for callers).
struct GdiplusStartupInput
{
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);
} // namespace Gdiplus
