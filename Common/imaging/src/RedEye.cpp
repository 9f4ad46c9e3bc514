#include "Common/imaging/RedEye.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/Rotate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Red's excess share runs from 0 to 0.9, and this stretches it to 0 to 1.
constexpr double kRednessScale = 1.1111111111111112; // 1 / 0.9
constexpr double kPi = 3.141592653589793;
constexpr int kSmallestPupil = 10;                    // pixels of a component worth treating

// A null header is refused here too. The pixel readers below tell just two layouts apart, so every
// entry point must pass this test before using them.
bool AcceptedDepth(const BITMAPINFOHEADER* h)
{
    return h && (h->biBitCount == 24 || h->biBitCount == 64) && (h->biCompression == 0 || h->biCompression == BI_RGB16);
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 15 bytes and take 16.
int StrideOf(int width, int bitCount)
{
    return ((bitCount * width + 31) / 32) * 4;
}

// The 8-bit red, green, blue of a pixel: the bytes, or the high bytes of the samples.
struct Rgb8
{
    int r, g, b;
};

// The 64-bit layout holds red, green, blue in that order with the low byte first, so the high
// bytes sit at 1, 3 and 5. The 24-bit layout runs blue, green, red.
Rgb8 HighBytes(const BYTE* p, int bitCount)
{
    if (bitCount == 64)
        return Rgb8{p[1], p[3], p[5]};
    return Rgb8{p[2], p[1], p[0]};
}

// The whole samples (bytes, or 16-bit samples) and their range.
struct RgbFull
{
    double r, g, b;
};

RgbFull FullSamples(const BYTE* p, int bitCount)
{
    if (bitCount == 64)
    {
        WORD s[3];
        // The copy avoids reading a byte pointer as words, which could break alignment and
        // aliasing rules.
        std::memcpy(s, p, sizeof s);
        return RgbFull{double(s[0]), double(s[1]), double(s[2])};
    }
    return RgbFull{double(p[2]), double(p[1]), double(p[0])};
}

// Measures red's share of a weighted sum, less the 0.1 that a grey has. Grey gives 0 and pure red
// 1, while anything less red than grey is cut to 0. Being a ratio, it is the same for 8-bit and
// 16-bit samples. For 200, 50, 50 the sum is 65, the share 0.308 and the result about 0.23.
double Redness(double r, double g, double b)
{
    // Black has no share to measure, and the test below keeps it from dividing 0 by 0.
    const double d = 0.1 * r + 0.8 * g + 0.1 * b;
    if (d == 0.0)
        return 0.0;
    const double v = (0.1 * r / d - 0.1) * kRednessScale;
    return v > 0.0 ? v : 0.0;
}

// A picture of the factory holding a copy of the caller's pixels.
CDIBPtr CopyOf(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    const int width = header->biWidth, height = std::abs(header->biHeight);
    CDIBPtr picture = factory->GetDIB(width, height, header->biBitCount, 0, nullptr, nullptr, FALSE);
    if (picture.IsNull() || !picture->GetBits())
        return CDIBPtr();
    // Copies all rows as one block in their stored order, so the new picture's rows must have the
    // same padded length as the caller's.
    std::memcpy(picture->GetBits(), bits, size_t(StrideOf(width, header->biBitCount)) * height);
    return picture;
}

// The picture blurred at radius 1, as both red-eye routines see it.
CDIBPtr Blurred(const CDIBPtr& picture, IP_ProgressCallback progress, void* data)
{
    // Passing a null picture through lets callers chain CopyOf and Blurred and test the result
    // once.
    if (picture.IsNull())
        return CDIBPtr();
    CGaussianBlurParams blur;
    blur.radius = 1;
    blur.progress = progress;
    blur.progressData = data;
    return CGaussianBlur().Run(picture, blur);
}

} // namespace

// ---- shared tests -------------------------------------------------------------------------

double RedEyeMetric(int r, int g, int b)
{
    return Redness(r, g, b);
}

bool IsRedDominant(int r, int g, int b)
{
    // The floor of 60 is needed because redness ignores brightness: a nearly black 3, 0, 0 would
    // score a full 1.
    return r > g && r > b && r > 60;
}

