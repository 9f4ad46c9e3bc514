// Drawing pictures on device contexts, and the fast 24-bit scaler.
//
// Every interpolated routine works the same way: the rows of the source
// rectangle (with a margin of neighbours from the picture) are read as 24-bit
// pixels, a scaler fills a top-down 24-bit buffer of the destination size,
// warnings and gamma are applied row by row, and one SetDIBitsToDevice sends
// the buffer. The scalers map source pixels to destination pixels with
// run-length tables: source pixel i of n covers the destination pixels from
// floor(i x m / n) up to floor((i + 1) x m / n) of m.

#include "Common/imaging/Draw.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "ParallelRows.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int kCubicBits = 20;  // fixed-point fraction of the cubic weights
constexpr int kLinearBits = 23; // fixed-point fraction of the linear weights
constexpr int kParallelPixels = 65536; // below this many output pixels one thread does the work

// C++ division truncates toward zero, so a negative quotient with a remainder is moved down by
// one. For a = -10, b = 3 the quotient is -3 with remainder -1, the signs differ, and the result
// is -4.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Start of source pixel k's run among m destination pixels (k may lie outside 0..n).
long long RunStart(long long k, int n, int m)
{
    // The cubic weights ask for starts left of pixel 0 and right of the last one, which is why the
    // division must floor. With n = 3 and m = 10 the starts for k = -1..4 are -4, 0, 3, 6, 10 and
    // 13, so the spacing goes on evenly past both ends. The product is formed in 64 bits.
    return FloorDiv(k * m, n);
}

// Bytes of a 24-bit row rounded up to a multiple of four, as DIB rows require. Five pixels take 15
// bytes, and (15 + 3) & ~3 gives 16.
DWORD Stride24(int width)
{
    return static_cast<DWORD>((width * 3 + 3) & ~3);
}

// ---- the source as 24-bit rows ------------------------------------------------------------------

// The pixels of a source rectangle and its neighbours as 24-bit rows. Pixel
// positions are counted in the picture from its top-left corner; reads
// outside the rows and columns held give the nearest one held.
struct Source24
{
    int left = 0, top = 0;          // the rectangle, from the picture's top-left
    int width = 0, height = 0;
    // The held area is the rectangle plus its margins, cut to the picture, so it can be smaller
    // than what a scaler asks for. ReadSource refuses an empty area, and the clamps below depend
    // on that.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // columns [x0, x1) and rows [y0, y1) held
    // Each entry points either into the caller's own pixels (24-bit sources) or into storage
    // (converted sources). The caller's bits must therefore outlive this object, and a copy of it
    // would still point into the storage of the first one.
    std::vector<const BYTE*> rows;      // row y - y0, at column x0
    std::vector<BYTE> storage;

    // Clamping is against the held area and not the rectangle, so a neighbour just outside the
    // rectangle is the true picture pixel where one exists. The edge pixel repeats only at the
    // border of what is held.
    const BYTE* At(int x, int y) const
    {
        x = std::clamp(x, x0, x1 - 1);
        y = std::clamp(y, y0, y1 - 1);
        return rows[static_cast<size_t>(y - y0)] + 3 * (x - x0);
    }
    // Row y (clamped) at column x0.
    const BYTE* Row(int y) const { return rows[static_cast<size_t>(std::clamp(y, y0, y1 - 1) - y0)]; }
};

enum class SourceKind
{
    Palette,
    Rgb555,
    Rgb24,
    Rgb32,
    Rgb48,
    Grey16,
    Unknown
};

// Chooses the unpacking rule from compression and bit count together. The two 16-bit-per-sample
// compressions are accepted with one bit count each, and 64 bits count as Rgb48 under BI_RGB too.
// Unknown makes ReadSource fail, so nothing is drawn from such a header.
SourceKind KindOf(const BITMAPINFOHEADER* h)
{
    if (h->biCompression == BI_GREY16)
        return h->biBitCount == 16 ? SourceKind::Grey16 : SourceKind::Unknown;
    if (h->biCompression == BI_RGB16)
        return h->biBitCount == 64 ? SourceKind::Rgb48 : SourceKind::Unknown;
    if (h->biCompression != BI_RGB)
        return SourceKind::Unknown;
    switch (h->biBitCount)
    {
    case 1:
    case 4:
    case 8: return SourceKind::Palette;
    case 16: return SourceKind::Rgb555;
    case 24: return SourceKind::Rgb24;
    case 32: return SourceKind::Rgb32;
    case 64: return SourceKind::Rgb48;
    default: return SourceKind::Unknown;
    }
}

