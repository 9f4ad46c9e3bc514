/*
 * Artistic effects for 24-bit pictures: a weave, random strokes, shifted bands, scattered tiles,
 * blinds, mosaic cells and pixel spread. RunBasic checks the format, allocates the output and
 * hands over to RunKernel; the Kernel methods read the input, write the output and return false
 * when cancelled. Sizes in the records are mostly relative to the picture's diagonal or shorter
 * side, so an effect scales with the picture. The random effects seed one generator first, which
 * makes the order and number of draws part of the result.
 */
#include "Common/imaging/ArtisticFilters.h"

#include "Common/imaging/AngledProjection.h"
#include "ArtisticSupport.h"
#include "FilterSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using filtersupport::Report;

namespace artistic
{
// Darkens a pixel by its distance P from an edge, fading out at t. At P = 0 the bytes drop by 204,
// at t / 2 by 204 * 0.09, truncated to 18. The early return also covers t = 0, which would
// otherwise divide by zero.
inline void WeaveShade(BYTE* pixel, int P, int t)
{
    if (P >= t)
        return;
    const int amount = int(std::pow(0.3, 4.0 * P / t) * 0.8 * -255);
    for (int c = 0; c < 3; ++c)
        pixel[c] = filtersupport::ClampByte(pixel[c] + amount);
}

inline int Distance(int a, int b)
{
    return std::abs(a - b);
}
} // namespace artistic

CArtisticFilter::CArtisticFilter()
{
    supportedFormats = {PF_RGB24};
}

CDIBPtr CArtisticFilter::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    if (!filtersupport::IsPlain24(input))
        return CDIBPtr();
    // Set only after the format check, and in force while the kernel runs.
    filtersupport::SourceScope scope(source, input);
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    // A failed or cancelled kernel leaves a partly painted output, which is dropped here rather
    // than returned.
    if (!RunKernel(output, input, params))
        return CDIBPtr();
    return output;
}

// ---- weave ----------------------------------------------------------------------------------

