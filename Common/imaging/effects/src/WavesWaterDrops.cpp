/*
 * Two effects on 24-bit pictures, each writing into a new picture and giving a null one on bad
 * input or cancelled progress. The waves slide pixels along the projection's parallel lines by a
 * sine of the line number. The water drops place squares that never touch, paint their shading
 * into a grey side picture, then refract the input inside each disc and add the shading. Both
 * start from a copy of the input, so pixels that no line or drop writes keep their colour.
 * Seeding, placing, shading and refracting must run in that order.
 */
#include "Common/imaging/effects/WavesWaterDrops.h"

#include "Common/imaging/AngledProjection.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/Samplers.h"
#include "Platform/win32/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace effects;

namespace
{
// A radius of at least 5 also keeps the smoothing radius, a fifth of it in whole numbers, at 1 or
// more.
constexpr int kLeastDropRadius = 5;
constexpr BYTE kNeutralShade = 128;
constexpr int kBilinearQuality = 1;
} // namespace

// ---- waves ----------------------------------------------------------------------------------

CDIBPtr CWaves::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // A record of another class casts to null and is refused like a missing picture.
    auto* p = dynamic_cast<CWavesParams*>(&params);
    if (!p || input.IsNull() || input->GetBitCount() != 24 || !input->GetBits())
        return CDIBPtr();
    CEffectSourceScope scope(source, input);
    CDIBPtr output = NewPictureLike(input);
    if (output.IsNull())
        return output;
    const AngledProjection* lines = GetProjection(p->angle, p->progress, p->progressData);
    if (!lines)
        return CDIBPtr();
    const EffectPicture out = View(output);
    CopyRows(out, View(input));
    const int w = input->GetWidth(), h = input->GetHeight();
    const Bgr fill{p->fillBlue, p->fillGreen, p->fillRed};
    // Each pixel lies on one line: the lines are shared among the runners.
    const bool done = ForEachIndex(lines->GetLineCount(), RunnersOf(*this), *p, 0, h, [&](int i) {
        const AngledProjection::Line* line = lines->GetLine(i);
        if (line && line->first >= 0)
        {
            const int f = line->first, l = line->last;
            // A wavelength of 0 leaves no sample position on the line.
            const double shift = std::sin(i / double(p->wavelength)) * p->amplitude + 0.5;
            const bool onLine = std::isfinite(shift) && std::fabs(shift) < 1e9;
            long long k = onLine ? (long long)shift + f : (long long)l + 1;
            for (int j = f; j <= l; ++j, ++k)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                // A pixel that the next line also holds is left to that line. One writer per pixel
                // keeps the bytes the same however the runners share the lines.
                if (e.x < 0 || e.x >= w || e.y < 0 || e.y >= h || lines->NextLineHolds(i, j))
                    continue;
                BYTE* d = out.At(e.x, e.y);
                if (onLine && k >= f && k <= l)
                {
                    // Colours come from the line's entries, not from the output, so a pixel
                    // already written cannot feed a later one. With amplitude 10 and a sine of 0.5
                    // the shift is 5.5, cut to 5: entry j takes the colour of entry j + 5.
                    const AngledProjection::Entry& from = line->entries[size_t(k)];
                    d[0] = from.blue, d[1] = from.green, d[2] = from.red;
                }
                else if (p->keepEdges)
                    d[0] = e.blue, d[1] = e.green, d[2] = e.red;
                else
                    d[0] = fill.b, d[1] = fill.g, d[2] = fill.r;
            }
        }
    });
    if (!done)
        return CDIBPtr();
    return output;
}

// ---- water drops ----------------------------------------------------------------------------

std::vector<CWaterDrops::Drop> CWaterDrops::PlaceDrops(const CWaterDropsParams& p, int width, int height)
{
    // Seeding here makes the placement depend only on the settings and the picture's size. Each
    // attempt takes three draws, x, y and radius in that order, even when it is then dropped, so a
    // higher drop count keeps the earlier drops and adds to them.
    win32::Srand(unsigned(p.seed));
    const double diagonal = std::sqrt(double(width) * width + double(height) * height);
    const int third = std::max(0, p.dropSize / 3);
    // For 321 × 213 the diagonal is about 385. A drop size of 150 gives a third of 50 and a
    // largest radius of 19; a size of 0 leaves every drop at the least radius.
    const int rmax = int(third * 0.001 * diagonal);
    std::vector<Drop> drops;
    for (int n = 0; n < p.dropCount; ++n)
    {
        const int x = int(win32::Rand() * double(width - 2) / win32::kRandMax);
        const int y = int(win32::Rand() * double(height - 2) / win32::kRandMax);
        const int r = std::max(kLeastDropRadius, int(win32::Rand() * double(rmax) / win32::kRandMax));
        // A square touching one already placed drops the attempt.
        const bool touches = std::any_of(drops.begin(), drops.end(), [&](const Drop& d) {
            // The comparisons include equality: with radius 5, centres 10 and 20 share column 15
            // and touch, while 10 and 21 do not. Separate squares matter because smoothing pastes
            // a whole square back and would overwrite a neighbour's shading.
            return x - r <= d.x + d.radius && d.x - d.radius <= x + r && y - r <= d.y + d.radius &&
                   d.y - d.radius <= y + r;
        });
        if (!touches)
            drops.push_back(Drop{x, y, r});
    }
    return drops;
}