// Writes count pixels as blue, green, red from column x0 on. The input pointer is the start of the
// whole stored row, not of column x0, because pixels of 1 and 4 bits can only be found from the
// absolute column.
void ConvertRow(SourceKind kind, int bitCount, const BYTE* in, const RGBQUAD* palette, int paletteCount, int x0,
                int count, BYTE* out)
{
    for (int i = 0; i < count; ++i, out += 3)
    {
        const int x = x0 + i;
        switch (kind)
        {
        case SourceKind::Palette: {
            // Packed pixels start at the high end of each byte. With 4 bits, column 5 is in byte
            // 2, and being odd it takes the low half. With 1 bit, column 10 is in byte 1 and is
            // shifted down by 7 - 2 = 5.
            int index = 0;
            if (bitCount == 8)
                index = in[x];
            else if (bitCount == 4)
                index = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
            else
                index = (in[x >> 3] >> (7 - (x & 7))) & 1;
            // An index beyond the colour table gives black instead of reading past its end, which
            // matters for headers that declare fewer colours than the bit depth allows.
            const RGBQUAD q = index < paletteCount ? palette[index] : RGBQUAD{0, 0, 0, 0};
            out[0] = q.rgbBlue;
            out[1] = q.rgbGreen;
            out[2] = q.rgbRed;
            break;
        }
        case SourceKind::Rgb555: {
            // The five-bit samples are moved to the top of the byte without filling the low bits,
            // so full intensity 31 becomes 248 and not 255.
            const unsigned v = unsigned(in[2 * x]) | unsigned(in[2 * x + 1]) << 8;
            out[0] = static_cast<BYTE>((v & 31) << 3);
            out[1] = static_cast<BYTE>(((v >> 5) & 31) << 3);
            out[2] = static_cast<BYTE>(((v >> 10) & 31) << 3);
            break;
        }
        case SourceKind::Rgb32: std::memcpy(out, in + 4 * x, 3); break;
        case SourceKind::Rgb48: {
            // Only the high byte of each word is kept, so samples are cut to 8 bits and not
            // rounded. The pixel step is 8 bytes, and the fourth word is ignored.
            const BYTE* p = in + 8 * x; // little-endian words red, green, blue
            out[0] = p[5];
            out[1] = p[3];
            out[2] = p[1];
            break;
        }
        case SourceKind::Grey16: out[0] = out[1] = out[2] = in[2 * x + 1]; break;
        default: std::memcpy(out, in + 3 * x, 3); break;
        }
    }
}