bool CWeave::Kernel(const CDIBPtr& output, const CDIBPtr& input, CWeaveParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    // Strip width in pixels, in thousandths of the shorter side. If it comes to 0, the whole
    // output takes the gap colour.
    const int S = Pixels(p.stripWidth * 0.001 * std::min(w, h), w + h);
    int G = Pixels(S * double(p.gapWidth) * 0.004, 2 * (w + h));
    // G must be even. In the pixel loop px advances G + 1 times per strip and gap, and only an odd
    // count flips its parity from one strip to the next, which is what alternates over and under.
    if (G % 2)
        ++G;
    G = std::max(G, 2);
    const int t = int(S * 0.5);
    const Bgr gap = FromColorRef(p.gapColour);

    // A and B are the next edges of the odd and even strips, A0 and B0 the edges last passed. With
    // S = 10 and G = 4, A runs through 14, 24, 42, 52 and B through 10, 28, 38. The flags tell
    // whether the next stretch is a strip or two gaps with a strip between.
    int A = S + G, B = S, A0 = S + G, B0 = S;
    bool tA = false, tB = true;
    int sy = 0, gy = 0, py = 2;
    for (int y = 0; y < h; ++y)
    {
        if (y == A)
        {
            A0 = A;
            A = A + S + (tA ? 2 * G : 0);
            tA = !tA;
        }
        else if (y == B)
        {
            B0 = B;
            B = B + S + (tB ? 2 * G : 0);
            tB = !tB;
        }
        if (gy == G)
        {
            ++py;
            sy = 0;
            gy = 0;
        }
        const bool inStrip = sy < S;
        if (inStrip)
            ++sy;
        else
            ++gy;

        int a = S + G, b = S, a0 = S + G, b0 = S;
        bool ta = false, tb = true;
        // Starting px from the parity of py offsets neighbouring rows of strips, giving a
        // checkerboard of crossings.
        int sx = 0, gx = 0, cx = 0, px = (py % 2) ? 3 : 2;
        const BYTE* in = input->GetScanLine(y);
        BYTE* out = output->GetScanLine(y);
        for (int x = 0; x < w; ++x)
        {
            int aNext = a;
            if (x == a)
            {
                a0 = a;
                aNext = a + S + (ta ? 2 * G : 0);
                ta = !ta;
            }
            else if (x == b)
            {
                b0 = b;
                b = b + S + (tb ? 2 * G : 0);
                tb = !tb;
            }
            // True for the gap pixels and once more on the first pixel of the next strip, before
            // sx is reset below.
            if (sx == S)
                ++px;
            if (gx == G)
            {
                ++cx;
                sx = 0;
                gx = 0;
            }
            // At a crossing an odd px puts the horizontal strip on top. Between horizontal strips
            // the vertical one has to show whatever the parity, hence the exception.
            const bool odd = (px % 2) && !(gx == 0 && !inStrip);
            BYTE* o = out + 3 * x;
            if (sx >= S || odd)
            {
                if (inStrip)
                {
                    std::memcpy(o, in + 3 * x, 3);
                    // A strip is shaded along its length, towards the edges of the strips it
                    // passes under: odd rows dive under the odd columns, bounded by a, and even
                    // rows under the even ones, bounded by b.
                    WeaveShade(o, (py % 2) ? std::min(Distance(a0, x), Distance(aNext, x))
                                      : std::min(Distance(b0, x), Distance(b, x)), t);
                }
                else
                    Put(o, gap);
            }
            else
            {
                std::memcpy(o, in + 3 * x, 3);
                // The same for vertical strips, with the edges measured in y: an even column goes
                // under the odd horizontal strips.
                WeaveShade(o, cx % 2 == 0 ? std::min(Distance(A0, y), Distance(A, y)) : std::min(Distance(B0, y), Distance(B, y)),
                      t);
            }
            if (sx >= S)
                ++gx;
            else
                ++sx;
            a = aNext;
        }
        if (!Report(p, y, h))
            return false;
    }
    return true;
}

// ---- dauber ---------------------------------------------------------------------------------

bool CDauber::Kernel(const CDIBPtr& output, const CDIBPtr& input, CDauberParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    // Steps, mask, shapes and the picks per stroke are all drawn from this one sequence, so
    // reordering these stages changes the picture for a given seed.
    win32::Srand(unsigned(p.seed));
    // A stroke of more points than a draw can pick a start among is not drawn longer.
    const int L = std::max(2, Pixels(Diagonal(input) * 0.5 * p.strokeLength * 0.001 + 0.5, win32::kRandMax));
    if (p.startFromPicture)
        CopyPicture(output, input);
    else
        FillPicture(output, FromColorRef(p.backgroundColour));

    // Twice the stroke length, so that a walk of L steps can begin at any offset from 0 to L.
    std::vector<BYTE> step(size_t(2 * L));
    for (BYTE& s : step)
        s = win32::Rand() < kHalfDraw;
    std::vector<BYTE> mask(kStrokeMaskSize);
    for (BYTE& m : mask)
        m = win32::Rand() <= p.density * 8;
    PointList shapes[kStrokeShapes];
    const int k = DrawDivisor(L);
    for (PointList& shape : shapes)
    {
        if (!shape.Init(L))
            return false;
        // The division can exceed L: for L = 20000 the divisor is 1 and draws reach 32767. The cap
        // keeps s1 + i within 2 * L - 1, the last entry.
        const int s1 = std::min(win32::Rand() / k, L), s2 = std::min(win32::Rand() / k, L);
        int x = 0, y = 0;
        for (int i = 0; i < L; ++i)
        {
            x += step[size_t(s1 + i)] ? 1 : -1;
            y += step[size_t(s2 + i)] ? 1 : -1;
            // A walk may cross itself. Keeping points distinct means no pixel counts twice in the
            // average, and a shape may have fewer than L points.
            if (!shape.Contains(x, y))
                shape.Add(x, y);
        }
    }

    // Large enough for any stroke, as a shape has at most L points.
    std::vector<POINT> passed(static_cast<size_t>(L));
    int m = 0;
    for (int y = 0; y < h; ++y)
    {
        // m runs on across row ends, so the mask does not restart at the left edge unless the
        // width is a multiple of its size.
        for (int x = 0; x < w; ++x, m = m + 1 < kStrokeMaskSize ? m + 1 : 0)
        {
            if (!mask[size_t(m)])
                continue;
            int sumB = 0, sumG = 0, sumR = 0, k = 0;
            // Colours come from the input, so a stroke's average does not depend on strokes
            // already painted; later strokes simply cover earlier ones.
            const int n = WalkShape(PickShape(shapes), x, y, input, [&](int px, int py, const BYTE* c) {
                sumB += c[0], sumG += c[1], sumR += c[2];
                passed[size_t(k++)] = POINT{px, py};
            });
            // A stroke cut to fewer than two points by the picture's edge paints nothing, which
            // also avoids dividing by zero.
            if (n < 2)
                continue;
            const Bgr average{BYTE(sumB / n), BYTE(sumG / n), BYTE(sumR / n)};
            for (int i = 0; i < n; ++i)
                Put(PixelAt(output, passed[size_t(i)].x, passed[size_t(i)].y), average);
        }
        if (!Report(p, y, h))
            return false;
    }
    return true;
}

