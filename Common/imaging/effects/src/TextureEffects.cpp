/*
 * Gives pictures a granite or brushed metal look. Granite embosses a generated cloud pattern and
 * adds its relief to the picture after pulling that toward grey. Sheet metal blurs and posterises
 * the picture, then follows angled lines across it and shades each run of equal brightness between
 * its own colour and the metal colour. Both spread their final pass over several runners, which
 * relies on each pixel being written by one row or one line.
 */
#include "Common/imaging/effects/TextureEffects.h"

#include "Common/imaging/AngledProjection.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/PasteBlend.h"
#include "Common/imaging/PointToneFilters.h"

#include <algorithm>
#include <cmath>

using namespace effects;

namespace
{
constexpr BYTE kGraniteGrey = 100;   // the grey the picture is blended toward
constexpr int kGraniteGreyWeight = 100; // of 255
constexpr int kReliefElevation = 15;
constexpr int kReliefDepth = 4;
} // namespace

// The pattern is fixed; only the progress callback comes from the caller.
CCloudParams CGranite::GraniteClouds(const CFilterParams& params)
{
    CCloudParams c;
    c.octaves = 7;
    c.persistence = 0.56;
    c.frequency = 0.033;
    c.cover = 103;
    c.sharpness = 0.91;
    c.unused1 = c.unused2 = c.unused3 = 0;
    c.colour = 0xFFFFFF;
    c.progress = params.progress;
    c.progressData = params.progressData;
    return c;
}

bool CGranite::Compute(const EffectPicture& out, const EffectPicture& in, CGraniteParams& p)
{
    const CDIBPtr clouds = GetClouds(GraniteClouds(p));
    if (clouds.IsNull())
        return false;
    CEmbossParams emboss;
    emboss.azimuth = p.lightAngle;
    emboss.elevation = kReliefElevation;
    emboss.depth = kReliefDepth;
    emboss.restoreFormat = 0;
    emboss.progress = p.progress;
    emboss.progressData = p.progressData;
    const CDIBPtr relief = CEmboss().Run(clouds, emboss);
    // The relief is read below as one byte per pixel over the input's width and height, so any
    // other shape has to be refused.
    if (relief.IsNull() || !relief->GetBits() || relief->GetBitCount() != 8 || relief->GetWidth() != in.Width() ||
        relief->GetHeight() != in.Height())
        return false;

    // The normal blend toward the grey at its weight, one answer per level.
    BYTE greyed[256];
    // Blending works per channel value, so 256 results replace a blend for each pixel. Level 200,
    // for example, moves to about 160.
    for (int v = 0; v < 256; ++v)
    {
        BYTE pixel[3] = {BYTE(v), BYTE(v), BYTE(v)};
        const BYTE grey[3] = {kGraniteGrey, kGraniteGrey, kGraniteGrey};
        IP_BlendPixel24(pixel, grey, kGraniteGreyWeight, /*mode=*/0);
        greyed[v] = pixel[0];
    }
    const int w = in.Width(), h = in.Height();
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        const BYTE* r = relief->GetScanLine(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3)
        {
            // Relief 128 is level ground: 140 lifts all three channels by 12 and 100 lowers them
            // by 28, with ClampByte holding the sum within a byte.
            const int lift = r[x] - 128;
            for (int c = 0; c < 3; ++c)
                d[c] = ClampByte(greyed[s[c]] + lift);
        }
    });
}

CDIBPtr CSheetMetal::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // The checked cast turns a record of another type into a null result.
    auto* p = dynamic_cast<CSheetMetalParams*>(&params);
    if (!p || input.IsNull() || input->GetBitCount() != 24)
        return CDIBPtr();
    CEffectSourceScope scope(source, input);
    const CDIBPtr blurred = NewPictureLike(input);
    CDIBPtr output = NewPictureLike(input);
    if (blurred.IsNull() || output.IsNull())
        return CDIBPtr();
    // Blurring first smooths out small detail, so that posterising gives wider and calmer bands.
    if (!IP_QuadraticBlur(input->GetInfoHeader(), input->GetBits(), blurred->GetInfoHeader(), blurred->GetBits(),
                          p->blurRadius, p->progress, p->progressData, 0.0, 1.0))
        return CDIBPtr();
    CPosterizeParams posterize;
    posterize.levels = p->levels;
    posterize.progress = p->progress;
    posterize.progressData = p->progressData;
    const CDIBPtr bands = CPosterize().Run(blurred, posterize);
    if (bands.IsNull() || bands->GetBitCount() != 24)
        return CDIBPtr();
    // Pixels no band paints (a line's last entry when it starts a band, a
    // line of one entry) keep their posterised colour.
    CopyRows(View(output), View(bands));
    // The shading reads the posterised picture and writes a separate one, so painted pixels do not
    // alter the bands still to be found.
    if (!ShadeBands(View(output), View(bands), *p, RunnersOf(*this)))
        return CDIBPtr();
    return output;
}

