/*
 * Corrects the tones of bitmap pictures and works out settings for that from pixel counts. The
 * correcting side turns a record of settings into a lookup table with one entry per sample value
 * and writes a new picture through it, leaving the source alone. The measuring side counts levels,
 * then scans the counts from both ends for a black and a white point or derives an exposure from
 * them. The automatic corrections chain the two: count, find the points, apply. Failure or a
 * cancelled row loop gives a null picture or 0.
 */
#include "Common/imaging/Levels.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Histogram.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
int MaxLevelOf(int bits)
{
    return bits == 64 ? 65535 : 255;
}

// Halves go up below zero too: 2.5 gives 3 and -2.5 gives -2, where std::lround would give -3.
long long RoundHalfUp(double v)
{
    return static_cast<long long>(std::floor(v + 0.5));
}

// Adds 100 per row and reports whole percents; false when cancelled.
struct RowProgress
{
    IP_ProgressCallback progress;
    void* data;
    int height;
    long long counter = 0;
    int last = 0;
    bool Row()
    {
        counter += 100;
        if (!progress || height <= 0)
            return true;
        int percent = static_cast<int>(counter / height);
        // Calls back only when the whole percentage moves: with 300 rows the first two calls give
        // 0 and stay silent, and the third reports 1.
        if (percent == last)
            return true;
        last = percent;
        return progress(data, percent, 100) != 0;
    }
};

CDIBPtr TargetLike(const CDIBPtr& source)
{
    CDIBFactoryLock factory;
    return factory->GetDIB(source->GetWidth(), source->GetHeight(), source->GetBitCount(), source->GetNumColors(),
                           source->GetPalette(), nullptr, FALSE);
}

inline int Sample(const BYTE* p, int bits, int c)
{
    if (bits == 64)
    {
        WORD w;
        std::memcpy(&w, p + 2 * c, 2);
        return w;
    }
    return p[2 - c]; // red, green, blue from blue-green-red bytes
}

inline void Store(BYTE* p, int bits, int c, int v)
{
    if (bits == 64)
    {
        WORD w = static_cast<WORD>(v);
        std::memcpy(p + 2 * c, &w, 2);
    }
    else
        p[2 - c] = static_cast<BYTE>(v);
}
} // namespace

// Moves x to the scale 500 to the power x³, multiplies the part above 1 by factor and converts
// back. Factor 1 returns x; factor 2 takes 1 to cbrt(ln 999 / ln 500), about 1.036, so the result
// may pass 1 and the caller has to cap it.
double IP_ExposureCurve(double x, double factor)
{
    double inner = 1.0 + factor * (std::pow(500.0, x * x * x) - 1.0);
    if (!(inner > 0.0))
        return 0.0;
    return std::cbrt(std::log(inner) / std::log(500.0));
}

