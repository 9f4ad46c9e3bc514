/*
 * Turns a 24-bit picture into flat coloured cells with black borders. Seeds are scattered over a
 * grid with random offsets, then circles grow round all of them one pixel of radius at a time, and
 * a pixel belongs to the first seed that reaches it. While claiming, each seed sums the source
 * colours, and the averages are painted once growth has ended. RunBasic checks the input and
 * allocates the output, and the kernel does the rest.
 */
#include "Common/imaging/StainedGlass.h"

#include "ArtisticSupport.h"
#include "FilterSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kSmallestCell = 3;                  // pixels of a cell side, at least
constexpr double kFullTurn = 6.2831854820251465;  // the walk's end angle
constexpr double kArcStep = 0.4;                  // atan2(kArcStep, r): the angle step at radius r
constexpr int kNoOwner = -1;

// A cell's centre, its running colour sums and the averages made from them. The done flag is set
// once a whole circle claims nothing.
struct Seed
{
    int x = 0, y = 0;
    int count = 0;
    int sumRed = 0, sumGreen = 0, sumBlue = 0;
    int red = 0, green = 0, blue = 0;
    int done = 0;
};

struct Pixel
{
    int x = 0, y = 0;
    int owner = kNoOwner;
    int edge = 0;
};

// The cells of a w × h 24-bit picture into `out`; pixels no cell reaches keep
// the input's colour. False on a cancel.
bool StainedGlassKernel(const CDIBPtr& in, const CDIBPtr& out, const CStainedGlassParams& params)
{
    const int w = in->GetWidth(), h = in->GetHeight();
    const BYTE* src = in->GetBits();
    BYTE* dst = out->GetBits();
    const size_t srcStride = in->GetStride(), dstStride = out->GetStride();
    artistic::CopyPicture(out, in);
    const int cw = std::max(kSmallestCell, artistic::Pixels(double(w) * params.cellSize * 0.001, w + 1));
    const int ch = std::max(kSmallestCell, artistic::Pixels(double(h) * params.cellSize * 0.001, h + 1));
    // A picture narrower than one cell gives no seeds; the growth loop is then skipped and the
    // copy of the input stays as it is.
    const int seedCount = (h / ch + 1) * (w / cw);
    const long long total = (long long)w * h;

    win32::Srand(unsigned(params.seed));
    std::vector<Seed> seeds(size_t(std::max(seedCount, 0)));
    const int xDivisor = artistic::DrawDivisor(cw), yDivisor = artistic::DrawDivisor(ch);
    int gx = 0, gy = 0;
    for (Seed& s : seeds)
    {
        // Each seed draws x before y, so the order of draws decides the picture a given
        // params.seed yields. A seed may land on w or h, just outside; the bounds test in the walk
        // copes with that.
        s.x = std::min(win32::Rand() / xDivisor + gx, w);
        s.y = std::min(win32::Rand() / yDivisor + gy, h);
        gx += cw;
        if (gx > w)
        {
            gx = 0;
            gy += ch;
            if (gy > h)
                gy = 0;
        }
    }

    std::vector<Pixel> pixels(static_cast<size_t>(total));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Pixel& p = pixels[size_t(y) * size_t(w) + size_t(x)];
            p.x = x;
            p.y = y;
        }
    const long long offsets[8] = {-1, 1, -w, w, -w - 1, -w + 1, w - 1, w + 1};
    // No circle wider than the diagonal can reach a further pixel, which bounds the growth.
    const double diagonal = std::sqrt(double(w) * w + double(h) * h);
    long long owned = 0;
    for (double r = 1; owned < total && r <= diagonal && !seeds.empty(); r += 1)
    {
        // The step shrinks with the radius to keep points about 0.4 pixel apart: roughly 0.38
        // radians at radius 1 and 0.04 at radius 10.
        const double step = std::atan2(kArcStep, r);
        for (size_t k = 0; k < seeds.size(); ++k)
        {
            Seed& s = seeds[k];
            if (s.done)
                continue;
            int gained = 0;
            for (double a = 0; a < kFullTurn; a += step)
            {
                const int x = int(r * std::cos(a)) + s.x, y = int(r * std::sin(a)) + s.y;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const long long at = (long long)y * w + x;
                Pixel& p = pixels[size_t(at)];
                if (p.owner != kNoOwner)
                    continue;
                p.owner = int(k);
                // Neighbours are tested at the moment of claiming, so where two cells meet the
                // border falls on the pixel claimed later.
                for (long long d : offsets)
                {
                    const long long n = at + d;
                    if (n >= 0 && n < total && pixels[size_t(n)].owner != kNoOwner && pixels[size_t(n)].owner != int(k))
                    {
                        p.edge = 1;
                        break;
                    }
                }
                const BYTE* bgr = src + size_t(y) * srcStride + size_t(x) * 3;
                s.sumBlue += bgr[0];
                s.sumGreen += bgr[1];
                s.sumRed += bgr[2];
                ++s.count;
                ++owned;
                ++gained;
            }
            // Reported after each seed's circle; a refusal ends the whole run without a result.
            if (!filtersupport::Report(params, int(owned), int(total)))
                return false;
            if (gained == 0)
                s.done = 1;
        }
    }
    for (Seed& s : seeds)
        if (s.count > 0)
        {
            s.red = s.sumRed / s.count;
            s.green = s.sumGreen / s.count;
            s.blue = s.sumBlue / s.count;
        }
    for (const Pixel& p : pixels)
    {
        if (p.owner == kNoOwner)
            continue;
        BYTE* bgr = dst + size_t(p.y) * dstStride + size_t(p.x) * 3;
        const Seed& s = seeds[size_t(p.owner)];
        bgr[0] = BYTE(s.blue);
        bgr[1] = BYTE(s.green);
        bgr[2] = BYTE(s.red);
    }
    // Borders go on after the fill, which would otherwise paint over them.
    for (const Pixel& p : pixels)
        if (p.owner != kNoOwner && p.edge)
            std::memset(dst + size_t(p.y) * dstStride + size_t(p.x) * 3, 0, 3);
    return true;
}
} // namespace

CStainedGlass::CStainedGlass()
{
    supportedFormats = {PF_RGB24};
}

CDIBPtr CStainedGlass::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CStainedGlassParams*>(&params);
    if (!record || !filtersupport::IsPlain24(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    if (!StainedGlassKernel(input, output, *record))
        return CDIBPtr();
    return output;
}

CDIBPtr CStainedGlass::RunWithDefaults(const CDIBPtr& input)
{
    CStainedGlass filter;
    CStainedGlassParams params;
    return filter.Run(input, params);
}
