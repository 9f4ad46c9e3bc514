// The draw manager: fills, frames, lines and images with effects.

#include "Common/ui/PPDrawManager.h"

#include "Common/ui/ShadeTexture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Bands per gradient. Shifting by kBandShift divides by this number, so the two must change
// together: 1 << 6 is 64.
constexpr int kBands = 64;
constexpr int kBandShift = 6;
constexpr double kDarker = 0.75;
constexpr double kLighter = 0.25;
constexpr DWORD kAlphaMask = 0xFF000000u;
constexpr DWORD kColourMask = 0x00FFFFFFu;
constexpr COLORREF kWhite = RGB(255, 255, 255);

BYTE Red(DWORD p) { return static_cast<BYTE>(p >> 16); }
BYTE Green(DWORD p) { return static_cast<BYTE>(p >> 8); }
BYTE Blue(DWORD p) { return static_cast<BYTE>(p); }
DWORD Pixel(int r, int g, int b)
{
    return (static_cast<DWORD>(std::clamp(r, 0, 255)) << 16) | (static_cast<DWORD>(std::clamp(g, 0, 255)) << 8) |
           static_cast<DWORD>(std::clamp(b, 0, 255));
}
// A COLORREF in the pixel layout, alpha 0.
DWORD PixelOf(COLORREF c) { return Pixel(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// A 32-bit top-down DIB section selected into a memory DC.
class Pixels32
{
public:
    // A failure at any step leaves bits null, which Ok reports, and w and h at 0. The negative
    // height makes the rows run top-down, so At(0, 0) is the top left pixel.
    Pixels32(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return;
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* memory = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
        if (!bitmap)
            return;
        dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return;
        old = SelectObject(dc, bitmap);
        bits = static_cast<DWORD*>(memory);
        w = width;
        h = height;
    }
    // The bitmap has to be deselected before it can be deleted. It is deleted even if the DC could
    // not be created.
    ~Pixels32()
    {
        if (dc)
        {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    Pixels32(const Pixels32&) = delete;
    Pixels32& operator=(const Pixels32&) = delete;

    bool Ok() const { return bits != nullptr; }
    std::size_t Count() const { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }
    DWORD& At(int x, int y) { return bits[static_cast<std::size_t>(y) * w + x]; }
    // The bitmap, no longer selected and no longer owned.
    HBITMAP Release()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        dc = nullptr;
        // Clearing dc and bitmap leaves the destructor nothing to free. Ok is false from here on,
        // and the caller has to delete the bitmap.
        bits = nullptr;
        return std::exchange(bitmap, nullptr);
    }
    void Fill(DWORD value) { std::fill(bits, bits + Count(), value); }
    void CopyFrom(HDC src, int x, int y) { BitBlt(dc, 0, 0, w, h, src, x, y, SRCCOPY); }
    void CopyTo(HDC dst, int x, int y) { BitBlt(dst, x, y, w, h, dc, 0, 0, SRCCOPY); }

    int w = 0, h = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
};

// A bitmap selected into a memory DC for a scope.
class Selected
{
public:
    // Owns the DC but not the bitmap. A bitmap can be selected into only one DC at a time, so an
    // instance should end before the bitmap is needed elsewhere.
    explicit Selected(HBITMAP bitmap) : dc(CreateCompatibleDC(nullptr)) { old = dc ? SelectObject(dc, bitmap) : nullptr; }
    ~Selected()
    {
        if (dc)
        {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    HDC dc;

private:
    HGDIOBJ old;
};

// Only a 32-bit DIB section carries alpha; other bitmaps read as alpha 0.
bool CarriesAlpha(HBITMAP bitmap)
{
    BITMAP info{};
    // bmBits is set only for a DIB section; a device-dependent bitmap has none, whatever its
    // depth.
    return GetObjectW(bitmap, sizeof(info), &info) && info.bmBitsPixel == 32 && info.bmBits;
}

// The bitmap's area at (x, y) into `out`, alpha as the bitmap carries it.
void CopyBitmapArea(HBITMAP bitmap, int x, int y, Pixels32& out)
{
    {
        Selected source(bitmap);
        out.CopyFrom(source.dc, x, y);
    }
    // The top byte of other bitmaps is no alpha, and clearing it keeps MakeEffectBitmap from
    // taking it for one.
    if (!CarriesAlpha(bitmap))
        for (std::size_t i = 0; i < out.Count(); ++i)
            out.bits[i] &= kColourMask;
}

// An odd box has a centre pixel with equal reach on both sides: 4 becomes 5, and 5 stays 5.
int OddUp(int n) { return n % 2 == 0 ? n + 1 : n; }

int PenStyle(int kind)
{
    switch (kind)
    {
    case CPPDrawManager::kPenDash: return PS_DASH;
    case CPPDrawManager::kPenDot: return PS_DOT;
    case CPPDrawManager::kPenDashDot: return PS_DASHDOT;
    case CPPDrawManager::kPenDashDotDot: return PS_DASHDOTDOT;
    // kPenDouble lands here too: it is a solid pen that the drawing methods use twice. CreatePen
    // draws dashes only at width 1; wider pens come out solid.
    default: return PS_SOLID;
    }
}

// A pen selected for a scope.
class PenIn
{
public:
    PenIn(HDC dc, int kind, int width, COLORREF colour)
        : m_dc(dc), m_pen(CreatePen(PenStyle(kind), width, colour)), m_old(SelectObject(dc, m_pen))
    {
    }
    ~PenIn()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_pen);
    }
    PenIn(const PenIn&) = delete;
    PenIn& operator=(const PenIn&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_old;
};

void Polyline3(HDC dc, POINT a, POINT b, POINT c)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    LineTo(dc, c.x, c.y);
}
} // namespace

CPPDrawManager::CPPDrawManager() = default;
CPPDrawManager::~CPPDrawManager() = default;

// ---- pixels -----------------------------------------------------------------------------------

DWORD CPPDrawManager::PixelGrey(DWORD p)
{
    // Weighted by perceived brightness: (200, 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, cut to 124
    // for all three channels.
    const int v = static_cast<int>(0.299 * Red(p) + 0.587 * Green(p) + 0.114 * Blue(p));
    return Pixel(v, v, v);
}

DWORD CPPDrawManager::PixelInvert(DWORD p) { return Pixel(255 - Red(p), 255 - Green(p), 255 - Blue(p)); }

DWORD CPPDrawManager::PixelScale(DWORD p, double f)
{
    // A negative factor, or one of 1 or more, leaves the colour as it is; 0 is accepted and gives
    // black. Alpha is dropped either way.
    if (f < 0 || f >= 1)
        return p & kColourMask;
    return Pixel(static_cast<int>(Red(p) * f), static_cast<int>(Green(p) * f), static_cast<int>(Blue(p) * f));
}

DWORD CPPDrawManager::PixelBrighten(DWORD p, double f)
{
    // Brightening multiplies, so with 0.25 a channel of 200 becomes 250, one of 240 would be 300
    // and is clamped to 255, and black stays black.
    if (f <= 0 || f > 1)
        return p & kColourMask;
    return Pixel(static_cast<int>(Red(p) * (1 + f)), static_cast<int>(Green(p) * (1 + f)),
                 static_cast<int>(Blue(p) * (1 + f)));
}

DWORD CPPDrawManager::PixelMix(DWORD a, double wa, DWORD b, double wb)
{
    return Pixel(static_cast<int>(Red(a) * wa + Red(b) * wb), static_cast<int>(Green(a) * wa + Green(b) * wb),
                 static_cast<int>(Blue(a) * wa + Blue(b) * wb));
}

// ---- fills ------------------------------------------------------------------------------------

void CPPDrawManager::FillGradientBands(HDC hdc, const RECT& rect, COLORREF start, COLORREF end, bool horizontal)
{
    const int length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    for (int i = 0; i < kBands; ++i)
    {
        // Band 0 has exactly the start colour, while the last one stops a step short of the end
        // colour: going from 0 to 255, band 63 gives 255 * 63 / 64, cut to 251.
        const auto channel = [&](BYTE s, BYTE e) { return (s * (kBands - i) + e * i) >> kBandShift; };
        const COLORREF colour = RGB(channel(GetRValue(start), GetRValue(end)), channel(GetGValue(start), GetGValue(end)),
                                    channel(GetBValue(start), GetBValue(end)));
        // Each band ends where the next begins, so there are no gaps or overlaps. At length 100
        // the first bands are 0 to 1 and 1 to 3, and the last ends at 100. Below 64 pixels some
        // bands are empty and are skipped.
        const int from = (i * length) >> kBandShift;
        const int to = ((i + 1) * length) >> kBandShift;
        if (to - from < 1)
            continue;
        RECT band = rect;
        if (horizontal)
        {
            band.left = rect.left + from;
            band.right = rect.left + to;
        }
        else
        {
            band.top = rect.top + from;
            band.bottom = rect.top + to;
        }
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(hdc, &band, brush);
        DeleteObject(brush);
    }
}

void CPPDrawManager::FillTexture(int width, int height, int kind, BYTE granularity, BYTE colouring, COLORREF begin,
                                 COLORREF middle, COLORREF end)
{
    if (width < 1 || height < 1 || !m_dib.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 8))
        return;
    // Entry 0 the end colour, 128 the middle, 255 the begin colour.
    SetShadePalette(m_dib, end, middle, begin, colouring, begin);
    // The texture kinds must stay consecutive from kFillNoise on, in the order of the pattern
    // numbers PaintShadePattern takes.
    PaintShadePattern(m_dib, kind - kFillNoise, granularity);
}

void CPPDrawManager::FillArea(HDC hdc, int kind, const RECT& rect, COLORREF begin, COLORREF middle, COLORREF end,
                              BYTE granularity, BYTE colouring)
{
    // Both halves use the same middle coordinate, so they meet without a gap; 0 to 101 splits into
    // 50 and 51 pixels.
    const int midX = rect.left + (rect.right - rect.left) / 2;
    const int midY = rect.top + (rect.bottom - rect.top) / 2;
    RECT first = rect, second = rect;
    switch (kind)
    {
    case kFillHGradient: FillGradientBands(hdc, rect, begin, end, true); break;
    case kFillVGradient: FillGradientBands(hdc, rect, begin, end, false); break;
    // The centred kinds run begin, end, begin and ignore the middle colour; the three-colour kinds
    // run begin, middle, end. Each half is a gradient of its own with up to 64 bands.
    case kFillHCGradient:
    case kFill3HGradient:
        first.right = midX;
        second.left = midX;
        FillGradientBands(hdc, first, begin, kind == kFillHCGradient ? end : middle, true);
        FillGradientBands(hdc, second, kind == kFillHCGradient ? end : middle, kind == kFillHCGradient ? begin : end,
                          true);
        break;
    case kFillVCGradient:
    case kFill3VGradient:
        first.bottom = midY;
        second.top = midY;
        FillGradientBands(hdc, first, begin, kind == kFillVCGradient ? end : middle, false);
        FillGradientBands(hdc, second, kind == kFillVCGradient ? end : middle, kind == kFillVCGradient ? begin : end,
                          false);
        break;
    case kFillNoise:
    case kFillDiagShade:
    case kFillHShade:
    case kFillVShade:
    case kFillHBump:
    case kFillVBump:
    case kFillSoftBump:
    case kFillHardBump:
    case kFillMetal:
    {
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width < 1 || height < 1)
            return;
        FillTexture(width, height, kind, granularity, colouring, begin, middle, end);
        m_dib.Draw(hdc, static_cast<DWORD>(rect.left), static_cast<DWORD>(rect.top));
        break;
    }
    default:
    {
        HBRUSH brush = CreateSolidBrush(begin);
        FillRect(hdc, &rect, brush);
        DeleteObject(brush);
    }
    }
}

