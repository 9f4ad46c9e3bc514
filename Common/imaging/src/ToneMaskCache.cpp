// The tone mask curves.

#include "Common/imaging/ToneMaskCache.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr float kE = 2.7182817459106445f; // e as a single-precision value
constexpr float kThird = 0.33333334f;
constexpr float kShadowCentre = 0.054f, kDarkEnd = 0.001f, kBrightEnd = 0.999f;
constexpr float kWidthScale = 20.0f; // sigma per unit of a width percent / 100

// The shadow, highlight and midtone curves at one strength.
void Build(float* s, float* h, float* m, float* scratch, int count, float shadowAmount, float highlightAmount,
           float shadowWidth, float highlightWidth)
{
    const float n = static_cast<float>(count);
    IP_GaussianCurve(n * kShadowCentre, 0.0f, shadowAmount, shadowWidth, s, count);
    IP_GaussianCurve(n * kDarkEnd, 0.0f, highlightAmount, highlightWidth, h, count);
    IP_GaussianCurve(n * kBrightEnd, 0.0f, highlightAmount, highlightWidth, scratch, count);
    for (int i = 0; i < count; ++i)
    {
        // The highlight curve peaks at both ends of the range, and the midtones take what the
        // stronger of the two other curves leaves of 1.
        h[i] = std::max(h[i], scratch[i]);
        m[i] = 1.0f - std::max(s[i], h[i]);
    }
}
} // namespace

void IP_GaussianCurve(float centre, float offset, float amplitude, float sigma, float* values, int count)
{
    const float inverse = 1.0f / (2.0f * sigma * sigma);
    for (int i = 0; i < count; ++i)
    {
        const float d = static_cast<float>(i) - centre;
        // One sigma from the centre the bell has fallen to about 0.61 of the amplitude.
        values[i] = offset + amplitude * std::pow(kE, -(d * d) * inverse);
    }
}

// Returns 1 when the curves fit the key and count, building them if needed, and 0 when memory runs
// out.
int CToneMaskCache::Prepare(const Key& key, int count)
{
    try
    {
        if (!key_)
            key_ = std::make_unique<Key>(kDefaultKey);
        // The size test also forces a rebuild after a failed run, since Release empties the curves
        // but leaves the key as it was.
        if (*key_ == key && IsBuilt() && static_cast<int>(curves[0].size()) == count)
            return 1;
        std::array<std::vector<float>, 6> built;
        for (auto& c : built)
            c.assign(static_cast<size_t>(count), 0.0f);
        std::vector<float> scratch(static_cast<size_t>(count));
        const float as = key[2] * 0.01f, ah = key[3] * 0.01f;
        // A width of 50 becomes a sigma of 0.5 * 20 = 10 entries.
        const float ws = key[0] * 0.01f * kWidthScale, wh = key[1] * 0.01f * kWidthScale;
        // Curves 0 to 2 have full strength, 3 to 5 a third of it at the same widths; scratch is
        // overwritten by both calls.
        Build(built[0].data(), built[1].data(), built[2].data(), scratch.data(), count, as, ah, ws, wh);
        Build(built[3].data(), built[4].data(), built[5].data(), scratch.data(), count, as * kThird, ah * kThird, ws,
              wh);
        // The new set replaces the old one only once complete, and the key follows it, so the key
        // never describes curves still being built.
        curves = std::move(built);
        *key_ = key;
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        Release();
        return 0;
    }
}

void CToneMaskCache::Release()
{
    for (auto& c : curves)
        std::vector<float>().swap(c);
}