// Builds the output level for each of the M + 1 sample values: negative fill, stretch, contrast
// and brightness, exposure, gamma, then positive fill. An empty table reports a record whose white
// is not above its black, which also keeps the division by their difference valid. A palette, when
// given, must hold M + 1 entries.
std::vector<int> IP_LevelsTable(const IP_LevelsRecord& r, int M, const RGBQUAD* palette)
{
    std::vector<int> table;
    if (r.white <= r.black)
        return table;
    table.resize(M + 1);
    for (int i = 0; i <= M; ++i)
    {
        // With a palette, i is an index and its level is the green entry, so red and blue have no
        // influence.
        double level = palette ? palette[i].rgbGreen : i;
        double x = level / M;
        if (r.fill < 0)
        {
            // Negative fill pulls the middle down towards a logarithmic curve that keeps 0 and 1
            // in place: at x = 0.5 that curve gives about 0.148, and fill -1 moves x three tenths
            // of the way, to about 0.39.
            double q = std::log(1.0 + x * (0.01 - 1.0)) / std::log(0.01);
            x = x - (q - x) * r.fill * 0.3;
        }
        // A linear stretch without limits yet: with M 255, black 50 and white 200, level 125 gives
        // 127.5, and levels outside the two points land below 0 or above M.
        double H = M * (x * M - r.black) / (r.white - r.black);
        double S = (M / 2.0) * (std::sin(3.141592653589793 * (i - M / 2.0) / M) + 1.0);
        // S is a sine-shaped S-curve from 0 to M. Contrast 50 replaces H by it completely, as 50 ×
        // 0.02 is 1; brightness 10 adds a tenth of M.
        double I = H + (S - H) * r.contrast * 0.02 + M * r.brightness * 0.01;
        if (std::pow(2.0, r.exposure) != 1.0)
        {
            double t = std::max(0.0, I / M);
            I = M * IP_ExposureCurve(t, std::pow(2.0, r.exposure));
        }
        if (r.gamma != 1.0)
            I = I > 0 ? M * std::pow(I / M, 1.0 / r.gamma) : 0.0;
        double out = I;
        if (r.fill > 0)
        {
            // Positive fill lifts the shadows along a logarithm that keeps 0 and M in place: fill
            // 1 gives m = 21, and half of M rises to ln 11 / ln 21, about 0.79 of M.
            double m = 20.0 * r.fill * r.fill + 1.0;
            double t = I / M;
            out = 1.0 + t * (m - 1.0) > 0 ? M * std::log(1.0 + t * (m - 1.0)) / std::log(m) : 0.0;
        }
        if (!(out > 0.0)) // negative or not a number
            out = 0.0;
        table[i] = static_cast<int>(std::min<long long>(RoundHalfUp(out), M));
    }
    return table;
}

