// The eight colour bands of the adjustments by hue (the develop mode's
// colour-by-hue group and edit mode's advanced HSL page): each band's
// centre and width as fractions of the hue circle, the curve its band
// sliders raise or lower, and the two bands nearest a picked hue.
//
//     int sliders[8] = {0, 0, 0, 100, 0, 0, 0, 0}; // green raised
//     int flat[256]; std::fill_n(flat, 256, 128);
//     float curve[256];
//     HueBandCurve(sliders, flat, curve);           // below 128 round green
#pragma once

struct HueBand
{
    float centre, width;
};
inline constexpr int kHueBandCount = 8, kHueSamples = 256;
inline constexpr HueBand kHueBands[kHueBandCount] = {{0.0f, 0.103f},   {0.0977f, 0.062f}, {0.1608f, 0.082f},
                                                     {0.3098f, 0.193f}, {0.494f, 0.1f},    {0.6594f, 0.177f},
                                                     {0.8272f, 0.141f}, {0.9099f, 0.082f}};

// A band slider's reported value (-128 to 128) from its position (-100 to
// 100), rounded half away from zero; and the position a value read back sets.
int HueBandSliderValue(int position);
int HueBandSliderPosition(int value);

// One quantity's curve over the hue axis (256 samples, 128 = no change):
// the mean of the eight bands' bumps (red's again at the axis's end, 255)
// plus 128 minus the free-form curve's samples.
void HueBandCurve(const int sliders[kHueBandCount], const int freeForm[kHueSamples], float out[kHueSamples]);

// The band nearest `hue` (0 to 1) and the nearest other one, with weights
// 1 - distance / width inside a band's width, else 0 (ties keep the lower
// band; red is also measured across the circle's end). A grey pixel's hue
// (below 0) gives weights of 0.
struct HueBandPick
{
    int first = -1, second = -1;
    double weights[2] = {0, 0};
};
HueBandPick NearestHueBands(float hue);
