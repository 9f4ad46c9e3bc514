/*
 * Two colour effects on 24-bit pixels: one shifts hue, saturation and lightness where a pixel's
 * hue is near that of a target colour, the other adds light that fades with distance from a
 * centre. Both clamp their parameters first and then let ForEachIndex run the rows, its answer
 * being the result. A row reads and writes only its own index and shares nothing but constants, so
 * the order of rows does not matter.
 */
#include "Common/imaging/effects/ColorSwapSunspot.h"

#include "Common/imaging/HSLConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace effects;

bool CColorSwap::Compute(const EffectPicture& out, const EffectPicture& in, CColorSwapParams& p)
{
    const int hueShift = std::clamp(p.hueShift, -100, 100);
    const int saturationShift = std::clamp(p.saturationShift, -100, 100);
    const int lightnessShift = std::clamp(p.lightnessShift, -100, 100);
    const int tolerance = std::clamp(p.tolerance, 0, 1000);
    const Bgr target = FromColorValue(p.targetColor);
    float h0 = 0, unusedS = 0, unusedL = 0;
    RGBToHSL(target.r, target.g, target.b, &h0, &unusedS, &unusedL);
    const float dh = hueShift * 0.005f, ds = saturationShift * 0.01f, dl = lightnessShift * 0.01f;
    // The comparisons are strict, so tolerance 0 selects nothing and the picture is copied
    // unchanged.
    const float t = tolerance * 0.001f;

    const int w = in.Width(), h = in.Height();
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3)
        {
            float hue = 0, sat = 0, light = 0;
            RGBToHSL(s[2], s[1], s[0], &hue, &sat, &light);
            // The band may wrap across hue 0; a grey pixel takes part with its hue of -1.
            const bool selected = std::fabs(h0 - hue) < t || std::fabs(h0 + 1 - hue) < t || std::fabs(h0 - 1 - hue) < t;
            if (!selected)
            {
                std::memcpy(d, s, 3);
                continue;
            }
            // Hue is a fraction of a turn: a shift of 50 gives dh 0.25, and hue 0.9 becomes 1.15,
            // wrapped to 0.15.
            float nh = hue + dh;
            if (nh < 0)
                nh += 1;
            else if (nh > 1)
                nh -= 1;
            const float ns = std::clamp(sat + ds, 0.0f, 1.0f), nl = std::clamp(light + dl, 0.0f, 1.0f);
            IP_HSLToRGB(nh, ns, nl, &d[2], &d[1], &d[0]);
        }
    });
}

bool CSunspot::Compute(const EffectPicture& out, const EffectPicture& in, CSunspotParams& p)
{
    const int hp = std::clamp(p.horizontalPosition, 0, 1000);
    const int vp = std::clamp(p.verticalPosition, 0, 1000);
    const int size = std::clamp(p.size, 0, 100);
    const int w = in.Width(), h = in.Height();
    const int cx = int(hp * 0.001 * w), cy = int(vp * 0.001 * h);
    // Size 10 makes the radius equal the picture's diagonal; size 0 makes it 0, so every pixel is
    // copied.
    const double R = std::sqrt(double(w) * w + double(h) * h) * (size * 0.01) * 10;
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        BYTE* d = out.Row(y);
        const long long dy = y - cy;
        for (int x = 0; x < w; ++x, s += 3, d += 3)
        {
            const long long dx = x - cx;
            const double dist = std::sqrt(double(dy * dy + dx * dx));
            if (!(dist < R))
            {
                std::memcpy(d, s, 3);
                continue;
            }
            int a = 255;
            if (dist != 0)
            {
                // The light grows as R / dist: 15 is added at a tenth of the radius, 1 just inside
                // the edge. The cap comes before the cast because v has no upper bound near the
                // centre.
                const double v = 1.5707963 / (dist / R);
                a = v >= 255 ? 255 : int(v);
            }
            for (int c = 0; c < 3; ++c)
                d[c] = ClampByte(s[c] + a);
        }
    });
}
