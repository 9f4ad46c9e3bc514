// Inside GDI: the object table, surfaces, device contexts and the helpers
// that turn GDI state into QPainter state.
#pragma once

#include "WindowSystem.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win
{

// Pixels a DC draws into. The memory is either a QImage of our own (window
// backing, compatible bitmaps) or DIB bits in Windows layout. 32- and 24-bit
// top-down DIBs are painted in place; other layouts are decoded into a shadow
// image for the area an operation touches and encoded back afterwards.
class Surface
{
public:
    // What new DIB memory holds.
    enum class Fill
    {
        Zero,      // zero, as a new DIB section's bits are
        Overwrite, // whatever it held: the caller writes it all at once
    };
    // An image of our own (RGB32, opaque black; with Fill::Overwrite
    // whatever its memory held, for a caller that paints all of it).
    Surface(int width, int height, Fill fill = Fill::Zero);
    // DIB memory (owned) in the layout of `header`; `palette` for <= 8 bits.
    Surface(const BITMAPINFOHEADER& header, const std::vector<RGBQUAD>& palette, Fill fill = Fill::Zero);
    // An image of our own made of `pixels` (32-bit values, as Read gives
    // them), taken over without a copy where it has 32 bits a pixel.
    explicit Surface(QImage pixels);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    int Bits() const { return bits; }
    bool IsDib() const { return dib; }
    bool TopDown() const { return topDown; }
    BYTE* Memory() { return memory; }
    int Stride() const { return stride; }
    const std::vector<RGBQUAD>& Palette() const { return palette; }
    std::vector<RGBQUAD>& Palette() { return palette; }
    QRect Bounds() const { return QRect(0, 0, width, height); }
    bool monoDdb = false; // a monochrome device bitmap: blits map it through text/background colours

    // A paintable image in top-down orientation holding `area` up to date.
    QImage& Begin(const QRect& area);
    // Writes the touched area back to the DIB memory (when painted through a shadow).
    void End(const QRect& touched);
    // A copy of an area as raw 32-bit values (0xAARRGGBB; alpha as stored for
    // 32-bit DIBs, 0xFF otherwise).
    QImage Read(const QRect& area) const;
    // Writes raw 32-bit values (as Read gives them) to an area.
    void Write(const QPoint& at, const QImage& pixels, const QRegion& clip);
    // Writes one raw 32-bit value over a region: what Write of an image
    // holding only that value gives, without making the image.
    void FillValue(const QRegion& clip, DWORD value);
    // Line y (top-down) as stored, where the surface holds 32 bits a pixel
    // (alpha as stored); null for the other depths, which Read converts.
    const DWORD* Line32(int y) const
    {
        return bits == 32 ? reinterpret_cast<const DWORD*>(memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride)
                          : nullptr;
    }
    // Whether painting leaves the alpha byte alone (32-bit DIBs) or forces it opaque.
    bool KeepsAlpha() const { return dib && bits == 32; }

private:
    DWORD ReadPixel(int x, int y) const;
    void WritePixel(int x, int y, DWORD argb);
    BYTE NearestIndex(DWORD rgb) const;
    bool Direct() const { return !dib || ((bits == 32 || bits == 24) && topDown); }

    int width = 0;
    int height = 0;
    int bits = 32;
    bool dib = false;
    bool topDown = true;
    int stride = 0;
    std::vector<RGBQUAD> palette;
    // DIB memory: a block of the pixel-block pool (Surface.cpp), given back
    // to it with the surface.
    struct PixelBlockRelease
    {
        std::size_t bytes;
        void operator()(BYTE* block) const;
    };
    std::unique_ptr<BYTE, PixelBlockRelease> owned;
    BYTE* memory = nullptr;
    QImage image;  // direct view or own image
    QImage shadow; // for the other layouts
};

enum class GdiKind
{
    Pen,
    Brush,
    Font,
    Bitmap,
    Region,
    Dc,
    Icon,
    Palette
};

struct GdiObject
{
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
    int selected = 0;          // DCs holding it
    bool deletePending = false;
};

struct Pen : GdiObject
{
    Pen() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
    bool dcPen = false;
    bool geometric = false; // ExtCreatePen's PS_GEOMETRIC: caps and joins from `style`
};

struct Brush : GdiObject
{
    Brush() : GdiObject(GdiKind::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern; // BS_PATTERN / BS_DIBPATTERNPT: raw pixels
    bool monoPattern = false;
    bool dcBrush = false;
};

struct Font : GdiObject
{
    Font() : GdiObject(GdiKind::Font) {}
    LOGFONTW lf{};
    QFont qfont;
    // This font among all made in the process, never reused: what DrawTextW
    // keeps its lines by.
    const std::uint64_t serial = NextSerial();

private:
    static std::uint64_t NextSerial()
    {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
};

struct Bitmap : GdiObject
{
    Bitmap() : GdiObject(GdiKind::Bitmap) {}
    std::shared_ptr<Surface> surface;
};

struct Region : GdiObject
{
    Region() : GdiObject(GdiKind::Region) {}
    QRegion rgn;
};

struct Icon : GdiObject
{
    Icon() : GdiObject(GdiKind::Icon) {}
    QImage color; // raw 32-bit values, empty for a monochrome icon
    QImage mask;  // raw: 0xFFFFFFFF for 1 bits, 0xFF000000 for 0 bits; twice the height when there is no colour
    bool alpha = false;
    bool isIcon = true;
    POINT hotspot{0, 0};
    int Width() const { return mask.width(); }
    int Height() const { return color.isNull() ? mask.height() / 2 : mask.height(); }
};

// An icon's picture with straight alpha (ARGB32).
QImage IconPicture(HICON icon);

struct DcState
{
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    std::optional<QRegion> clip; // device coordinates
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    POINT vpOrg{0, 0};
    POINT winOrg{0, 0};
    SIZE vpExt{1, 1};
    SIZE winExt{1, 1};
    POINT brushOrg{0, 0};
    POINT cur{0, 0};
    COLORREF dcBrush = RGB(255, 255, 255);
    COLORREF dcPen = RGB(0, 0, 0);
    int charExtra = 0;
    int breakExtra = 0; // SetTextJustification
    int breakCount = 0;
    // Colour management (src/ColorMatch.cpp).
    HCOLORSPACE colorSpace = nullptr; // null: the stock sRGB space
    std::u16string icmProfile;        // empty: the default output profile
    std::u16string proofProfile;      // set by ColorMatchToTarget; empty: no proofing
    bool icm = false;
};

// The colour transform a DC last used for its DIBs, kept while its inputs stay.
struct DcColorTransform
{
    std::u16string key;
    HANDLE transform = nullptr; // HTRANSFORM of Platform/icm
    ~DcColorTransform();
};

struct PrintJob;

struct Dc : GdiObject
{
    Dc() : GdiObject(GdiKind::Dc) {}
    enum class Type
    {
        Memory,
        Window,
        Info,
        Printer
    } type = Type::Memory;
    DcState s;
    std::vector<DcState> saved;
    HWND hwnd = nullptr;
    bool paint = false; // handed out by BeginPaint
    QPoint origin;      // device (0, 0) in surface pixels
    std::optional<QRegion> visible; // device coordinates; none: the whole surface
    std::shared_ptr<Surface> surface;
    std::shared_ptr<DcColorTransform> colorTransform;
    std::shared_ptr<PrintJob> job; // a printer's page and document (src/Printing.cpp)
    bool IsMono() const { return surface && surface->Bits() == 1; }
};

// ---- table -------------------------------------------------------------------------
HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindGdiObject(const void* handle);
template <class T> std::shared_ptr<T> FindGdi(const void* handle, GdiKind kind)
{
    auto o = FindGdiObject(handle);
    return o && o->kind == kind ? std::static_pointer_cast<T>(o) : nullptr;
}
std::shared_ptr<Dc> FindDc(HDC hdc);
void RemoveGdiObject(const void* handle);
// An icon (or cursor) of raw 32-bit pixels with straight alpha; the mask
// marks the pixels with no alpha as transparent.
HICON IconFromImage(const QImage& img, bool isIcon, POINT hotspot);
HDC MakeWindowDc(const WindowPtr& w, bool wholeWindow, const std::optional<QRegion>& visible);
void ReleaseWindowDc(HDC hdc);

// Transforms pixels (32-bit, blue green red x) about to be drawn as a DIB on
// the DC when its ICM is on; leaves them as they are otherwise or when no
// transform can be made.
void MatchDibColors(Dc& dc, QImage& pixels);

// ---- painting helpers ----------------------------------------------------------------
// Logical to device (and back) for one DC.
QTransform LogicalToDevice(const Dc& dc);
QPoint ToDevice(const Dc& dc, int x, int y);
QRect ToDeviceRect(const Dc& dc, int left, int top, int right, int bottom);
// The clip of a DC in device coordinates: visible area, clip region and surface.
QRegion EffectiveClip(const Dc& dc);
COLORREF ColorOfBrush(const Dc& dc, const Brush& b);
COLORREF ColorOfPen(const Dc& dc, const Pen& p);
// Nearest colour a DC's surface can hold (black or white on monochrome).
COLORREF DeviceColor(const Dc& dc, COLORREF c);
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline DWORD ToArgb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF FromArgb(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

// A QPainter on a DC's surface set up with its transform and clip, for one
// drawing call. `bounds` (device coordinates, optional) limits the work.
class DcPainter
{
public:
    DcPainter(Dc& dc, const QRect& bounds = QRect());
    ~DcPainter();
    QPainter& operator*() { return painter; }
    QPainter* operator->() { return &painter; }
    bool Ok() const { return ok; }
    // Pen, brush and composition mode as the DC's state says.
    void UsePen();
    void UseBrush();
    void NoPen() { painter.setPen(Qt::NoPen); }
    void NoBrush() { painter.setBrush(Qt::NoBrush); }
    void UseRop2();

private:
    Dc& dc;
    QPainter painter;
    QRect area;
    bool ok = false;
};

// The brush of a DC as a QBrush (pattern aligned to the brush origin in device space).
QBrush MakeQBrush(const Dc& dc, const Brush& b, const QTransform& deviceToLogical);
// One pattern pixel of a brush at a device position (raw 0xAARRGGBB).
DWORD BrushPixel(const Dc& dc, const Brush& b, int x, int y);

// Pixel-level raster operation over a device rectangle of `dst`; `src` pixels
// (raw, already mapped to the destination's colours) start at srcOrigin.
// `brush` null: the DC's. With a mask (raw, non-zero RGB = 1), `backRop`
// applies where the mask is 0.
void RasterOp(Dc& dst, const QRect& deviceRect, const QImage* src, QPoint srcOrigin, DWORD rop, const Brush* brush,
              const QImage* mask = nullptr, DWORD backRop = 0);
// Raw source pixels scaled to a size (nearest pixel; smooth for HALFTONE), mirrored for negative sizes.
QImage StretchPixels(const QImage& src, int width, int height, bool smooth);
// Source pixels of a DC area, converted for a destination (mono <-> colour rules).
QImage SourcePixels(const Dc& src, const QRect& deviceRect, const Dc& dst);
void Touch(Dc& dc, const QRect& deviceRect);

QFont MakeQFont(const LOGFONTW& lf);
std::shared_ptr<Font> CurrentFont(const Dc& dc);
HBRUSH SysColorBrush(int index);
// A logical region of a DC in device coordinates; the region object's own data.
QRegion RegionOf(HDC hdc, HRGN region);
QRegion* RegionData(HRGN region);


// ---- printers (src/Printing.cpp, src/Printers.cpp) --------------------------------------
// Whether a name is in the printer list.
bool IsKnownPrinter(const std::u16string& name);
// A printer's page and document on the paper, orientation and copies of
// `settings` (a DEVMODEW, or null for the printer's defaults); null for an
// unknown printer.
std::shared_ptr<PrintJob> MakePrintJob(const std::u16string& printer, const void* settings);
// The surface a printer DC draws the current page on.
std::shared_ptr<Surface> PrintJobPage(const PrintJob& job);
// GetDeviceCaps of a printer DC.
int PrinterDeviceCaps(const Dc& dc, int index);
// Whether the printer of that name takes JPEG files as they are.
bool PrinterTakesJpeg(const std::u16string& name);
// The printer's RASTERCAPS: a test printer's own, else `printSystems`.
int PrinterRasterCaps(const std::u16string& name, int printSystems);
// StretchDIBits of a BI_JPEG header: drawn on a printer that takes JPEG
// files (the bytes noted for tests), else GDI_ERROR.
int StretchJpegOnPrinter(HDC hdc, int x, int y, int cx, int cy, int xs, int ys, int cxs, int cys, const void* bits,
                         const BITMAPINFO* info, DWORD rop);

} // namespace win