// Sends the colour samples through one shared table in one of three loops: 8-bit indices, plain
// 24-bit rows in parallel, and a general loop for 64-bit pictures, fill or clip display. Other
// depths, an unusable record and a cancel return null. clipDisplay has no effect on 8-bit
// pictures.
CDIBPtr IP_ApplyLevels(const CDIBPtr& source, const IP_LevelsRecord& record, IP_ProgressCallback progress,
                       void* data, int clipDisplay)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    int bits = source->GetBitCount();
    if (bits != 8 && bits != 24 && bits != 64)
        return CDIBPtr();
    int M = MaxLevelOf(bits);
    std::vector<int> table = IP_LevelsTable(record, M, bits == 8 ? source->GetPalette() : nullptr);
    if (table.empty())
        return CDIBPtr();
    CDIBPtr target = TargetLike(source);
    if (target.IsNull())
        return target;
    int width = source->GetWidth(), height = source->GetHeight();
    RowProgress rows{progress, data, height};
    if (bits == 8)
    {
        // The table has already turned palette indices into levels, so the target needs a plain
        // grey ramp; under the source's palette those levels would be looked up as indices again.
        RGBQUAD* palette = target->GetPalette();
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        for (int y = 0; y < height; ++y)
        {
            const BYTE* s = source->GetScanLine(y);
            BYTE* d = target->GetScanLine(y);
            for (int x = 0; x < width; ++x)
                d[x] = static_cast<BYTE>(table[s[x]]);
            if (!rows.Row())
                return CDIBPtr();
        }
        return target;
    }
    const double fill = record.fill;
    if (bits == 24 && fill == 0.0 && !clipDisplay)
    {
        // The common case (every sample through one table): a byte table
        // over bands of rows shared among the workers, the progress reported
        // row by row on this thread between bands.
        std::array<BYTE, 256> bytes{};
        // Table entries lie within 0 to 255 here, so the cast loses nothing. The three channels
        // share one table, so bytes can be mapped without regard to their channel.
        for (int i = 0; i < 256; ++i)
            bytes[size_t(i)] = static_cast<BYTE>(table[size_t(i)]);
        const int samples = width * 3;
        // A cancel is noticed only between bands, so the band size bounds the work done after it.
        constexpr int kBandRows = 256;
        for (int band = 0; band < height; band += kBandRows)
        {
            const int end = std::min(height, band + kBandRows);
            // Each call writes only target row y and otherwise reads shared data, so the rows need
            // no lock and may finish in any order.
            kernels::ParallelFor(band, end, 0, [&](int y, int) {
                const BYTE* sp = source->GetScanLine(y);
                BYTE* dp = target->GetScanLine(y);
                for (int x = 0; x < samples; ++x)
                    dp[x] = bytes[sp[x]];
            });
            for (int y = band; y < end; ++y)
                if (!rows.Row())
                    return CDIBPtr();
        }
        return target;
    }
    // Fill also strengthens colour: each channel becomes D × value plus a luminance term weighted
    // by 1 - D, which is negative. For fill 1, D is 1.4 and the weights truncate to -8, -62 and
    // -31, so a grey of 100 gives L = -39 and ends at 140 - 39 = 101.
    double D = fill > 0 ? 1.0 + 0.4 * fill : 1.0 - 0.2 * fill;
    int wB = static_cast<int>(21 * (1 - D)), wG = static_cast<int>(156 * (1 - D)), wR = static_cast<int>(79 * (1 - D));
    int bpp = bits / 8;
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = source->GetScanLine(y);
        BYTE* d = target->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            const BYTE* sp = s + static_cast<ptrdiff_t>(x) * bpp;
            BYTE* dp = d + static_cast<ptrdiff_t>(x) * bpp;
            if (bits == 64)
                std::memcpy(dp + 6, sp + 6, 2); // the fourth sample is carried
            int in[3], out[3];
            for (int c = 0; c < 3; ++c)
            {
                in[c] = Sample(sp, bits, c);
                out[c] = table[in[c]];
            }
            if (fill != 0.0)
            {
                // The weights are 256ths. The shift rounds a negative sum down: for that grey
                // -9973 >> 8 is -39. The 64-bit form scales weights and divisor by a further 256.
                long long L = bits == 64 ? (256LL * wB * out[2] + 256LL * wG * out[1] + 256LL * wR * out[0] + 32767) >> 16
                                         : (static_cast<long long>(wB) * out[2] + wG * out[1] + wR * out[0] + 127) >> 8;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<int>(std::clamp<long long>(RoundHalfUp(L + D * out[c]), 0, M));
            }
            if (clipDisplay)
            {
                bool high = false, low = false;
                for (int c = 0; c < 3; ++c)
                {
                    // Marks only clipping that the correction caused: a sample already at M or at
                    // 0 in the source does not count. A pixel clipped at both ends shows red, as
                    // high is tested first.
                    high = high || (out[c] >= M && in[c] < M);
                    low = low || (out[c] <= 0 && in[c] > 0);
                }
                if (high)
                    out[0] = M, out[1] = 0, out[2] = 0;
                else if (low)
                    out[0] = 0, out[1] = M, out[2] = 0;
            }
            for (int c = 0; c < 3; ++c)
                Store(dp, bits, c, out[c]);
        }
        if (!rows.Row())
            return CDIBPtr();
    }
    return target;
}