// Reads the rectangle (rows from the picture's top) and `before` / `after`
// neighbours on each side; false for a missing header or pixels, a format
// without a rule, or a rectangle that misses the picture.
bool ReadSource(const BITMAPINFOHEADER* h, const BYTE* bits, const RGBQUAD* palette, int left, int top, int width,
                int height, int before, int after, Source24& out)
{
    // biHeight may be negative, which marks rows stored from the top, but zero is refused, as is
    // any width that is not positive.
    if (!h || !bits || width <= 0 || height <= 0 || h->biWidth <= 0 || h->biHeight == 0)
        return false;
    const SourceKind kind = KindOf(h);
    if (kind == SourceKind::Unknown)
        return false;
    const int W = h->biWidth;
    const int H = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    const bool topDown = h->biHeight < 0;
    out.left = left;
    out.top = top;
    out.width = width;
    out.height = height;
    // The margins are cut at the picture's borders. A cubic read of a rectangle at column 0 thus
    // holds no column -1, and At repeats column 0 in its place.
    out.x0 = std::max(0, left - before);
    out.x1 = std::min(W, left + width + after);
    out.y0 = std::max(0, top - before);
    out.y1 = std::min(H, top + height + after);
    if (out.x0 >= out.x1 || out.y0 >= out.y1)
        return false;
    // Source rows are padded to whole 32-bit units. Five 24-bit pixels need 120 bits, and (120 +
    // 31) / 32 * 4 gives 16 bytes.
    const size_t stride = (static_cast<size_t>(W) * h->biBitCount + 31) / 32 * 4;
    const int count = out.x1 - out.x0;
    const int rows = out.y1 - out.y0;
    out.rows.resize(static_cast<size_t>(rows));
    // Turns a row counted from the top into its stored address. In a bottom-up picture of 100
    // rows, row 0 is the stored row 99. After this point no other code needs to know the source's
    // row order.
    auto stored = [&](int y) { return bits + stride * static_cast<size_t>(topDown ? y : H - 1 - y); };
    // 24-bit rows already have the wanted layout, so they are pointed at and not copied. Every
    // other kind is unpacked into storage below.
    if (kind == SourceKind::Rgb24)
    {
        for (int r = 0; r < rows; ++r)
            out.rows[static_cast<size_t>(r)] = stored(out.y0 + r) + 3 * out.x0;
        return true;
    }
    int paletteCount = 0;
    if (kind == SourceKind::Palette)
    {
        if (!palette)
            return false;
        paletteCount = std::min(DIBNumColors(h), 256);
    }
    const size_t rowBytes = static_cast<size_t>(count) * 3;
    // Storage gets its full size before any row pointer is taken. Growing it later could move the
    // block and leave the pointers in rows dangling.
    out.storage.resize(rowBytes * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
    {
        BYTE* dst = out.storage.data() + rowBytes * static_cast<size_t>(r);
        ConvertRow(kind, h->biBitCount, stored(out.y0 + r), palette, paletteCount, out.x0, count, dst);
        out.rows[static_cast<size_t>(r)] = dst;
    }
    return true;
}

// ---- the destination buffer ---------------------------------------------------------------------

// Rows of the output, from the top; the stride is negative for a bottom-up picture.
struct Dest24
{
    BYTE* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    // The signed stride lets the scalers count rows from the top whichever way the buffer is
    // stored. Only width * 3 bytes of a row are written, so padding bytes keep whatever they held.
    BYTE* Row(int y) const { return top + stride * y; }
};

// Gives the thread argument for kernels::ParallelFor: 1 for small outputs, otherwise 0. An output
// of 256 x 256 is exactly 65536 pixels, which is no longer below the limit, so it gives 0.
int ThreadsFor(int width, int height)
{
    return static_cast<long long>(width) * height < kParallelPixels ? 1 : 0;
}

// ---- weights --------------------------------------------------------------------------------

// One destination position's source index and weights.
struct Taps
{
    int index = 0;              // source pixel whose run holds the position (relative to the rectangle)
    std::array<int, 4> w = {};  // weights of index - 1 .. index + 2 (cubic) or index .. index + 1 (linear)
};

// The source pixel whose run holds each destination position.
std::vector<int> RunIndex(int n, int m)
{
    std::vector<int> index(static_cast<size_t>(m));
    // The index only moves forward, so the table costs n + m steps in total. With n = 3 and m = 7
    // the starts are 0, 2 and 4, which gives 0 0 1 1 2 2 2. When shrinking, several pixels can
    // share a start and the last of them wins: n = 4, m = 2 gives 1 and 3.
    int i = 0;
    for (int p = 0; p < m; ++p)
    {
        while (i + 1 < n && RunStart(i + 1, n, m) <= p)
            ++i;
        index[static_cast<size_t>(p)] = i;
    }
    return index;
}

// Weights of the cubic through the four pixels around each destination
// position, with the nodes at the starts of their runs (the polynomial of
// Newton's divided differences, in Lagrange form), summing to 1 << 20.
std::vector<Taps> CubicTaps(int n, int m)
{
    // Needs m >= n. Then consecutive run starts are at least one destination pixel apart, so the
    // four nodes differ and no denominator below is zero.
    std::vector<Taps> taps(static_cast<size_t>(m));
    const std::vector<int> index = RunIndex(n, m);
    for (int p = 0; p < m; ++p)
    {
        Taps& t = taps[static_cast<size_t>(p)];
        t.index = index[static_cast<size_t>(p)];
        double node[4];
        for (int k = 0; k < 4; ++k)
            node[k] = static_cast<double>(RunStart(t.index - 1 + k, n, m));
        double weight[4];
        for (int j = 0; j < 4; ++j)
        {
            // Each weight is 1 at its own node and 0 at the other three, so a position on a run
            // start returns the source pixel unchanged. For n = 2, m = 4, p = 1 the nodes are -2,
            // 0, 2 and 4, and the weights come out as -1/16, 9/16, 9/16 and -1/16.
            double l = 1.0;
            for (int k = 0; k < 4; ++k)
                if (k != j)
                    l *= (p - node[k]) / (node[j] - node[k]);
            weight[j] = l;
        }
        // Rounding the four weights separately can leave their sum a few units off. The difference
        // goes to the largest weight, where it is relatively smallest. With an exact sum a flat
        // area keeps its value through the scaler.
        int sum = 0, largest = 0;
        for (int j = 0; j < 4; ++j)
        {
            t.w[static_cast<size_t>(j)] = static_cast<int>(std::lround(weight[j] * (1 << kCubicBits)));
            sum += t.w[static_cast<size_t>(j)];
            if (std::abs(t.w[static_cast<size_t>(j)]) > std::abs(t.w[static_cast<size_t>(largest)]))
                largest = j;
        }
        t.w[static_cast<size_t>(largest)] += (1 << kCubicBits) - sum;
    }
    return taps;
}

// Weights of each pixel and the next at each destination position.
std::vector<Taps> LinearTaps(int n, int m)
{
    std::vector<Taps> taps(static_cast<size_t>(m));
    const std::vector<int> index = RunIndex(n, m);
    for (int p = 0; p < m; ++p)
    {
        Taps& t = taps[static_cast<size_t>(p)];
        t.index = index[static_cast<size_t>(p)];
        // RunIndex picks the last pixel starting at or before p, so p - start is at least 0 and
        // less than run. The second weight thus stays below 1 << 23 and the first stays positive.
        const long long start = RunStart(t.index, n, m);
        const long long run = std::max<long long>(1, RunStart(t.index + 1, n, m) - start);
        // The weight of the next pixel grows evenly along the run. For n = 2, m = 6 a run is 3
        // long, so p = 1 gives 8388608 / 3 = 2796202, and the first weight takes the rest,
        // 5592406. Deriving one from the other keeps the sum exact.
        const int next = static_cast<int>(((p - start) << kLinearBits) / run);
        t.w[0] = (1 << kLinearBits) - next;
        t.w[1] = next;
    }
    return taps;
}

// The cubic needs this because its outer weights can be negative, so a result beside a sharp edge
// can fall below 0 or rise above 255.
BYTE Clamp8(long long v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// ---- scalers --------------------------------------------------------------------------------

void ScaleCubic(const Source24& s, const Dest24& d)
{
    // Two passes share one set of rules: source rows are first stretched sideways into an
    // intermediate buffer, then output rows are mixed from those. Columns and rows are
    // independent, so the tables are built once and only read by the threads.
    const std::vector<Taps> hx = CubicTaps(s.width, d.width);
    const std::vector<Taps> vy = CubicTaps(s.height, d.height);
    // The source rows the vertical pass reads, each interpolated along the row once.
    const int firstRow = s.top - 1, lastRow = s.top + s.height + 1;
    // The vertical taps reach from one row above the rectangle to two rows after its last one,
    // which makes height + 3 intermediate rows. Rows outside the picture are filled too, since At
    // clamps the row.
    const int rowCount = lastRow - firstRow + 1;
    const size_t rowBytes = static_cast<size_t>(d.width) * 3;
    std::vector<BYTE> across(rowBytes * static_cast<size_t>(rowCount));
    // Each call writes only its own row of the intermediate buffer, so the threads need no
    // locking. The vertical pass reads rows made by many calls and has to come after this loop as
    // a whole.
    kernels::ParallelFor(0, rowCount, ThreadsFor(d.width, rowCount), [&](int r, int) {
        const int y = firstRow + r;
        BYTE* out = across.data() + rowBytes * static_cast<size_t>(r);
        for (int p = 0; p < d.width; ++p)
        {
            const Taps& t = hx[static_cast<size_t>(p)];
            for (int c = 0; c < 3; ++c)
            {
                long long v = 0;
                for (int k = 0; k < 4; ++k)
                    v += static_cast<long long>(t.w[static_cast<size_t>(k)]) *
                         s.At(s.left + t.index - 1 + k, y)[c];
                // Adding half a unit before the shift rounds to the nearest value. The
                // intermediate result is stored in 8 bits, so both passes round and clamp.
                out[3 * p + c] = Clamp8((v + (1 << (kCubicBits - 1))) >> kCubicBits);
            }
        }
    });
    kernels::ParallelFor(0, d.height, ThreadsFor(d.width, d.height), [&](int q, int) {
        const Taps& t = vy[static_cast<size_t>(q)];
        const BYTE* rows[4];
        for (int k = 0; k < 4; ++k)
        {
            // The clamp to the held rows must happen before firstRow is subtracted. The held rows
            // lie within firstRow..lastRow because DrawScaled and ScaleInto both ask for a margin
            // of 1 before and 2 after for the cubic.
            const int y = std::clamp(s.top + t.index - 1 + k, s.y0, s.y1 - 1);
            rows[k] = across.data() + rowBytes * static_cast<size_t>(y - firstRow);
        }
        BYTE* out = d.Row(q);
        // Colours need no separate handling here: byte i of every row is the same channel of the
        // same pixel, so one set of weights serves the whole row.
        for (size_t i = 0; i < rowBytes; ++i)
        {
            long long v = 0;
            for (int k = 0; k < 4; ++k)
                v += static_cast<long long>(t.w[static_cast<size_t>(k)]) * rows[k][i];
            out[i] = Clamp8((v + (1 << (kCubicBits - 1))) >> kCubicBits);
        }
    });
}

// Works in the same two passes as ScaleCubic but needs just one row and column beyond the
// rectangle. The weights are never negative and sum to 1 << 23, so results stay within 0..255 and
// no clamp is used.
void ScaleLinear(const Source24& s, const Dest24& d)
{
    const std::vector<Taps> hx = LinearTaps(s.width, d.width);
    const std::vector<Taps> vy = LinearTaps(s.height, d.height);
    const int firstRow = s.top, lastRow = s.top + s.height;
    const int rowCount = lastRow - firstRow + 1;
    const size_t rowBytes = static_cast<size_t>(d.width) * 3;
    std::vector<BYTE> across(rowBytes * static_cast<size_t>(rowCount));
    kernels::ParallelFor(0, rowCount, ThreadsFor(d.width, rowCount), [&](int r, int) {
        const int y = firstRow + r;
        BYTE* out = across.data() + rowBytes * static_cast<size_t>(r);
        for (int p = 0; p < d.width; ++p)
        {
            const Taps& t = hx[static_cast<size_t>(p)];
            const BYTE* a = s.At(s.left + t.index, y);
            const BYTE* b = s.At(s.left + t.index + 1, y); // the picture's last pixel repeats
            for (int c = 0; c < 3; ++c)
                out[3 * p + c] = static_cast<BYTE>(
                    (static_cast<long long>(a[c]) * t.w[0] + static_cast<long long>(b[c]) * t.w[1] +
                     (1 << (kLinearBits - 1))) >>
                    kLinearBits);
        }
    });
    kernels::ParallelFor(0, d.height, ThreadsFor(d.width, d.height), [&](int q, int) {
        const Taps& t = vy[static_cast<size_t>(q)];
        // Both row numbers are clamped to the held rows, so at the picture's lower border the last
        // row is mixed with itself and comes out unchanged.
        const int ya = std::clamp(s.top + t.index, s.y0, s.y1 - 1);
        const int yb = std::clamp(s.top + t.index + 1, s.y0, s.y1 - 1);
        const BYTE* a = across.data() + rowBytes * static_cast<size_t>(ya - firstRow);
        const BYTE* b = across.data() + rowBytes * static_cast<size_t>(yb - firstRow);
        BYTE* out = d.Row(q);
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<BYTE>((static_cast<long long>(a[i]) * t.w[0] + static_cast<long long>(b[i]) * t.w[1] +
                                        (1 << (kLinearBits - 1))) >>
                                       kLinearBits);
    });
}

// Copies one source pixel to each destination pixel without mixing, so no new colours appear. When
// enlarging, a pixel is repeated over its run; when shrinking, pixels that RunIndex passes over
// are dropped.
void ScaleReplicate(const Source24& s, const Dest24& d)
{
    const std::vector<int> hx = RunIndex(s.width, d.width);
    const std::vector<int> vy = RunIndex(s.height, d.height);
    kernels::ParallelFor(0, d.height, ThreadsFor(d.width, d.height), [&](int q, int) {
        const int y = s.top + vy[static_cast<size_t>(q)];
        BYTE* out = d.Row(q);
        for (int p = 0; p < d.width; ++p)
            std::memcpy(out + 3 * p, s.At(s.left + hx[static_cast<size_t>(p)], y), 3);
    });
}

// Block side of a reduction by `factor` (0: a quarter-pixel bilinear sample).
int BlockFor(double factor)
{
    // The block is the largest of 2, 4 and 8 that does not exceed the factor, so every divisor is
    // a power of two. A factor of 6 averages 4 x 4 pixels out of each 6 x 6 area, and a factor of
    // 1.5 gives 0.
    return factor >= 8.0 ? 8 : factor >= 4.0 ? 4 : factor >= 2.0 ? 2 : 0;
}

void ScaleReduce(const Source24& s, const Dest24& d)
{
    // The smaller of the two factors decides, so a block is never wider or taller than the step
    // between output pixels. A reduction by 8 across and 2 down uses 2 x 2 blocks.
    const double factor = std::min(static_cast<double>(s.width) / d.width, static_cast<double>(s.height) / d.height);
    const int block = BlockFor(factor);
    // What every row reads of its source rows, worked out once: the byte
    // offsets of each output pixel's block columns, or of its two bilinear
    // columns and its quarter-pixel fraction.
    const size_t width = static_cast<size_t>(d.width);
    // Offsets are counted in bytes from column x0, the column that Row points to. The row loops
    // can then add them directly without clamping each pixel again.
    std::vector<int> columns(width * static_cast<size_t>(block ? block : 2));
    std::vector<int> fractions(block ? 0 : width);
    for (int p = 0; p < d.width; ++p)
    {
        if (block)
        {
            const int x = s.left + static_cast<int>(static_cast<long long>(p) * s.width / d.width);
            for (int i = 0; i < block; ++i)
                columns[static_cast<size_t>(p * block + i)] = 3 * (std::clamp(x + i, s.x0, s.x1 - 1) - s.x0);
            continue;
        }
        // The position is kept in quarters of a source pixel. For 3 pixels reduced to 2, p = 1
        // gives 1 * 3 * 4 / 2 = 6, which is pixel 1 and a fraction of 2 quarters, an even mix of
        // pixels 1 and 2. At equal size the fraction is always 0.
        const long long qx = static_cast<long long>(p) * s.width * 4 / d.width;
        const int x = s.left + static_cast<int>(qx >> 2);
        fractions[static_cast<size_t>(p)] = static_cast<int>(qx & 3);
        columns[static_cast<size_t>(2 * p)] = 3 * (std::clamp(x, s.x0, s.x1 - 1) - s.x0);
        columns[static_cast<size_t>(2 * p + 1)] = 3 * (std::clamp(x + 1, s.x0, s.x1 - 1) - s.x0);
    }
    kernels::ParallelFor(0, d.height, ThreadsFor(d.width, d.height), [&](int q, int) {
        BYTE* out = d.Row(q);
        if (block)
        {
            // The shift divides by the number of samples, 64, 16 or 4, and half makes the division
            // round to nearest. Four samples adding up to 10 give (10 + 2) >> 2 = 3.
            const int shift = block == 8 ? 6 : block == 4 ? 4 : 2;
            const unsigned half = 1u << (shift - 1);
            const int y = s.top + static_cast<int>(static_cast<long long>(q) * s.height / d.height);
            const BYTE* rows[8];
            for (int j = 0; j < block; ++j)
                rows[j] = s.Row(y + j);
            const int* col = columns.data();
            // The 2 x 2 case is written out without inner loops and gives the same sums as the
            // general block code below.
            if (block == 2)
            {
                const BYTE* r0 = rows[0];
                const BYTE* r1 = rows[1];
                for (int p = 0; p < d.width; ++p, col += 2, out += 3)
                {
                    const BYTE* a = r0 + col[0];
                    const BYTE* b = r0 + col[1];
                    const BYTE* c = r1 + col[0];
                    const BYTE* e = r1 + col[1];
                    out[0] = static_cast<BYTE>((unsigned(a[0]) + b[0] + c[0] + e[0] + half) >> shift);
                    out[1] = static_cast<BYTE>((unsigned(a[1]) + b[1] + c[1] + e[1] + half) >> shift);
                    out[2] = static_cast<BYTE>((unsigned(a[2]) + b[2] + c[2] + e[2] + half) >> shift);
                }
                return;
            }
            for (int p = 0; p < d.width; ++p, col += block, out += 3)
            {
                unsigned sum[3] = {0, 0, 0};
                for (int i = 0; i < block; ++i)
                    for (int j = 0; j < block; ++j)
                    {
                        const BYTE* px = rows[j] + col[i];
                        sum[0] += px[0];
                        sum[1] += px[1];
                        sum[2] += px[2];
                    }
                out[0] = static_cast<BYTE>((sum[0] + half) >> shift);
                out[1] = static_cast<BYTE>((sum[1] + half) >> shift);
                out[2] = static_cast<BYTE>((sum[2] + half) >> shift);
            }
            return;
        }
        // Quarter-pixel bilinear sample.
        const long long qy = static_cast<long long>(q) * s.height * 4 / d.height;
        const int y = s.top + static_cast<int>(qy >> 2), fy = static_cast<int>(qy & 3);
        const BYTE* r0 = s.Row(y);
        const BYTE* r1 = s.Row(y + 1);
        for (int p = 0; p < d.width; ++p)
        {
            // The four weights are products of quarters and sum to 16. With fx = 2 and fy = 1 they
            // are 6, 6, 2 and 2. With both fractions 0 the result is (16 * v + 8) >> 4 = v, so a
            // drawing at equal size is an exact copy.
            const int fx = fractions[static_cast<size_t>(p)];
            const int c0 = columns[static_cast<size_t>(2 * p)], c1 = columns[static_cast<size_t>(2 * p + 1)];
            for (int c = 0; c < 3; ++c)
            {
                const int v = (4 - fx) * (4 - fy) * r0[c0 + c] + fx * (4 - fy) * r0[c1 + c] +
                              (4 - fx) * fy * r1[c0 + c] + fx * fy * r1[c1 + c];
                out[3 * p + c] = static_cast<BYTE>((v + 8) >> 4);
            }
        }
    });
}

// ---- warnings and output ----------------------------------------------------------------------------

void MarkWarnings(const Dest24& d, int highlightWarning, int shadowWarning, int low, int high)
{
    // With both warnings off the rows are left untouched and no threads are started.
    if (!highlightWarning && !shadowWarning)
        return;
    kernels::ParallelFor(0, d.height, ThreadsFor(d.width, d.height), [&](int q, int) {
        BYTE* px = d.Row(q);
        for (int p = 0; p < d.width; ++p, px += 3)
        {
            int k = 0;
            // k counts the channels at or above the limit, so the tint gets stronger as more of
            // them clip. With high = 250, a pixel of blue 250, green 100, red 255 has k = 2 and
            // becomes 83, 33, 255. All three channels give pure red.
            if (highlightWarning)
                k = (px[0] >= high) + (px[1] >= high) + (px[2] >= high);
            if (k)
            {
                // k/3 of the way to red.
                px[0] = static_cast<BYTE>(px[0] * (3 - k) / 3);
                px[1] = static_cast<BYTE>(px[1] * (3 - k) / 3);
                px[2] = static_cast<BYTE>(px[2] + (255 - px[2]) * k / 3);
                // A pixel marked as a highlight is not tested for shadow, so highlights win if the
                // two limits overlap.
                continue;
            }
            // Works like the highlight mark but moves the pixel k/3 of the way to green, with the
            // limit itself included.
            if (shadowWarning)
                k = (px[0] <= low) + (px[1] <= low) + (px[2] <= low);
            if (k)
            {
                px[0] = static_cast<BYTE>(px[0] * (3 - k) / 3);
                px[2] = static_cast<BYTE>(px[2] * (3 - k) / 3);
                px[1] = static_cast<BYTE>(px[1] + (255 - px[1]) * k / 3);
            }
        }
    });
}

enum class Scaler
{
    Cubic,
    Linear,
    Replicate,
    Reduce
};

// Callers fill this by position, so the order of the fields must stay highlight, shadow, low,
// high.
struct Warnings
{
    int highlight = 0;
    int shadow = 0;
    int low = kWarningsOffLow;
    int high = kWarningsOffHigh;
};

// Builds the destination rows from the source rectangle with the scaler,
// marks, corrects and sends them; the SetDIBitsToDevice result.
int DrawScaled(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
               const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown, Scaler scaler,
               const Warnings& warnings, const IP_GammaTable* gamma, BYTE** keptRows)
{
    // Cleared before any check, so a caller that gets 0 for a refused argument does not find an
    // old pointer here.
    if (keptRows)
        *keptRows = nullptr;
    if (!hdc || !header || !bits || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    // Without topDown, sy in a bottom-up picture counts from the bottom row. For 100 rows, sy = 10
    // and sh = 20, the rectangle starts at row 100 - 10 - 20 = 70 from the top. A picture stored
    // top-down is counted from the top in either case.
    const int H = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // Rows of the rectangle counted from the picture's top.
    const int top = (topDown || header->biHeight < 0) ? sy : H - sy - sh;
    Source24 source;
    // The margins must match what the scalers read: the cubic uses one pixel before and two after,
    // linear one after, and a reducing block up to seven after its first pixel. Margins that are
    // too small would repeat edge pixels where real neighbours exist.
    const int before = scaler == Scaler::Cubic ? 1 : 0;
    const int after = scaler == Scaler::Cubic ? 2 : scaler == Scaler::Reduce ? 7 : 1;
    if (!ReadSource(header, bits, palette, sx, top, sw, sh, before, after, source))
        return 0;
    const DWORD stride = Stride24(width);
    // The allocation reports failure as a null pointer instead of throwing, so a drawing too large
    // for memory ends with 0.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<size_t>(stride) * height]);
    if (!buffer)
        return 0;
    Dest24 dest{buffer.get(), static_cast<std::ptrdiff_t>(stride), width, height};
    switch (scaler)
    {
    case Scaler::Cubic: ScaleCubic(source, dest); break;
    case Scaler::Linear: ScaleLinear(source, dest); break;
    case Scaler::Replicate: ScaleReplicate(source, dest); break;
    case Scaler::Reduce: ScaleReduce(source, dest); break;
    }
    // Warnings come before gamma, so the limits are compared with the scaled picture values and
    // not with the corrected ones. The marked pixels then pass through the gamma table like the
    // others.
    MarkWarnings(dest, warnings.highlight, warnings.shadow, warnings.low, warnings.high);
    if (gamma)
        for (int q = 0; q < height; ++q)
            gamma->ApplyRGB24(dest.Row(q), width);
    BITMAPINFO info{};
    // The negative height tells GDI that the first row in the buffer is the top one, matching the
    // positive stride in dest.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const int lines = SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                                        static_cast<UINT>(height), buffer.get(), &info, DIB_RGB_COLORS);
    // Ownership of the array passes to the caller, who must free it with delete[]. It holds the
    // marked and corrected rows, top row first, each padded as Stride24 does, and is handed over
    // even if no lines were drawn.
    if (keptRows)
        *keptRows = buffer.release();
    return lines;
}

// A DIB section's header, pixels and colour table.
struct SectionView
{
    BITMAPINFOHEADER header{};
    // Borrowed from the bitmap, not copied, so the section must stay alive while the view is in
    // use.
    const BYTE* bits = nullptr;
    RGBQUAD table[256] = {};
};

bool ReadSection(HBITMAP section, SectionView& out)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section. For an ordinary bitmap it
    // returns a smaller size, so the size comparison rejects those along with invalid handles.
    DIBSECTION ds{};
    if (!section || GetObjectW(section, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits)
        return false;
    out.header = ds.dsBmih;
    out.bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
    if (out.header.biBitCount <= 8)
    {
        // The section's own table: this platform has no palettes in the DC.
        struct
        {
            // BITMAPINFO declares room for a single colour, so this struct provides the 256
            // entries that an 8-bit table can fill.
            BITMAPINFOHEADER bmiHeader;
            RGBQUAD bmiColors[256];
        } info{};
        // The header goes in with its bit count set, because GetDIBits returns no colour table
        // when that count is zero. The null pixel pointer in the call asks for the header and
        // colours alone.
        info.bmiHeader = ds.dsBmih;
        HDC dc = CreateCompatibleDC(nullptr);
        const int read =
            dc ? GetDIBits(dc, section, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) : 0;
        if (dc)
            DeleteDC(dc);
        // A failed read is refused here, since the table would otherwise be all zero and every
        // pixel would be drawn black.
        if (!read)
            return false;
        std::memcpy(out.table, info.bmiColors, sizeof out.table);
    }
    return true;
}

// Draws from a DIB section by reading its header, pixels and colours and passing them to
// DrawScaled. The bottomUp value is handed on as topDown, so a nonzero value makes sy count from
// the picture's top row.
int DrawSection(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                HBITMAP section, Scaler scaler, const Warnings& warnings, const IP_GammaTable* gamma,
                BYTE** keptRows)
{
    // Repeated from DrawScaled because the two returns below leave before that function is
    // reached.
    if (keptRows)
        *keptRows = nullptr;
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    SectionView view;
    if (!ReadSection(section, view))
        return 0;
    return DrawScaled(hdc, x, y, width, height, &view.header, view.bits, view.table, sx, sy, sw, sh, bottomUp,
                      scaler, warnings, gamma, keptRows);
}

// Sends the whole picture in its stored format without a buffer. The header is passed as a
// BITMAPINFO, so for paletted pictures the colour table must follow it directly in memory.
int PlainDraw(HDC hdc, int x, int y, const BITMAPINFOHEADER* header, const BYTE* bits)
{
    const int H = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(header->biWidth), static_cast<DWORD>(H), 0, 0, 0,
                             static_cast<UINT>(H), bits, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
}
} // namespace

// ---- dispatching ----------------------------------------------------------------------------------------

int IP_DrawBits(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                int sx, int sy, int sw, int sh, BOOL topDown)
{
    if (!hdc || !header || !bits || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    // The colours are looked up from the header itself, unlike IP_DrawEnlarged and its relatives,
    // where the caller passes a table.
    const RGBQUAD* palette = DIBColorTable(header);
    const int H = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // The window layer takes 1-, 4-, 8-, 24- and 32-bit rows as they are.
    const bool standard = header->biCompression == BI_RGB && header->biBitCount != 16;
    // At equal size nothing has to be computed. The full picture goes straight to the device if
    // its format allows, and other cases use ScaleReduce with a factor of 1, where every fraction
    // is 0.
    if (width == sw && height == sh)
    {
        if (standard && sx == 0 && sy == 0 && sw == header->biWidth && sh == H)
            return PlainDraw(hdc, x, y, header, bits);
        // A part, or 16 bits per sample: an exact copy through the reducing path.
        return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, topDown, Scaler::Reduce,
                          Warnings{}, nullptr, nullptr);
    }
    // Equal sizes are already handled, so at least one side grows here. A side that keeps its size
    // has nodes one pixel apart and each position lies on a node, so that direction is copied
    // exactly.
    if (width >= sw && height >= sh)
        return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, topDown, Scaler::Cubic,
                          Warnings{}, nullptr, nullptr);
    if (width <= sw && height <= sh)
        return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, TRUE, Scaler::Reduce,
                          Warnings{}, nullptr, nullptr);
    return 0; // larger one way, smaller the other
}

