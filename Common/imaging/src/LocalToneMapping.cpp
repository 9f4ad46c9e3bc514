// The lighting filter's tone pass: every pixel of the area through the two
// curves at its map levels, in parallel over rows, and the perceptual
// table the develop pipeline uses as well.

#include "Common/foundation/Timing.h"
#include "Common/imaging/CPUFeatures.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tonepass
{
// Turns the two curves and the option settings into lookup tables once per call, then computes
// each destination pixel from its source pixel, the darkening curve at the minimum map's level and
// the brightening curve at the maximum map's level. BuildTables must run after the largest sample
// value is set, and the row loop only reads its tables, so threads share them without locks.
// Inside the loop a pixel takes either the perceptual table or the linear formula, then passes
// through Finish. Each thread slot counts into its own histogram, merged after the loop, while
// PassProgress carries the row count and the cancel flag between threads.
constexpr int kRowsPerRun = 100;
constexpr auto kReportEvery = std::chrono::milliseconds(30);
constexpr int kTableSize = 256 * 256;

// t_i = (50^((i/255)³) − 1) / 49, the perceptual space's linear value of level i.
double PerceptualLinear(int i)
{
    const double u = i / 255.0;
    return (std::pow(50.0, u * u * u) - 1.0) / 49.0;
}

#if defined(__SSE__)
// ∛d: a guess from the float's bit pattern (the exponent divided by three),
// refined by Newton steps y − (y³ − d) / (3y²) with the processor's
// approximate reciprocal; three steps reach the float's precision.
float FastCubeRoot(float d)
{
    // Zero leaves early because the bit trick would give a tiny nonzero guess, which the Newton
    // steps only shrink, so the result would not be exactly 0.
    if (d == 0.0f)
        return 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &d, 4);
    const std::uint32_t sign = bits & 0x80000000u;
    // Subtracting the bits of 1.0 removes the exponent bias before the division, and 341/1024
    // stands in for one third. The shift comes first so that the product fits 32 bits. For d = 8
    // the difference 0x01800000 becomes 8380416, and adding the bias back gives about 1.999, close
    // to the root 2.
    const std::int32_t magnitude = std::int32_t(bits & 0x7FFFFFFFu) - 0x3F800000;
    std::uint32_t guess = std::uint32_t((magnitude >> 10) * 341 + 0x3F800000) | sign;
    float y;
    std::memcpy(&y, &guess, 4);
    for (int step = 0; step < 3; ++step)
    {
        // The approximate reciprocal only scales the correction, so its error slows the
        // convergence a little but does not shift the value converged to.
        const float reciprocal = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(3.0f * y * y)));
        y = y - (y * y * y - d) * reciprocal;
    }
    return y;
}
#endif

// Row j belongs to curve entry j, column i to sample level i. The level goes to linear, is
// multiplied by the cube of the curve value and comes back through the inverse, log base 50 and
// cube root. A curve value of 1 therefore returns level i itself, or a gain of 1 in gain form.
std::unique_ptr<float[]> MakePerceptualTable(const double curve[256], bool gainForm, bool fast)
{
    auto table = std::make_unique<float[]>(kTableSize);
    double linear[256];
    for (int i = 0; i < 256; ++i)
        linear[i] = PerceptualLinear(i);
    const double ln50 = std::log(50.0);
    float* t = table.get();
    // The work is split by column: each i writes only its own elements t[j * 256 + i], so no lock
    // is needed.
    kernels::ParallelFor(0, 256, 0, [&](int i, int) {
        for (int j = 0; j < 256; ++j)
        {
            const double c = curve[j];
            const double d = std::log(1.0 + linear[i] * 49.0 * c * c * c) / ln50;
            double root;
#if defined(__SSE__)
            root = fast ? FastCubeRoot(float(d)) : std::pow(d, 1.0 / 3.0);
#else
            (void)fast;
            root = std::pow(d, 1.0 / 3.0);
#endif
            t[j * 256 + i] = float(255.0 * root);
        }
    });
    // Gain form divides the output level by the input level, so a 16-bit sample can be multiplied
    // whole and keep its low byte: level 128 mapped to 160 becomes 1.25. The division starts at 1
    // because level 0 has no quotient.
    if (gainForm)
        for (int j = 0; j < 256; ++j)
        {
            float* row = t + j * 256;
            for (int i = 1; i < 256; ++i)
                row[i] /= float(i);
            // Samples whose high byte is 0 take the gain of level 1, not a level.
            row[0] = row[1];
        }
    return table;
}

