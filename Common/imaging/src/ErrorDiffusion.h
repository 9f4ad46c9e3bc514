// The Floyd-Steinberg error diffusion both palette quantizers share: one row
// in serpentine order, the errors carried in sixteenths.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

namespace errordiffusion
{
// Maps pixels first..last of one row to palette indices into `out`, walking
// right to left when `reverse`. `errors` holds what the previous row passed
// down, three shorts a pixel at (x + 1) * 3 (one slot before and after the
// row); it is replaced by what this row passes to the next. For each pixel,
// correct(x, error, corrected) turns the incoming errors (sixteenths, one per
// component) into the colour to match, pick(corrected) chooses the index, and
// colorMap[c][index] is the colour chosen; 7/16 of the difference goes on to
// the next pixel, 3/16, 5/16 and 1/16 down to the next row.
template <class Correct, class Pick>
void DiffuseRow(std::vector<short>& errors, int first, int last, bool reverse, const BYTE (&colorMap)[3][256],
                BYTE* out, Correct correct, Pick pick)
{
    std::vector<short> next(errors.size(), 0);
    const int dir = reverse ? -1 : 1;
    int carry[3] = {0, 0, 0};
    for (int i = 0; i <= last - first; ++i)
    {
        const int x = reverse ? last - i : first + i;
        int error[3], corrected[3];
        for (int c = 0; c < 3; ++c)
            error[c] = errors[(x + 1) * 3 + c] + carry[c];
        correct(x, error, corrected);
        const int index = pick(corrected);
        out[x] = static_cast<BYTE>(index);
        for (int c = 0; c < 3; ++c)
        {
            const int d = corrected[c] - colorMap[c][index];
            next[(x - dir + 1) * 3 + c] = static_cast<short>(next[(x - dir + 1) * 3 + c] + 3 * d);
            next[(x + 1) * 3 + c] = static_cast<short>(next[(x + 1) * 3 + c] + 5 * d);
            next[(x + dir + 1) * 3 + c] = static_cast<short>(next[(x + dir + 1) * 3 + c] + d);
            carry[c] = 7 * d;
        }
    }
    errors.swap(next);
}
} // namespace errordiffusion
