/*
 * Looks at the eight pixels round one mask pixel and finds where runs of set neighbours begin and
 * end round that ring. Load must come first, since the other methods work on the values it stores.
 * The run searches fill flag arrays that the position queries read, so FindRunStarts or
 * FindRunEnds has to precede the matching query. Positions are in columns and stored rows; the
 * sign of the bitmap height is ignored.
 */
#include "Common/imaging/effects/PixelNeighbourhood.h"

#include <cmath>
#include <cstdlib>

namespace
{
int Stride(int width, int bitCount)
{
    // Rows are padded to four bytes: 5 pixels take 8 bytes at 8 bits and 16 bytes at 24 bits.
    return ((width * bitCount + 31) / 32) * 4;
}
} // namespace

void CPixelNeighbourhood::Load(const BITMAPINFOHEADER* header, const BYTE* bits, int px, int py)
{
    x = px;
    y = py;
    const int width = header->biWidth, height = std::abs(header->biHeight), stride = Stride(width, 8);
    auto at = [&](int cx, int cy) -> BYTE {
        // Pixels beyond the edge read as unset, so a border pixel needs no special case.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height)
            return 0;
        return bits[size_t(cy) * stride + cx];
    };
    centre = at(x, y);
    for (int d = 0; d < 8; ++d)
        neighbour[d] = at(x + kNeighbourDx[d], y + kNeighbourDy[d]);
}

int CPixelNeighbourhood::CountSetNeighbours() const
{
    int n = 0;
    for (BYTE v : neighbour)
        n += v != 0;
    return n;
}

bool CPixelNeighbourhood::HasAnyNeighbour() const
{
    return CountSetNeighbours() > 0;
}

int CPixelNeighbourhood::FindRunStarts()
{
    runStartCount = 0;
    for (int d = 0; d < 8; ++d)
    {
        // d + 7 modulo 8 is the previous direction, so runs wrap past 0: with 7, 0 and 1 set, the
        // start is 7 and the end is 1. A full or empty ring has neither.
        runStart[d] = neighbour[d] != 0 && neighbour[(d + 7) % 8] == 0;
        runStartCount += runStart[d];
    }
    return 1;
}

int CPixelNeighbourhood::FindRunEnds()
{
    runEndCount = 0;
    for (int d = 0; d < 8; ++d)
    {
        runEnd[d] = neighbour[d] != 0 && neighbour[(d + 1) % 8] == 0;
        runEndCount += runEnd[d];
    }
    return 1;
}

namespace
{
int LastFlagged(const BYTE* flags, int x, int y, POINT* out)
{
    *out = POINT{x, y};
    // The highest flagged direction wins; with no flag set, out stays at the centre pixel.
    for (int d = 0; d < 8; ++d)
        if (flags[d])
            *out = POINT{x + kNeighbourDx[d], y + kNeighbourDy[d]};
    return 1;
}
} // namespace

int CPixelNeighbourhood::LastRunStartPosition(POINT* out) const
{
    return LastFlagged(runStart, x, y, out);
}

int CPixelNeighbourhood::LastRunEndPosition(POINT* out) const
{
    return LastFlagged(runEnd, x, y, out);
}

// The angle is in degrees, on the scale atan2 gives for stored rows. The strict comparison keeps
// the lower direction on a tie, and the centre is returned if no run end is flagged.
int CPixelNeighbourhood::ClosestRunEnd(POINT* out, double angle) const
{
    *out = POINT{x, y};
    double best = 1e300;
    for (int d = 0; d < 8; ++d)
    {
        if (!runEnd[d])
            continue;
        const double a = std::atan2(double(kNeighbourDy[d]), double(kNeighbourDx[d])) * 57.295779578552306;
        const double difference = std::fabs(a - angle);
        if (difference < best)
        {
            best = difference;
            *out = POINT{x + kNeighbourDx[d], y + kNeighbourDy[d]};
        }
    }
    return 1;
}

COLORREF CPixelNeighbourhood::AverageUnsetNeighbourColour(const BITMAPINFOHEADER* colourHeader,
                                                          const BYTE* colourBits) const
{
    // The colour picture is walked with its own rows.
    const int width = colourHeader->biWidth, height = std::abs(colourHeader->biHeight);
    const int stride = Stride(width, 24);
    auto pixel = [&](int cx, int cy) { return colourBits + size_t(cy) * stride + 3 * size_t(cx); };
    int sum[3] = {0, 0, 0}, count = 0;
    for (int d = 0; d < 8; ++d)
    {
        const int cx = x + kNeighbourDx[d], cy = y + kNeighbourDy[d];
        // A neighbour outside the mask counts as unset, so the colour picture's own bounds have to
        // be checked before reading.
        if (neighbour[d] || cx < 0 || cy < 0 || cx >= width || cy >= height)
            continue;
        const BYTE* p = pixel(cx, cy);
        for (int c = 0; c < 3; ++c)
            sum[c] += p[c];
        ++count;
    }
    // With nothing to average, the centre's own colour is used, or 0 if it lies outside the colour
    // picture.
    if (count == 0)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        const BYTE* p = pixel(x, y);
        return RGB(p[2], p[1], p[0]);
    }
    // Pixels are stored blue, green, red, hence the reversed order.
    return RGB(sum[2] / count, sum[1] / count, sum[0] / count);
}
