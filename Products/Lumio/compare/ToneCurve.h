// The tone-transfer curve of two pictures of the same size: for each grey
// level of the first picture (0.11 B + 0.59 G + 0.3 R, truncated), the mean
// grey level (0.3 R + 0.59 G + 0.11 B) of the second picture's pixels at the
// same places; a level no pixel reaches takes the level before it (level 0:
// 0). The comparison writes the 255 values into "Curve.txt".
//
// A white pixel's weighted sum is exactly 255 in doubles, one past the 255
// levels: it counts as level 254.
//
// Pure; any thread.
#pragma once

#include "Common/imaging/DIB.h"

#include <vector>

namespace compare
{
constexpr int kToneCurveLevels = 255;
// False, `curve` left empty, unless both pictures are 24 bits per pixel and
// of the same width and height.
bool ToneCurve(const CDIBPtr& first, const CDIBPtr& second, std::vector<int>& curve);
} // namespace compare
