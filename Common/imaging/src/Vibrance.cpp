// The vibrance filter's kernel on 24-bit and 64-bit pictures.

#include "Common/imaging/Vibrance.h"

#include "Common/imaging/HSLConversion.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

using namespace filtersupport;

namespace
{
constexpr int kLevels = 256;
constexpr double kHueShiftScale = 0.5 * 0.0078125;
constexpr double kRaiseScale = 0.015625;  // a positive table value per unit of saturation
constexpr double kLowerScale = 0.01;      // a negative one
constexpr int kGreyRed = 79, kGreyGreen = 156, kGreyBlue = 21; // the blend toward grey, in 256ths

int Entry(const int* table, int i)
{
    return table ? table[std::clamp(i, 0, kLevels - 1)] : 0;
}

// The two depths: 24-bit pixels are bytes blue, green, red; 64-bit pixels
// words red, green, blue and a fourth carried along.
template <typename Sample>
struct Pixels;
template <>
struct Pixels<BYTE>
{
    static constexpr int kSamples = 3, kRed = 2, kGreen = 1, kBlue = 0, kTop = 255, kLightnessScale = 1;
    static void FromHSL(double h, double s, double l, BYTE* px) { IP_HSLToRGB(h, s, l, &px[2], &px[1], &px[0]); }
};
template <>
struct Pixels<WORD>
{
    static constexpr int kSamples = 4, kRed = 0, kGreen = 1, kBlue = 2, kTop = 65535, kLightnessScale = 256;
    static void FromHSL(double h, double s, double l, WORD* px) { IP_HSLToRGB16(h, s, l, &px[0], &px[1], &px[2]); }
};

template <typename Sample>
Sample Clamp(double v)
{
    return static_cast<Sample>(v < 0 ? 0 : (v > Pixels<Sample>::kTop ? Pixels<Sample>::kTop : v));
}

// One row of the kernel: `hsl` holds three floats a pixel (hue −1 for grey).
template <typename Sample>
void VibranceRow(const Sample* src, Sample* dst, const float* px, int width, const CVibranceParams& p, int strength,
                 double t, const float* weight)
{
    using P = Pixels<Sample>;
    for (int x = 0; x < width; ++x, px += 3)
    {
        const Sample* s = src + P::kSamples * x;
        Sample* d = dst + P::kSamples * x;
        std::memcpy(d, s, sizeof(Sample) * P::kSamples);
        const double h = px[0], sat = px[1], l = px[2];
        if (h <= -1)
            continue; // grey
        const int i = static_cast<int>(h * 255);
        const int S = Entry(p.saturationTable, i), Hs = Entry(p.hueTable, i), L = Entry(p.lightnessTable, i);
        if (S != 0 || Hs != 0 || strength != 0)
        {
            double s1 = sat * (1.0 + (S < 0 ? S * kLowerScale : S * kRaiseScale));
            if (strength != 0)
            {
                const double v = weight[std::clamp(static_cast<int>(255 * h), 0, kLevels - 1)];
                s1 = t > 0 ? s1 * (1.0 + v * t * (1.0 - sat)) : s1 + 0.4 * v * t * sat;
            }
            const bool decreased = s1 < sat;
            const double s2 = decreased ? std::min(std::max(s1, 0.0), 2.0) : std::clamp(s1, 0.0, 1.0);
            if (!(decreased && Hs == 0))
            {
                double h2 = h - Hs * kHueShiftScale;
                if (h2 < 0)
                    h2 += 1;
                else if (h2 > 1)
                    h2 -= 1;
                h2 = std::clamp(h2, 0.0, 1.0);
                P::FromHSL(h2, decreased ? sat : s2, l, d);
            }
            if (decreased && sat > 0)
            {
                const double r = s2 / sat;
                const long long wR = static_cast<int>((1 - r) * kGreyRed), wG = static_cast<int>((1 - r) * kGreyGreen),
                                wB = static_cast<int>((1 - r) * kGreyBlue);
                const long long grey = (wR * d[P::kRed] + wG * d[P::kGreen] + wB * d[P::kBlue]) >> 8;
                for (int c : {P::kRed, P::kGreen, P::kBlue})
                    d[c] = Clamp<Sample>(std::trunc(grey + r * d[c]));
            }
        }
        if (L != 0)
        {
            const double lp = l <= 0.5 ? l : 1 - l;
            const int shift = static_cast<int>((1 - 0.2 * std::pow(4.8, -2.6 * (lp - 0.4))) * 2.0 *
                                               (double(L) * P::kLightnessScale) * sat);
            for (int c : {P::kRed, P::kGreen, P::kBlue})
                d[c] = Clamp<Sample>(double(d[c]) + shift);
        }
    }
}
} // namespace