CDIBPtr CSheetMetal::RunWithDefaults(const CDIBPtr& input)
{
    CSheetMetalParams defaults;
    return Run(input, defaults);
}

bool CSheetMetal::ShadeBands(const EffectPicture& out, const EffectPicture& posterized, const CSheetMetalParams& p,
                             int runners)
{
    const int angle = std::clamp(p.angle, 0, 359);
    const int w = posterized.Width(), h = posterized.Height();
    AngledProjection lines(nullptr, nullptr, 0.0, 1.0);
    if (!lines.Build(w, h, angle, posterized.header, posterized.bits))
        return false;
    const Bgr metal = FromColorValue(p.metalColor);
    const double m[3] = {double(metal.b), double(metal.g), double(metal.r)};
    const bool metalAtEnds = p.metalColorAtEnds != 0;
    // A line can hold entries that fall outside the picture; these are neither measured nor
    // painted.
    auto inside = [&](const AngledProjection::Entry& e) { return e.x >= 0 && e.x < w && e.y >= 0 && e.y < h; };
    auto paint = [&](int i, const AngledProjection::Line& line, int from, int n) {
        const double half = n * 0.5;
        // Covers n + 1 entries, both ends included. The scan below passes n of at least 1, so half
        // is never zero.
        for (int k = 0; k <= n; ++k)
        {
            const AngledProjection::Entry& e = line.entries[size_t(from + k)];
            // An entry the next line also holds is left to that line, which keeps two runners from
            // writing the same pixel.
            if (!inside(e) || lines.NextLineHolds(i, from + k))
                continue;
            // The weight is 1 at the ends and 0 in the middle: for n = 4 it runs 1, 0.5, 0, 0.5,
            // 1.
            const double weight = std::fabs(half - k) / half;
            const double c[3] = {double(e.blue), double(e.green), double(e.red)};
            BYTE* d = out.At(e.x, e.y);
            for (int ch = 0; ch < 3; ++ch)
            {
                // With metalAtEnds the ends take the metal colour and the middle keeps the band's;
                // otherwise the two swap. Band 80 and metal 200 at weight 1 give 200 or 80, and at
                // 0.5 both ways give 140.
                const double v = metalAtEnds ? c[ch] * (1 - weight) + m[ch] * weight : c[ch] * weight + m[ch] * (1 - weight);
                d[ch] = ClampByte(v);
            }
        }
    };
    // Each pixel lies on one line: the lines are shared among the runners.
    return ForEachIndex(lines.GetLineCount(), runners, p, 0, h, [&](int i) {
        const AngledProjection::Line* line = lines.GetLine(i);
        // A negative first marks a line with nothing to scan.
        if (line && line->first >= 0)
        {
            int n = 0, value = 0;
            for (int j = line->first; j <= line->last; ++j)
            {
                const AngledProjection::Entry& e = line->entries[size_t(j)];
                if (!inside(e))
                    continue;
                // Bands are told apart by rounded brightness, so different colours of equal
                // brightness join into one band.
                const int level = int(0.11 * e.blue + 0.59 * e.green + 0.30 * e.red + 0.5);
                if (n == 0)
                {
                    value = level;
                    n = 1;
                }
                else if (level == value && j != line->last)
                    ++n;
                else
                {
                    // The entry that ends a run is painted with it, and the next run starts after
                    // it. Levels 50, 50, 50, 90, 90 from entry 0 reach this at j = 3 with n = 3,
                    // painting entries 0 to 3; entry 4 then starts a new run.
                    paint(i, *line, j - n, n);
                    n = 0;
                }
            }
        }
    });
}
