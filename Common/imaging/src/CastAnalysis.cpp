// Colour-cast analysis.
#include "Common/imaging/CastAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Channel totals in red, green, blue, fourth order; false for a depth other
// than 24 or 64 bits or no pixels.
bool ChannelTotals(const CDIBPtr& picture, double totals[4])
{
    std::fill(totals, totals + 4, 0.0);
    if (picture.IsNull() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return false;
    const int bits = picture->GetBitCount(), w = picture->GetWidth(), h = picture->GetHeight();
    if (bits != 24 && bits != 64)
        return false;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* row = picture->GetScanLine(y);
        double t[4] = {0, 0, 0, 0};
        if (bits == 24)
            for (int x = 0; x < w; ++x, row += 3)
            {
                // 24-bit pixels are stored blue first, so the indices are swapped to bring red to
                // the front.
                t[2] += row[0];
                t[1] += row[1];
                t[0] += row[2];
            }
        else
            for (int x = 0; x < w; ++x, row += 8)
                for (int c = 0; c < 4; ++c)
                {
                    // Copying the bytes reads the 16-bit value without relying on the row's
                    // alignment.
                    uint16_t v = 0;
                    std::memcpy(&v, row + 2 * c, 2);
                    t[c] += v;
                }
        for (int c = 0; c < 4; ++c)
            totals[c] += t[c];
    }
    return true;
}
} // namespace

// Finds the factors that lift each channel to the total of the strongest: totals of 200, 100 and
// 50 give 1, 2 and 4. On failure out is left unwritten.
int IP_GreyWorldMultipliers(const CDIBPtr& picture, int channels, double out[4])
{
    double totals[4];
    if (!ChannelTotals(picture, totals))
        return 0;
    // The fourth channel takes part only on request and at 64 bits; otherwise its factor is 1.
    const int n = channels == 4 && picture->GetBitCount() == 64 ? 4 : 3;
    const double largest = *std::max_element(totals, totals + n);
    // An empty channel has no finite factor, so the whole call fails.
    for (int c = 0; c < n; ++c)
        if (totals[c] <= 0.0)
            return 0;
    for (int c = 0; c < 4; ++c)
        out[c] = c < n ? largest / totals[c] : 1.0;
    return 1;
}

// Pulls the channels towards their mean instead, so a factor can be below 1: totals of 120, 100
// and 80 give about 0.83, 1 and 1.25. Only 24-bit pictures are accepted.
int IP_ColorCastFactors(const CDIBPtr& picture, double out[3])
{
    double totals[4];
    if (!ChannelTotals(picture, totals) || picture->GetBitCount() != 24)
        return 0;
    for (int c = 0; c < 3; ++c)
        if (totals[c] <= 0.0)
            return 0;
    const double grey = (totals[0] + totals[1] + totals[2]) / 3.0;
    for (int c = 0; c < 3; ++c)
        out[c] = grey / totals[c];
    return 1;
}
