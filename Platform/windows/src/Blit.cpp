// Block transfers: raster operations on pixels, stretching, masks,
// transparency, alpha blending and gradients.

#include "GdiObjects.h"

#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Combines source, pattern and destination pixels in a DC's surface. BitBlt, StretchBlt, PatBlt
// and MaskBlt share Transfer, which tries a direct row copy and otherwise reads the source with
// SourcePixels, fits it with StretchPixels and passes it to RasterOp. RasterOp clips, applies the
// raster code and writes the result. TransparentBlt, GradientFill, StretchDIBits and the general
// path of SetDIBitsToDevice prepare their own image and end in RasterOp as well, while AlphaBlend
// mixes and writes by itself. Images reach RasterOp already at device size, so it never scales.
#define LUMIO_BLIT_SSSE3 1
#endif

namespace win
{
// Defined in Bitmap.cpp. It copies the bits and returns null when the header or the bits are
// missing or the header is refused.
std::shared_ptr<Surface> SurfaceFromDib(const BITMAPINFO* info, const void* bits);

namespace
{
// The index of a ternary raster operation: the third byte of its code.
constexpr unsigned RopIndex(DWORD rop) { return (rop >> 16) & 0xFF; }
// The index of "leave the destination as it is", which has no name of its own.
constexpr unsigned kDestinationIndex = 0xAA;

// `index` is an eight-entry truth table: bit i holds the result for pattern, source and
// destination bits taken from bits 2, 1 and 0 of i. The named cases give what the loop would, only
// faster. All 32 bits are combined, the fourth byte included.
inline DWORD Rop3(unsigned index, DWORD p, DWORD s, DWORD d)
{
    // The common operations directly; the rest from their truth table.
    switch (index)
    {
    case RopIndex(BLACKNESS): return 0;
    case RopIndex(WHITENESS): return 0xFFFFFFFFu;
    case RopIndex(SRCCOPY): return s;
    case RopIndex(PATCOPY): return p;
    case kDestinationIndex: return d;
    case RopIndex(DSTINVERT): return ~d;
    case RopIndex(NOTSRCCOPY): return ~s;
    case RopIndex(SRCAND): return s & d;
    case RopIndex(SRCPAINT): return s | d;
    case RopIndex(SRCINVERT): return s ^ d;
    case RopIndex(PATINVERT): return p ^ d;
    default: break;
    }
    DWORD out = 0;
    // Each set table bit adds the positions where the three inputs have that combination. For
    // index 0xBB only bits 2 and 6 are clear, the entries with source 1 and destination 0, so the
    // result is ~s | d.
    for (unsigned i = 0; i < 8; ++i)
        if (index & (1u << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

// A code needs the source if flipping the source bit changes a table entry, that is, if entries
// two apart differ. SRCCOPY (0xCC) differs in all such pairs, PATCOPY (0xF0) in none.
bool UsesSource(DWORD rop) { return ((rop >> 2) ^ rop) & 0x330000u; }
// The same test for the pattern, whose table entries lie four apart: the low half of the index is
// compared with the high half.
bool UsesPattern(DWORD rop) { return ((rop >> 4) ^ rop) & 0x0F0000u; }

// Divides by 255 and rounds to nearest without a division, for products of two bytes: 127 gives 0,
// 128 gives 1, and 255 * 255 gives 255.
inline DWORD Div255(DWORD v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }
} // namespace

// A negative width or height asks for a mirrored picture of that size. A zero size or a null
// source gives a null image. The pixels are read as 32-bit words, so the source must be in a
// 32-bit format.
QImage StretchPixels(const QImage& src, int width, int height, bool smooth)
{
    int w = std::abs(width), h = std::abs(height);
    if (w == 0 || h == 0 || src.isNull())
        return QImage();
    QImage out;
    if (smooth && (w != src.width() || h != src.height()))
    {
        // The fourth byte of a pixel is data to a blit, not coverage (most
        // pictures leave it 0): the colours are filtered as opaque pixels and
        // the fourth byte on its own.
        QImage colour = src.convertToFormat(QImage::Format_ARGB32);
        const int sw = colour.width(), sh = colour.height();
        QImage alpha(sw, sh, QImage::Format_Grayscale8);
        // When the fourth byte is the same everywhere, which is common, the second scaling is
        // skipped and that one value is put back into every pixel.
        bool uniform = true;
        const DWORD first = reinterpret_cast<const DWORD*>(colour.constScanLine(0))[0] >> 24;
        for (int y = 0; y < sh; ++y)
        {
            auto* line = reinterpret_cast<DWORD*>(colour.scanLine(y));
            uchar* a = alpha.scanLine(y);
            for (int x = 0; x < sw; ++x)
            {
                a[x] = static_cast<uchar>(line[x] >> 24);
                uniform = uniform && a[x] == first;
                line[x] |= 0xFF000000u;
            }
        }
        // The scaler may hand back another 32-bit format, so the result is converted before its
        // words are edited. The pixels are opaque at this point, so the colours survive that
        // conversion.
        out = colour.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        const QImage scaledAlpha =
            uniform ? QImage() : alpha.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < h; ++y)
        {
            auto* line = reinterpret_cast<DWORD*>(out.scanLine(y));
            const uchar* a = uniform ? nullptr : scaledAlpha.constScanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (static_cast<DWORD>(uniform ? first : a[x]) << 24);
        }
    }
    else if (w == src.width() && h == src.height())
        out = src;
    else
    {
        out = QImage(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
        {
            // Takes the source row under the middle of each target row. Four rows shrunk to two
            // pick rows 1 and 3; two rows stretched to four pick 0, 0, 1, 1. The result stays
            // below the source height, and the 64-bit product can't overflow.
            int sy = static_cast<int>((static_cast<long long>(y) * 2 + 1) * src.height() / (2LL * h));
            auto* in = reinterpret_cast<const DWORD*>(src.constScanLine(sy));
            auto* line = reinterpret_cast<DWORD*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = in[(static_cast<long long>(x) * 2 + 1) * src.width() / (2LL * w)];
        }
    }
    // Mirroring comes last, on the finished size, so both ways of scaling work only with positive
    // sizes.
    if (width < 0 || height < 0)
        out = out.mirrored(width < 0, height < 0);
    return out;
}

// Reads the rectangle from the source surface and turns the pixels into what the destination
// should see. Between monochrome and colour, colours of both DCs take part, which is why the
// destination is passed too. A source without a surface gives zero pixels.
QImage SourcePixels(const Dc& src, const QRect& deviceRect, const Dc& dst)
{
    if (!src.surface)
    {
        QImage blank(deviceRect.size(), QImage::Format_ARGB32);
        blank.fill(0);
        return blank;
    }
    QImage px = src.surface->Read(deviceRect.translated(src.origin));
    bool srcMono = src.surface->Bits() == 1 && src.surface->monoDdb;
    bool dstMono = dst.surface && dst.surface->Bits() == 1 && dst.surface->monoDdb;
    bool keepAlpha = src.surface->KeepsAlpha();
    // A monochrome source is coloured with the destination's text and background colours: with
    // black text on white, 0 bits turn black and 1 bits white.
    DWORD fore = ToArgb(dst.s.text) & 0xFFFFFF, back = ToArgb(dst.s.bk) & 0xFFFFFF;
    // The other direction uses the background colour of the source DC, so that colour alone
    // becomes white and every other one black.
    DWORD key = ToArgb(src.s.bk) & 0xFFFFFF;
    const int width = px.width(), height = px.height();
    // Nothing to convert here: no monochrome side, and a fourth byte that has to be kept.
    if (!srcMono && !dstMono && keepAlpha)
        return px;
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<DWORD*>(px.scanLine(y));
        for (int x = 0; x < width; ++x)
        {
            DWORD v = line[x];
            if (srcMono && !dstMono)
                v = (v & 0xFFFFFF) ? back : fore; // 1 bits take the background colour
            else if (!srcMono && dstMono)
                v = ((v & 0xFFFFFF) == key) ? 0xFFFFFF : 0; // the background colour becomes white
            else if (!keepAlpha)
                v &= 0xFFFFFF;
            line[x] = v;
        }
    }
    return px;
}

// `src` and `mask` must already have device size; `srcOrigin` is the device position of the first
// pixel of both. With a mask, `rop` applies where it is set and `backRop` where it is 0. With no
// brush passed, the one selected in the DC is used, but only if a raster code needs a pattern.
void RasterOp(Dc& dst, const QRect& deviceRect, const QImage* src, QPoint srcOrigin, DWORD rop, const Brush* brush,
              const QImage* mask, DWORD backRop)
{
    if (!dst.surface)
        return;
    QRegion clip = EffectiveClip(dst).intersected(deviceRect);
    if (clip.isEmpty())
        return;
    // Shares ownership of the looked-up brush, because the code below works with a plain pointer
    // until the end of the function.
    std::shared_ptr<Brush> held;
    if (!brush && (UsesPattern(rop) || (mask && UsesPattern(backRop))))
    {
        held = FindGdi<Brush>(dst.s.brush, GdiKind::Brush);
        brush = held.get();
    }
    QRect area = clip.boundingRect();
    // A plain copy takes the source's rows as they are (black outside it):
    // what the destination held is not read.
    const bool copy = rop == SRCCOPY && src && !mask;
    unsigned fore = (rop >> 16) & 0xFF, back = (backRop >> 16) & 0xFF;
    bool solid = brush && brush->style == BS_SOLID;
    // A solid brush has the same pixel everywhere, so one lookup at 0, 0 serves the whole area.
    DWORD solidP = solid ? (BrushPixel(dst, *brush, 0, 0) & 0xFFFFFF) : 0;
    // A fill that depends on neither source nor destination (a solid
    // pattern, black, white) writes one value: the destination is not read.
    const bool constant = !mask && ((rop == PATCOPY && solid) || rop == BLACKNESS || rop == WHITENESS);
    if (constant)
    {
        // Source and destination can be passed as 0 because none of the three codes allowed here
        // depends on them.
        dst.surface->FillValue(clip.translated(dst.origin), Rop3(fore, solidP, 0, 0));
        Touch(dst, area);
        return;
    }
    // The image covers the bounding box of the clip, with its first pixel at the box's top left
    // corner. For a copy it starts unset: the loops fill the clip rectangles, and the gaps between
    // them stay unset but are kept out by the region given to Write.
    QImage d = copy ? QImage(area.size(), QImage::Format_ARGB32) : dst.surface->Read(area.translated(dst.origin));
    const int srcWidth = src ? src->width() : 0, srcHeight = src ? src->height() : 0;
    for (const QRect& rc : clip)
        for (int y = rc.top(); y <= rc.bottom() && copy; ++y)
        {
            // Shifted back by the left edge of the area, so that the row can be indexed with
            // device x.
            auto* dl = reinterpret_cast<DWORD*>(d.scanLine(y - area.top())) - area.left();
            const int sy = y - srcOrigin.y();
            const DWORD* sl = sy >= 0 && sy < srcHeight ? reinterpret_cast<const DWORD*>(src->constScanLine(sy)) : nullptr;
            // The part of the row that the source covers. For a clip from 10 to 19 and a 5-pixel
            // source starting at 12 this is 12 to 16; columns 10 to 11 and 17 to 19 are filled
            // with 0.
            const int from = std::max(rc.left(), srcOrigin.x()), to = std::min(rc.right(), srcOrigin.x() + srcWidth - 1);
            if (!sl || from > to)
            {
                std::fill(dl + rc.left(), dl + rc.right() + 1, DWORD(0));
                continue;
            }
            std::fill(dl + rc.left(), dl + from, DWORD(0));
            std::memcpy(dl + from, sl + (from - srcOrigin.x()), static_cast<std::size_t>(to - from + 1) * sizeof(DWORD));
            std::fill(dl + to + 1, dl + rc.right() + 1, DWORD(0));
        }
    // The general path, pixel by pixel. `copy` in both loop conditions lets just one of the two
    // loops do work.
    for (const QRect& rc : clip)
        for (int y = rc.top(); y <= rc.bottom() && !copy; ++y)
        {
            auto* dl = reinterpret_cast<DWORD*>(d.scanLine(y - area.top()));
            const DWORD* sl = nullptr;
            if (src)
            {
                int sy = y - srcOrigin.y();
                if (sy >= 0 && sy < src->height())
                    sl = reinterpret_cast<const DWORD*>(src->constScanLine(sy));
            }
            const DWORD* ml = nullptr;
            if (mask)
            {
                int my = y - srcOrigin.y();
                if (my >= 0 && my < mask->height())
                    ml = reinterpret_cast<const DWORD*>(mask->constScanLine(my));
            }
            for (int x = rc.left(); x <= rc.right(); ++x)
            {
                int sx = x - srcOrigin.x();
                // Outside the source a pixel counts as 0, the same black that the copy path
                // writes.
                DWORD s = (sl && sx >= 0 && sx < src->width()) ? sl[sx] : 0;
                // A patterned brush is looked up by device position, so the pattern doesn't shift
                // with the rectangle being drawn.
                DWORD p = !brush ? 0 : solid ? solidP : (BrushPixel(dst, *brush, x, y) & 0xFFFFFF);
                unsigned index = fore;
                if (mask)
                {
                    // Places outside the mask count as 0 and so take the background code.
                    bool bit = ml && sx >= 0 && sx < mask->width() && (ml[sx] & 0xFFFFFF);
                    index = bit ? fore : back;
                }
                DWORD& dv = dl[x - area.left()];
                dv = Rop3(index, p, s, dv);
            }
        }
    // Only the clip region is written back, although the image holds the whole bounding box.
    dst.surface->Write(area.topLeft() + dst.origin, d, clip.translated(dst.origin));
    Touch(dst, area);
}

} // namespace win

using namespace win;

namespace
{
// Device rectangle of a logical one, keeping the direction of negative sizes.
QRect DeviceArea(const Dc& dc, int x, int y, int cx, int cy, bool& flipX, bool& flipY)
{
    // Maps both corners, so a mirrored mapping and a negative size are seen the same way. If
    // logical and device units agree, x 10 with width -4 maps to 10 and 6, which gives columns 7
    // to 10 and flipX. A zero size leaves right one below left, an empty rectangle.
    QPoint a = ToDevice(dc, x, y), b = ToDevice(dc, x + cx, y + cy);
    flipX = b.x() < a.x();
    flipY = b.y() < a.y();
    // A negative extent runs back from its start pixel, which it includes.
    int left = flipX ? b.x() + 1 : a.x(), right = flipX ? a.x() : b.x() - 1;
    int top = flipY ? b.y() + 1 : a.y(), bottom = flipY ? a.y() : b.y() - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

#ifdef LUMIO_BLIT_SSSE3
// Four 24-bit pixels to 32 bits per step with one byte shuffle, each given
// the alpha byte `high`; a step reads 16 bytes, so the last pixels are left
// to the caller. The number of pixels done.
__attribute__((target("ssse3"))) int Row24To32SSSE3(const BYTE* in, BYTE* out, int count, DWORD high)
{
    // A -1 makes the shuffle write a zero byte; that is the alpha place, which the following or
    // fills.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(high));
    int i = 0;
    // Sixteen bytes reach into a sixth pixel, so six must remain although only four are finished.
    // With a count of 8 one step is done and 4 is returned.
    for (; i + 6 <= count; i += 4)
    {
        const __m128i three = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_or_si128(_mm_shuffle_epi8(three, spread), alpha));
    }
    return i;
}

// Asked at run time and remembered, because the function above is built for SSSE3 even if the rest
// of the program isn't.
bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// One row of a true-colour copy: each pixel read (alpha added for a source
// that has none of its own), masked by `keep`, given `targetAlpha`, written.
template <int FromBits, int ToBits>
inline void CopyRow(const BYTE* in, BYTE* out, int count, DWORD sourceAlpha, DWORD keep, DWORD targetAlpha)
{
    // Shared by all the loops below: a fast loop moves it on by the pixels it has done, and the
    // last loop finishes the row from there.
    int i = 0;
    // The word arithmetic relies on blue being the lowest byte of a word, so other byte orders go
    // to the plain loop.
    if constexpr (FromBits == 24 && ToBits == 32 && std::endian::native == std::endian::little)
    {
        // Four pixels from three words: the colour bits always pass `keep`,
        // the alpha byte is the same for every pixel.
        const DWORD high = (0xFF000000u & keep) | targetAlpha;
#ifdef LUMIO_BLIT_SSSE3
        if (HasSsse3())
            i = Row24To32SSSE3(in, out, count, high);
#endif
        // Takes exactly 12 bytes a step, so it may run up to the end of the row and can pick up
        // pixels the shuffle had to leave.
        for (; i + 4 <= count; i += 4)
        {
            DWORD w[3], p[4];
            std::memcpy(w, in + i * 3, sizeof w);
            p[0] = (w[0] & 0xFFFFFFu) | high;
            // With input bytes 01 to 0C the words are 04030201, 08070605 and 0C0B0A09, and the
            // four pixels come out as 030201, 060504, 090807 and 0C0B0A, each with the alpha byte
            // on top.
            p[1] = (w[0] >> 24 | (w[1] & 0xFFFFu) << 8) | high;
            p[2] = (w[1] >> 16 | (w[2] & 0xFFu) << 16) | high;
            p[3] = (w[2] >> 8) | high;
            std::memcpy(out + i * 4, p, sizeof p);
        }
    }
#ifdef __SSE2__
    if constexpr (FromBits == 32 && ToBits == 32)
    {
        // Four pixels a step: the same or, and and or on each.
        const __m128i add = _mm_set1_epi32(static_cast<int>(sourceAlpha));
        const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
        const __m128i give = _mm_set1_epi32(static_cast<int>(targetAlpha));
        for (; i + 4 <= count; i += 4)
        {
            // Rows may start at an address that isn't a multiple of 16, hence the unaligned load
            // and store.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4),
                             _mm_or_si128(_mm_and_si128(_mm_or_si128(v, add), mask), give));
        }
    }
#endif
    for (; i < count; ++i)
    {
        DWORD v;
        if constexpr (FromBits == 32)
        {
            std::memcpy(&v, in + i * 4, 4);
            v |= sourceAlpha;
        }
        else
            v = 0xFF000000u | (DWORD(in[i * 3 + 2]) << 16) | (DWORD(in[i * 3 + 1]) << 8) | in[i * 3];
        // `keep` comes first so that it clears an unwanted source alpha before the target's is
        // added; in the other order it would wipe out the target's alpha.
        v = (v & keep) | targetAlpha;
        if constexpr (ToBits == 32)
            std::memcpy(out + i * 4, &v, 4);
        else
        {
            out[i * 3] = v & 0xFF;
            out[i * 3 + 1] = (v >> 8) & 0xFF;
            out[i * 3 + 2] = (v >> 16) & 0xFF;
        }
    }
}

// True-colour rows a copy reads: a surface's, or the bits a caller hands in.
struct TrueColourRows
{
    // Borrowed, not owned: the memory must stay valid until the copy has finished.
    const BYTE* memory = nullptr;
    int stride = 0;
    // Needed to find a row in bottom-up storage, where picture row 0 is the last one stored.
    int height = 0;
    bool topDown = true;
    int bits = 32;
    bool keepAlpha = false;    // a 32-bit DIB's alpha is kept; other sources lose theirs
    DWORD sourceAlpha = 0;     // alpha added to a source without one of its own (0 for DIBs)
    // The area that may be read. CopyTrueColourRows refuses a source rectangle reaching outside
    // it, since its row loops use bare pointers without further checks.
    QRect bounds;
};

// A copy of at least this many pixels is shared among threads, in runs of
// this many rows.
constexpr long long kParallelCopyPixels = 256 * 1024;
constexpr int kRowsPerCopyRun = 32;
// A copy is bound by memory, which a few threads fill: more only add wake-ups
// to every paint, and on a busy machine a wait for the slowest of them.
constexpr int kMostCopyHelpers = 3;

int ProcessorCount()
{
    // The library may answer 0 when it doesn't know the number; that becomes 1, and copies then
    // stay on the calling thread.
    static const int count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return count;
}

bool IsTrueColour(const Surface* s)
{
    return s && (s->Bits() == 24 || s->Bits() == 32) && !s->monoDdb;
}

// A same-size copy of true-colour rows into a true-colour surface, row by
// row, with what the general path does to each pixel: a source without an
// alpha channel of its own gives alpha 0, a device bitmap takes every pixel
// opaque. False (and nothing done) for anything else, or when the source
// area leaves the rows.
bool CopyTrueColourRows(Dc& dst, const QRect& d, const TrueColourRows& from, const QRect& fromArea)
{
    // All reasons to refuse are checked before the first write, so after false the caller can
    // still take the general path.
    Surface* to = dst.surface.get();
    if (!IsTrueColour(to) || (from.bits != 24 && from.bits != 32) || d.size() != fromArea.size() ||
        !from.bounds.contains(fromArea))
        return false;
    const QRegion clip = EffectiveClip(dst).intersected(d);
    // Fully clipped away counts as done: there is nothing left for the general path either.
    if (clip.isEmpty())
        return true;
    // Added to a position in the target surface it gives the matching one in the source rows; it
    // already includes the target DC's origin.
    const QPoint shift = fromArea.topLeft() - d.translated(dst.origin).topLeft(); // target surface -> source rows
    // A DIB target keeps what `keep` lets through, so a 32-bit DIB copied into another carries its
    // alpha along, while in a device bitmap every pixel ends with 0xFF.
    const DWORD targetAlpha = to->IsDib() ? 0 : 0xFF000000u;
    const DWORD keep = from.keepAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (const QRect& part : clip)
    {
        // The clip is cut to the surface once more because the rows are written through raw
        // pointers.
        const QRect rc = part.translated(dst.origin).intersected(to->Bounds());
        if (rc.isEmpty())
            continue;
        auto copyRows = [&](int first, int end) {
            for (int y = first; y < end; ++y)
            {
                const int sy = y + shift.y();
                // Row 0 of a 10-row bottom-up block is stored as row 9. The offset is computed in
                // pointer width, so large blocks don't overflow an int.
                const BYTE* in = from.memory + std::ptrdiff_t(from.topDown ? sy : from.height - 1 - sy) * from.stride;
                BYTE* out = to->Memory() + std::ptrdiff_t(to->TopDown() ? y : to->Height() - 1 - y) * to->Stride();
                const int left = rc.left(), count = rc.width(), sx = left + shift.x();
                // The depths are chosen once per row, which leaves the pixel loops free of tests
                // on them.
                if (from.bits == 24 && to->Bits() == 32)
                    CopyRow<24, 32>(in + sx * 3, out + left * 4, count, from.sourceAlpha, keep, targetAlpha);
                else if (from.bits == 32 && to->Bits() == 32)
                    CopyRow<32, 32>(in + sx * 4, out + left * 4, count, from.sourceAlpha, keep, targetAlpha);
                else if (from.bits == 24)
                    CopyRow<24, 24>(in + sx * 3, out + left * 3, count, from.sourceAlpha, keep, targetAlpha);
                else
                    CopyRow<32, 24>(in + sx * 4, out + left * 3, count, from.sourceAlpha, keep, targetAlpha);
            }
        };
        // A large area goes in runs of rows to the process's workers: the
        // rows are disjoint, so the bytes are the same whoever copies them.
        const int rows = rc.height();
        const long long pixels = static_cast<long long>(rows) * rc.width();
        // An area of 512 by 512 pixels is 262144 and just reaches the limit. Each clip rectangle
        // is judged by itself, so many small ones stay on the calling thread.
        if (pixels < kParallelCopyPixels || ProcessorCount() < 2)
        {
            copyRows(rc.top(), rc.bottom() + 1);
            continue;
        }
        // Rounded up: 1000 rows make 32 runs, the last with only 8 rows, which is why `run` limits
        // its end to the rectangle.
        const int runs = (rows + kRowsPerCopyRun - 1) / kRowsPerCopyRun;
        auto run = [&](int r, int) {
            const int first = rc.top() + r * kRowsPerCopyRun;
            copyRows(first, std::min(first + kRowsPerCopyRun, rc.bottom() + 1));
        };
        // The tasks refer to local variables of this function, so they must be over before the
        // call returns. One processor is left out of the helper count for the calling thread.
        win32::RunPoolTasks(runs, std::min(ProcessorCount() - 1, kMostCopyHelpers), run);
    }
    Touch(dst, clip.boundingRect());
    return true;
}

// The same between two surfaces (not one and the same).
bool CopyTrueColour(Dc& dst, const QRect& d, const Dc& src, const QRect& sr)
{
    Surface* from = src.surface.get();
    // Within one surface the areas may overlap, and a row could be overwritten before it is read.
    // The general path reads the source into an image of its own first.
    if (!IsTrueColour(from) || from == dst.surface.get())
        return false;
    TrueColourRows rows;
    rows.memory = from->Memory();
    rows.stride = from->Stride();
    rows.height = from->Height();
    rows.topDown = from->TopDown();
    rows.bits = from->Bits();
    rows.keepAlpha = from->KeepsAlpha();
    // Makes the pixels of a device bitmap opaque on reading; whether that alpha lasts is then
    // decided by `keep` and the target.
    rows.sourceAlpha = from->IsDib() ? 0 : 0xFF000000u;
    rows.bounds = from->Bounds();
    return CopyTrueColourRows(dst, d, rows, sr.translated(src.origin));
}

// Common body of the four blits. With `masked` set, `rop` carries two codes, one for set mask bits
// and one for clear ones. Source and destination may differ in size and direction. An empty
// rectangle is a success with nothing drawn, while an unknown DC that is needed gives FALSE.
BOOL Transfer(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xs, int ys, int cxs, int cys, DWORD rop,
              HBITMAP maskBitmap = nullptr, int xm = 0, int ym = 0, bool masked = false)
{
    auto dst = FindDc(hdst);
    if (!dst)
        return FALSE;
    bool fx, fy;
    QRect d = DeviceArea(*dst, x, y, cx, cy, fx, fy);
    if (d.isEmpty())
        return TRUE;
    // The foreground code sits in the third byte and the background code in the top one.
    // 0xAACC0020 splits into 0x00CC0020, which is SRCCOPY, and 0x00AA0000, which leaves the
    // destination alone.
    DWORD foreRop = masked ? ((rop & 0x00FFFFFFu)) : rop;
    DWORD backRop = masked ? (((rop >> 8) & 0x00FF0000u)) : 0;
    bool needSource = UsesSource(foreRop) || (masked && UsesSource(backRop));
    QImage s;
    // The source DC is looked up only when a code reads it, so PatBlt can pass null.
    if (needSource)
    {
        auto src = FindDc(hsrc);
        if (!src)
            return FALSE;
        bool sfx, sfy;
        QRect sr = DeviceArea(*src, xs, ys, cxs, cys, sfx, sfy);
        if (sr.isEmpty())
            return TRUE;
        // Any mirroring, mask or other code goes the long way; differing sizes are turned down
        // inside CopyTrueColour.
        if (foreRop == SRCCOPY && !masked && !fx && !fy && !sfx && !sfy && CopyTrueColour(*dst, d, *src, sr))
            return TRUE;
        s = SourcePixels(*src, sr, *dst);
        // Two mirrored sides cancel out, so the picture is flipped only when exactly one of them
        // runs backwards.
        bool flipW = fx != sfx, flipH = fy != sfy;
        s = StretchPixels(s, flipW ? -d.width() : d.width(), flipH ? -d.height() : d.height(),
                          dst->s.stretchMode == HALFTONE);
    }
    QImage maskPixels;
    if (masked && maskBitmap)
    {
        auto bm = FindGdi<Bitmap>(maskBitmap, GdiKind::Bitmap);
        if (!bm || bm->surface->Bits() != 1)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The mask is read in its own pixels at the destination's size and isn't stretched along
        // with the source.
        maskPixels = bm->surface->Read(QRect(xm, ym, d.width(), d.height()));
    }
    RasterOp(*dst, d, needSource ? &s : nullptr, d.topLeft(), foreRop, nullptr,
             masked && maskBitmap ? &maskPixels : nullptr, backRop);
    return TRUE;
}
} // namespace

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop)
{
    return Transfer(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys, DWORD rop)
{
    return Transfer(dst, x, y, cx, cy, src, xs, ys, cxs, cys, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop)
{
    // There is no source DC here, so a code that reads one is refused before Transfer would fail
    // to find it.
    if (UsesSource(rop))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Transfer(hdc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
}

BOOL MaskBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop)
{
    // Without a mask only the foreground code counts, so the background byte is cut off and this
    // becomes an ordinary blit.
    if (!mask)
        return Transfer(dst, x, y, cx, cy, src, xs, ys, cx, cy, rop & 0x00FFFFFFu);
    return Transfer(dst, x, y, cx, cy, src, xs, ys, cx, cy, rop, mask, xm, ym, true);
}

BOOL TransparentBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xs, int ys, int cxs, int cys,
                    UINT transparent)
{
    auto dst = FindDc(hdst);
    auto src = FindDc(hsrc);
    if (!dst || !src || cx <= 0 || cy <= 0 || cxs <= 0 || cys <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool fx, fy;
    QRect d = DeviceArea(*dst, x, y, cx, cy, fx, fy);
    QRect sr = DeviceArea(*src, xs, ys, cxs, cys, fx, fy);
    // The mask is made from the pixels as the source stores them, before SourcePixels may recolour
    // them, so the transparent colour is compared with the source's own colours.
    QImage raw = src->surface ? src->surface->Read(sr.translated(src->origin)) : QImage();
    // Mask and picture are both stretched without smoothing and so pick the same source pixels.
    // Filtering would mix the transparent colour into the edges, where it would no longer match.
    QImage mask = StretchPixels(raw, d.width(), d.height(), false);
    for (int yy = 0; yy < mask.height(); ++yy)
    {
        auto* line = reinterpret_cast<DWORD*>(mask.scanLine(yy));
        for (int xx = 0; xx < mask.width(); ++xx)
            line[xx] = ((line[xx] & 0xFFFFFF) == (ToArgb(transparent) & 0xFFFFFF)) ? 0 : 0xFFFFFF;
    }
    QImage s = StretchPixels(SourcePixels(*src, sr, *dst), d.width(), d.height(), false);
    // The background code has index 0xAA, so the destination stays where the mask is 0, at the
    // transparent pixels.
    RasterOp(*dst, d, &s, d.topLeft(), SRCCOPY, nullptr, &mask, 0x00AA0029u);
    return TRUE;
}

BOOL AlphaBlend(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xs, int ys, int cxs, int cys,
                BLENDFUNCTION blend)
{
    auto dst = FindDc(hdst);
    auto src = FindDc(hsrc);
    // Mirroring isn't supported here: negative sizes are refused, as is any operation other than
    // AC_SRC_OVER. A zero size passes and returns TRUE further down.
    if (!dst || !src || !src->surface || !dst->surface || cx < 0 || cy < 0 || cxs < 0 || cys < 0 ||
        blend.BlendOp != AC_SRC_OVER)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool fx, fy;
    QRect sr = DeviceArea(*src, xs, ys, cxs, cys, fx, fy);
    // The source rectangle must lie inside the source surface.
    if (!src->surface->Bounds().contains(sr.translated(src->origin)) && !sr.isEmpty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QRect d = DeviceArea(*dst, x, y, cx, cy, fx, fy);
    if (d.isEmpty() || sr.isEmpty())
        return TRUE;
    // Uses the raw pixels and not SourcePixels, because the fourth byte is needed as alpha.
    QImage s = StretchPixels(src->surface->Read(sr.translated(src->origin)), d.width(), d.height(),
                             dst->s.stretchMode == HALFTONE);
    QRegion clip = EffectiveClip(*dst).intersected(d);
    if (clip.isEmpty())
        return TRUE;
    QRect area = clip.boundingRect();
    QImage dp = dst->surface->Read(area.translated(dst->origin));
    DWORD sca = blend.SourceConstantAlpha;
    bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    for (const QRect& rc : clip)
        for (int yy = rc.top(); yy <= rc.bottom(); ++yy)
        {
            auto* sl = reinterpret_cast<const DWORD*>(s.constScanLine(yy - d.top()));
            auto* dl = reinterpret_cast<DWORD*>(dp.scanLine(yy - area.top()));
            for (int xx = rc.left(); xx <= rc.right(); ++xx)
            {
                DWORD sv = sl[xx - d.left()];
                DWORD& dv = dl[xx - area.left()];
                DWORD out = 0;
                if (!perPixel)
                {
                    // The constant alpha weighs all four bytes, the fourth included. With alpha
                    // 128, 200 over 100 gives (200 * 128 + 100 * 127) / 255, rounded to 150.
                    for (int shift = 0; shift < 32; shift += 8)
                    {
                        DWORD sc = (sv >> shift) & 0xFF, dc = (dv >> shift) & 0xFF;
                        out |= Div255(sc * sca + dc * (255 - sca)) << shift;
                    }
                }
                else
                {
                    // With AC_SRC_ALPHA the colours are taken as already multiplied by their own
                    // alpha, so only the constant is applied to them. For pixel alpha 128 and
                    // constant 255, a value of 64 over 200 gives 64 + 100 = 164.
                    DWORD sa = Div255(((sv >> 24) & 0xFF) * sca);
                    for (int shift = 0; shift < 32; shift += 8)
                    {
                        DWORD sc = Div255(((sv >> shift) & 0xFF) * sca), dc = (dv >> shift) & 0xFF;
                        // A colour larger than its alpha could push the sum past 255 and carry
                        // into the next channel; the limit prevents that.
                        out |= std::min<DWORD>(255, sc + Div255(dc * (255 - sa))) << shift;
                    }
                }
                dv = out;
            }
        }
    dst->surface->Write(area.topLeft() + dst->origin, dp, clip.translated(dst->origin));
    Touch(*dst, area);
    return TRUE;
}

// Each mesh entry is drawn into an image of its own bounding rectangle and passed to RasterOp. An
// index beyond the vertices or an unknown mode stops with FALSE, and the entries before it stay
// drawn.
BOOL GradientFill(HDC hdc, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode)
{
    auto dc = FindDc(hdc);
    if (!dc || !v || !mesh)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Vertex colours have 16 bits a channel and the high byte is used. The order blue, green, red,
    // alpha lets `pack` put channel i at bit 8 * i.
    auto colorAt = [](const TRIVERTEX& a) {
        return std::array<double, 4>{double(a.Blue >> 8), double(a.Green >> 8), double(a.Red >> 8), double(a.Alpha >> 8)};
    };
    auto pack = [](const std::array<double, 4>& c) {
        DWORD out = 0;
        for (int i = 0; i < 4; ++i)
            out |= static_cast<DWORD>(std::clamp(c[static_cast<std::size_t>(i)], 0.0, 255.0)) << (8 * i);
        return out;
    };
    for (ULONG m = 0; m < nm; ++m)
    {
        if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V)
        {
            auto& gr = static_cast<GRADIENT_RECT*>(mesh)[m];
            if (gr.UpperLeft >= nv || gr.LowerRight >= nv)
                return FALSE;
            const TRIVERTEX& a = v[gr.UpperLeft];
            const TRIVERTEX& b = v[gr.LowerRight];
            QRect d = ToDeviceRect(*dc, a.x, a.y, b.x, b.y);
            if (d.isEmpty())
                continue;
            QImage s(d.size(), QImage::Format_ARGB32);
            auto ca = colorAt(a.x <= b.x && a.y <= b.y ? a : b), cb = colorAt(a.x <= b.x && a.y <= b.y ? b : a);
            bool horizontal = mode == GRADIENT_FILL_RECT_H;
            int n = horizontal ? d.width() : d.height();
            for (int yy = 0; yy < d.height(); ++yy)
                for (int xx = 0; xx < d.width(); ++xx)
                {
                    int i = horizontal ? xx : yy;
                    std::array<double, 4> c;
                    // Divides by the number of pixels, so the last one stays a step short of the
                    // end colour: from 0 to 100 over 4 pixels gives 0, 25, 50, 75. The empty check
                    // above keeps n from being 0.
                    for (std::size_t k = 0; k < 4; ++k)
                        c[k] = ca[k] + (cb[k] - ca[k]) * i / n;
                    reinterpret_cast<DWORD*>(s.scanLine(yy))[xx] = pack(c);
                }
            RasterOp(*dc, d, &s, d.topLeft(), SRCCOPY, nullptr);
        }
        else if (mode == GRADIENT_FILL_TRIANGLE)
        {
            auto& gt = static_cast<GRADIENT_TRIANGLE*>(mesh)[m];
            if (gt.Vertex1 >= nv || gt.Vertex2 >= nv || gt.Vertex3 >= nv)
                return FALSE;
            const TRIVERTEX* t[3] = {&v[gt.Vertex1], &v[gt.Vertex2], &v[gt.Vertex3]};
            QPointF p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = QPointF(ToDevice(*dc, t[i]->x, t[i]->y));
            QRect d = QPolygonF({p[0], p[1], p[2]}).boundingRect().toAlignedRect();
            // Twice the area, with a sign that depends on the direction of the corners. Dividing
            // by it below makes the weights positive inside for either direction. Zero means the
            // corners lie on one line, and nothing is drawn.
            double area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
            if (d.isEmpty() || area == 0)
                continue;
            QImage s(d.size(), QImage::Format_ARGB32), mask(d.size(), QImage::Format_ARGB32);
            s.fill(0);
            mask.fill(0);
            for (int yy = 0; yy < d.height(); ++yy)
                for (int xx = 0; xx < d.width(); ++xx)
                {
                    // Tests the middle of the pixel, so the weights belong to its centre and not
                    // to a corner.
                    QPointF c(d.left() + xx + 0.5, d.top() + yy + 0.5);
                    // The weights say how near the point is to each corner and add up to 1. For
                    // corners (0,0), (4,0) and (0,4) the first pixel gets 0.75, 0.125 and 0.125.
                    double w0 = ((p[1].x() - c.x()) * (p[2].y() - c.y()) - (p[2].x() - c.x()) * (p[1].y() - c.y())) / area;
                    double w1 = ((p[2].x() - c.x()) * (p[0].y() - c.y()) - (p[0].x() - c.x()) * (p[2].y() - c.y())) / area;
                    double w2 = 1 - w0 - w1;
                    // A weight of 0 lies on an edge and is drawn, so two triangles with a common
                    // edge leave no gap there.
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    std::array<double, 4> c0 = colorAt(*t[0]), c1 = colorAt(*t[1]), c2 = colorAt(*t[2]), out;
                    for (std::size_t k = 0; k < 4; ++k)
                        out[k] = c0[k] * w0 + c1[k] * w1 + c2[k] * w2;
                    reinterpret_cast<DWORD*>(s.scanLine(yy))[xx] = pack(out);
                    reinterpret_cast<DWORD*>(mask.scanLine(yy))[xx] = 0xFFFFFF;
                }
            // The mask limits the copy to the pixels inside the triangle; the rest of the
            // rectangle keeps what the destination held.
            RasterOp(*dc, d, &s, d.topLeft(), SRCCOPY, nullptr, &mask, 0x00AA0029u);
        }
        else
            return FALSE;
    }
    return TRUE;
}

int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int xs, int ys, int cxs, int cys, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop)
{
    // Must come before SurfaceFromDib, whose header check refuses JPEG data.
    if (info && info->bmiHeader.biCompression == BI_JPEG)
        return StretchJpegOnPrinter(hdc, x, y, cx, cy, xs, ys, cxs, cys, bits, info, rop);
    auto dst = FindDc(hdc);
    auto surface = SurfaceFromDib(info, bits);
    if (!dst || !surface)
        return 0;
    // Example for the next step: in a bottom-up DIB 100 rows high, ys 0 with cys 10 gives top 90,
    // the last ten picture rows.
    int height = surface->Height();
    // Source coordinates count from the bottom row of a bottom-up DIB.
    int top = surface->TopDown() ? ys : height - ys - cys;
    // A temporary DC around the copied DIB, so that SourcePixels can read it like any other
    // source.
    Dc src;
    src.surface = surface;
    bool fx, fy;
    QRect d = DeviceArea(*dst, x, y, cx, cy, fx, fy);
    if (d.isEmpty() || cxs == 0 || cys == 0)
        return 0;
    QImage s;
    if (UsesSource(rop))
    {
        QRect sr(std::min(xs, xs + cxs), std::min(top, top + cys), std::abs(cxs), std::abs(cys));
        s = SourcePixels(src, sr, *dst);
        // Done before stretching, so the colours are matched on the DIB's own pixels and not on
        // filtered ones.
        MatchDibColors(*dst, s);
        bool flipW = fx != (cxs < 0), flipH = fy != (cys < 0);
        s = StretchPixels(s, flipW ? -d.width() : d.width(), flipH ? -d.height() : d.height(),
                          dst->s.stretchMode == HALFTONE);
    }
    RasterOp(*dst, d, UsesSource(rop) ? &s : nullptr, d.topLeft(), rop, nullptr);
    // Counts source scan lines, not the rows drawn, so stretching doesn't change the result.
    return std::abs(cys);
}

// `bits` may hold only a band of the picture, `lines` rows from `startScan`, while the source
// rectangle refers to the whole picture. The rectangle is therefore moved into the band's
// coordinates. A direct copy from the caller's memory is tried first; otherwise the band becomes a
// surface and is drawn under a narrowed clip.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD cx, DWORD cy, int xs, int ys, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info)
        return 0;
    BITMAPINFOHEADER h = info->bmiHeader;
    bool topDown = h.biHeight < 0;
    LONG fullHeight = topDown ? -h.biHeight : h.biHeight;
    if (startScan >= static_cast<UINT>(fullHeight))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(fullHeight) - startScan);
    // The given bits hold `lines` scan lines starting at startScan (counted from the bottom when bottom-up).
    // The source rectangle's top row, and the block's, counted from the picture's top.
    const int srcTopFull = topDown ? ys : fullHeight - ys - static_cast<int>(cy);
    const int blockTopFull = topDown ? static_cast<int>(startScan)
                                     : fullHeight - static_cast<int>(startScan) - static_cast<int>(lines);
    // For a bottom-up picture of 100 rows with startScan 20 and 10 lines, the band begins at
    // picture row 70. Drawing the whole picture puts the top of this rectangle at -70, so band row
    // 0 lands on destination row 70.
    const QRect sr(xs, srcTopFull - blockTopFull, static_cast<int>(cx), static_cast<int>(cy));
    auto dst = FindDc(hdc);
    if (!bits || !dst)
        return 0;
    const QRect d = ToDeviceRect(*dst, x, y, x + static_cast<int>(cx), y + static_cast<int>(cy));
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 12. The 64-bit type keeps the size test
    // below from wrapping.
    const unsigned long long rowBytes = (static_cast<unsigned long long>(h.biWidth > 0 ? h.biWidth : 0) * h.biBitCount + 31) / 32 * 4;
    // These tests repeat what ValidHeader would ask for, because this path never reaches it. With
    // `icm` set, the general path is needed for its colour matching.
    if (h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biCompression == BI_RGB &&
        (h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth > 0 && rowBytes * fullHeight < (1ull << 31) &&
        !dst->s.icm)
    {
        // True-colour rows into a true-colour surface without colour
        // matching: read from the caller's bits in one pass, no copies.
        TrueColourRows rows;
        rows.memory = static_cast<const BYTE*>(bits);
        rows.stride = static_cast<int>(rowBytes);
        rows.height = static_cast<int>(lines);
        rows.topDown = topDown;
        rows.bits = h.biBitCount;
        rows.keepAlpha = h.biBitCount == 32;
        rows.bounds = QRect(0, 0, h.biWidth, static_cast<int>(lines));
        // Also false when the rectangle reaches outside the band, as in the example above; nothing
        // has been drawn then.
        if (CopyTrueColourRows(*dst, d, rows, sr))
            return static_cast<int>(lines);
    }
    std::size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
    auto* part = reinterpret_cast<BITMAPINFO*>(block.data());
    std::memcpy(block.data(), info, block.size());
    // As in SetDIBits, the copied header gets the band's height, so that only the rows in `bits`
    // are read.
    part->bmiHeader.biHeight = topDown ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    auto surface = SurfaceFromDib(part, bits);
    if (!surface)
        return 0;
    Dc src;
    src.surface = surface;
    QImage s = SourcePixels(src, sr, *dst);
    MatchDibColors(*dst, s);
    // The band seen from the source rectangle's corner: with the top at -70 it covers rows 70 to
    // 79. Moving it by the destination's corner gives the device area that has pixels.
    QRegion valid(QRect(QPoint(0, 0), surface->Bounds().size()).translated(-sr.topLeft()));
    // Only rows present in the block are drawn.
    Dc clipped = *dst;
    QRegion rows = valid.translated(d.topLeft());
    // A clip already set is narrowed, not replaced.
    clipped.s.clip = clipped.s.clip ? clipped.s.clip->intersected(rows) : rows;
    RasterOp(clipped, d, &s, d.topLeft(), SRCCOPY, nullptr);
    (void)usage;
    // The number of scan lines taken from `bits`, even if clipping hid some or all of them.
    return static_cast<int>(lines);
}
