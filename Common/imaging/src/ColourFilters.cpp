#include "Common/imaging/ColourFilters.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Histogram.h"
#include "Common/imaging/Levels.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Word = std::uint16_t;

constexpr int kMax8 = 255;
constexpr int kMax16 = 65535;

bool IsWide(const CDIBPtr& picture)
{
    return picture->GetBitCount() == 64;
}

bool HasPixels(const CDIBPtr& picture)
{
    return !picture.IsNull() && picture->GetInfoHeader() && picture->GetBits() &&
           (picture->GetBitCount() == 24 || picture->GetBitCount() == 64);
}

// The red, green and blue samples of pixel x of a row, by reference: bytes
// blue, green, red in a 24-bit row, words red, green, blue in a 64-bit one.
struct Pixel24
{
    static constexpr int kStep = 3, kRed = 2, kGreen = 1, kBlue = 0, kMax = kMax8;
    using Sample = BYTE;
};
struct Pixel64
{
    static constexpr int kStep = 4, kRed = 0, kGreen = 1, kBlue = 2, kMax = kMax16;
    using Sample = Word;
};

template <class P> const typename P::Sample* Row(const CDIB& picture, int y)
{
    return reinterpret_cast<const typename P::Sample*>(picture.GetScanLine(y));
}
template <class P> typename P::Sample* Row(CDIB& picture, int y)
{
    return reinterpret_cast<typename P::Sample*>(picture.GetScanLine(y));
}

// ---- channel mixer --------------------------------------------------------------------

template <class P> bool Mix(const CDIB& in, CDIB& out, int first, int last, const CChannelMixerParams& record)
{
    const double wR = record.red / 100.0, wG = record.green / 100.0, wB = record.blue / 100.0;
    const int offset = P::kMax == kMax16 ? record.brightness * 256 : record.brightness;
    const int width = in.GetWidth(), height = in.GetHeight();
    for (int y = first; y < last; ++y)
    {
        const auto* s = Row<P>(in, y);
        auto* d = Row<P>(out, y);
        for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
        {
            const int grey = std::clamp(
                offset + static_cast<int>(s[P::kRed] * wR + s[P::kGreen] * wG + s[P::kBlue] * wB + 0.5), 0,
                P::kMax);
            d[0] = d[1] = d[2] = static_cast<typename P::Sample>(grey);
            if constexpr (P::kStep == 4)
                d[3] = s[3];
        }
        if (!filtersupport::Report(record, y, height))
            return false;
    }
    return true;
}

// ---- colour cast ----------------------------------------------------------------------

// i ÷ factor for every sample value, clamped to the range; a factor of 0 sends
// 0 to 0 and every other value to the top, a negative one everything to 0.
std::vector<int> CastTable(double factor, int size)
{
    std::vector<int> table(static_cast<size_t>(size));
    const double inverse = 1.0 / factor;
    for (int i = 0; i < size; ++i)
    {
        const double v = i == 0 ? 0.0 : i * inverse;
        table[static_cast<size_t>(i)] = static_cast<int>(std::clamp(v, 0.0, double(size - 1)));
    }
    return table;
}

// ---- saturation -----------------------------------------------------------------------

// ---- curves ---------------------------------------------------------------------------

// Pure red where a channel reached the top from below it, else pure green
// where one reached 0 from above it: the clipping display.
template <class P> void MarkClipped(int r, int g, int b, int& R, int& G, int& B)
{
    if ((R == P::kMax && r != P::kMax) || (G == P::kMax && g != P::kMax) || (B == P::kMax && b != P::kMax))
        R = P::kMax, G = 0, B = 0;
    else if ((R == 0 && r != 0) || (G == 0 && g != 0) || (B == 0 && b != 0))
        R = 0, G = P::kMax, B = 0;
}