// Gives each channel its own table from the black, white and gamma of its record; no other record
// field is used here. A single record with black not below white refuses the whole picture, so the
// divisor below is positive.
CDIBPtr IP_ApplyChannelLevels(const CDIBPtr& source, const IP_LevelsRecord& red, const IP_LevelsRecord& green,
                              const IP_LevelsRecord& blue, IP_ProgressCallback progress, void* data, int clipDisplay)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    int bits = source->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    const IP_LevelsRecord* records[3] = {&red, &green, &blue};
    for (const IP_LevelsRecord* r : records)
        if (r->black >= r->white)
            return CDIBPtr();
    int M = MaxLevelOf(bits);
    std::vector<int> tables[3];
    for (int c = 0; c < 3; ++c)
    {
        const IP_LevelsRecord& r = *records[c];
        tables[c].resize(M + 1);
        for (int j = 0; j <= M; ++j)
        {
            double t = static_cast<double>(j - r.black) / (r.white - r.black);
            // With M 255, black 50, white 200 and gamma 2, level 125 gives t = 0.5 and 255 ×
            // 0.5^(1/2), about 180. Levels below black skip pow, which returns NaN for a negative
            // base and a fractional exponent.
            double v = t <= 0 ? 0.0 : M * std::pow(t, 1.0 / r.gamma);
            tables[c][j] = static_cast<int>(std::clamp<long long>(RoundHalfUp(v), 0, M));
        }
    }
    CDIBPtr target = TargetLike(source);
    if (target.IsNull())
        return target;
    int width = source->GetWidth(), height = source->GetHeight(), bpp = bits / 8;
    RowProgress rows{progress, data, height};
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = source->GetScanLine(y);
        BYTE* d = target->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            const BYTE* sp = s + static_cast<ptrdiff_t>(x) * bpp;
            BYTE* dp = d + static_cast<ptrdiff_t>(x) * bpp;
            if (bits == 64)
                std::memcpy(dp + 6, sp + 6, 2);
            int out[3];
            bool high = false, low = false;
            for (int c = 0; c < 3; ++c)
            {
                int v = Sample(sp, bits, c);
                out[c] = tables[c][v];
                // Tests the source value against the points, where IP_ApplyLevels tests the
                // result, so a sample equal to white is mapped to M without being marked.
                high = high || v > records[c]->white;
                low = low || v < records[c]->black;
            }
            if (clipDisplay && high)
                out[0] = M, out[1] = 0, out[2] = 0;
            else if (clipDisplay && low)
                out[0] = 0, out[1] = M, out[2] = 0;
            for (int c = 0; c < 3; ++c)
                Store(dp, bits, c, out[c]);
        }
        if (!rows.Row())
            return CDIBPtr();
    }
    return target;
}

// ---- histogram ---------------------------------------------------------------------------------

void IP_Histogram::Free()
{
    red.clear();
    green.clear();
    blue.clear();
    luminance.clear();
    width = height = bins = 0;
}

bool IP_Histogram::IsValidFor(int w, int h, bool ignoreSize) const
{
    bool present = !red.empty() && !green.empty() && !blue.empty() && !luminance.empty();
    return present && (ignoreSize || (w == width && h == height));
}