// Draws the whole picture into the rectangle and returns the number of lines. A rectangle that is
// empty or has its sides swapped gives a width or height that is not positive, which IP_DrawBits
// answers with 0.
int IP_DrawDIB(const CDIBPtr& picture, HDC hdc, const RECT& rect)
{
    if (picture.IsNull() || !picture->GetBits())
        return 0;
    const CDIB& p = *picture;
    return IP_DrawBits(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, p.GetInfoHeader(),
                       p.GetBits(), 0, 0, p.GetWidth(), p.GetHeight(), TRUE);
}

// Leaves the scaling to GDI instead of the scalers above. The result is 1 or 0, not a line count.
int IP_StretchDrawDIB(const CDIBPtr& picture, HDC hdc, const RECT& rect, int stretchMode)
{
    if (picture.IsNull() || !picture->GetBits())
        return 0;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int format = picture->GetPixelFormat();
    if (width == picture->GetWidth() && height == picture->GetHeight() && format != PF_RGB48 &&
        format != PF_GREY16 && format != PF_RGB555)
        return PlainDraw(hdc, rect.left, rect.top, picture->GetInfoHeader(), picture->GetBits()) ? 1 : 0;
    // The mode stays set on the device context after the call. Passing 0 keeps the mode that the
    // caller has chosen.
    if (stretchMode != 0)
        SetStretchBltMode(hdc, stretchMode);
    // Starts as the picture itself and is replaced only for the formats that must become 24-bit
    // first. The caller's picture is not changed.
    CDIBPtr drawn = picture;
    if (format == PF_RGB48)
        drawn = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    else if (format == PF_GREY16)
        drawn = IP_ConvertGrey16To24(picture, nullptr, nullptr);
    else if (format == PF_RGB555) // the window layer draws no 16-bit rows
        drawn = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
    // A failed conversion ends here, before the pixels are asked for.
    if (drawn.IsNull())
        return 0;
    const int lines = StretchDIBits(hdc, rect.left, rect.top, width, height, 0, 0, drawn->GetWidth(),
                                    drawn->GetHeight(), drawn->GetBits(),
                                    reinterpret_cast<const BITMAPINFO*>(drawn->GetInfoHeader()), DIB_RGB_COLORS,
                                    SRCCOPY);
    return lines != 0 ? 1 : 0;
}