// ---- frames and lines -------------------------------------------------------------------------

void CPPDrawManager::DrawFrame(HDC hdc, int left, int top, int right, int bottom, COLORREF first, COLORREF second,
                               int penKind, int width)
{
    if (penKind == kPenNull || width < 1)
        return;
    // GDI centres a pen on its line, so the lines move in by half the width to keep thick strokes
    // inside. For width 4 that is 2.
    const int b = width / 2;
    const int x = left + b, y = top + b, r = right - b, y2 = bottom - b;
    // The inner frame of a double pen lies two widths further in, which leaves a gap of one pen
    // width.
    const int c = 2 * width;
    const bool twice = penKind == kPenDouble;
    {
        PenIn pen(hdc, penKind, width, first);
        Polyline3(hdc, POINT{x, y2}, POINT{x, y}, POINT{r, y});
        if (twice)
            Polyline3(hdc, POINT{x + c, y2 - c}, POINT{x + c, y + c}, POINT{r - c, y + c});
        // The first colour has drawn left and top; with equal colours the same pen goes on to
        // right and bottom. Otherwise the block ends first, which restores the DC before the
        // second pen is selected.
        if (first == second)
        {
            Polyline3(hdc, POINT{r, y}, POINT{r, y2}, POINT{x, y2});
            if (twice)
                Polyline3(hdc, POINT{r - c, y + c}, POINT{r - c, y2 - c}, POINT{x + c, y2 - c});
            return;
        }
    }
    PenIn pen(hdc, penKind, width, second);
    Polyline3(hdc, POINT{r, y}, POINT{r, y2}, POINT{x, y2});
    if (twice)
        Polyline3(hdc, POINT{r - c, y + c}, POINT{r - c, y2 - c}, POINT{x + c, y2 - c});
}