// Counts the picture into 65536 bins for 64-bit and 16-bit grey pictures and 256 otherwise. All
// four arrays are sized even for grey, where only luminance is filled, so IsValidFor accepts grey
// counts as well. The size and bins are stored only after a successful count.
int IP_Histogram::Calculate(const CDIBPtr& picture, IP_ProgressCallback progress, void* data)
{
    if (picture.IsNull() || !picture->GetBits())
        return 0;
    const BITMAPINFOHEADER* header = picture->GetInfoHeader();
    int n = picture->GetBitCount() == 64 || picture->GetPixelFormat() == PF_GREY16 ? 65536 : 256;
    try
    {
        for (auto* a : {&red, &green, &blue, &luminance})
            a->assign(n, 0);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    int result;
    int format = picture->GetPixelFormat();
    if (format == PF_GREY8)
        result = IP_CalcLuminanceHistogram(header, picture->GetBits(), luminance.data(), progress, data);
    else if (format == PF_GREY16)
        result = IP_HistogramGrey16Kernel(header, picture->GetBits(), luminance.data(), progress, data);
    else
        result = IP_CalcHistogram(header, picture->GetBits(), red.data(), green.data(), blue.data(),
                                    luminance.data(), progress, data);
    if (!result)
    {
        Free();
        return 0;
    }
    width = picture->GetWidth();
    height = picture->GetHeight();
    bins = n;
    return 1;
}

// ---- clip points ----------------------------------------------------------------------------------

namespace
{
// Walks in from each end until more than the given percentage of pixels is passed, then sets the
// point one bin further in. For counts 5, 10, 20, 30, 20, 10, 5 and 10 percent at each end, the
// sums pass 10 at bins 1 and 5, giving black 2 and white 4. A picture with the single level 100
// gives black 101 and white 99, which the level functions refuse.
void ClipPoints(const std::vector<DWORD>& counts, long long pixels, double darkClip, double brightClip, int* black,
                int* white)
{
    long long darkCount = RoundHalfUp(pixels * darkClip / 100.0);
    long long brightCount = RoundHalfUp(pixels * brightClip / 100.0);
    int n = static_cast<int>(counts.size());
    long long running = 0;
    int i = 0;
    // If the share is never exceeded, i ends on the last bin and black becomes n; the scan from
    // the top then likewise ends with white at -1.
    for (; i < n - 1; ++i)
    {
        running += counts[i];
        if (running > darkCount)
            break;
    }
    *black = i + 1;
    running = 0;
    int j = n - 1;
    for (; j > 0; --j)
    {
        running += counts[j];
        if (running > brightCount)
            break;
    }
    *white = j - 1;
}

bool UsableHistogram(const BITMAPINFOHEADER* header, const IP_Histogram* histogram)
{
    if (!header || !histogram)
        return false;
    int bits = header->biBitCount;
    if (bits != 8 && bits != 24 && bits != 64)
        return false;
    return histogram->IsValidFor(header->biWidth, kernels::Height(header), false);
}
} // namespace

// Works from the luminance counts alone; the pixel pointer is unused. On failure black and white
// stay untouched.
int IP_FindLevelClipPoints(const BITMAPINFOHEADER* header, const BYTE*, int* black, int* white,
                           const IP_Histogram* histogram, double darkClip, double brightClip,
                           IP_ProgressCallback progress, void* data)
{
    if (!UsableHistogram(header, histogram))
        return 0;
    if (progress)
        progress(data, 0, 1);
    ClipPoints(histogram->luminance, static_cast<long long>(histogram->width) * histogram->height, darkClip,
               brightClip, black, white);
    return 1;
}

int IP_FindChannelClipPoints(const BITMAPINFOHEADER* header, const BYTE*, int* blackRed, int* whiteRed,
                             int* blackGreen, int* whiteGreen, int* blackBlue, int* whiteBlue,
                             const IP_Histogram* histogram, double darkClip, double brightClip,
                             IP_ProgressCallback progress, void* data)
{
    if (!UsableHistogram(header, histogram))
        return 0;
    if (progress)
        progress(data, 0, 1);
    long long pixels = static_cast<long long>(histogram->width) * histogram->height;
    ClipPoints(histogram->red, pixels, darkClip, brightClip, blackRed, whiteRed);
    ClipPoints(histogram->green, pixels, darkClip, brightClip, blackGreen, whiteGreen);
    ClipPoints(histogram->blue, pixels, darkClip, brightClip, blackBlue, whiteBlue);
    return 1;
}

// The progress goes to the counting, which visits the pixels; the finder gets none, so its report
// of 0 does not follow a finished count.
int IP_FindLuminanceClipPoints(const CDIBPtr& picture, int* black, int* white, double darkClip, double brightClip,
                               IP_ProgressCallback progress, void* data)
{
    if (picture.IsNull() || !black || !white)
        return 0;
    IP_Histogram histogram;
    if (!histogram.Calculate(picture, progress, data))
        return 0;
    return IP_FindLevelClipPoints(picture->GetInfoHeader(), picture->GetBits(), black, white, &histogram, darkClip,
                                  brightClip, nullptr, nullptr);
}

// Groups pixels by red + green + blue and returns the mean colour of the bin where each share is
// reached, so the points show a colour cast that a single level would hide. If the bin for sum 30
// holds (10, 10, 10) and (20, 5, 5), its mean is (15, 8, 8), as halves round up. On a cancel black
// and white are left as they were.
int IP_FindAverageColorClipPoints(const CDIBPtr& picture, int black[3], int white[3], double darkClip,
                                  double brightClip, IP_ProgressCallback progress, void* data)
{
    if (picture.IsNull() || !picture->GetBits() || !black || !white)
        return 0;
    const int bits = picture->GetBitCount();
    if (bits != 8 && bits != 24 && bits != 64)
        return 0;
    const int M = MaxLevelOf(bits);
    const size_t bins = static_cast<size_t>(3 * M + 1);
    std::vector<long long> counts(bins, 0);
    std::vector<std::array<long long, 3>> sums(bins, {0, 0, 0});
    const int width = picture->GetWidth(), height = picture->GetHeight();
    const RGBQUAD* palette = bits == 8 ? DIBColorTable(picture->GetInfoHeader()) : nullptr;
    RowProgress rows{progress, data, height};
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            int rgb[3];
            if (bits == 8)
            {
                const BYTE v = s[x];
                rgb[0] = palette ? palette[v].rgbRed : v;
                rgb[1] = palette ? palette[v].rgbGreen : v;
                rgb[2] = palette ? palette[v].rgbBlue : v;
            }
            else
                for (int c = 0; c < 3; ++c)
                    rgb[c] = Sample(s + static_cast<ptrdiff_t>(x) * (bits / 8), bits, c);
            const size_t bin = static_cast<size_t>(rgb[0] + rgb[1] + rgb[2]);
            ++counts[bin];
            for (int c = 0; c < 3; ++c)
                sums[bin][c] += rgb[c];
        }
        if (!rows.Row())
            return 0;
    }
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels == 0)
        return 0;
    const long long darkCount = RoundHalfUp(pixels * darkClip / 100.0);
    const long long brightCount = RoundHalfUp(pixels * brightClip / 100.0);
    // The bin where the running count reaches the share, or the last one counted.
    auto meanAt = [&](size_t bin, int out[3])
    {
        for (int c = 0; c < 3; ++c)
            out[c] = counts[bin] ? static_cast<int>(RoundHalfUp(double(sums[bin][c]) / double(counts[bin]))) : 0;
    };
    long long running = 0;
    size_t dark = 0;
    for (; dark < bins - 1; ++dark)
    {
        running += counts[dark];
        // Equality is enough here, unlike in ClipPoints, and at least one pixel is asked for, so a
        // clip of 0 percent picks the darkest colour present.
        if (counts[dark] && running >= std::max(darkCount, 1LL))
            break;
    }
    running = 0;
    size_t bright = bins - 1;
    for (; bright > 0; --bright)
    {
        running += counts[bright];
        if (counts[bright] && running >= std::max(brightCount, 1LL))
            break;
    }
    meanAt(dark, black);
    meanAt(bright, white);
    return 1;
}