// Tests the pixel's centre, hence the 0.5. In a 4 × 4 box the corner gives 1.125 and is out, while
// its neighbour in the same row gives 0.625 and is in.
bool IsInInscribedEllipse(int column, int row, int width, int height)
{
    const double a = width / 2.0, b = height / 2.0;
    const double dx = column + 0.5 - a, dy = row + 0.5 - b;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

// The same test for offsets already measured from the centre. The half-axes must not be 0.
bool IsInEllipse(double dx, double dy, double a, double b)
{
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

// ---- the search ----------------------------------------------------------------------------

int IP_RedeyeRectFromPoint(const BITMAPINFOHEADER* header, const BYTE* bits, int x, int y, RECT* out,
                           IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !out || !AcceptedDepth(header))
        return 0;
    const int width = header->biWidth, height = std::abs(header->biHeight);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const int bitCount = header->biBitCount, bytes = bitCount / 8;
    // The search reaches a tenth of the shorter side, rounded: 48 pixels for 640 × 480. With a
    // shorter side under 45 it is at most 4, so the first window of 5 is never tried and the
    // answer is 0.
    const int R = static_cast<int>(std::trunc(0.1 * std::min(width, height) + 0.5));
    const int left = std::max(0, x - R), top = std::max(0, y - R);
    const int right = std::min(x + R, width - 1), bottom = std::min(y + R, height - 1);
    if (right <= left || bottom <= top)
        return 0;

    CDIBFactoryLock factory;
    CDIBPtr blurred;
    {
        // Only the rows of the search box are copied out of the caller's picture.
        const int cw = right - left, ch = bottom - top;
        CDIBPtr crop = factory.IsValid() ? factory->GetDIB(cw, ch, bitCount, 0, nullptr, nullptr, FALSE) : CDIBPtr();
        if (crop.IsNull() || !crop->GetBits())
            return 0;
        const int stride = StrideOf(width, bitCount);
        for (int row = 0; row < ch; ++row)
        {
            // The click counts rows from the top while the bits are stored from the bottom. In a
            // picture 100 rows high, row 10 from the top is stored row 89.
            const int pictureRow = height - 1 - (top + row); // stored row of the box's row `row` from the top
            std::memcpy(crop->GetScanLine(ch - 1 - row), bits + size_t(pictureRow) * stride + size_t(left) * bytes,
                        size_t(cw) * bytes);
        }
        // The one call to the callback, made before the blur. A cancel leaves the output rectangle
        // untouched.
        if (progress && !progress(data, 1, 1))
            return 0;
        blurred = Blurred(crop, nullptr, nullptr);
    }
    if (blurred.IsNull())
        return 0;
    const int cw = blurred->GetWidth(), ch = blurred->GetHeight();
    const bool tracing = TraceWatched();
    auto at = [&](int column, int row) { return HighBytes(blurred->GetScanLine(row) + size_t(column) * bytes, bitCount); };
    // Adds about a tenth and always at least 1, so the loops can't stall: 5 becomes 6 and 10
    // becomes 12.
    auto grow = [](int w) { return 1 - static_cast<int>(std::trunc(-1.1 * w)); };

    // From here on columns and rows are those of the blurred crop, with rows in stored order.
    const int x0 = x - left, y0 = ch - 1 - (y - top);
    if (tracing)
    {
        const Rgb8 p = at(x0, y0);
        DebugTrace(u"IP_RedeyeRectFromPoint: ----- Starting Search ----- \n");
        DebugTrace(u"IP_RedeyeRectFromPoint: Searching from point [%d,%d] = %5lf\n", x0, y0, RedEyeMetric(p.r, p.g, p.b));
    }

    // Stage 1: the reddest point in windows growing round the click.
    int bx = x0, by = y0;
    double M = 0.0;
    bool goOn = true;
    // The window stays centred on the click, even when a redder point turns up. It grows again if
    // this pass raised the maximum, or if the maximum is still at most 0.1 but some red-dominant
    // pixel was seen. A pass with no red-dominant pixel at all ends the search.
    for (int w = 5; goOn && w <= R; w = grow(w))
    {
        const int c0 = std::max(0, x0 - w), c1 = std::min(x0 + w + 1, cw - 1);
        const int r0 = std::max(0, y0 - w), r1 = std::min(y0 + w + 1, ch - 1);
        goOn = false;
        for (int row = r1 - 1; row >= r0; --row)
            for (int column = c0; column < c1; ++column)
            {
                if (!IsInInscribedEllipse(column - c0, row - r0, c1 - c0, r1 - r0))
                    continue;
                const Rgb8 p = at(column, row);
                if (!IsRedDominant(p.r, p.g, p.b))
                    continue;
                const double m = RedEyeMetric(p.r, p.g, p.b);
                // The strict comparison keeps the first of several equally red points.
                if (m > M)
                {
                    bx = column, by = row, M = m;
                    goOn = true;
                }
                else if (M <= 0.1)
                {
                    goOn = true;
                }
            }
        if (tracing)
            DebugTrace(u"IP_RedeyeRectFromPoint Stage 1 : [%3d , %3d - %3d , %3d (%3d x %3d) : MaxRedMetric=%5lf\n", c0,
                       r0, c1, r1, c1 - c0, r1 - r0, M);
    }
    if (M < 0.1)
        return 0;
    if (tracing)
        DebugTrace(u"IP_RedeyeRectFromPoint: Max red point [%d,%d] = %5lf\n", bx, by, M);

    // Stage 2: grow a window round that point while enough of it stays red.
    const double T = std::min(M / 2, 0.1);
    // M is at least 0.1 here, so T lies between 0.05 and 0.1: a peak of 0.12 gives 0.06, and from
    // 0.2 upwards it stays at 0.1.
    int w = 5, previous = 0;
    for (;;)
    {
        const int c0 = std::max(0, bx - w), c1 = std::min(bx + w + 1, cw - 1);
        const int r0 = std::max(0, by - w), r1 = std::min(by + w, ch - 1);
        int total = 0, red = 0;
        for (int row = r0; row < r1; ++row)
            for (int column = c0; column < c1; ++column)
            {
                if (!IsInInscribedEllipse(column - c0, row - r0, c1 - c0, r1 - r0))
                    continue;
                ++total;
                const Rgb8 p = at(column, row);
                red += IsRedDominant(p.r, p.g, p.b) && RedEyeMetric(p.r, p.g, p.b) > T;
            }
        const double ratio = total ? double(red) / total : 0.0;
        if (tracing)
            DebugTrace(u"IP_RedeyeRectFromPoint Stage 2 : [%3d , %3d - %3d , %3d (%3d x %3d) : RedPixelCount=%3d "
                       u"TotPixelCount=%3d, Ratio=%5lf\n",
                       c0, r0, c1, r1, c1 - c0, r1 - r0, red, total, ratio);
        // The window grows before the test, so the rectangle returned is one step larger than the
        // last window measured. If the loop ends at 7, the result uses 8.
        w = grow(w);
        // An unchanged count means the red area is fully enclosed. Since windows are clipped to
        // the crop, the count must settle in the end and the loop finishes.
        if (red == previous || ratio < 0.2)
            break;
        previous = red;
    }
    // Goes back to picture coordinates with rows counted from the top. The rectangle isn't clipped
    // to the picture, while CorrectRedEyeInRect refuses one that sticks out, so it may need
    // clipping in between.
    const int cx = left + bx, cy = top + (ch - 1 - by);
    *out = RECT{cx - w, cy - w, cx + w, cy + w};
    return 1;
}

// ---- the correction -------------------------------------------------------------------------

namespace
{

// The statistics and the number of pixels that qualified for them.
int AreaStatistics(const RECT& rect, RedEyeAreaStats* stats, const BYTE* bits, int width, int bitCount)
{
    const int stride = StrideOf(width, bitCount), bytes = bitCount / 8;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    double maximum = 0.0, sum = 0.0;
    int count = 0;
    for (int row = 0; row < rh; ++row)
        for (int column = 0; column < rw; ++column)
        {
            if (!IsInInscribedEllipse(column, row, rw, rh))
                continue;
            // The rectangle's rows are used directly as stored rows, with no turning over as in
            // the search.
            const Rgb8 p = HighBytes(bits + size_t(rect.top + row) * stride + size_t(rect.left + column) * bytes, bitCount);
            if (!IsRedDominant(p.r, p.g, p.b))
                continue;
            const double m = RedEyeMetric(p.r, p.g, p.b);
            maximum = std::max(maximum, m);
            sum += m;
            ++count;
        }
    // The mean covers the red-dominant pixels alone, not the whole ellipse, so skin round the
    // pupil doesn't pull it down.
    stats->maxMetric = maximum;
    stats->meanMetric = count ? sum / count : 0.0;
    if (TraceWatched())
    {
        DebugTrace(u"GetRedEyeAreaStatistics: MaxMetric = %lf\n", stats->maxMetric);
        DebugTrace(u"GetRedEyeAreaStatistics: AveMetric = %lf\n", stats->meanMetric);
    }
    // The count lets the caller tell an area without red from one whose redness is merely low.
    return count;
}

} // namespace

RedEyeAreaStats* GetRedEyeAreaStatistics(const RECT& rect, RedEyeAreaStats* stats, const BYTE* bits, int width,
                                         int height, int bitCount)
{
    AreaStatistics(rect, stats, bits, width, bitCount);
    return stats;
}

// Gives one entry per pixel of the rectangle, row by row, 1 where the redness is above the
// threshold. The corners outside the ellipse are tested as well, and brightness plays no part, so
// stray areas are left for GetComponentFlags to reject.
std::unique_ptr<INT32[]> BuildRedEyeMask(const RECT& rect, const BYTE* bits, int width, int height, int bitCount,
                                         double threshold)
{
    const int stride = StrideOf(width, bitCount), bytes = bitCount / 8;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    std::unique_ptr<INT32[]> mask(new INT32[size_t(rw) * rh]);
    for (int row = 0; row < rh; ++row)
        for (int column = 0; column < rw; ++column)
        {
            const RgbFull p = FullSamples(bits + size_t(rect.top + row) * stride + size_t(rect.left + column) * bytes, bitCount);
            mask[size_t(row) * rw + column] = Redness(p.r, p.g, p.b) > threshold ? 1 : 0;
        }
    return mask;
}

// The reversed signs make qsort put the highest score first.
int CompareScoresDescending(const void* a, const void* b)
{
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? 1 : x > y ? -1 : 0;
}

// Scores each component as roundness times redness times the lightness near it, and flags the best
// one plus any close rival. The region must start at the rectangle's first pixel, so that its
// coordinates agree with the components'. The flags are in component order; the answer is null
// when there are no components. If scores is given, it must have room for one value per component.
std::unique_ptr<INT32[]> GetComponentFlags(const BYTE* region, int stride, int regionWidth, int regionHeight,
                                           int bitCount, const CConnectedComponents& components, double* scores)
{
    const int count = components.GetComponentCount();
    if (count == 0)
        return nullptr;
    const int bytes = bitCount / 8;
    const double maxSample = bitCount == 64 ? 65535.0 : 255.0;
    std::vector<double> overall(count), roundness(count), redness(count), maxMin(count);
    // These totals feed the trace alone and have no effect on the flags.
    double rednessSum = 0.0, rednessMax = 0.0, roundnessWeighted = 0.0;
    int rednessCount = 0, pixelTotal = 0, largest = 0;
    for (int k = 0; k < count; ++k)
    {
        // Components are numbered from 1, the arrays here from 0.
        const CConnectedComponents::Component& c = *components.GetComponent(k + 1);
        // Roundness: the cells of the component inside its circle, less those
        // outside it and the strangers inside.
        const double a = c.width / 2.0, b = c.height / 2.0, r = std::min(a, b), area = kPi * a * b;
        int nIn = 0, nOut = 0, nOther = 0;
        for (int row = c.top; row < c.bottom; ++row)
            for (int column = c.left; column < c.right; ++column)
            {
                // The circle takes the shorter half-axis as its radius, so a long thin component
                // has most of its cells outside and loses by it. A filled disc comes out near 2,
                // as its cells inside nearly equal the area.
                const int dx = column - c.centerX, dy = row - c.centerY;
                const bool inside = dx * dx + dy * dy <= r * r;
                const bool member = components.GetLabel(column, row) == c.id;
                nIn += member && inside;
                nOut += member && !inside;
                nOther += !member && inside;
            }
        roundness[k] = area > 0 ? 1.0 + (nIn - nOut - nOther) / area : 0.0;

        // Surroundings: the lightest darkest sample round it; its mean redness.
        const int w3 = c.width / 3, h3 = c.height / 3;
        // The box is widened by a third on each side to take in what surrounds the pupil, then cut
        // to the region.
        const int x0 = std::max(0, c.left - w3), x1 = std::min(c.right + w3, regionWidth - 1);
        const int y0 = std::max(0, c.top - h3), y1 = std::min(c.bottom + h3, regionHeight - 1);
        double lightest = 0.0, sum = 0.0;
        int members = 0;
        for (int row = y0; row < y1; ++row)
            for (int column = x0; column < x1; ++column)
            {
                const RgbFull p = FullSamples(region + size_t(row) * stride + size_t(column) * bytes, bitCount);
                // The smallest of the three samples is high just for pale, nearly neutral pixels:
                // 255, 250, 240 gives 0.94 and 200, 20, 30 gives 0.08. A component with something
                // whitish in or near it therefore scores higher.
                if (IsInInscribedEllipse(column - x0, row - y0, x1 - x0, y1 - y0))
                    lightest = std::max(lightest, std::min({p.r, p.g, p.b}) / maxSample);
                if (components.GetLabel(column, row) == c.id)
                {
                    const double m = Redness(p.r, p.g, p.b);
                    sum += m;
                    ++members;
                    rednessSum += m;
                    rednessMax = std::max(rednessMax, m);
                    ++rednessCount;
                }
            }
        redness[k] = members ? sum / members : 0.0;
        maxMin[k] = lightest;
        // As a product, one factor of 0 rules the component out.
        overall[k] = c.pixelCount >= kSmallestPupil ? roundness[k] * redness[k] * maxMin[k] : 0.0;
        roundnessWeighted += roundness[k] * c.pixelCount;
        pixelTotal += c.pixelCount;
        largest = std::max(largest, int(c.pixelCount));
    }

    // A copy is sorted, because overall must stay in component order for the flags.
    std::vector<double> sorted = overall;
    std::qsort(sorted.data(), sorted.size(), sizeof(double), CompareScoresDescending);
    // The best passes, and the second does if it reaches 0.67 of the best. Scores 0.9, 0.7 and
    // 0.65 give a threshold of 0.7 and two flags; 0.9 and 0.5 give 0.603 and one. More than two
    // pass only on a tie with the second.
    const double threshold = count > 1 ? std::max(0.67 * sorted[0], sorted[1]) : 0.67 * sorted[0];
    std::unique_ptr<INT32[]> flags(new INT32[count]);
    for (int k = 0; k < count; ++k)
        flags[k] = components.GetComponent(k + 1)->pixelCount >= kSmallestPupil && overall[k] >= threshold ? 1 : 0;
    if (scores)
        std::copy(overall.begin(), overall.end(), scores);

    if (TraceWatched())
    {
        const double meanRedness = rednessCount ? rednessSum / rednessCount : 0.0;
        const double meanRoundness = pixelTotal ? roundnessWeighted / pixelTotal : 0.0;
        DebugTrace(u"GetComponentFlags: Average/Max Metrics: Redness = %5.3lf/%5.3lf Roundness = %5.3lf Combined = "
                   u"%5.3lf Threshold = %4.3lf\n",
                   meanRedness, rednessMax, meanRoundness, meanRedness * meanRoundness, threshold);
        DebugTrace(u"GetComponentFlags: Size Metrics:    Max = %4d Thresh = %4d\n", largest, kSmallestPupil);
        for (int k = 0; k < count; ++k)
        {
            const auto& c = *components.GetComponent(k + 1);
            DebugTrace(u"GetComponentFlags: %c Component[%3d] Metrics: %4d Pels Redness-Ave = %5.3lf Roundness = "
                       u"%5.3lf MaxMinSample = %5.3lf Overall = %5.3lf \n",
                       flags[k] ? u'*' : u' ', c.id, c.pixelCount, redness[k], roundness[k], maxMin[k], overall[k]);
        }
        DebugTrace(u"GetComponentFlags:-------------------------------------------------\n");
    }
    return flags;
}

// Expects samples scaled to 0 to 1. Above a luminance of 0.33 the redness is raised in proportion,
// starting from a factor of 1, so there is no jump at the limit. The factor 7 means that a redness
// of about 0.14 already gives full weight.
double RedEyeWeightMetric(double r, double g, double b)
{
    double m = Redness(r, g, b);
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    if (luminance > 0.33)
        m = m * luminance * 3.0303030303030303;
    return std::clamp(7.0 * m, 0.0, 1.0);
}

// Gives every pixel of the rectangle the share of correction it will get. Each flagged component
// adds its pixels' redness times a falloff from its centre, and the sum is scaled by s. The
// redness comes from the bits passed in, which CorrectRedEye takes from the unblurred source, so
// the edge of the pupil stays sharp.
std::unique_ptr<double[]> BuildRedEyeWeights(const BYTE* bits, int width, int height, int bitCount, const RECT& rect,
                                             const CConnectedComponents& components, const INT32* flags, double s)
{
    const int stride = StrideOf(width, bitCount), bytes = bitCount / 8;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    const double scale = bitCount == 64 ? 1.5259021896696422e-05 : 1.0 / 255.0;
    // The trailing parentheses zero the array, which matters because pixels no component reaches
    // are never written and must end as 0.
    std::unique_ptr<double[]> weights(new double[size_t(rw) * rh]());
    // The reach grows with the strength, from 1.4 times the inner ellipse to 2.4 times at full
    // strength. For a component 12 wide the inner half-axis is 4 and the outer one 9.6.
    const double k = s + 1.4, k2 = k * k;
    for (int n = 0; n < components.GetComponentCount(); ++n)
    {
        if (!flags[n])
            continue;
        const auto& c = *components.GetComponent(n + 1);
        const double cx = c.centerX, cy = c.centerY;
        const double ax = c.width * 0.3333333333333333, ay = c.height * 0.3333333333333333;
        const double ex = k * ax, ey = k * ay;
        const int c0 = std::max(0, static_cast<int>(std::trunc(cx - ex)));
        const int c1 = std::min(rw - 1, static_cast<int>(std::trunc(cx + ex + 0.5)));
        const int r0 = std::max(0, static_cast<int>(std::trunc(cy - ey)));
        const int r1 = std::min(rh - 1, static_cast<int>(std::trunc(cy + ey + 0.5)));
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
            {
                const RgbFull p =
                    FullSamples(bits + size_t(rect.top + row) * stride + size_t(rect.left + column) * bytes, bitCount);
                const double m = RedEyeWeightMetric(p.r * scale, p.g * scale, p.b * scale);
                // d is a squared distance in units of the inner ellipse. The weight is full up to
                // 1 and falls to 0 at k2: with s = 1, k2 is 5.76 and d = 3.38 gives 0.5.
                const double d = (column - cx) * (column - cx) / (ax * ax) + (row - cy) * (row - cy) / (ay * ay);
                const double f = d <= 1.0 ? 1.0 : d <= k2 ? (k2 - d) / (k2 - 1.0) : 0.0;
                double& w = weights[size_t(row) * rw + column];
                // Neighbouring pupils may overlap, so weights add up and are capped at 1.
                w = std::min(1.0, w + m * f);
            }
    }
    // Scaling after the cap keeps every weight at or below s.
    for (size_t i = 0; i < size_t(rw) * rh; ++i)
        weights[i] *= s;
    return weights;
}

// First lowers red towards the smaller of half itself and the mean of green and blue, then mixes
// all three samples with the colour. With c = 0.5, black, and red 200, green 40, blue 60, red
// drops to 125 and then 63, green to 20 and blue to 30. c must be within 0 to 1, or the casts
// could overflow.
void BlendRedEyePixel(int bitCount, double c, COLORREF colour, const BYTE* source, BYTE* destination)
{
    const double cr = GetRValue(colour), cg = GetGValue(colour), cb = GetBValue(colour);
    if (bitCount == 64)
    {
        WORD s[4];
        std::memcpy(s, source, sizeof s);
        // An untouched pixel is copied whole, fourth sample included, whereas a blended one gets 0
        // there.
        if (c == 0.0)
        {
            std::memcpy(destination, s, sizeof s);
            return;
        }
        const int R = s[0], G = s[1], B = s[2];
        const double h = std::trunc((1 - c) * R + c * std::min(R >> 1, (G + B) >> 1));
        // The colour's channels are bytes, so they are multiplied by 256 to reach the 16-bit
        // range. The largest, 65280, still fits.
        const WORD d[4] = {static_cast<WORD>(std::trunc((1 - c) * h + c * (cr * 256) + 0.5)),
                           static_cast<WORD>(std::trunc((1 - c) * G + c * (cg * 256) + 0.5)),
                           static_cast<WORD>(std::trunc((1 - c) * B + c * (cb * 256) + 0.5)), 0};
        std::memcpy(destination, d, sizeof d);
        return;
    }
    if (c == 0.0)
    {
        std::memcpy(destination, source, 3);
        return;
    }
    const int B = source[0], G = source[1], R = source[2];
    const double h = std::trunc((1 - c) * R + c * std::min(R >> 1, (G + B) >> 1));
    destination[0] = static_cast<BYTE>(std::trunc((1 - c) * B + c * cb + 0.5));
    destination[1] = static_cast<BYTE>(std::trunc((1 - c) * G + c * cg + 0.5));
    destination[2] = static_cast<BYTE>(std::trunc((1 - c) * h + c * cr + 0.5));
}

namespace
{

// Decides where the pupils are from a blurred copy, where noise can't break the mask up, but
// weighs and blends the source's own pixels. It writes the rectangle alone, so the destination
// must already hold the rest of the picture.
int CorrectRedEye(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, BYTE* dstBits, const RECT& rect,
                  double s, COLORREF colour, IP_ProgressCallback progress, void* data)
{
    const int width = srcHeader->biWidth, height = std::abs(srcHeader->biHeight);
    const int bitCount = srcHeader->biBitCount, bytes = bitCount / 8, stride = StrideOf(width, bitCount);
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;

    CDIBFactoryLock factory;
    const CDIBPtr blurred = Blurred(CopyOf(srcHeader, srcBits), nullptr, nullptr);
    if (blurred.IsNull())
        return 0;
    const BYTE* soft = blurred->GetBits();

    RedEyeAreaStats stats;
    if (AreaStatistics(rect, &stats, soft, width, bitCount) == 0)
        return 0; // no red-dominant pixel in the rectangle's ellipse
    // A weighted mean of the peak and the average, the factors adding up to 1. A peak of 0.5 and
    // an average of 0.2 give about 0.265.
    const double threshold = stats.maxMetric * 0.21568627450980393 + stats.meanMetric * 0.7843137254901961;
    const std::unique_ptr<INT32[]> mask = BuildRedEyeMask(rect, soft, width, height, bitCount, threshold);
    CConnectedComponents components;
    // The mask is declared before the components and so outlives them.
    if (!components.SetMask(mask.get(), rw, rh) || !components.Label(/*eightConnected=*/TRUE))
        return 0;
    const std::unique_ptr<INT32[]> flags =
        GetComponentFlags(soft + size_t(rect.top) * stride + size_t(rect.left) * bytes, stride, rw, rh, bitCount,
                          components, nullptr);
    if (!flags || std::none_of(flags.get(), flags.get() + components.GetComponentCount(), [](INT32 f) { return f != 0; }))
        return 0; // no component looks like a pupil
    const std::unique_ptr<double[]> weights =
        BuildRedEyeWeights(srcBits, width, height, bitCount, rect, components, flags.get(), s);
    for (int row = 0; row < rh; ++row)
    {
        const size_t offset = size_t(rect.top + row) * stride + size_t(rect.left) * bytes;
        for (int column = 0; column < rw; ++column)
            BlendRedEyePixel(bitCount, weights[size_t(row) * rw + column], colour, srcBits + offset + size_t(column) * bytes,
                             dstBits + offset + size_t(column) * bytes);
        // A cancel here leaves the rows so far written in the destination; IP_RedeyeDIB puts them
        // back.
        if (progress && !progress(data, row, rh))
            return 0;
    }
    return 1;
}

} // namespace

int CorrectRedEyeInRect(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                        BYTE* dstBits, RECT rect, int strength, int preset, COLORREF colour,
                        IP_ProgressCallback progress, void* data)
{
    if (strength < 0 || strength > 100)
        strength = 50;
    // The square root lifts the low settings: 25 acts as 0.5 and 50 as about 0.71.
    const double s = std::sqrt(strength * 0.01);
    // An index outside 0 to 4 keeps the colour the caller passed.
    if (preset >= 0 && preset < 5)
        colour = kRedEyeColourPresets[preset];
    if (!srcHeader || !srcBits || !dstHeader || !dstBits || !AcceptedDepth(srcHeader) || !AcceptedDepth(dstHeader))
        return 0;
    if (rect.right < rect.left || rect.bottom < rect.top)
        return 0;
    // Both pictures are walked with the source's shape, and only inside it.
    const int width = srcHeader->biWidth, height = std::abs(srcHeader->biHeight);
    // All offsets are computed from the source header alone, so any mismatch in size or depth
    // would send writes to the wrong place.
    if (dstHeader->biWidth != width || std::abs(dstHeader->biHeight) != height ||
        dstHeader->biBitCount != srcHeader->biBitCount || rect.left < 0 || rect.top < 0 || rect.right > width ||
        rect.bottom > height)
        return 0;
    try
    {
        return CorrectRedEye(srcHeader, srcBits, dstBits, rect, s, colour, progress, data);
    }
    catch (const std::bad_alloc&)
    {
        // The arrays grow with the rectangle, so running out of memory is answered like any other
        // failure instead of leaving as an exception.
        return 0;
    }
}

int IP_RedeyeDIB(const CDIBPtr& picture, int amount, const RECT& rect, int colourIndex, COLORREF customColour,
                 IP_ProgressCallback progress, void* data)
{
    if (picture.IsNull() || !picture->GetBits())
        return 0;
    CDIBFactoryLock factory;
    // The duplicate serves twice: as the unchanged source while the picture is written in place,
    // and as the backup if the correction fails.
    const CDIBPtr before = factory->DuplicateDIB(picture);
    if (before.IsNull())
        return 0;
    const int done = CorrectRedEyeInRect(before->GetInfoHeader(), before->GetBits(), picture->GetInfoHeader(),
                                         picture->GetBits(), rect, amount, colourIndex, customColour, progress, data);
    if (!done) // a cancel may have left rows written
        std::memcpy(picture->GetBits(), before->GetBits(), size_t(picture->GetStride()) * size_t(picture->GetHeight()));
    return done;
}

// ---- removal by YIQ threshold ----------------------------------------------------------------

void RGBToYIQ(double r, double g, double b, double* y, double* i, double* q)
{
    *y = 0.299 * r + 0.587 * g + 0.114 * b;
    *i = 0.596 * r - 0.275 * g - 0.321 * b;
    *q = 0.212 * r - 0.528 * g + 0.311 * b;
}

namespace
{

// The samples of one pixel as red, green, blue in their own range.
struct Samples
{
    int r, g, b;
};

Samples ReadSamples(const BYTE* p, bool wide)
{
    if (wide)
    {
        WORD s[3];
        std::memcpy(s, p, sizeof s);
        return Samples{s[0], s[1], s[2]};
    }
    return Samples{p[2], p[1], p[0]};
}

void WriteSamples(BYTE* p, bool wide, Samples v)
{
    // Just six bytes are written for a wide pixel. The fourth sample keeps what the row copy in
    // RemoveRedEyeYIQ put there.
    if (wide)
    {
        const WORD s[3] = {WORD(v.r), WORD(v.g), WORD(v.b)};
        std::memcpy(p, s, sizeof s);
        return;
    }
    p[0] = BYTE(v.b), p[1] = BYTE(v.g), p[2] = BYTE(v.r);
}

// The first three methods work on the samples directly, replacing red by values taken mostly from
// green and blue. For 200, 40, 60, raising blue gives 80, 40, 70, the darkest method 80, 40, 40,
// and raising green 60, 50, 60. The rest go through HSL and keep the pixel's lightness as a
// factor, so its shading survives.
Samples Recolour(Samples s, bool wide, int method, COLORREF colour)
{
    const int top = wide ? 65535 : 255;
    const int R = s.r, G = s.g, B = s.b;
    switch (method)
    {
    case REDEYE_YIQ_RAISE_BLUE:
        // The raised blue stays within the sample range (it once wrapped round).
        return Samples{(R + 2 * G + 2 * B) / 5, G, G >= B + 10 ? G : std::min(B + 10, top)};
    case REDEYE_YIQ_DARKEST_BG: return Samples{(R + 2 * G + 2 * B) / 5, std::min(B, G), std::min(B, G)};
    case REDEYE_YIQ_RAISE_GREEN: return Samples{std::max(G, B), std::min(G + 10, top), B};
    default: break;
    }
    float h = 0, sat = 0, l = 0;
    if (wide)
        RGB16ToHSL(WORD(R), WORD(G), WORD(B), &h, &sat, &l);
    else
        RGBToHSL(BYTE(R), BYTE(G), BYTE(B), &h, &sat, &l);
    // With a saturation of 0 the hue has no effect, so this is a grey at 0.8 of the pixel's
    // lightness.
    double hue = 160, saturation = 0, lightness = 0.8 * l;
    if (method != REDEYE_YIQ_GREY)
    {
        float ch = 0, cs = 0, cl = 0;
        // The colour has 8-bit channels whatever the picture's depth, so the byte conversion is
        // right for both.
        RGBToHSL(GetRValue(colour), GetGValue(colour), GetBValue(colour), &ch, &cs, &cl);
        hue = ch, saturation = cs, lightness = double(l) * cl;
    }
    if (wide)
    {
        WORD r = 0, g = 0, b = 0;
        IP_HSLToRGB16(hue, saturation, lightness, &r, &g, &b);
        return Samples{r, g, b};
    }
    BYTE r = 0, g = 0, b = 0;
    IP_HSLToRGB(hue, saturation, lightness, &r, &g, &b);
    return Samples{r, g, b};
}

} // namespace

int RemoveRedEyeYIQ(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, int strength, RECT rect, int method, COLORREF colour,
                    IP_ProgressCallback progress, void* data)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits || !AcceptedDepth(srcHeader) || !AcceptedDepth(dstHeader))
        return 0;
    const int width = srcHeader->biWidth, height = std::abs(srcHeader->biHeight);
    if (dstHeader->biBitCount != srcHeader->biBitCount || dstHeader->biWidth != width ||
        std::abs(dstHeader->biHeight) != height)
        return 0;
    const bool wide = srcHeader->biBitCount == 64;
    const int bytes = srcHeader->biBitCount / 8, stride = StrideOf(width, srcHeader->biBitCount);
    double s = strength;
    double factor;
    if (wide)
    {
        s *= 256;
        factor = s < 32768 ? (65535 - s) * 0.00003051850947599719 : (65535 - s) * 0.000022888882106997894 + 0.25;
    }
    else
    {
        // A higher strength lowers the threshold and so marks more. The factor falls from about 2
        // at strength 0 to 1 at 128 and 0.25 at 255, with a gentler slope in the upper half. The
        // wide branch follows the same curve on a scale 256 times larger.
        factor = s < 128 ? (255 - s) * 0.007874015748031496 : (255 - s) * 0.005905511811023622 + 0.25;
    }

    // The ellipse: centre column and stored row, half-width and half-height.
    const int cx = (rect.left + rect.right) / 2, cy = (2 * height - rect.top - rect.bottom) / 2;
    // With a height of 100, top 10 and bottom 30, the centre is stored row 80 and the rows run
    // from 70 to 89.
    const int a = (rect.right - rect.left) / 2, b = (rect.bottom - rect.top) / 2;
    // The rectangle's stored rows, and its columns, within the picture.
    const int firstRow = std::max(0, height - int(rect.bottom)), endRow = std::min(height, height - int(rect.top));
    const int firstColumn = std::max(0, int(rect.left)), endColumn = std::min(width, int(rect.right));
    auto span = [&](int y, int* from, int* to) {
        // Columns strictly between cx − h and cx + h, within the picture.
        if (b <= 0)
            return false;
        const double t = 1.0 - double(y - cy) * (y - cy) / (double(b) * b);
        if (t < 0)
            return false;
        // Half the ellipse's width at this row. With cx = 10 and h = 3 the columns are 8 to 12; h
        // = 0 leaves none and the row is skipped.
        const int h = static_cast<int>(std::trunc(std::sqrt(t) * a));
        *from = std::max(cx - h + 1, 0);
        *to = std::min(cx + h, width); // exclusive
        return *from < *to;
    };
    // A rectangle wholly outside the picture would give negative sizes. Held at 0, the arrays are
    // empty and the source is simply copied.
    const int rows = std::max(0, endRow - firstRow), columns = std::max(0, endColumn - firstColumn);
    auto pixel = [&](const BYTE* bits, int x, int y) { return bits + size_t(y) * stride + size_t(x) * bytes; };
    auto target = [&](int x, int y) { return dstBits + size_t(y) * stride + size_t(x) * bytes; };

    // Pass 1: the spread of I over the ellipse.
    double maxI = -1e300, minI = 1e300, sumI = 0;
    long long count = 0;
    // The arrays cover just the clipped rectangle and share one index, k, which each pass rebuilds
    // from x and y.
    std::vector<double> I(size_t(rows) * columns, 0.0);
    std::vector<BYTE> first(size_t(rows) * columns, 0), cleaned(size_t(rows) * columns, 0);
    std::vector<BYTE> inEllipse(size_t(rows) * columns, 0);
    for (int y = firstRow; y < endRow; ++y)
    {
        int from = 0, to = 0;
        if (span(y, &from, &to))
            for (int x = std::max(from, firstColumn); x < std::min(to, endColumn); ++x)
            {
                const Samples v = ReadSamples(pixel(srcBits, x, y), wide);
                double Y, i, q;
                // Cube roots flatten the range, so bright pixels don't dominate the spread: 255
                // becomes about 6.3. The threshold is built from I's own extremes and mean, so it
                // fits either depth.
                RGBToYIQ(std::cbrt(double(v.r)), std::cbrt(double(v.g)), std::cbrt(double(v.b)), &Y, &i, &q);
                const size_t k = size_t(y - firstRow) * columns + (x - firstColumn);
                I[k] = i;
                inEllipse[k] = 1;
                maxI = std::max(maxI, i), minI = std::min(minI, i), sumI += i, ++count;
            }
        // Progress starts over from the first row in each pass, so the callback sees the same
        // positions several times.
        if (progress && !progress(data, y, height))
            return 0;
    }
    // Pass 2: the pixels whose I stands out.
    const double threshold = count ? ((maxI - minI) * 0.2 + sumI / count) * factor : 0.0;
    // The threshold sits a fifth of the spread above the mean, times the factor. A maximum of 3,
    // minimum of 0, mean of 1 and factor of 1 give 1.6.
    for (int y = firstRow; y < endRow; ++y)
    {
        for (int x = firstColumn; x < endColumn; ++x)
        {
            const size_t k = size_t(y - firstRow) * columns + (x - firstColumn);
            first[k] = inEllipse[k] && I[k] > threshold;
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    // Pass 3: a mark stays where at least three of its 3 × 3 are marked.
    auto marked = [&](int x, int y) {
        // Neighbours outside the rectangle count as unmarked, so marks along its edge need more
        // support from within.
        if (x < firstColumn || x >= endColumn || y < firstRow || y >= endRow)
            return 0;
        return int(first[size_t(y - firstRow) * columns + (x - firstColumn)]);
    };
    for (int y = firstRow; y < endRow; ++y)
    {
        for (int x = firstColumn; x < endColumn; ++x)
        {
            const size_t k = size_t(y - firstRow) * columns + (x - firstColumn);
            // Pixels on the picture's border lack a full 3 × 3 and keep their mark unchanged.
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
            {
                cleaned[k] = first[k];
                continue;
            }
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += marked(x + dx, y + dy);
            // The vote also fills gaps, since an unmarked pixel with three marked neighbours
            // becomes marked. Results go to a second array so that later votes still see the
            // original marks.
            cleaned[k] = sum >= 3;
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    // Pass 4: the marked pixels recoloured, every other one copied.
    for (int y = 0; y < height; ++y)
    {
        // The row is copied first and then partly overwritten. Only pixel bytes are copied, not
        // the padding at the row's end.
        std::memcpy(dstBits + size_t(y) * stride, srcBits + size_t(y) * stride, size_t(width) * bytes);
        if (y >= firstRow && y < endRow)
            for (int x = firstColumn; x < endColumn; ++x)
            {
                const size_t k = size_t(y - firstRow) * columns + (x - firstColumn);
                // Filling may have marked pixels just outside the ellipse, so membership is tested
                // again.
                if (inEllipse[k] && cleaned[k])
                    WriteSamples(target(x, y), wide,
                                 Recolour(ReadSamples(pixel(srcBits, x, y), wide), wide, method, colour));
            }
        if (progress && !progress(data, y, height))
            return 0;
    }
    return 1;
}