// Gives the grey levels to add at angle g (radians from atan2, negative toward lower rows) and
// distance e from the centre of a drop of radius R. Rings are tested from the rim inward, so each
// test needs only its lower bound and their order matters. For R = 20, e = 15 falls in the ring
// from 14 to 16, and g = 2 gives +60.
int CWaterDrops::ShadeChange(double g, double e, double R)
{
    if (e >= 0.9 * R)
    {
        if (g > -2.25 && g <= 0)
            return -80;
        if ((g > -2.5 && g <= -2.25) || (g > 0 && g <= 0.25))
            return -40;
        return 0;
    }
    if (e >= 0.8 * R)
    {
        if (g > -1.5 && g <= -0.75)
            return -40;
        if ((g > -0.75 && g <= 0.1) || (g > -2.35 && g <= -1.5))
            return -30;
        return 0;
    }
    if (e >= 0.7 * R)
    {
        if (g > -2 && g <= -0.1)
            return -20;
        if (g > 1.9 && g <= 2.5)
            return 60;
        return 0;
    }
    if (e >= 0.6 * R)
    {
        if (g > -1.75 && g <= -0.5)
            return -20;
        if ((g > -0.25 && g <= 0) || (g > -2.25 && g <= -2))
            return 20;
        return 0;
    }
    if (e >= 0.5 * R)
        return (g > -0.5 && g <= -0.25) || (g > -2 && g <= -1.75) ? 30 : 0;
    if (e >= 0.4 * R)
        return g > -1.75 && g <= -0.5 ? 40 : 0;
    if (e >= 0.3 * R)
        return g > -2.25 && g <= 0 ? 30 : 0;
    if (e >= 0.2 * R)
        return g > -1.75 && g <= -0.5 ? 20 : 0;
    return 0;
}

