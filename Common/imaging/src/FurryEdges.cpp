/*
 * Grows hairs along the edges of a picture. An 8-bit edge map is made and the output is filled
 * with the input or a plain colour; then random stroke shapes are prepared and turned around the
 * fur angle. Pixels above the edge threshold that also win a random draw start a hair, which fades
 * from the fur colour into the background. After the seeding, the order of the Rand calls is part
 * of the result.
 */
#include "Common/imaging/FurryEdges.h"

#include "Common/imaging/AngledProjection.h"
#include "ArtisticSupport.h"
#include "FilterSupport.h"

#include <vector>

bool CFurryEdges::Kernel(const CDIBPtr& output, const CDIBPtr& input, CFurryEdgesParams& p)
{
    using namespace artistic;
    const int w = input->GetWidth(), h = input->GetHeight();
    win32::Rand(); // one draw before the seeding, as the filter always made
    const int frequency = std::clamp(p.frequency, 1, 1000), threshold = std::clamp(p.threshold, 1, 255);
    const int furLength = std::clamp(p.furLength, 1, 1000), angle = std::clamp(p.furAngle, 0, 359);
    const int variance = std::clamp(p.variance, 1, 359), seed = std::clamp(p.randomSeed, 1, 999);
    win32::Srand(unsigned(seed));
    const int L = std::max(1, Pixels(furLength * 0.001 * Diagonal(input) * 0.2, win32::kRandMax));

    const CDIBPtr edges = GetConvolved(p.kernel, p.progress, p.progressData);
    if (edges.IsNull() || edges->GetWidth() != w || edges->GetHeight() != h || edges->GetBitCount() != 8)
        return false;
    if (p.useOriginalBackground)
        CopyPicture(output, input);
    else
        FillPicture(output, FromColorRef(p.backgroundColour));

    struct HairPoint
    {
        int x, y;
        BYTE b, g, r;
    };
    // Each shape gets L points, which bounds what one walk stores here.
    std::vector<HairPoint> hair(static_cast<size_t>(L));
    std::vector<BYTE> step(size_t(2 * L));
    for (BYTE& s : step)
        s = win32::Rand() < kHalfDraw;
    // Frequency 250 gives 24575, so about a quarter of the draws exceed it.
    const int P = int((1000 - frequency) * 0.001 * 32767);

    PointList shapes[kStrokeShapes];
    const int k = DrawDivisor(L);
    for (PointList& shape : shapes)
    {
        if (!shape.Init(L))
            return false;
        // s is at most L and i - 1 at most L - 1, so the index into step stays below 2 * L.
        const int s = std::min(win32::Rand() / k, L);
        int d = 0;
        // Each point has a row of its own (i), so none is already held.
        for (int i = 1; i <= L; ++i)
        {
            d += step[size_t(s + i - 1)] ? 1 : -1;
            shape.Add(d, i);
        }
    }
    // Variance 30 divides the draw by 1092, giving 0 to 30, so the shapes lie within 30 degrees
    // either side of angle, in steps of 2.
    for (PointList& shape : shapes)
        shape.Rotate(angle + 2 * (win32::Rand() / (32767 / variance)) - variance);

    const Bgr fur = FromColorRef(p.furColour), ground = FromColorRef(p.backgroundColour);
    for (int y = 0; y < h; ++y)
    {
        const BYTE* edgeRow = edges->GetScanLine(y);
        for (int x = 0; x < w; ++x)
        {
            // The draw comes first, so each pixel uses one up whether or not it lies on an edge.
            if (!(win32::Rand() > P && edgeRow[x] > threshold))
                continue;
            long long sumB = 0, sumG = 0, sumR = 0;
            int k = 0;
            const int n = WalkShape(PickShape(shapes), x, y, input, [&](int px, int py, const BYTE* c) {
                hair[size_t(k++)] = HairPoint{px, py, c[0], c[1], c[2]};
                if (p.useOriginalFurColour)
                    sumB += c[0], sumG += c[1], sumR += c[2];
                else
                    sumB += fur.b, sumG += fur.g, sumR += fur.r;
            });
            if (n < 2)
                continue;
            const double hb = double(sumB / n), hg = double(sumG / n), hr = double(sumR / n);
            for (int i = 0; i < n; ++i)
            {
                const HairPoint& q = hair[size_t(i)];
                // With n 4 the fur's share runs 1, 0.75, 0.5, 0.25. The rest comes from the input
                // or the plain ground, not from the output, so a later hair replaces an earlier
                // one where they cross.
                const double near = double(n - i) / n, far = double(i) / n;
                const Bgr under = p.useOriginalBackground ? Bgr{q.b, q.g, q.r} : ground;
                BYTE* o = PixelAt(output, q.x, q.y);
                o[0] = BYTE(int(near * hb + far * under.b));
                o[1] = BYTE(int(near * hg + far * under.g));
                o[2] = BYTE(int(near * hr + far * under.r));
            }
        }
        if (!filtersupport::Report(p, y, h))
            return false;
    }
    return true;
}