// ---- shift ----------------------------------------------------------------------------------

bool CShift::Kernel(const CDIBPtr& output, const CDIBPtr& input, CShiftParams& p)
{
    using namespace artistic;
    const int h = input->GetHeight();
    // Held to the ranges the blinds keep.
    const int angle = std::clamp(p.angle, 0, 359);
    const int amount = std::clamp(p.shiftAmount, 1, 1000), band = std::clamp(p.bandWidth, 1, 1000);
    win32::Srand(unsigned(p.seed));
    const double D = Diagonal(input);
    const int E = std::max(1, Pixels(D * amount * 0.001 * 0.3, win32::kRandMax));
    const int B = std::max(1, Pixels(D * band * 0.001 * 0.3, win32::kRandMax));
    AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
    if (!lines.Build(input->GetWidth(), h, angle, input->GetInfoHeader(), input->GetBits()))
        return false;
    // Pixels that lie on no projected line keep their original colour.
    CopyPicture(output, input);
    const Bgr fill = FromColorRef(p.fillColour);
    const int divisor = DrawDivisor(E);
    int o = 0;
    for (int i = 0; i < lines.GetLineCount(); ++i)
    {
        const AngledProjection::Line* line = lines.GetLine(i);
        // One offset serves a band of B lines. With E = 100 the divisor is 327, draws give 0 ..
        // 100 and o lies in -50 .. 50. The draw comes before the test for an empty line, so such a
        // line cannot skip it.
        if (i % B == 0)
            o = win32::Rand() / divisor - E / 2;
        if (line->first >= 0)
            for (int j = line->first; j <= line->last; ++j)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                BYTE* out = PixelAt(output, e.x, e.y);
                // The colour is fetched o entries along the same line. The entries carry the
                // colours themselves, so pixels already written to the output do not feed back.
                const int from = j + o;
                if (from >= line->first && from <= line->last)
                {
                    const AngledProjection::Entry& s = line->entries[size_t(from)];
                    Put(out, Bgr{s.blue, s.green, s.red});
                }
                else if (p.keepOwnColour)
                    Put(out, Bgr{e.blue, e.green, e.red});
                else
                    Put(out, fill);
            }
        if (!Report(p, i, h))
            return false;
    }
    return true;
}

// ---- scattered tiles ------------------------------------------------------------------------