// Cubic enlargement with a palette and gamma table from the caller. Width and height should be at
// least sw and sh, since the cubic weights need distinct run starts.
int IP_DrawEnlarged(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                    const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown, const IP_GammaTable* gamma)
{
    return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, topDown, Scaler::Cubic,
                      Warnings{}, gamma, nullptr);
}

// Takes the same arguments as IP_DrawEnlarged but mixes two neighbours per direction, so edges get
// no overshoot.
int IP_DrawEnlargedLinear(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                          const BYTE* bits, const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown,
                          const IP_GammaTable* gamma)
{
    return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, topDown, Scaler::Linear,
                      Warnings{}, gamma, nullptr);
}

// If keptRows is given, it receives the finished 24-bit rows as an array that the caller frees
// with delete[]. A null pointer there means that nothing was kept.
int IP_DrawReduced(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                   const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown, int highlightWarning,
                   int shadowWarning, int low, int high, const IP_GammaTable* gamma, BYTE** keptRows)
{
    return DrawScaled(hdc, x, y, width, height, header, bits, palette, sx, sy, sw, sh, topDown, Scaler::Reduce,
                      Warnings{highlightWarning, shadowWarning, low, high}, gamma, keptRows);
}

int IP_DrawDIBBicubic(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                      HBITMAP section, const IP_GammaTable* gamma)
{
    return DrawSection(hdc, x, y, width, height, sx, sy, sw, sh, bottomUp, section, Scaler::Cubic, Warnings{}, gamma,
                       nullptr);
}