int IP_FindChannelClipPointsFromImage(const CDIBPtr& picture, int* blackRed, int* whiteRed, int* blackGreen,
                                      int* whiteGreen, int* blackBlue, int* whiteBlue, double darkClip,
                                      double brightClip, IP_ProgressCallback progress, void* data)
{
    if (picture.IsNull())
        return 0;
    IP_Histogram histogram;
    if (!histogram.Calculate(picture, nullptr, nullptr))
        return 0;
    return IP_FindChannelClipPoints(picture->GetInfoHeader(), picture->GetBits(), blackRed, whiteRed, blackGreen,
                                    whiteGreen, blackBlue, whiteBlue, &histogram, darkClip, brightClip, progress, data);
}

// Finds the points in the given counts and applies them per channel, which can shift the colour
// balance. Only black and white are set; the other record fields keep their defaults.
CDIBPtr IP_AutoLevelsWithHistogram(const CDIBPtr& source, double darkClip, double brightClip,
                                   const IP_Histogram& histogram, IP_ProgressCallback progress, void* data,
                                   int clipDisplay)
{
    if (source.IsNull())
        return CDIBPtr();
    const BITMAPINFOHEADER* header = source->GetInfoHeader();
    int bits = source->GetBitCount();
    // IP_ApplyChannelLevels refuses 8-bit pictures, and a PF_GREY8 count leaves the channel arrays
    // at zero, so this depth works on luminance.
    if (bits == 8)
    {
        IP_LevelsRecord record;
        if (!IP_FindLevelClipPoints(header, source->GetBits(), &record.black, &record.white, &histogram, darkClip,
                                    brightClip, progress, data))
            return CDIBPtr();
        return IP_ApplyLevels(source, record, progress, data, clipDisplay);
    }
    IP_LevelsRecord r, g, b;
    if (!IP_FindChannelClipPoints(header, source->GetBits(), &r.black, &r.white, &g.black, &g.white, &b.black,
                                  &b.white, &histogram, darkClip, brightClip, progress, data))
        return CDIBPtr();
    return IP_ApplyChannelLevels(source, r, g, b, progress, data, clipDisplay);
}