void CPPDrawManager::DrawFrame(HDC hdc, const RECT& rect, COLORREF first, COLORREF second, int penKind, int width)
{
    DrawFrame(hdc, rect.left, rect.top, rect.right, rect.bottom, first, second, penKind, width);
}

void CPPDrawManager::DrawStyledLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour, int penKind, int width)
{
    if (penKind == kPenNull || width < 1)
        return;
    PenIn pen(hdc, penKind, width, colour);
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
    if (penKind != kPenDouble)
        return;
    // A horizontal line is doubled below, a vertical one to the right, and a slanted one is
    // shifted both ways.
    const int c = 2 * width;
    const int down = x1 != x2 ? c : 0;  // not vertical: moved down
    const int right = y1 != y2 ? c : 0; // not horizontal: moved right
    MoveToEx(hdc, x1 + right, y1 + down, nullptr);
    LineTo(hdc, x2 + right, y2 + down);
}

void CPPDrawManager::TileBitmap(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                int tileWidth, int tileHeight)
{
    // A tile size of 0 would keep the loops below from advancing. Tiles at the right and bottom
    // edges are cut: width 25 with tiles of 10 gives 10, 10 and 5.
    if (tileWidth < 1 || tileHeight < 1)
        return;
    for (int cx = 0; cx < width; cx += tileWidth)
        for (int cy = 0; cy < height; cy += tileHeight)
            BitBlt(dst, x + cx, y + cy, std::min(tileWidth, width - cx), std::min(tileHeight, height - cy), src, srcX,
                   srcY, SRCCOPY);
}

