/*
 * Reads a colour at a fractional position of a 24-bit or 64-bit picture, by bilinear or bicubic
 * interpolation. Positions count pixel centres as whole numbers. The bilinear routines use Split
 * to get a pixel and a fraction, then mix up to four neighbours; the two bicubic entry points
 * share one template, which weighs 4 × 4 neighbours with IP_CubicWeight. Each sampler call writes
 * a single output pixel and keeps no state between calls, so threads can sample the same picture
 * at once.
 */
#include "Common/imaging/Samplers.h"

#include <cmath>
#include <cstring>

// A cubic kernel that reaches two pixels each way; its negative outer part sharpens edges. Halfway
// between pixels the four weights are −0.125, 0.625, 0.625 and −0.125, which add up to 1.
double IP_CubicWeight(double t)
{
    double a = std::fabs(t);
    if (a < 1.0)
        return a * a * a - 2.0 * a * a + 1.0;
    if (a < 2.0)
        return -a * a * a + 5.0 * a * a - 8.0 * a + 4.0;
    return 0.0;
}

namespace
{
// Integer part and fraction of a position, with the integer part clamped into
// [0, size − 1] so that nothing outside the pixel memory is read.
inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A position beyond the picture yields the edge pixel with fraction 0: for size 10, 10.4 gives
// pixel 9. Values just below 0, such as −0.3, truncate to 0 and leave a negative fraction, which
// the last test clears.
inline void Split(double v, int size, int& i, double& f)
{
    i = static_cast<int>(v); // truncation toward zero
    f = v - i;
    if (i < 0 || i >= size)
    {
        i = Clamp(i, 0, size - 1);
        f = 0.0;
    }
    if (f < 0.0)
        f = 0.0;
}

// Copied with memcpy because a byte pointer promises no alignment for a 16-bit read.
inline WORD Word(const BYTE* p, int k)
{
    WORD v;
    std::memcpy(&v, p + 2 * k, 2);
    return v;
}
} // namespace

void IP_SampleQuarterBilinear24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y)
{
    int x0, y0;
    double fx, fy;
    Split(x, width, x0, fx);
    Split(y, height, y0, fy);
    // Fractions drop to quarters, which keeps the sum in integers. For fx 0.3 and fy 0.5, qx is 1
    // and qy is 2, and the weights are 6, 2, 6 and 2; they always total 16, hence the shift by 4.
    int qx = static_cast<int>(4.0 * fx), qy = static_cast<int>(4.0 * fy);
    const BYTE* p00 = bits + static_cast<ptrdiff_t>(y0) * stride + 3 * x0;
    // On the last column or row the neighbour is the pixel itself, so nothing past the picture is
    // read.
    const BYTE* p10 = x0 < width - 1 ? p00 + 3 : p00;
    const BYTE* p01 = y0 < height - 1 ? p00 + stride : p00;
    const BYTE* p11 = x0 < width - 1 ? p01 + 3 : p01;
    int w00 = (4 - qx) * (4 - qy), w10 = qx * (4 - qy), w01 = (4 - qx) * qy, w11 = qx * qy;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<BYTE>((w00 * p00[c] + w10 * p10[c] + w01 * p01[c] + w11 * p11[c]) >> 4);
}

void IP_SampleBilinear24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y)
{
    int x0, y0;
    double fx, fy;
    Split(x, width, x0, fx);
    Split(y, height, y0, fy);
    int x1 = (x0 + 1 < width) ? x0 + 1 : x0;
    int y1 = (y0 + 1 < height) ? y0 + 1 : y0;
    const BYTE* r0 = bits + static_cast<ptrdiff_t>(y0) * stride;
    const BYTE* r1 = bits + static_cast<ptrdiff_t>(y1) * stride;
    for (int c = 0; c < 3; ++c)
    {
        double p00 = r0[3 * x0 + c], p10 = r0[3 * x1 + c], p01 = r1[3 * x0 + c], p11 = r1[3 * x1 + c];
        double v = fy * ((1 - fx) * p01 + fx * p11) + (1 - fy) * ((1 - fx) * p00 + fx * p10);
        out[c] = static_cast<BYTE>(v);
    }
}

void IP_SampleBilinear64(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y)
{
    int x0, y0;
    double fx, fy;
    Split(x, width, x0, fx);
    Split(y, height, y0, fy);
    int x1 = (x0 + 1 < width) ? x0 + 1 : x0;
    int y1 = (y0 + 1 < height) ? y0 + 1 : y0;
    const BYTE* r0 = bits + static_cast<ptrdiff_t>(y0) * stride;
    const BYTE* r1 = bits + static_cast<ptrdiff_t>(y1) * stride;
    // The fourth word is interpolated like the colours, while the bicubic routine leaves it
    // untouched.
    for (int c = 0; c < 4; ++c)
    {
        double p00 = Word(r0 + 8 * x0, c), p10 = Word(r0 + 8 * x1, c), p01 = Word(r1 + 8 * x0, c),
               p11 = Word(r1 + 8 * x1, c);
        double v = fy * ((1 - fx) * p01 + fx * p11) + (1 - fy) * ((1 - fx) * p00 + fx * p10);
        WORD w = static_cast<WORD>(v);
        std::memcpy(out + 2 * c, &w, 2);
    }
}