namespace
{
using AutoWithHistogram = CDIBPtr (*)(const CDIBPtr&, double, double, const IP_Histogram&, IP_ProgressCallback, void*,
                                      int);
// An automatic correction of an 8- or 24-bit picture over its own counts.
CDIBPtr CountedThen(AutoWithHistogram run, const CDIBPtr& source, double darkClip, double brightClip,
                    IP_ProgressCallback progress, void* data)
{
    if (source.IsNull() || (source->GetBitCount() != 8 && source->GetBitCount() != 24))
        return CDIBPtr();
    IP_Histogram histogram;
    if (!histogram.Calculate(source, nullptr, nullptr))
        return CDIBPtr();
    return run(source, darkClip, brightClip, histogram, progress, data, 0);
}
} // namespace

CDIBPtr IP_AutoLevels(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                      void* data)
{
    return CountedThen(&IP_AutoLevelsWithHistogram, source, darkClip, brightClip, progress, data);
}

// One pair of luminance points serves all channels. It also takes 64-bit pictures, which
// CountedThen turns away.
CDIBPtr IP_AutoLevelsGrey(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                          void* data)
{
    if (source.IsNull())
        return CDIBPtr();
    IP_Histogram histogram;
    if (!histogram.Calculate(source, nullptr, nullptr))
        return CDIBPtr();
    IP_LevelsRecord record;
    if (source->GetBitCount() == 64)
        record.white = 65535;
    if (!IP_FindLevelClipPoints(source->GetInfoHeader(), source->GetBits(), &record.black, &record.white, &histogram,
                                darkClip, brightClip, progress, data))
        return CDIBPtr();
    return IP_ApplyLevels(source, record, progress, data);
}

// Uses one black and white pair for all channels, found in their joint counts, so the channels are
// stretched alike, where IP_AutoLevelsWithHistogram stretches each by its own points.
CDIBPtr IP_AutoContrastWithHistogram(const CDIBPtr& source, double darkClip, double brightClip,
                                     const IP_Histogram& histogram, IP_ProgressCallback progress, void* data,
                                     int clipDisplay)
{
    if (source.IsNull())
        return CDIBPtr();
    const BITMAPINFOHEADER* header = source->GetInfoHeader();
    if (!UsableHistogram(header, &histogram))
        return CDIBPtr();
    IP_LevelsRecord record;
    if (source->GetBitCount() == 64)
        record.white = 65535;
    const long long pixels = static_cast<long long>(histogram.width) * histogram.height;
    if (source->GetBitCount() == 8 || histogram.red.empty())
        ClipPoints(histogram.luminance, pixels, darkClip, brightClip, &record.black, &record.white);
    else
    {
        // Each pixel adds three samples, so the total is pixels × 3: 1000 pixels at 1 percent
        // allow 30 samples beyond a point, from whichever channels.
        std::vector<DWORD> together(histogram.red.size());
        for (size_t i = 0; i < together.size(); ++i)
            together[i] = histogram.red[i] + histogram.green[i] + histogram.blue[i];
        ClipPoints(together, pixels * 3, darkClip, brightClip, &record.black, &record.white);
    }
    if (progress)
        progress(data, 0, 1);
    return IP_ApplyLevels(source, record, progress, data, clipDisplay);
}

CDIBPtr IP_AutoContrast(const CDIBPtr& source, double darkClip, double brightClip, IP_ProgressCallback progress,
                        void* data)
{
    return CountedThen(&IP_AutoContrastWithHistogram, source, darkClip, brightClip, progress, data);
}