// Rows [first, last) in parallel inside one call, each by `row(s, d, width)`
// over the input's and output's samples (a 64-bit pixel's fourth word is the
// row function's to carry). Only the calling thread reports, so the callback
// never runs on two threads: the row it finished, or with `countRows` the
// rows finished so far; a zero answer stops the rows not yet begun. The
// workers may take every row of a small picture: the caller then still hears
// of the run once, after it.
template <class P, class RowFn>
bool MapRowsInParallel(const CDIB& in, CDIB& out, int first, int last, int threads, const CFilterParams& record,
                       bool countRows, RowFn&& row)
{
    const int width = in.GetWidth(), height = in.GetHeight();
    std::atomic<bool> going{true};
    std::atomic<int> rowsDone{0};
    bool reported = false; // written by the calling thread only
    constexpr int kRowsARun = 8;
    kernels::ParallelForDynamic(first, last, threads, kRowsARun,
                                [&](int y, int slot)
                                {
                                    if (!going.load(std::memory_order_relaxed))
                                        return;
                                    row(Row<P>(in, y), Row<P>(out, y), width);
                                    const int done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
                                    if (slot == 0)
                                    {
                                        reported = true;
                                        if (!filtersupport::Report(record, countRows ? done : y, height))
                                            going.store(false, std::memory_order_relaxed);
                                    }
                                });
    if (!reported && !filtersupport::Report(record, countRows ? rowsDone.load() : height - 1, height))
        return false;
    return going.load();
}

// The tables narrowed to the picture's samples (each entry already within its
// range), so a row reads bytes or words.
template <class P> struct SampleTables
{
    std::vector<typename P::Sample> red, green, blue;
    explicit SampleTables(const std::vector<int> (&tables)[3])
        : red(tables[0].begin(), tables[0].end()), green(tables[1].begin(), tables[1].end()),
          blue(tables[2].begin(), tables[2].end())
    {
    }
};

template <class P>
bool RemoveCast(const CDIB& in, CDIB& out, const std::vector<int> (&tables)[3], const CFilterParams& params,
                int threads)
{
    using Sample = typename P::Sample;
    const SampleTables<P> narrow(tables);
    return MapRowsInParallel<P>(in, out, 0, in.GetHeight(), threads, params, /*countRows=*/false,
                                [&](const Sample* s, Sample* d, int width)
                                {
                                    const Sample* const red = narrow.red.data();
                                    const Sample* const green = narrow.green.data();
                                    const Sample* const blue = narrow.blue.data();
                                    for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
                                    {
                                        const Sample R = red[s[P::kRed]], G = green[s[P::kGreen]],
                                                     B = blue[s[P::kBlue]];
                                        d[P::kRed] = R, d[P::kGreen] = G, d[P::kBlue] = B;
                                        if constexpr (P::kStep == 4)
                                            d[3] = s[3];
                                    }
                                });
}

template <class P> bool Saturate(const CDIB& in, CDIB& out, const CSaturationParams& record, int threads)
{
    using Sample = typename P::Sample;
    const double g = (record.saturation + 100) * 0.01;
    const int wR = static_cast<int>(79 * (1 - g)), wG = static_cast<int>(156 * (1 - g)),
              wB = static_cast<int>(21 * (1 - g));
    return MapRowsInParallel<P>(
        in, out, 0, in.GetHeight(), threads, record, /*countRows=*/false,
        [=](const Sample* s, Sample* d, int width)
        {
            const double gain = g;
            const int r0 = wR, g0 = wG, b0 = wB;
            for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
            {
                // An arithmetic shift: rounding toward minus infinity for a negative sum.
                const int u = (r0 * s[P::kRed] + g0 * s[P::kGreen] + b0 * s[P::kBlue]) >> 8;
                const int R = std::clamp(static_cast<int>(u + gain * s[P::kRed]), 0, P::kMax);
                const int G = std::clamp(static_cast<int>(u + gain * s[P::kGreen]), 0, P::kMax);
                const int B = std::clamp(static_cast<int>(u + gain * s[P::kBlue]), 0, P::kMax);
                d[P::kRed] = static_cast<Sample>(R), d[P::kGreen] = static_cast<Sample>(G);
                d[P::kBlue] = static_cast<Sample>(B);
                if constexpr (P::kStep == 4)
                    d[3] = s[3];
            }
        });
}