namespace
{
// The bicubic sum over one pixel layout: `bytesPerPixel` 3 (bytes) or 8 (words).
template <bool Wide>
void Bicubic(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y, int edgeMode,
             COLORREF background)
{
    const int bpp = Wide ? 8 : 3;
    const double maxValue = Wide ? 65535.0 : 255.0;
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // Channel order of the output: blue, green, red for bytes; red, green, blue for words.
    double bg[3];
    double scale = Wide ? 256.0 : 1.0;
    if (Wide)
    {
        bg[0] = GetRValue(background) * scale;
        bg[1] = GetGValue(background) * scale;
        bg[2] = GetBValue(background) * scale;
    }
    else
    {
        bg[0] = GetBValue(background);
        bg[1] = GetGValue(background);
        bg[2] = GetRValue(background);
    }
    auto sample = [&](int col, int row, int c) -> double {
        const BYTE* p = bits + static_cast<ptrdiff_t>(row) * stride + static_cast<ptrdiff_t>(bpp) * col;
        return Wide ? Word(p, c) : p[c];
    };
    double sum[3] = {0, 0, 0};
    // The quick route: all 16 neighbours, x0 − 1 to x0 + 2 and likewise for y, lie inside and
    // their weights total 1, so no bounds tests or division are needed.
    if (x0 >= 1 && x0 < width - 4 && y0 >= 1 && y0 < height - 4 && x >= 0 && y >= 0)
    {
        double wx[4], wy[4];
        for (int k = 0; k < 4; ++k)
        {
            wx[k] = IP_CubicWeight(x - (x0 - 1 + k));
            wy[k] = IP_CubicWeight(y - (y0 - 1 + k));
        }
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
            {
                double w = wx[i] * wy[j];
                for (int c = 0; c < 3; ++c)
                    sum[c] += w * sample(x0 - 1 + i, y0 - 1 + j, c);
            }
    }
    else
    {
        double weightSum = 0;
        int cx = x0 < 0 ? 0 : (x0 >= width ? width - 1 : x0);
        for (int j = 0; j < 4; ++j)
        {
            int row = y0 - 1 + j;
            bool rowOutside = row < 0 || row >= height;
            for (int i = 0; i < 4; ++i)
            {
                int col = x0 - 1 + i;
                bool colOutside = col < 0 || col >= width;
                double w;
                // Mode 1 lets neighbours outside the picture count as background, so borders fade
                // into it; otherwise an edge pixel is read in their place.
                if (edgeMode == 1 && (rowOutside || colOutside))
                {
                    w = IP_CubicWeight(x - col) * IP_CubicWeight(y - row);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * bg[c];
                    weightSum += w;
                    continue;
                }
                int r = row, cc = col;
                double wy, wx;
                if (rowOutside)
                {
                    r = row < 0 ? 0 : height - 1;
                    wy = IP_CubicWeight(y - r);
                }
                else
                    wy = IP_CubicWeight(y - row);
                if (colOutside)
                {
                    cc = cx;
                    wx = IP_CubicWeight(x - x0);
                }
                else
                    wx = IP_CubicWeight(x - col);
                w = wx * wy;
                for (int c = 0; c < 3; ++c)
                    sum[c] += w * sample(cc, r, c);
                weightSum += w;
            }
        }
        // The weights need not total 1 on this route. In mode 1 at x = −0.5, truncation makes x0
        // 0, the columns −1 to 2 weigh 0.625, 0.625, −0.125 and 0, and their sum is 1.125.
        if (weightSum != 0.0)
            for (int c = 0; c < 3; ++c)
                sum[c] /= weightSum;
    }
    for (int c = 0; c < 3; ++c)
    {
        // The fraction is cut, not rounded. The clamp is needed because negative weights can push
        // the sum below 0 or above the maximum next to sharp edges.
        double v = static_cast<double>(static_cast<long long>(sum[c]));
        v = v < 0 ? 0 : (v > maxValue ? maxValue : v);
        if (Wide)
        {
            WORD w = static_cast<WORD>(v);
            std::memcpy(out + 2 * c, &w, 2);
        }
        else
            out[c] = static_cast<BYTE>(v);
    }
}
} // namespace

void IP_SampleBicubic24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y,
                        int edgeMode, COLORREF background)
{
    Bicubic<false>(bits, stride, out, width, height, x, y, edgeMode, background);
}

void IP_SampleBicubic64(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y,
                        int edgeMode, COLORREF background)
{
    Bicubic<true>(bits, stride, out, width, height, x, y, edgeMode, background);
}