bool HasSSE()
{
    // The static is initialised once, even with several threads calling, so the processor is
    // queried a single time. A failed query counts as no SSE.
    static const bool sse = [] {
        CPUInfo info{};
        return GetCPUFeatures(&info) != 0 && (info.osMask & CPU_FEATURE_SSE) != 0;
    }();
    return sse;
}

int Stride(int width, int bits)
{
    // Bytes in a bitmap row, padded to a multiple of four: 5 pixels of 24 bits are 120 bits, which
    // gives 16 bytes.
    return ((width * bits + 31) / 32) * 4;
}

// The working tables of one pass; see ApplyFilter.
struct ToneTables
{
    int top = 255; // m: the largest sample
    double mix = 0.67;
    // Indexed by the minimum map's level. amount is the whole darkening offset, split by mix into
    // subtractive and ratio: with m = 255, a curve value of 1.2 and mix 0.67 they are 51, 34.17
    // and 16.83.
    double amount[256], subtractive[256], ratio[256];
    bool darkening = false;
    // An empty table means its step is off; a filled one has m + 1 entries, one for each possible
    // sample.
    std::vector<WORD> shadowLift, contrast, tone;
    std::unique_ptr<float[]> perceptual;
};

// t.top must already be set, since it scales the offsets, sizes the tables and selects the form of
// the perceptual table.
void BuildTables(ToneTables& t, const double* bright, const double* dark, int channelMix, int logCurve, int sCurve,
                 int perceptual, int shadowLift, int contrast)
{
    const int m = t.top;
    t.mix = channelMix / 100.0;
    for (int i = 0; i < 256; ++i)
    {
        t.amount[i] = m * (dark[i] - 1.0);
        t.subtractive[i] = t.mix * t.amount[i];
        t.ratio[i] = t.amount[i] - t.mix * t.amount[i];
        t.darkening = t.darkening || dark[i] > 1.0;
    }
    const int p = std::clamp(shadowLift, 0, 100);
    // Zero must skip the table: k would be 0 and the formula would divide by log 1 = 0.
    if (p > 0)
    {
        // The strength grows with the square of the setting: 50 gives k = 5, 100 gives k = 20. At
        // 100 with m = 255, sample 64 rises to 150.
        const double k = 20.0 * (p / 100.0) * (p / 100.0);
        t.shadowLift.resize(size_t(m) + 1);
        for (int x = 0; x <= m; ++x)
            t.shadowLift[size_t(x)] = WORD(m * std::log(1.0 + k * x / m) / std::log(1.0 + k));
    }
    if (contrast != 0)
    {
        const double s = contrast / 100.0, c = m / 2.0;
        t.contrast.resize(size_t(m) + 1);
        for (int x = 0; x <= m; ++x)
        {
            // Moves x by the share s towards a sine S-curve; a negative s moves it away and
            // flattens the contrast. With m = 255 and s = 0.5, sample 64 drops to 51. The clamp
            // catches values that leave the range.
            const double v = x + s * (c * (1.0 + std::sin(std::numbers::pi * (x - c) / m)) - x) + 0.5;
            t.contrast[size_t(x)] = WORD(std::clamp(int(v), 0, m));
        }
    }
    // The perceptual table takes precedence: when it is built, the log and S-curve settings have
    // no effect. Sixteen-bit samples get the gain form.
    if (perceptual)
        t.perceptual = CreatePerceptualTable(bright, m == 65535);
    else if (logCurve || sCurve)
    {
        t.tone.resize(size_t(m) + 1);
        for (int x = 0; x <= m; ++x)
        {
            double g = double(x) / m;
            // With both settings on, the log curve comes first and the S-curve, at half strength,
            // works on its result. The log curve lifts g = 1/7 to log 2 / log 8 = 1/3.
            if (logCurve)
                g = std::log(1.0 + 7.0 * g) / std::log(8.0);
            if (sCurve)
                g = g + 0.5 * (0.5 * (1.0 + std::sin(std::numbers::pi * (g - 0.5))) - g);
            t.tone[size_t(x)] = WORD(std::clamp(int(m * g + 0.5), 0, m));
        }
    }
}