int IP_DrawDIBBilinear(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                       HBITMAP section, const IP_GammaTable* gamma)
{
    return DrawSection(hdc, x, y, width, height, sx, sy, sw, sh, bottomUp, section, Scaler::Linear, Warnings{}, gamma,
                       nullptr);
}

// Because pixels are copied unmixed, the warning limits are tested on the source's own values
// here, converted to 8 bits, and not on averages.
int IP_DrawDIBReplicate(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                        HBITMAP section, int highlightWarning, int shadowWarning, int low, int high,
                        const IP_GammaTable* gamma)
{
    return DrawSection(hdc, x, y, width, height, sx, sy, sw, sh, bottomUp, section, Scaler::Replicate,
                       Warnings{highlightWarning, shadowWarning, low, high}, gamma, nullptr);
}

// The warnings are tested after averaging, so a single clipped pixel inside a block can be
// averaged below the limit and stay unmarked.
int IP_DrawDIBReduce(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                     HBITMAP section, int highlightWarning, int shadowWarning, int low, int high,
                     const IP_GammaTable* gamma, BYTE** keptRows)
{
    return DrawSection(hdc, x, y, width, height, sx, sy, sw, sh, bottomUp, section, Scaler::Reduce,
                       Warnings{highlightWarning, shadowWarning, low, high}, gamma, keptRows);
}