template <class P>
bool MapCurves(const CDIB& in, CDIB& out, const std::vector<int> (&tables)[3], const CCurvesParams& record,
               int threads)
{
    using Sample = typename P::Sample;
    const SampleTables<P> narrow(tables);
    const bool marking = record.showClipping != 0;
    return MapRowsInParallel<P>(
        in, out, 0, in.GetHeight(), threads, record, /*countRows=*/false,
        [&](const Sample* s, Sample* d, int width)
        {
            // Locals: the stores below are of bytes, which may alias anything
            // read through a reference, so nothing is read again per pixel.
            const Sample* const red = narrow.red.data();
            const Sample* const green = narrow.green.data();
            const Sample* const blue = narrow.blue.data();
            if (!marking)
            {
                for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
                {
                    const Sample R = red[s[P::kRed]], G = green[s[P::kGreen]], B = blue[s[P::kBlue]];
                    d[P::kRed] = R, d[P::kGreen] = G, d[P::kBlue] = B;
                    if constexpr (P::kStep == 4)
                        d[3] = s[3];
                }
                return;
            }
            for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
            {
                const int r = s[P::kRed], g = s[P::kGreen], b = s[P::kBlue];
                int R = red[r], G = green[g], B = blue[b];
                MarkClipped<P>(r, g, b, R, G, B);
                d[P::kRed] = static_cast<Sample>(R), d[P::kGreen] = static_cast<Sample>(G);
                d[P::kBlue] = static_cast<Sample>(B);
                if constexpr (P::kStep == 4)
                    d[3] = s[3];
            }
        });
}

// ---- automatic colour ------------------------------------------------------------------

// Bytes in whole numbers. The luminance weights are hundredths (0.30, 0.59,
// 0.11), so a pixel's luminance change is D / 100 with D a whole number,
// and each channel's give-back -w x dY truncates as the integer quotient
// -W x D / 10000: exact, where sums of doubles could round a whole-number
// give-back down by one. Each value's entry holds its stretched value in the
// low byte and its share of D above; the three give-backs of every D the
// picture can reach (a small range for an everyday stretch) come from one
// table, biased, and the clamp from another: a pixel costs loads and adds.
class ByteStretch
{
public:
    explicit ByteStretch(const std::vector<int> (&tables)[3]) : entries_(3 * (kMax8 + 1)), clamp_(kClampSpan)
    {
        constexpr int kHundredths[3] = {30, 59, 11}; // red, green, blue: the tables' order
        int lowest = 0, highest = 0;
        for (int c = 0; c < 3; ++c)
        {
            int least = 0, most = 0;
            for (int i = 0; i <= kMax8; ++i)
            {
                const int stretched = tables[c][size_t(i)], share = kHundredths[c] * (stretched - i);
                entries_[size_t(c * (kMax8 + 1) + i)] = static_cast<std::int32_t>(share * 256 + stretched);
                least = std::min(least, share), most = std::max(most, share);
            }
            lowest += least, highest += most;
        }
        lowest_ = lowest;
        giveBacks_.resize(size_t(highest - lowest + 1));
        for (int D = lowest; D <= highest; ++D)
        {
            std::uint32_t packed = 0;
            for (int c = 0; c < 3; ++c)
                packed |= std::uint32_t(-kHundredths[c] * D / 10000 + kBias) << (kFieldBits * c);
            giveBacks_[size_t(D - lowest)] = packed;
        }
        for (int i = 0; i < kClampSpan; ++i)
            clamp_[size_t(i)] = static_cast<BYTE>(std::clamp(i - kBias, 0, kMax8));
    }

    // One row of Pixel24 samples (blue, green, red); `marking` paints what clipped.
    void Row(const BYTE* s, BYTE* d, int width, bool marking) const
    {
        const std::int32_t* const red = entries_.data();
        const std::int32_t* const green = red + (kMax8 + 1);
        const std::int32_t* const blue = green + (kMax8 + 1);
        const std::uint32_t* const giveBacks = giveBacks_.data() - lowest_;
        const BYTE* const clamp = clamp_.data();
        for (int x = 0; x < width; ++x, s += 3, d += 3)
        {
            const int b = s[0], g = s[1], r = s[2];
            const std::int32_t er = red[r], eg = green[g], eb = blue[b];
            const std::uint32_t q = giveBacks[(er >> 8) + (eg >> 8) + (eb >> 8)];
            int R = clamp[(er & 0xFF) + (q & kFieldMask)];
            int G = clamp[(eg & 0xFF) + ((q >> kFieldBits) & kFieldMask)];
            int B = clamp[(eb & 0xFF) + (q >> (2 * kFieldBits))];
            if (marking)
                MarkClipped<Pixel24>(r, g, b, R, G, B);
            d[0] = static_cast<BYTE>(B), d[1] = static_cast<BYTE>(G), d[2] = static_cast<BYTE>(R);
        }
    }

private:
    // A give-back is within +-151 (0.59 x 255 + 1): biased by 256 into 10 bits.
    static constexpr int kBias = 256, kFieldBits = 10;
    static constexpr std::uint32_t kFieldMask = (1u << kFieldBits) - 1;
    static constexpr int kClampSpan = kMax8 + 1 + int(kFieldMask);
    std::vector<std::int32_t> entries_;
    std::vector<std::uint32_t> giveBacks_;
    std::vector<BYTE> clamp_;
    int lowest_ = 0;
};