// A channel value rounded into 0…m, with its clipping noted.
inline int Rounded(double value, int m, bool& low, bool& high)
{
    // The flags are only set here, never cleared, so the caller must start them at false. Values
    // that merely round to an end are not clipping: with m = 255, 255.4 gives 255 unflagged, while
    // 255.5 sets high.
    if (value <= -0.5)
    {
        low = true;
        return 0;
    }
    if (value >= m + 0.5)
    {
        high = true;
        return m;
    }
    return int(value + 0.5);
}

// The tone-table blend, then the shadow-lift and contrast tables.
inline int Finish(const ToneTables& t, int out, double b)
{
    if (!t.tone.empty())
    {
        // The brightening value sets the weight of the tone table: none at 1, full from 2 upwards.
        // With b = 1.4, a sample of 100 and a table value of 140 give 116. The clamp keeps the
        // result a valid index for the tables that follow, also when b is below 1.
        const double z = std::min(b - 1.0, 1.0);
        out = std::clamp(int((1.0 - z) * out + z * t.tone[size_t(out)] + 0.5), 0, t.top);
    }
    if (!t.shadowLift.empty())
        out = t.shadowLift[size_t(out)];
    if (!t.contrast.empty())
        out = t.contrast[size_t(out)];
    return out;
}

// The finished rows of the pass: the calling thread (slot 0) reports at
// most every 30 ms, and a 0 answer stops the rows not begun.
struct PassProgress
{
    IP_ProgressCallback callback;
    void* data;
    double start, end;
    int rows;
    // Rows finish on several threads, so the count and the running flag are atomic; last and
    // reported are touched in RowDone by slot 0 alone and need no lock.
    std::atomic<int> finished{0};
    std::atomic<bool> running{true};
    std::chrono::steady_clock::time_point last{};
    bool reported = false;

    void RowDone(int slot)
    {
        const int done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
        if (slot != 0 || !callback)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (reported && now - last <= kReportEvery)
            return;
        reported = true;
        last = now;
        // Maps the finished share into the caller's range: a quarter of the rows between start 0.5
        // and end 1.0 reports 63 percent.
        const int percent = int(std::lround((start + double(done) / rows * (end - start)) * 100.0));
        if (callback(data, percent, 100) == 0)
            running.store(false, std::memory_order_relaxed);
    }
};
} // namespace tonepass

std::unique_ptr<float[]> CreatePerceptualTable(const double curve[256], bool gainForm)
{
    return tonepass::MakePerceptualTable(curve, gainForm, tonepass::HasSSE());
}

// Gives the same table through std::pow whatever the processor offers.
std::unique_ptr<float[]> CreatePerceptualTablePortable(const double curve[256], bool gainForm)
{
    return tonepass::MakePerceptualTable(curve, gainForm, false);
}

