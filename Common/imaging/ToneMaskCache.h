// Six weight curves over the tonal range, built from Gaussian bells at the
// dark and bright ends, that let colour adjustments act on midtones and spare
// deep shadows and bright highlights: shadow S, highlight H and midtone
// M = 1 - max(S, H), each also at one-third strength (S3, H3, M3). They are
// rebuilt only when the four shaping values change. Not synchronised: the
// owner prepares the curves before its parallel loops read them.
#pragma once

#include <array>
#include <memory>
#include <vector>

// values[i] = offset + amplitude x e^(-(i - centre)^2 / (2 sigma^2)) in single
// precision, for i = 0 .. count - 1.
void IP_GaussianCurve(float centre, float offset, float amplitude, float sigma, float* values, int count);

class CToneMaskCache
{
public:
    // Shadow width, highlight width, shadow amount, highlight amount (percent).
    using Key = std::array<int, 4>;
    static constexpr Key kDefaultKey = {50, 50, 85, 85};

    // Makes the curves match the key for `count` levels; 1 when they are
    // ready, 0 when memory runs out (the curves are then released).
    int Prepare(const Key& key, int count);
    void Release();

    const float* Shadow() const { return curves[0].data(); }
    const float* Highlight() const { return curves[1].data(); }
    const float* Midtone() const { return curves[2].data(); }
    const float* Shadow3() const { return curves[3].data(); }
    const float* Highlight3() const { return curves[4].data(); }
    const float* Midtone3() const { return curves[5].data(); }
    bool IsBuilt() const { return !curves[0].empty(); }

private:
    std::unique_ptr<Key> key_;
    std::array<std::vector<float>, 6> curves; // S, H, M, S3, H3, M3
};