template <class P>
bool StretchColours(const CDIB& in, CDIB& out, int first, int last, const std::vector<int> (&tables)[3],
                    const CAutoColorParams& record, int threads)
{
    using Sample = typename P::Sample;
    const bool marking = record.showClipping != 0;
    if constexpr (P::kMax == kMax8 && P::kStep == 3)
    {
        const ByteStretch stretch(tables);
        return MapRowsInParallel<P>(in, out, first, last, threads, record, /*countRows=*/true,
                                    [&](const Sample* s, Sample* d, int width) { stretch.Row(s, d, width, marking); });
    }
    else
    {
        const SampleTables<P> narrow(tables);
        return MapRowsInParallel<P>(
            in, out, first, last, threads, record, /*countRows=*/true,
            [&](const Sample* s, Sample* d, int width)
            {
                const Sample* const red = narrow.red.data();
                const Sample* const green = narrow.green.data();
                const Sample* const blue = narrow.blue.data();
                for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
                {
                    const int r = s[P::kRed], g = s[P::kGreen], b = s[P::kBlue];
                    const int r1 = red[r], g1 = green[g], b1 = blue[b];
                    // The stretch's change of luminance, given back in the luminance's own weights.
                    const double dY = (0.30 * r1 + 0.59 * g1 + 0.11 * b1) - (0.30 * r + 0.59 * g + 0.11 * b);
                    int R = std::clamp(r1 + static_cast<int>(-0.30 * dY), 0, P::kMax);
                    int G = std::clamp(g1 + static_cast<int>(-0.59 * dY), 0, P::kMax);
                    int B = std::clamp(b1 + static_cast<int>(-0.11 * dY), 0, P::kMax);
                    if (marking)
                        MarkClipped<P>(r, g, b, R, G, B);
                    d[P::kRed] = static_cast<Sample>(R), d[P::kGreen] = static_cast<Sample>(G);
                    d[P::kBlue] = static_cast<Sample>(B);
                    if constexpr (P::kStep == 4)
                        d[3] = s[3];
                }
            });
    }
}

// The linear stretch of one channel from [lo, hi] to the whole range.
std::vector<int> StretchTable(int lo, int hi, int maximum)
{
    std::vector<int> table(static_cast<size_t>(maximum) + 1);
    for (int i = 0; i <= maximum; ++i)
        table[static_cast<size_t>(i)] =
            std::clamp(static_cast<int>(double(i - lo) * maximum / (hi - lo) + 0.5), 0, maximum);
    return table;
}

// `kernel.operator()<P>(input, output)` at the input's depth into a new picture
// of its shape; empty when the picture cannot be had or the kernel fails.
template <class Kernel> CDIBPtr IntoNewPicture(const CDIBPtr& input, Kernel&& kernel)
{
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const bool done = IsWide(input) ? kernel.template operator()<Pixel64>(*input, *output)
                                    : kernel.template operator()<Pixel24>(*input, *output);
    return done ? output : CDIBPtr();
}

// The same into the record's shared output (a row-range band's rows) when it
// has one: `kernel.operator()<P>(input, output, first, last)`.
template <class Kernel>
CDIBPtr IntoChosenOutput(const CDIBPtr& input, const CFilterParams& params, Kernel&& kernel)
{
    filtersupport::SharedOutput out = filtersupport::ChooseOutput(input, params);
    if (out.picture.IsNull() || !out.picture->GetBits())
        return CDIBPtr();
    const bool done = IsWide(input)
                          ? kernel.template operator()<Pixel64>(*input, *out.picture, out.first, out.last)
                          : kernel.template operator()<Pixel24>(*input, *out.picture, out.first, out.last);
    return done ? out.picture : CDIBPtr();
}
} // namespace

// ---- the filters ------------------------------------------------------------------------