CVibrance::CVibrance()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CVibrance::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* p = dynamic_cast<CVibranceParams*>(&params);
    if (!p || !(IsPlain24(input) || (!input.IsNull() && input->GetBitCount() == 64 && input->GetBits())))
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    const int strength = std::clamp(p->vibranceStrength, -100, 100);
    double t = strength * 0.01;
    t *= t > 0 ? 2.0 : 3.0;
    // The whole picture's values kept for the next run only while caching;
    // otherwise each row's made beside its pixels, with no picture-sized
    // buffer to fault in and read back.
    const float* hsl = cachingEnabled || KeptHSLTable() ? GetHSLTable(p->progress, p->progressData) : nullptr;
    if ((cachingEnabled || KeptHSLTable()) && !hsl)
        return CDIBPtr();
    if (!toneMask.Prepare({p->skinRange, p->lipRange, p->skinStrength, p->lipStrength}, kLevels))
        return CDIBPtr();
    const float* weight = t >= 0 ? toneMask.Midtone() : toneMask.Midtone3();
    const int width = input->GetWidth(), height = input->GetHeight();
    const bool wide = input->GetBitCount() == 64;
    std::atomic<int> rows{0}, goOn{1};
    bool reported = false; // by the calling thread only
    const CDIB& in = *input;
    CDIB& out = *output;
    // Runs of rows to whichever thread is free: on a busy machine a held-up
    // thread delays only its run.
    constexpr int kRowsARun = 8;
    const int threads = static_cast<long long>(width) * height < 65536 ? 1 : 0;
    std::vector<std::vector<float>> rowValues(
        hsl ? 0 : kernels::ThreadCountFor(threads, (height + kRowsARun - 1) / kRowsARun));
    kernels::ParallelForDynamic(0, height, threads, kRowsARun, [&](int y, int thread) {
        if (!goOn.load(std::memory_order_relaxed))
            return;
        const float* px = hsl ? hsl + static_cast<size_t>(y) * width * 3 : nullptr;
        if (!px)
        {
            std::vector<float>& values = rowValues[thread];
            values.resize(static_cast<size_t>(width) * 3);
            HSLRow(in.GetScanLine(y), input->GetBitCount(), width, values.data());
            px = values.data();
        }
        if (wide)
            VibranceRow(reinterpret_cast<const WORD*>(in.GetScanLine(y)), reinterpret_cast<WORD*>(out.GetScanLine(y)),
                        px, width, *p, strength, t, weight);
        else
            VibranceRow(in.GetScanLine(y), out.GetScanLine(y), px, width, *p, strength, t, weight);
        const int done = rows.fetch_add(1) + 1;
        if (thread == 0 && p->progress)
        {
            reported = true;
            if (!p->progress(p->progressData, done, height))
                goOn = 0;
        }
    });
    // The workers may have taken every run: the caller still hears once.
    if (!reported && p->progress && !p->progress(p->progressData, rows.load(), height))
        goOn = 0;
    if (!cachingEnabled)
        ResetCaches();
    return goOn ? output : CDIBPtr();
}