// ---- the fast scaler ------------------------------------------------------------------------------------------

namespace
{
// Scales the whole source into the target picture (24-bit, any row order).
bool ScaleInto(const CDIBPtr& source, const CDIBPtr& target, Scaler scaler)
{
    const CDIB& s = *source;
    Source24 in;
    const int before = scaler == Scaler::Cubic ? 1 : 0;
    // Only the cubic and reducing scalers are used from here, so any scaler other than Cubic gets
    // the margin of the 8-pixel block.
    const int after = scaler == Scaler::Cubic ? 2 : 7;
    if (!ReadSource(s.GetInfoHeader(), s.GetBits(), s.GetPalette(), 0, 0, s.GetWidth(), s.GetHeight(), before, after,
                    in))
        return false;
    CDIB& t = *target;
    const bool topDown = t.GetInfoHeader()->biHeight < 0;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(t.GetStride());
    // For a bottom-up target the top row is the last one stored. With 10 rows and a stride of 16,
    // row 0 is at byte 144 and the stride of -16 leads down to byte 0 for row 9.
    Dest24 out{topDown ? t.GetBits() : t.GetBits() + stride * (t.GetHeight() - 1), topDown ? stride : -stride,
               t.GetWidth(), t.GetHeight()};
    if (scaler == Scaler::Cubic)
        ScaleCubic(in, out);
    else
        ScaleReduce(in, out);
    return true;
}
} // namespace