CChannelMixer::CChannelMixer()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CChannelMixer::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CChannelMixerParams*>(&params);
    if (!record || !HasPixels(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    return IntoChosenOutput(input, params,
                            [&]<class P>(const CDIB& in, CDIB& out, int first, int last)
                            { return Mix<P>(in, out, first, last, *record); });
}

CColorCast::CColorCast()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CColorCast::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CColorCastParams*>(&params);
    if (!record || !HasPixels(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    const RGBQUAD& cast = record->castColor;
    int lum = (306 * cast.rgbRed + 601 * cast.rgbGreen + 117 * cast.rgbBlue) >> 10;
    if (lum == 0)
        lum = 1;
    const double s = record->strength * 0.01;
    const int size = IsWide(input) ? kMax16 + 1 : kMax8 + 1;
    const std::vector<int> tables[3] = {CastTable(s * (double(cast.rgbRed) / lum - 1) + 1, size),
                                        CastTable(s * (double(cast.rgbGreen) / lum - 1) + 1, size),
                                        CastTable(s * (double(cast.rgbBlue) / lum - 1) + 1, size)};
    const int threads = GetThreadCount();
    return IntoNewPicture(input, [&]<class P>(const CDIB& in, CDIB& out)
                          { return RemoveCast<P>(in, out, tables, params, threads); });
}

CSaturation::CSaturation()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CSaturation::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CSaturationParams*>(&params);
    if (!record || !HasPixels(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    const int threads = GetThreadCount();
    return IntoNewPicture(input,
                          [&]<class P>(const CDIB& in, CDIB& out) { return Saturate<P>(in, out, *record, threads); });
}

CCurves::CCurves()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CCurves::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CCurvesParams*>(&params);
    if (!record || !HasPixels(input) || !record->masterCurve || !record->redCurve || !record->greenCurve ||
        !record->blueCurve)
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    const int size = IsWide(input) ? kMax16 + 1 : kMax8 + 1;
    // Each channel's curve shifted by the master curve's deviation from the identity.
    std::vector<int> tables[3];
    const int* curves[3] = {record->redCurve, record->greenCurve, record->blueCurve};
    for (int c = 0; c < 3; ++c)
    {
        tables[c].resize(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i)
            tables[c][static_cast<size_t>(i)] =
                std::clamp(curves[c][i] + record->masterCurve[i] - i, 0, size - 1);
    }
    const int threads = GetThreadCount();
    return IntoNewPicture(input, [&]<class P>(const CDIB& in, CDIB& out)
                          { return MapCurves<P>(in, out, tables, *record, threads); });
}

CAutoColor::CAutoColor()
{
    supportedFormats = {PF_RGB24, PF_RGB48};
}

CDIBPtr CAutoColor::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CAutoColorParams*>(&params);
    if (!record || !HasPixels(input))
        return CDIBPtr();
    filtersupport::SourceScope scope(source, input);
    int lo[3] = {}, hi[3] = {};
    if (!IP_FindChannelClipPoints(input->GetInfoHeader(), input->GetBits(), &lo[0], &hi[0], &lo[1], &hi[1],
                                  &lo[2], &hi[2], record->histogram, record->shadowClipPercent,
                                  record->highlightClipPercent, params.progress, params.progressData))
        return CDIBPtr();
    for (int c = 0; c < 3; ++c)
        if (lo[c] >= hi[c])
            return CDIBPtr(); // a flat channel has nothing to stretch
    const int maximum = IsWide(input) ? kMax16 : kMax8;
    const std::vector<int> tables[3] = {StretchTable(lo[0], hi[0], maximum),
                                        StretchTable(lo[1], hi[1], maximum),
                                        StretchTable(lo[2], hi[2], maximum)};
    const int threads = GetThreadCount();
    return IntoChosenOutput(input, params,
                            [&]<class P>(const CDIB& in, CDIB& out, int first, int last)
                            { return StretchColours<P>(in, out, first, last, tables, *record, threads); });
}

namespace
{
// A picture over the caller's header and pixels, neither copied nor owned.
struct PixelsView
{
    const BITMAPINFOHEADER* header;
    const BYTE* bits;
    int width() const { return header->biWidth; }
    int height() const { return header->biHeight < 0 ? -header->biHeight : header->biHeight; }
    bool wide() const { return header->biBitCount == 64; }
    size_t stride() const
    {
        return (static_cast<size_t>(header->biWidth) * header->biBitCount + 31) / 32 * 4;
    }
    void Read(int x, int y, double (&rgb)[4]) const
    {
        const BYTE* row = bits + stride() * static_cast<size_t>(y);
        if (wide())
        {
            const auto* w = reinterpret_cast<const Word*>(row) + 4 * static_cast<size_t>(x);
            rgb[0] = w[0], rgb[1] = w[1], rgb[2] = w[2], rgb[3] = w[3];
        }
        else
        {
            const BYTE* b = row + 3 * static_cast<size_t>(x);
            rgb[0] = b[2], rgb[1] = b[1], rgb[2] = b[0], rgb[3] = 0;
        }
    }
};

bool Usable(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    return header && bits && header->biWidth > 0 && header->biHeight != 0 &&
           (header->biBitCount == 24 || header->biBitCount == 64);
}
} // namespace

int IP_EstimateWhitePoint(const BITMAPINFOHEADER* header, const BYTE* bits, float* red, float* green,
                          float* blue)
{
    if (!Usable(header, bits) || !red || !green || !blue)
        return 0;
    const PixelsView view{header, bits};
    const bool wide = view.wide();
    const int levels = wide ? kMax16 + 1 : kMax8 + 1;
    const double maximum = levels - 1;
    std::vector<DWORD> r(levels), g(levels), b(levels), luminance(levels);
    if (!IP_CalcHistogram(header, bits, r.data(), g.data(), b.data(), luminance.data(), nullptr, nullptr))
        return 0;
    // The luminance levels reached by 80 % and by all of the pixels short of white.
    const long long all = static_cast<long long>(view.width()) * view.height();
    const long long notWhite = all - luminance[static_cast<size_t>(levels - 1)];
    const long long lowerCount = static_cast<long long>(0.8 * notWhite);
    int lower = levels - 1, upper = levels - 1;
    long long sum = 0;
    bool lowerFound = false;
    for (int i = 0; i < levels; ++i)
    {
        sum += luminance[static_cast<size_t>(i)];
        if (!lowerFound && sum >= lowerCount)
            lower = i, lowerFound = true;
        if (sum >= notWhite)
        {
            upper = i;
            break;
        }
    }
    double total = 0, sr = 0, sg = 0, sb = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
        {
            double p[4];
            view.Read(x, y, p);
            const double Y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            if (!(lower < Y && Y < upper) || p[0] <= 0 || p[1] <= 0 || p[2] <= 0 || p[0] >= maximum ||
                p[1] >= maximum || p[2] >= maximum)
                continue;
            const double dr = (p[0] - Y) / maximum, dg = (p[1] - Y) / maximum, db = (p[2] - Y) / maximum;
            const double q = Y * Y / (dr * dr + dg * dg + db * db + 0.02);
            total += q, sr += q * p[0], sg += q * p[1], sb += q * p[2];
        }
    double ar = 128, ag = 128, ab = 128;
    if (total > 0)
        ar = sr / total, ag = sg / total, ab = sb / total;
    double Y = 0.299 * ar + 0.587 * ag + 0.114 * ab;
    if (Y == 0)
        Y = 1;
    *red = static_cast<float>(ar / Y);
    *green = static_cast<float>(ag / Y);
    *blue = static_cast<float>(ab / Y);
    return 1;
}

int IP_ChannelGains(const BITMAPINFOHEADER* header, const BYTE* bits, double gains[4], int withFourth)
{
    if (!gains)
        return 1;
    for (int c = 0; c < 4; ++c)
        gains[c] = 1.0;
    if (!Usable(header, bits))
        return 1;
    const PixelsView view{header, bits};
    const bool fourth = withFourth && view.wide();
    double means[4] = {};
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
        {
            double p[4];
            view.Read(x, y, p);
            for (int c = 0; c < 4; ++c)
                means[c] += view.wide() ? static_cast<int>(p[c]) >> 8 : p[c]; // a 16-bit sample's high byte
        }
    const double pixels = static_cast<double>(view.width()) * view.height();
    for (double& m : means)
        m = m / pixels / 128.0;
    if (!fourth)
        means[3] = 0;
    const double largest = std::max({means[0], means[1], means[2], means[3]});
    // A channel with nothing in it keeps its gain of 1 rather than an infinite one.
    for (int c = 0; c < (fourth ? 4 : 3); ++c)
        gains[c] = means[c] > 0 ? largest / means[c] : 1.0;
    return 1;
}
