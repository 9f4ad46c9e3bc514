// The colour bands of the adjustments by hue.
#include "Common/imaging/HueBands.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Scales -100..100 to -128..128. The cast cuts towards zero, so the half takes the sign of the
// position: -50 gives -64.5 and then -64.
int HueBandSliderValue(int position)
{
    return int(position * 1.28 + (position < 0 ? -0.5 : 0.5));
}

int HueBandSliderPosition(int value)
{
    // 0.78125 is 100 / 128, the way back: 64 gives 50.
    const double x = value * 0.78125;
    return int(x < 0 ? x - 0.5 : x + 0.5);
}

void HueBandCurve(const int sliders[kHueBandCount], const int freeForm[kHueSamples], float out[kHueSamples])
{
    constexpr int kTerms = kHueBandCount + 1;
    for (int t = 0; t < kHueSamples; ++t)
    {
        double sum = 0.0;
        for (int n = 0; n < kTerms; ++n)
        {
            // A ninth bump of red's closes the hue circle at its end.
            const int band = n == kHueBandCount ? 0 : n;
            const double x = n == kHueBandCount ? double(kHueSamples - 1) : double(int(kHueBands[band].centre * 256.0f));
            const double sigma = kHueBands[band].width / 0.1 * 15.0;
            sum += 128.0 + (-8.0 * sliders[band]) * std::exp(-(t - x) * (t - x) / (2.0 * sigma * sigma));
        }
        // With all sliders at zero each term is 128, and so is their mean; a free-form sample of
        // 128 then leaves 128. A positive slider lowers the curve around its band.
        out[t] = float(sum / kTerms + (128.0 - freeForm[t]));
    }
}

HueBandPick NearestHueBands(float hue)
{
    const auto distance = [hue](int n) {
        double d = std::fabs(hue - kHueBands[n].centre);
        // Hue is circular, so the first band is also measured from the far end.
        if (n == 0)
            d = std::min(d, std::fabs(hue - 1.0 - kHueBands[n].centre));
        return d;
    };
    const auto nearest = [&](int skip, double* at) {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        // The strict comparison keeps the lower band on a tie.
        for (int n = 0; n < kHueBandCount; ++n)
            if (n != skip && distance(n) < bestDistance)
                bestDistance = distance(n), best = n;
        *at = bestDistance;
        return best;
    };
    HueBandPick pick;
    double d[2] = {};
    pick.first = nearest(-1, &d[0]);
    pick.second = nearest(pick.first, &d[1]);
    if (hue < 0.0f)
        return pick; // grey: no band moves
    const int bands[2] = {pick.first, pick.second};
    // The weight falls in a straight line from 1 at the band's centre to 0 at its width.
    for (int i = 0; i < 2; ++i)
        pick.weights[i] = d[i] < kHueBands[bands[i]].width ? 1.0 - d[i] / kHueBands[bands[i]].width : 0.0;
    return pick;
}