bool CScatteredTiles::Kernel(const CDIBPtr& output, const CDIBPtr& input, CScatteredTilesParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    const int tileWidth = std::clamp(p.tileWidth, 1, 1000), tileHeight = std::clamp(p.tileHeight, 1, 1000);
    const int scatter = std::clamp(p.scatter, 1, 1000), seed = std::clamp(p.seed, 1, 999);
    win32::Srand(unsigned(seed));
    const double D = Diagonal(input);
    const int O = std::max(1, Pixels(scatter * 0.001 * D * 0.3, win32::kRandMax));
    const double M = D * 0.1;
    const int tw = std::max(1, Pixels(M * tileWidth * 0.001, w + h));
    const int th = p.squareTiles ? tw : std::max(1, Pixels(M * tileHeight * 0.001, w + h));
    const Bgr gap = FromColorRef(p.gapColour);
    // Shifted tiles leave uncovered places, which show this colour.
    FillPicture(output, gap);
    const int divisor = DrawDivisor(O);
    for (int y0 = 0; y0 < h; y0 += th)
    {
        for (int x0 = 0; x0 < w; x0 += tw)
        {
            // One offset moves the tile equally in x and y, so tiles slide along a diagonal. With
            // O = 30 it lies in -15 .. 15.
            const int K = win32::Rand() / divisor - O / 2;
            for (int i = 0; i < th && y0 + i < h; ++i)
            {
                const int ty = y0 + i + K;
                // ty only grows with i, so below the bottom edge the tile is done, while above the
                // top edge later rows may still come into view. The columns follow the same rule.
                if (ty >= h)
                    break;
                if (ty < 0)
                    continue;
                for (int j = 0; j < tw && x0 + j < w; ++j)
                {
                    const int tx = x0 + j + K;
                    if (tx >= w)
                        break;
                    if (tx < 0)
                        continue;
                    BYTE* out = PixelAt(output, tx, ty);
                    // A border one pixel wide in the gap colour outlines the tile. A tile less
                    // than 3 pixels wide or high is all border.
                    if (i == 0 || i >= th - 1 || j == 0 || j >= tw - 1)
                        Put(out, gap);
                    else
                        std::memcpy(out, PixelAt(input, x0 + j, y0 + i), 3);
                }
            }
        }
        if (!Report(p, y0, h))
            return false;
    }
    return true;
}

// ---- blinds ---------------------------------------------------------------------------------

bool CBlinds::Kernel(const CDIBPtr& output, const CDIBPtr& input, CBlindsParams& p)
{
    using namespace artistic;
    const int angle = std::clamp(p.angle, 0, 359), slat = std::clamp(p.slatWidth, 1, 1000);
    const int opacity = std::clamp(p.opacity, 1, 99);
    const int W = std::max(1, Pixels(Diagonal(input) * slat * 0.001, 1 << 30));
    // Shifts the ramp across a slat: at 50 it runs from 0 to 1. At 75, T is 0.25, so with W = 100
    // the lines from v = 75 on are solid colour.
    const double T = (opacity - 50) * 0.01;
    AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
    if (!lines.Build(input->GetWidth(), input->GetHeight(), angle, input->GetInfoHeader(), input->GetBits()))
        return false;
    CopyPicture(output, input);
    const Bgr colour = FromColorRef(p.colour);
    int v = 0;
    const int count = lines.GetLineCount();
    for (int i = 0; i < count; ++i)
    {
        const AngledProjection::Line* line = lines.GetLine(i);
        const double f = std::clamp(double(v) / W + T, 0.0, 1.0);
        if (line->first >= 0)
            for (int j = line->first; j <= line->last; ++j)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                BYTE* out = PixelAt(output, e.x, e.y);
                out[0] = filtersupport::ClampByte(int((1 - f) * e.blue + f * colour.b));
                out[1] = filtersupport::ClampByte(int((1 - f) * e.green + f * colour.g));
                out[2] = filtersupport::ClampByte(int((1 - f) * e.red + f * colour.r));
            }
        // v takes the values 0 .. W, so a slat spans W + 1 lines and its last line reaches v / W =
        // 1.
        v = v < W ? v + 1 : 0;
        if (!Report(p, i, count))
            return false;
    }
    return true;
}