// ---- icons and bitmaps ------------------------------------------------------------------------

void CPPDrawManager::GetIconSize(HICON icon, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE{0, 0};
    ICONINFO info{};
    // An icon's hotspot is its centre, so doubling it gives the size: 16 gives 32. This does not
    // hold for a cursor with its hotspot elsewhere. GetIconInfo hands out new bitmaps, which have
    // to be deleted below.
    if (!icon || !GetIconInfo(icon, &info))
        return;
    *size = SIZE{static_cast<LONG>(info.xHotspot * 2), static_cast<LONG>(info.yHotspot * 2)};
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
}

void CPPDrawManager::GetBitmapSize(HBITMAP bitmap, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE{0, 0};
    BITMAP info{};
    if (bitmap && GetObjectW(bitmap, sizeof(info), &info))
        *size = SIZE{info.bmWidth, info.bmHeight};
}

// Returns a new icon that the caller has to destroy, or null on failure.
HICON CPPDrawManager::ScaleIcon(HICON icon, int width, int height)
{
    ICONINFO info{};
    if (!icon || width < 1 || height < 1 || !GetIconInfo(icon, &info))
        return nullptr;
    const int fromW = static_cast<int>(info.xHotspot * 2), fromH = static_cast<int>(info.yHotspot * 2);
    const auto stretched = [&](HBITMAP from) -> HBITMAP {
        BITMAP b{};
        if (!from || !GetObjectW(from, sizeof(b), &b))
            return nullptr;
        HBITMAP to = CreateBitmap(width, height, b.bmPlanes, b.bmBitsPixel, nullptr);
        if (!to)
            return nullptr;
        Selected source(from), target(to);
        // COLORONCOLOR drops or repeats pixels instead of combining them, so no mixed values
        // appear in the mask or the picture.
        SetStretchBltMode(target.dc, COLORONCOLOR);
        StretchBlt(target.dc, 0, 0, width, height, source.dc, 0, 0, fromW, fromH, SRCCOPY);
        return to;
    };
    ICONINFO scaled = info;
    scaled.hbmMask = stretched(info.hbmMask);
    scaled.hbmColor = stretched(info.hbmColor);
    scaled.xHotspot = static_cast<DWORD>(width / 2);
    scaled.yHotspot = static_cast<DWORD>(height / 2);
    HICON result = scaled.hbmMask ? CreateIconIndirect(&scaled) : nullptr;
    // CreateIconIndirect copies the bitmaps, so both those from GetIconInfo and the scaled ones
    // are deleted here.
    for (HBITMAP b : {info.hbmMask, info.hbmColor, scaled.hbmMask, scaled.hbmColor})
        if (b)
            DeleteObject(b);
    return result;
}