// Makes a new 24-bit picture of the given size and returns 1, or 0 on failure. The target must be
// a different variable from source, because it is assigned before the source pixels are read.
int IP_FastScaleDIB(const CDIBPtr& source, CDIBPtr& target, int width, int height)
{
    if (source.IsNull() || !source->GetBits() || width <= 0 || height <= 0)
        return 0;
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return 0;
    target = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    if (target.IsNull())
        return 0;
    const int sw = source->GetWidth(), sh = source->GetHeight();
    // Both sides must really grow here. If one side keeps its size and the other grows, the
    // two-step way below is taken, and its second step is an exact copy.
    if (width > sw && height > sh)
        return ScaleInto(source, target, Scaler::Cubic) ? 1 : (target.Release(), 0);
    // Equal sizes belong here as well and give a 24-bit copy of the source.
    if (width <= sw && height <= sh)
        return ScaleInto(source, target, Scaler::Reduce) ? 1 : (target.Release(), 0);
    // One side grows, the other shrinks: enlarge to the larger sizes, then reduce.
    CDIBPtr between = factory->GetDIB(std::max(width, sw), std::max(height, sh), 24, 0, nullptr, nullptr, FALSE);
    if (between.IsNull() || !ScaleInto(source, between, Scaler::Cubic) || !ScaleInto(between, target, Scaler::Reduce))
    {
        // Whichever step failed, the target is released, so a half-made picture does not reach the
        // caller.
        target.Release();
        return 0;
    }
    return 1;
}

// Returns the scaled picture directly. Failure shows only in the returned pointer, since the 0 or
// 1 of IP_FastScaleDIB is not passed on.
CDIBPtr IP_FastScaleDIBCopy(const CDIBPtr& source, int width, int height)
{
    CDIBPtr target;
    if (!IP_FastScaleDIB(source, target, width, height))
        target.Release();
    return target;
}