CDIBPtr CWaterDrops::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* p = dynamic_cast<CWaterDropsParams*>(&params);
    if (!p || input.IsNull() || input->GetBitCount() != 24 || !input->GetBits())
        return CDIBPtr();
    CEffectSourceScope scope(source, input);
    CDIBPtr output = NewPictureLike(input);
    if (output.IsNull())
        return output;
    const EffectPicture out = View(output), in = View(input);
    const int w = in.Width(), h = in.Height();
    for (int y = 0; y < h; ++y)
    {
        std::memcpy(out.Row(y), in.Row(y), size_t(w) * 3);
        if (!ReportRow(*p, y, 4 * h))
            return CDIBPtr();
    }

    const std::vector<Drop> drops = PlaceDrops(*p, w, h);
    // Progress runs in quarters: copying, placing, shading, refracting. With a drop count of 200
    // the total is 800, shading starts at 400 and refracting at 600. The least count of 1 keeps
    // the total above zero when there are no drops.
    const int steps = 4 * std::max(p->dropCount, 1);
    if (!ReportRow(*p, p->dropCount, steps))
        return CDIBPtr();

    // The shading picture: grey 128, each drop's disc lightened and darkened
    // as a glass bead, smoothed over the drop's square when quality asks.
    CDIBPtr shading = NewPictureLike(input);
    if (shading.IsNull())
        return CDIBPtr();
    std::memset(shading->GetBits(), kNeutralShade, shading->GetImageSize());
    const EffectPicture shade = View(shading);
    for (size_t n = 0; n < drops.size(); ++n)
    {
        const Drop& d = drops[n];
        const double R = d.radius;
        for (int y = std::max(0, d.y - d.radius); y <= std::min(h - 1, d.y + d.radius); ++y)
            for (int x = std::max(0, d.x - d.radius); x <= std::min(w - 1, d.x + d.radius); ++x)
            {
                const double dx = x - d.x, dy = y - d.y;
                const double e = std::sqrt(dx * dx + dy * dy);
                if (!(e < R))
                    continue;
                const int change = ShadeChange(std::atan2(dy, dx), e, R);
                if (change == 0)
                    continue;
                BYTE* s = shade.At(x, y);
                for (int c = 0; c < 3; ++c)
                    s[c] = ClampByte(s[c] + change);
            }
        if (p->quality)
        {
            // The right and bottom edges are exclusive, hence the + 1: centre 10 with radius 5
            // spans 5 to 16, which is 11 pixels, the side of the two work pictures.
            const RECT square{d.x - d.radius, d.y - d.radius, d.x + d.radius + 1, d.y + d.radius + 1};
            CDIBPtr cut, smooth;
            {
                // The inner block releases the factory before the blur runs.
                CDIBFactoryLock factory;
                if (factory.IsValid())
                {
                    cut = factory->GetDIB(2 * d.radius + 1, 2 * d.radius + 1, 24, 0, nullptr, nullptr, FALSE);
                    smooth = factory->GetDIB(2 * d.radius + 1, 2 * d.radius + 1, 24, 0, nullptr, nullptr, FALSE);
                }
            }
            if (cut.IsNull() || smooth.IsNull())
                return CDIBPtr();
            // The square may hang over the picture's border; whatever the cut does not fill stays
            // neutral and adds no shading.
            std::memset(cut->GetBits(), kNeutralShade, cut->GetImageSize());
            IP_CutRect24(shading, cut, square);
            // A failed blur is not an error: the drop keeps its unsmoothed shading.
            if (IP_QuadraticBlur(cut->GetInfoHeader(), cut->GetBits(), smooth->GetInfoHeader(), smooth->GetBits(),
                                 d.radius / 5, nullptr, nullptr, 0.0, 1.0))
                IP_PasteRect24(smooth, shading, square);
        }
        if (!ReportRow(*p, 2 * p->dropCount + int(n), steps))
            return CDIBPtr();
    }

    if (p->magnification >= 0)
    {
        const double k = std::fabs(p->magnification * 0.0003);
        const int stride = in.Stride();
        for (size_t n = 0; n < drops.size(); ++n)
        {
            const Drop& d = drops[n];
            const double R = d.radius;
            // q is chosen so that the rim maps to itself: at V = R the power is R·k + 1 and rho
            // comes out as R. Inside, rho is smaller than V, which enlarges the centre. For R = 20
            // and magnification 100, k is 0.03, q about 42.6, and a pixel at distance 10 reads
            // from distance 8.83.
            const double q = k > 0 ? R / std::log(R * k + 1) : 0;
            for (int y = std::max(0, d.y - d.radius); y <= std::min(h - 1, d.y + d.radius); ++y)
                for (int x = std::max(0, d.x - d.radius); x <= std::min(w - 1, d.x + d.radius); ++x)
                {
                    const double dx = x - d.x, dy = y - d.y;
                    const double V = std::sqrt(dx * dx + dy * dy);
                    if (!(V < R))
                        continue;
                    BYTE sample[3];
                    // Quality 0 does not refract: the pixel keeps its own colour and gets only the
                    // shading.
                    if (p->quality)
                    {
                        const double theta = std::atan2(dy, dx);
                        // Without magnification the mapping's limit is the identity.
                        const double rho = k > 0 ? (std::pow(2.7182818, V / q) - 1) / k : V;
                        const double sx = d.x + rho * std::cos(theta), sy = d.y + rho * std::sin(theta);
                        // A source point off the picture leaves the pixel as copied, without
                        // shading.
                        if (!(sx >= 0 && sx <= w - 1 && sy >= 0 && sy <= h - 1))
                            continue;
                        if (p->quality == kBilinearQuality)
                            IP_SampleBilinear24(in.bits, stride, sample, w, h, sx, sy);
                        else
                            IP_SampleBicubic24(in.bits, stride, sample, w, h, sx, sy, /*edgeMode=*/0,
                                               /*background=*/0);
                    }
                    else
                        std::memcpy(sample, in.At(x, y), 3);
                    // Shading adds the same change to all three channels, so one of them gives the
                    // lift. A shade of 48 is a lift of -80, which takes a sample of 60 down to 0
                    // after clamping.
                    const int lift = shade.At(x, y)[2] - kNeutralShade;
                    BYTE* o = out.At(x, y);
                    for (int c = 0; c < 3; ++c)
                        o[c] = ClampByte(sample[c] + lift);
                }
            if (!ReportRow(*p, 3 * p->dropCount + int(n), steps))
                return CDIBPtr();
        }
    }
    return output;
}