// ---- pixelate -------------------------------------------------------------------------------

bool CPixelate::Kernel(const CDIBPtr& output, const CDIBPtr& input, CPixelateParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    const int cellWidth = std::clamp(p.cellWidth, 1, 100), cellHeight = std::clamp(p.cellHeight, 1, 100);
    const double D = Diagonal(input);
    const int cw = std::max(1, Pixels(D * 0.1 * cellWidth * 0.01, w + h));
    const int ch = p.squareCells ? cw : std::max(1, Pixels(D * 0.1 * cellHeight * 0.01, w + h));
    // Rows of cells are apart from each other: they run on all processors.
    const int cellRows = (h + ch - 1) / ch;
    return ParallelRowsReported(cellRows, p, 1, [&](int row) {
        const int y0 = row * ch, y1 = std::min(h, y0 + ch);
        for (int x0 = 0; x0 < w; x0 += cw)
        {
            const int x1 = std::min(w, x0 + cw);
            // Wide sums, because an int would overflow in a cell of about 8.4 million bright
            // pixels.
            long long sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
            {
                const BYTE* in = PixelAt(input, x0, y);
                for (int x = x0; x < x1; ++x, in += 3)
                    sum[0] += in[0], sum[1] += in[1], sum[2] += in[2];
            }
            // Counts the pixels after clipping at the right and bottom edges, so edge cells
            // average correctly; it is at least 1.
            const long long n = (long long)(y1 - y0) * (x1 - x0);
            const Bgr average{BYTE(sum[0] / n), BYTE(sum[1] / n), BYTE(sum[2] / n)};
            for (int y = y0; y < y1; ++y)
            {
                BYTE* out = PixelAt(output, x0, y);
                for (int x = x0; x < x1; ++x, out += 3)
                    Put(out, average);
            }
        }
    });
}

// ---- spread ---------------------------------------------------------------------------------

bool CSpread::Kernel(const CDIBPtr& output, const CDIBPtr& input, CSpreadParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    const int hs = std::clamp(p.horizontalSpread, 1, 1000), vs = std::clamp(p.verticalSpread, 1, 1000);
    const double D = Diagonal(input);
    const int gx = Pixels(D * hs * 0.0001, win32::kRandMax), gy = Pixels(D * vs * 0.0001, win32::kRandMax);
    const int mx = DrawDivisor(gx), my = DrawDivisor(gy);
    // The draws of one sequence seeded with the record's seed, the horizontal
    // first, pixel by pixel: each row starts from the state its draw count
    // gives, so rows run on all processors and draw what one thread would.
    const unsigned seed = unsigned(p.seed);
    // Must match the draws made in the row function, where an axis with range 0 draws nothing.
    // With both axes on and w = 100, row 3 starts after 600 draws; a mismatch would make the
    // result differ from one continuous sequence.
    const unsigned long long perPixel = (gx ? 1 : 0) + (gy ? 1 : 0);
    const bool done = ParallelRowsReported(h, p, 16, [&](int y) {
        unsigned state = win32::RandStateAfter(seed, perPixel * (unsigned long long)w * (unsigned long long)y);
        BYTE* out = output->GetScanLine(y);
        for (int x = 0; x < w; ++x, out += 3)
        {
            int u = x, v = y;
            if (gx)
                u = x + win32::RandFrom(state) / mx - gx / 2;
            // With gy = 20 the divisor is 1638, so v lies in y - 10 .. y + 10.
            if (gy)
                v = y + win32::RandFrom(state) / my - gy / 2;
            // An axis that lands outside falls back to its own coordinate, and the other keeps its
            // displacement.
            if (u < 0 || u >= w)
                u = x;
            if (v < 0 || v >= h)
                v = y;
            std::memcpy(out, PixelAt(input, u, v), 3);
        }
    });
    // The calling thread's sequence goes on as if it had drawn every number.
    win32::Srand(win32::RandStateAfter(seed, perPixel * (unsigned long long)w * (unsigned long long)h));
    return done;
}
