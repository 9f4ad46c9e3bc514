/*
 * Draws random fading streaks into a cleared mask and then blends the rain colour over the picture
 * wherever the mask is lit. The picture behind may be blurred first, while the streaks themselves
 * stay unblurred. Streak length scales with the picture's diagonal, and a false answer from the
 * row report stops the work.
 */
#include "Common/imaging/effects/Rain.h"

#include "Common/imaging/FadingLines.h"
#include "Platform/win32/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace effects;

namespace
{
constexpr double kRainDegree = 0.017452006980802792; // the streak angle's factor, as the effect has always used
constexpr double kRainOf255 = 0.00392156862745098;
constexpr double kRainLeastAlpha = 0.001;
} // namespace

int CRain::RandomBetween(int a, int b)
{
    if (a == b)
        return a;
    const long long span = (long long)b - a;
    // Splits the generator's range into span steps. A span wider than kRandMax gives 0, and a is
    // returned instead of dividing by it. If b is below a, span and q are negative and the result
    // runs downward from a.
    const long long q = win32::kRandMax / span;
    if (q == 0)
        return a;
    return int(a + win32::Rand() / q);
}

CDIBPtr CRain::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    CDIBPtr output = CEffectFilterOf<CRainParams>::RunBasic(input, params);
    // Caching is turned on after the run, and only if it is still off.
    if (!cachingEnabled)
        EnableCaching(0);
    return output;
}

bool CRain::Compute(const EffectPicture& out, const EffectPicture& in, CRainParams& p)
{
    const int w = in.Width(), h = in.Height();
    const double D = std::sqrt(double(w) * w + double(h) * h);
    // length counts thousandths of 0.3 of the diagonal: 800 by 600 has diagonal 1000, so length
    // 100 gives 30 pixels. The floor of 1 keeps tiny pictures from getting a zero length.
    const int len = std::max(1, int(D * (p.length * 0.001) * 0.3));
    const CDIBPtr mask = NewPictureLike(source);
    if (mask.IsNull())
        return false;
    std::memset(mask->GetBits(), 0, mask->GetImageSize());
    const int stride = mask->GetStride();

    const long long count = (long long)p.amount * 10;
    // The variation is a percentage of the length: 50 on 30 pixels gives lengths from 15 to 45.
    const int lv = int(p.lengthVariation * 0.01 * len);
    const int lmin = len - lv, lmax = len + lv;
    const int amin = p.angle - p.angleVariation, amax = p.angle + p.angleVariation;
    for (long long n = 0; n < count; ++n)
    {
        FadingLine line;
        // Starting points reach one length beyond each edge, so streaks can also enter from
        // outside.
        line.x1 = RandomBetween(-len, w + len);
        line.y1 = RandomBetween(-len, h + len);
        const int l = RandomBetween(lmin, lmax);
        const int a = RandomBetween(amin, amax);
        const double theta = a * kRainDegree;
        line.x2 = int(std::cos(theta) * l + line.x1);
        line.y2 = int(std::sin(theta) * l + line.y1);
        IP_DrawFadingLine(&line, mask->GetBits(), stride, h, w);
    }

    CDIBPtr background = source;
    if (p.blurRadius >= 1)
    {
        background = GetGaussianBlur(p.blurRadius, p.progress, p.progressData, 0.0, 1.0);
        // The blend below steps three bytes per pixel, so another depth cannot be used.
        if (background.IsNull() || background->GetBitCount() != 24)
            return false;
    }
    const double opacity = std::clamp(p.opacity, 0, kMostOpacity) * kRainOf255;
    const Bgr rain = FromColorValue(p.rainColor);
    const double drop[3] = {double(rain.b), double(rain.g), double(rain.r)};
    for (int y = 0; y < h; ++y)
    {
        const BYTE* m = mask->GetScanLine(y);
        const BYTE* b = background->GetScanLine(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < w; ++x, m += 3, b += 3, d += 3)
        {
            // The mask is grey, so one channel is enough. A mask value of 255 with opacity 128
            // gives about 0.502, which turns background 100 and rain 200 into 150.
            const double alpha = (m[0] * kRainOf255) * opacity;
            if (alpha <= kRainLeastAlpha)
            {
                std::memcpy(d, b, 3);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE(int(alpha * drop[c] + (1 - alpha) * b[c]));
        }
        if (!ReportRow(p, y, h))
            return false;
    }
    return true;
}