// The new 32-bit bitmap belongs to the caller. m_hasAlpha is only raised here, not cleared, so a
// drawing method must reset it first; DrawEffectImage reads it to choose between blending and
// masking.
HBITMAP CPPDrawManager::MakeEffectBitmap(HBITMAP bitmap, int width, int height, DWORD effect, bool useMask,
                                         COLORREF mask, COLORREF fill)
{
    if (!bitmap)
        return nullptr;
    Pixels32 out(width, height);
    if (!out.Ok())
        return nullptr;
    CopyBitmapArea(bitmap, 0, 0, out);
    const DWORD maskPixel = PixelOf(mask);
    const DWORD fillPixel = PixelOf(fill);
    for (std::size_t i = 0; i < out.Count(); ++i)
    {
        const DWORD p = out.bits[i];
        if (p & kAlphaMask)
            m_hasAlpha = true;
        DWORD e = 0;
        // The whole pixel is compared, alpha included. The mask colour has alpha 0, so a pixel
        // with any alpha is not masked. Masked pixels become black.
        if (!(useMask && p == maskPixel))
        {
            // The order counts: grey, darker, lighter, then mono, which overrides them with the
            // fill colour, and inversion last, which also turns masked pixels from black to white.
            // The source alpha is put back at the end.
            e = (effect & kEffectGray) ? PixelGrey(p) : (p & kColourMask);
            if (effect & kEffectDarker)
                e = PixelScale(e, kDarker);
            if (effect & kEffectLighter)
                e = PixelBrighten(e, kLighter);
            if (effect & kEffectMono)
                e = fillPixel;
        }
        if (effect & kEffectInverse)
            e = PixelInvert(e);
        out.bits[i] = (p & kAlphaMask) | (e & kColourMask);
    }
    return out.Release();
}

// ---- blending and shadows ---------------------------------------------------------------------

void CPPDrawManager::BlendByPercent(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                    int percent)
{
    // From 100 up this is a plain copy. Below that, the percentage is the source's share: at 25, a
    // source of 200 over 100 gives 50 + 75 = 125.
    if (percent >= 100)
    {
        BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
        return;
    }
    Pixels32 s(width, height), d(width, height);
    if (!s.Ok() || !d.Ok())
        return;
    s.CopyFrom(src, srcX, srcY);
    d.CopyFrom(dst, x, y);
    const double w = percent / 100.0;
    for (std::size_t i = 0; i < d.Count(); ++i)
        d.bits[i] = PixelMix(s.bits[i], w, d.bits[i], 1 - w);
    d.CopyTo(dst, x, y);
}