// The destination must have exactly the size of the area and the source's bit depth, and both maps
// the size of the source. False means a rejected argument or a cancel; after a cancel the rows not
// begun are left unwritten.
bool CLocalContrastEnhancement::ApplyFilter(BITMAPINFOHEADER* destHeader, BYTE* destBits,
                                            const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                                            const double* brighteningCurve, const double* darkeningCurve,
                                            int channelMix, int logCurve, int sCurve, int scaleDarkening,
                                            int perceptual, int shadowLift, int contrast, int showClipping, RECT area,
                                            IP_ProgressCallback progress, void* progressData, float progressStart,
                                            float progressEnd)
{
    DeltaTimer timer(u"CLocalContrastEnhancement::ApplyFilter");
    // Cleared before the checks, so a rejected call leaves zeros, not the counts of an earlier
    // pass.
    std::fill_n(outputHistogram_, 256, 0);
    if (!destHeader || !destBits || !sourceHeader || !sourceBits || !brighteningCurve || !darkeningCurve)
        return false;
    const int bits = sourceHeader->biBitCount;
    if (destHeader->biBitCount != bits || (bits != 8 && bits != 16 && bits != 24 && bits != 64))
        return false;
    const int srcWidth = sourceHeader->biWidth, srcHeight = std::abs(sourceHeader->biHeight);
    const int rows = area.bottom - area.top, columns = area.right - area.left;
    if (minimumMap_.IsNull() || maximumMap_.IsNull() || minimumMap_->GetWidth() != srcWidth ||
        minimumMap_->GetHeight() != srcHeight || maximumMap_->GetWidth() != srcWidth ||
        maximumMap_->GetHeight() != srcHeight)
        return false;
    if (area.left < 0 || area.top < 0 || area.right > srcWidth || area.bottom > srcHeight || rows <= 0 ||
        columns <= 0 || destHeader->biWidth != columns || std::abs(destHeader->biHeight) != rows)
        return false;

    tonepass::ToneTables t;
    t.top = bits == 8 || bits == 24 ? 255 : 65535;
    tonepass::BuildTables(t, brighteningCurve, darkeningCurve, channelMix, logCurve, sCurve, perceptual, shadowLift, contrast);
    if (bits == 8)
    {
        RGBQUAD* palette = DIBColorTable(destHeader);
        if (DIBNumColors(destHeader) >= 256)
            for (int i = 0; i < 256; ++i)
                palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }

    const int srcStride = tonepass::Stride(srcWidth, bits), destStride = tonepass::Stride(columns, bits), mapStride = tonepass::Stride(srcWidth, 8);
    const BYTE* minBits = minimumMap_->GetBits();
    const BYTE* maxBits = maximumMap_->GetBits();
    const float* T = t.perceptual.get();
    const bool scale = scaleDarkening != 0, clipping = showClipping != 0;
    const bool collect = collectOutputHistogram_ && bits != 24;
    const double v = t.mix;
    const double m = t.top;

    const int runs = (rows + tonepass::kRowsPerRun - 1) / tonepass::kRowsPerRun;
    const int slots = kernels::ThreadCountFor(0, runs);
    // A private block of 256 counters for each slot lets the rows count without locking.
    std::vector<int> histograms(collect ? size_t(slots) * 256 : 0, 0);
    tonepass::PassProgress reporter{progress, progressData, progressStart, progressEnd, rows};

    kernels::ParallelForDynamic(0, rows, 0, tonepass::kRowsPerRun, [&](int r, int slot) {
        if (!reporter.running.load(std::memory_order_relaxed))
            return;
        // Rows are addressed as stored bottom-up, while the area is measured from the top. With
        // height 100 and area.bottom 40, r = 0 reads stored row 60, the lowest row of the area.
        const int sy = srcHeight - area.bottom + r;
        const BYTE* in = sourceBits + size_t(sy) * srcStride;
        const BYTE* mins = minBits + size_t(sy) * mapStride + area.left;
        const BYTE* maxes = maxBits + size_t(sy) * mapStride + area.left;
        BYTE* out = destBits + size_t(r) * destStride;
        int* histogram = collect ? histograms.data() + size_t(slot) * 256 : nullptr;
        for (int c = 0; c < columns; ++c)
        {
            const int mn = mins[c], mx = maxes[c];
            const double D = darkeningCurve[mn], B = brighteningCurve[mx];
            // Decides whether the darkening offset grows with the brightening. For an 8-bit sample
            // of 100 with D = 1.2 and B = 1.5, the linear formula gives 180 − 51 = 129 without
            // scaling and 180 − 76.5 = 103.5 with it.
            const double factorB = scale ? B : 1.0;
            const double A = t.amount[mn] * factorB;
            const double sub = t.subtractive[mn] * factorB, ratioShare = t.ratio[mn] * factorB;
            const int sx = area.left + c;
            if (bits == 8 || bits == 16)
            {
                const int x = bits == 8 ? in[sx] : reinterpret_cast<const WORD*>(in)[sx];
                int o;
                if (T)
                {
                    // Darkening stretches the distance from white, so white stays fixed: a table
                    // value of 200 with D = 1.2 becomes 255 − 1.2 · 55 = 189. The 16-bit table
                    // holds gains, hence the extra factor x.
                    const double value = bits == 8 ? 255.0 * (1.0 - D) + D * T[mx * 256 + x] + 0.5
                                                   : 65535.0 * (1.0 - D) + D * x * T[mx * 256 + (x >> 8)] + 0.5;
                    // Clamped as a double first, because converting a double outside the int range
                    // is undefined.
                    o = std::clamp(int(std::clamp(value, -1.0, m + 1.0)), 0, t.top);
                }
                else
                {
                    const double value = x * D * B - A + 0.5;
                    o = std::clamp(int(std::clamp(value, -1.0, m + 1.0)), 0, t.top);
                }
                o = tonepass::Finish(t, o, B);
                if (bits == 8)
                    out[c] = BYTE(o);
                else
                    reinterpret_cast<WORD*>(out)[c] = WORD(o);
                // Sixteen-bit results are rounded to the nearest of 256 bins; 65535 would round to
                // 256, so the minimum keeps it in the last bin.
                if (histogram)
                    ++histogram[bits == 8 ? o : std::min(255, (o + 128) >> 8)];
                continue;
            }
            bool low[3] = {false, false, false}, high[3] = {false, false, false};
            int result[3]; // red, green, blue
            double L = 0.0;
            if (bits == 24)
            {
                // 24-bit pixels are stored blue first and are reordered here to red, green, blue;
                // 64-bit pixels already lie in that order.
                const int ch[3] = {in[3 * sx + 2], in[3 * sx + 1], in[3 * sx]};
                if (T)
                {
                    for (int k = 0; k < 3; ++k)
                    {
                        const double W = 255.0 * (1.0 - D) + 0.5 + D * T[mx * 256 + ch[k]];
                        if (W <= 0.0)
                        {
                            low[k] = true;
                            result[k] = 0;
                        }
                        else if (W >= 256.0)
                        {
                            high[k] = true;
                            result[k] = 255;
                        }
                        else
                            result[k] = int(W);
                    }
                }
                else
                {
                    // The weights add up to 1024, so the shift by 10 restores the scale and 512
                    // rounds.
                    const int Y = (306 * ch[0] + 601 * ch[1] + 117 * ch[2] + 512) >> 10;
                    const double N = D * B, NY = N * Y;
                    for (int k = 0; k < 3; ++k)
                    {
                        // Mixes a gain on each channel with one offset shared by all three, which
                        // keeps their differences. With N = 1.5, Y = 120, v = 0.67 and a channel
                        // of 100 the result is 100 + 33.5 + 19.8 = 153.3.
                        double value = channelMix >= 100 ? N * ch[k]
                                                         : ch[k] + v * (N * ch[k] - ch[k]) + (1.0 - v) * (NY - Y);
                        if (t.darkening)
                        {
                            // The offset is removed partly by scaling and partly by subtraction,
                            // so the luminance falls by the full A. With NY = 180 and shares 16.83
                            // and 34.17, 153.3 becomes about 104.8. A zero NY cannot be divided by
                            // and takes plain subtraction.
                            if (channelMix == 100 || NY == 0.0)
                                value -= A;
                            else
                                value = value * ((NY - ratioShare) / NY) - sub;
                        }
                        result[k] = tonepass::Finish(t, tonepass::Rounded(value, 255, low[k], high[k]), B);
                    }
                }
                if (T)
                    for (int k = 0; k < 3; ++k)
                        result[k] = tonepass::Finish(t, result[k], B);
            }
            else
            {
                const WORD* px = reinterpret_cast<const WORD*>(in) + 4 * size_t(sx);
                const int w[3] = {px[0], px[1], px[2]};
                const int Y = (306 * w[0] + 601 * w[1] + 117 * w[2] + 512) >> 10;
                double value[3];
                if (T)
                {
                    for (int k = 0; k < 3; ++k)
                        value[k] = 65535.0 * (1.0 - D) + D * w[k] * T[mx * 256 + (std::min(w[k], 65535) >> 8)];
                }
                else
                {
                    const double N = D * B, NY = N * Y;
                    L = NY;
                    for (int k = 0; k < 3; ++k)
                    {
                        if (channelMix == 100)
                            value[k] = N * w[k] - A;
                        else
                        {
                            value[k] = w[k] + v * (N * w[k] - w[k]) + (1.0 - v) * (NY - Y);
                            if (t.amount[mn] > 0.0)
                            {
                                // Here the scale factor is floored at 0, so a pixel whose NY is
                                // below the ratio share does not change sign.
                                if (NY == 0.0)
                                    value[k] -= A;
                                else
                                    value[k] = value[k] * (std::max(0.0, NY - ratioShare) / NY) - sub;
                            }
                        }
                    }
                    if (channelMix != 100 && t.amount[mn] > 0.0)
                        L = NY - t.amount[mn];
                }
                for (int k = 0; k < 3; ++k)
                    result[k] = tonepass::Finish(t, tonepass::Rounded(value[k], 65535, low[k], high[k]), B);
                if (T)
                    // The perceptual path counts the luminance of what it wrote.
                    L = (306.0 * result[0] + 601.0 * result[1] + 117.0 * result[2] + 512.0) / 1024.0;
            }
            // Markers replace the finished colour: red if at least one channel clipped high, green
            // if all three clipped low. The flags date from before the Finish tables, and L is
            // already computed, so the histogram counts the picture and not the markers. Grey
            // pixels have left the loop body earlier.
            if (clipping)
            {
                const int top = t.top;
                if (high[0] || high[1] || high[2])
                {
                    result[0] = top;
                    result[1] = result[2] = 0;
                }
                else if (low[0] && low[1] && low[2])
                {
                    result[1] = top;
                    result[0] = result[2] = 0;
                }
            }
            if (bits == 24)
            {
                out[3 * c] = BYTE(result[2]);
                out[3 * c + 1] = BYTE(result[1]);
                out[3 * c + 2] = BYTE(result[0]);
            }
            else
            {
                WORD* o = reinterpret_cast<WORD*>(out) + 4 * size_t(c);
                o[0] = WORD(result[0]);
                o[1] = WORD(result[1]);
                o[2] = WORD(result[2]);
                o[3] = 0;
                if (histogram)
                    ++histogram[std::clamp(int(std::lround(L)), 0, 65535) >> 8];
            }
        }
        reporter.RowDone(slot);
    });
    // The calling thread may have found every run taken by the workers: it
    // then tells the end once, so that a cancel is still heard.
    if (progress && !reporter.reported && reporter.running.load() &&
        progress(progressData, int(std::lround(progressEnd * 100.0)), 100) == 0)
        reporter.running.store(false);
    // Runs after the parallel loop has ended, so the slots' counters are no longer changing. After
    // a cancel the sums cover just the rows that were processed.
    if (collect)
        for (int s = 0; s < slots; ++s)
            for (int i = 0; i < 256; ++i)
                outputHistogram_[i] += histograms[size_t(s) * 256 + i];
    return reporter.running.load();
}