// Counts a copy of the pixels once, passes the counts to IP_AutoExposure and derives the contrast
// from how much of the level range lies between the clip points. bits must hold at least
// view->GetImageSize() bytes, laid out as in a picture made from this header.
int IP_FindAutoExposure(const BITMAPINFOHEADER* header, const BYTE* bits, double* exposure, int* contrast,
                        const void*, double darkClip, double brightClip, IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !exposure || !contrast)
        return 0;
    IP_Histogram histogram;
    {
        CDIBFactoryLock factory;
        CDIBPtr view = factory->GetDIB(header->biWidth, kernels::Height(header), header->biBitCount,
                                       DIBNumColors(header), DIBColorTable(header), nullptr,
                                       header->biCompression == BI_GREY16);
        if (view.IsNull())
            return 0;
        std::memcpy(view->GetBits(), bits, view->GetImageSize());
        if (!histogram.Calculate(view, progress, data))
            return 0;
    }
    if (!IP_AutoExposure(header, bits, exposure, nullptr, &histogram, brightClip, progress, data))
        return 0;
    int black = 0, white = 0;
    ClipPoints(histogram.luminance, static_cast<long long>(histogram.width) * histogram.height, darkClip, brightClip,
               &black, &white);
    const int top = histogram.bins > 0 ? histogram.bins - 1 : 255;
    // Black 51 and white 204 out of 255 cover 0.6 of the range and give contrast 40; crossed
    // points count as no cover and give 100.
    const double covered = top > 0 ? double(std::max(0, white - black)) / top : 1.0;
    *contrast = std::clamp(int(std::lround((1.0 - covered) * 100.0)), 0, 100);
    return 1;
}

// Finds the exposure that takes a bright level to white, leaving about clipPercent of the counts
// above that level. Without a histogram of the header's size it counts a copy of the pixels
// itself, so passing a matching one saves that pass.
int IP_AutoExposure(const BITMAPINFOHEADER* header, const BYTE* bits, double* exposure, double* second,
                    const IP_Histogram* histogram, double clipPercent, IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !exposure)
        return 0;
    IP_Histogram own;
    if (!histogram || !histogram->IsValidFor(header->biWidth, kernels::Height(header), false))
    {
        CDIBFactoryLock factory;
        // A picture over the caller's pixels, for counting only.
        CDIBPtr view;
        {
            int colors = DIBNumColors(header);
            view = factory->GetDIB(header->biWidth, kernels::Height(header), header->biBitCount, colors,
                                   DIBColorTable(header), nullptr, header->biCompression == BI_GREY16);
            if (view.IsNull())
                return 0;
            std::memcpy(view->GetBits(), bits, view->GetImageSize());
        }
        if (!own.Calculate(view, progress, data))
            return 0;
        histogram = &own;
    }
    // A colour count puts each pixel into some red bin, so an all-zero red array means that only
    // luminance was filled.
    bool greyPicture = histogram->red.empty() || (std::all_of(histogram->red.begin(), histogram->red.end(),
                                                              [](DWORD c) { return c == 0; }));
    int n = histogram->bins;
    std::vector<double> cumulative(n);
    double total = 0;
    for (int i = 0; i < n; ++i)
    {
        total += greyPicture ? histogram->luminance[i]
                             : double(histogram->red[i]) + histogram->green[i] + histogram->blue[i];
        cumulative[i] = total;
    }
    if (total <= 0)
        return 0;
    double limit = 1.0 - clipPercent / 100.0;
    int bin = 0;
    // Stops at the highest bin whose cumulative share is still below the limit, 0.99 for a clip of
    // 1 percent; if there is none, bin stays 0.
    for (int i = n - 1; i >= 0; --i)
        if (cumulative[i] / total < limit)
        {
            bin = i;
            break;
        }
    double l = static_cast<double>(bin) / n;
    // The sRGB decoding curve to linear light: bin 128 of 256 is 0.5, about 0.214 in linear light,
    // and asks for log2(1 / 0.214), about 2.2 stops.
    double linear = l < 0.04045 ? l / 12.92 : std::pow((l + 0.055) / 1.055, 2.4);
    if (linear <= 0)
        return 0; // a black picture has no exposure that brings it to white
    *exposure = std::log2(1.0 / linear);
    if (second)
        *second = 0;
    return 1;
}