void CPPDrawManager::BlendByAlpha(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY)
{
    Pixels32 s(width, height), d(width, height);
    if (!s.Ok() || !d.Ok())
        return;
    s.CopyFrom(src, srcX, srcY);
    d.CopyFrom(dst, x, y);
    for (std::size_t i = 0; i < d.Count(); ++i)
    {
        // The source colour is multiplied by its alpha here, so it must not be premultiplied.
        // Alpha 128 is about 0.502: 200 over 100 gives 150.
        const double a = (s.bits[i] >> 24) / 255.0;
        d.bits[i] = PixelMix(s.bits[i], a, d.bits[i], 1 - a);
    }
    d.CopyTo(dst, x, y);
}

// Turns the shadow bitmap's blue channel into one factor per pixel, 1 for no darkening and 0 for
// black. On failure the list stays empty, and DarkenByValues then draws nothing.
void CPPDrawManager::ShadowValues(HDC, int width, int height, HBITMAP shadow, std::vector<double>& factors,
                                  bool blurred, int blurWidth, int blurHeight)
{
    factors.clear();
    Pixels32 copy(width, height);
    if (!shadow || !copy.Ok())
        return;
    factors.resize(copy.Count(), 1.0);
    if (!blurred)
    {
        CopyBitmapArea(shadow, 0, 0, copy);
        for (std::size_t i = 0; i < copy.Count(); ++i)
            factors[i] = Blue(copy.bits[i]) / 255.0;
        return;
    }
    // White counts as no shadow. The shadow is shrunk by the box size and placed half a box in, so
    // the blur has room to spread; an area no larger than the box stays white and gets no shadow.
    copy.Fill(0x00FFFFFFu);
    const int bw = OddUp(std::max(blurWidth, 1)), bh = OddUp(std::max(blurHeight, 1));
    SIZE size{};
    GetBitmapSize(shadow, &size);
    if (width > bw && height > bh)
    {
        Selected source(shadow);
        SetStretchBltMode(copy.dc, COLORONCOLOR);
        StretchBlt(copy.dc, bw / 2, bh / 2, width - bw, height - bh, source.dc, 0, 0, size.cx, size.cy, SRCCOPY);
    }
    // Box averages of the blue channel over a padded grid (outside counts
    // 255): running sums along rows, then along columns.
    const int rx = bw / 2, ry = bh / 2;
    // With width 10 and a box of 5, two columns are added on each side, 14 in all. The window that
    // begins at padded column xx is then centred on image column xx.
    const int pw = width + 2 * rx, ph = height + 2 * ry;
    std::vector<long> grid(static_cast<std::size_t>(pw) * ph, 255);
    for (int yy = 0; yy < height; ++yy)
        for (int xx = 0; xx < width; ++xx)
            grid[static_cast<std::size_t>(yy + ry) * pw + xx + rx] = Blue(copy.At(xx, yy));
    std::vector<long> rows(static_cast<std::size_t>(width) * ph, 0);
    for (int yy = 0; yy < ph; ++yy)
    {
        long sum = 0;
        for (int k = 0; k < bw; ++k)
            sum += grid[static_cast<std::size_t>(yy) * pw + k];
        for (int xx = 0; xx < width; ++xx)
        {
            rows[static_cast<std::size_t>(yy) * width + xx] = sum;
            // The window slides by adding the value that enters and subtracting the one that
            // leaves, so the cost per pixel does not grow with the blur. With pw 14 and bw 5 the
            // last slide is at xx 8, when column 13 enters; at 9 the test stops a read past the
            // row.
            if (xx + bw < pw)
                sum += grid[static_cast<std::size_t>(yy) * pw + xx + bw] - grid[static_cast<std::size_t>(yy) * pw + xx];
        }
    }
    const double area = static_cast<double>(bw) * bh * 255.0;
    for (int xx = 0; xx < width; ++xx)
    {
        long sum = 0;
        for (int k = 0; k < bh; ++k)
            sum += rows[static_cast<std::size_t>(k) * width + xx];
        for (int yy = 0; yy < height; ++yy)
        {
            factors[static_cast<std::size_t>(yy) * width + xx] = sum / area;
            if (yy + bh < ph)
                sum += rows[static_cast<std::size_t>(yy + bh) * width + xx] - rows[static_cast<std::size_t>(yy) * width + xx];
        }
    }
}

void CPPDrawManager::DarkenByValues(HDC hdc, int x, int y, int width, int height, const std::vector<double>& factors)
{
    Pixels32 area(width, height);
    if (!area.Ok() || factors.size() < area.Count())
        return;
    area.CopyFrom(hdc, x, y);
    for (std::size_t i = 0; i < area.Count(); ++i)
        if (factors[i] < 1)
            area.bits[i] = PixelScale(area.bits[i], factors[i]);
    area.CopyTo(hdc, x, y);
}

void CPPDrawManager::DrawImageShadow(HDC hdc, int x, int y, int width, int height, HBITMAP shadow, bool blurred,
                                     int blurWidth, int blurHeight)
{
    std::vector<double> factors;
    ShadowValues(hdc, width, height, shadow, factors, blurred, blurWidth, blurHeight);
    DarkenByValues(hdc, x, y, width, height, factors);
}

// ---- images -----------------------------------------------------------------------------------

void CPPDrawManager::DrawEffectImage(HDC hdc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask,
                                     HBITMAP shadow, DWORD effect, bool withShadow, int dx, int dy, int blurWidth,
                                     int blurHeight)
{
    if (withShadow)
    {
        // With a hard or soft shadow flag, the shadow goes to the offset place first and the image
        // is drawn over it at x, y. With neither flag no shadow is drawn and the image itself
        // moves by dx, dy.
        if (effect & (kEffectHardShadow | kEffectSoftShadow))
            DrawImageShadow(hdc, x + dx, y + dy, width, height, shadow, (effect & kEffectSoftShadow) != 0, blurWidth,
                            blurHeight);
        else
        {
            x += dx;
            y += dy;
        }
    }
    Selected picture(image);
    if (m_hasAlpha)
    {
        BlendByAlpha(hdc, x, y, width, height, picture.dc, 0, 0);
        return;
    }
    {
        // Masking takes two steps: the stencil is black inside the shape and white outside, so AND
        // clears the shape and keeps the surroundings. OR then adds the picture, which has to be
        // black outside the shape.
        Selected stencil(mask);
        BitBlt(hdc, x, y, width, height, stencil.dc, 0, 0, SRCAND);
    }
    BitBlt(hdc, x, y, width, height, picture.dc, 0, 0, SRCPAINT);
}

void CPPDrawManager::DrawBitmapImage(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, bool useMask,
                                     COLORREF mask, DWORD effect, bool withShadow, int dx, int dy, int blurWidth,
                                     int blurHeight, COLORREF imageColour)
{
    // Reset because MakeEffectBitmap only sets the flag; a value left from an earlier image would
    // pick the wrong path in DrawEffectImage.
    m_hasAlpha = false;
    if (!bitmap)
        return;
    SIZE size{};
    GetBitmapSize(bitmap, &size);
    Pixels32 source(size.cx, size.cy), copy(width, height);
    if (!source.Ok() || !copy.Ok())
        return;
    CopyBitmapArea(bitmap, 0, 0, source);
    if (size.cx == width && size.cy == height)
        std::memcpy(copy.bits, source.bits, copy.Count() * sizeof(DWORD));
    else
    {
        SetStretchBltMode(copy.dc, COLORONCOLOR);
        StretchBlt(copy.dc, 0, 0, width, height, source.dc, 0, 0, size.cx, size.cy, SRCCOPY);
    }
    // Released from its DC so that MakeEffectBitmap can select it into another; this method now
    // has to delete it.
    const HBITMAP copied = copy.Release();
    // Masked pixels become black and the others white, and the inversion then swaps them: white
    // outside and black inside, as the AND step needs.
    const HBITMAP stencil = MakeEffectBitmap(copied, width, height, kEffectMono | kEffectInverse, useMask, mask, kWhite);
    const HBITMAP image = MakeEffectBitmap(copied, width, height, effect, useMask, mask, imageColour);
    // The fill is inverted beforehand because kEffectInverse flips it back: the shape ends up in
    // imageColour and the surroundings white, which is factor 1. A black imageColour gives the
    // shape factor 0.
    const HBITMAP shadow = withShadow && (effect & (kEffectHardShadow | kEffectSoftShadow))
                               ? MakeEffectBitmap(copied, width, height, kEffectMono | kEffectInverse, useMask, mask,
                                                  Inverted(imageColour))
                               : nullptr;
    if (stencil && image)
        DrawEffectImage(hdc, x, y, width, height, image, stencil, shadow, effect, withShadow, dx, dy, blurWidth,
                        blurHeight);
    for (HBITMAP b : {copied, stencil, image, shadow})
        if (b)
            DeleteObject(b);
}

void CPPDrawManager::DrawIconImage(HDC hdc, int x, int y, int width, int height, HICON icon, DWORD effect,
                                   bool withShadow, int dx, int dy, int blurWidth, int blurHeight, COLORREF imageColour)
{
    m_hasAlpha = false;
    if (!icon)
        return;
    SIZE size{};
    GetIconSize(icon, &size);
    // Copying the icon even when the size fits means this method owns `use` in both cases and can
    // destroy it at the end.
    const HICON use = size.cx == width && size.cy == height ? CopyIcon(icon) : ScaleIcon(icon, width, height);
    if (!use)
        return;
    ICONINFO info{};
    if (!GetIconInfo(use, &info))
    {
        DestroyIcon(use);
        return;
    }
    // A silhouette is made from the mask, where white means transparent, so the black shape takes
    // imageColour.
    const bool silhouette = (effect & kEffectMono) != 0;
    const HBITMAP image = silhouette || !info.hbmColor
                              ? MakeEffectBitmap(info.hbmMask, width, height, effect, true, kWhite, imageColour)
                              : MakeEffectBitmap(info.hbmColor, width, height, effect, true, RGB(0, 0, 0), imageColour);
    const HBITMAP shadow = withShadow && (effect & (kEffectHardShadow | kEffectSoftShadow))
                               ? MakeEffectBitmap(info.hbmMask, width, height, kEffectMono | kEffectInverse, true,
                                                  kWhite, Inverted(imageColour))
                               : nullptr;
    if (image)
    {
        // The monochrome mask blits black where the icon is.
        const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
        // In a blit from a monochrome bitmap, 0 bits take the target DC's text colour and 1 bits
        // its background colour. Both are put back afterwards for the caller.
        const COLORREF back = SetBkColor(hdc, kWhite);
        DrawEffectImage(hdc, x, y, width, height, image, info.hbmMask, shadow, effect, withShadow, dx, dy, blurWidth,
                        blurHeight);
        SetTextColor(hdc, text);
        SetBkColor(hdc, back);
    }
    for (HBITMAP b : {info.hbmMask, info.hbmColor, image, shadow})
        if (b)
            DeleteObject(b);
    DestroyIcon(use);
}

void CPPDrawManager::DrawStripImage(HDC hdc, int x, int y, int width, int height, HBITMAP strip, int index,
                                    int frameWidth, int frameHeight, bool useMask, COLORREF mask, DWORD effect,
                                    bool withShadow, int dx, int dy, int blurWidth, int blurHeight, COLORREF imageColour)
{
    if (!strip || frameWidth < 1 || frameHeight < 1)
        return;
    SIZE size{};
    GetBitmapSize(strip, &size);
    const int perRow = size.cx / frameWidth, rows = size.cy / frameHeight;
    if (perRow == 0 || rows == 0 || index < 0 || index >= perRow * rows)
        return;
    Pixels32 frame(frameWidth, frameHeight);
    if (!frame.Ok())
        return;
    // Frames are numbered row by row: with 4 per row and frames of 16 by 16, index 5 is column 1,
    // row 1, and starts at (16, 16).
    CopyBitmapArea(strip, (index % perRow) * frameWidth, (index / perRow) * frameHeight, frame);
    // Released so that DrawBitmapImage can select it. That method works on a copy of its own,
    // which leaves this bitmap to be deleted here.
    const HBITMAP picture = frame.Release();
    DrawBitmapImage(hdc, x, y, width, height, picture, useMask, mask, effect, withShadow, dx, dy, blurWidth, blurHeight,
                    imageColour);
    DeleteObject(picture);
}
