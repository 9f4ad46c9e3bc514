#include "Common/imaging/ColourFilters.h"

#include "Common/imaging/DIBFactory.h"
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

template <class P>
bool Mix(const CDIB& in, CDIB& out, int first, int last, const CChannelMixerParams& record)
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
                offset + static_cast<int>(s[P::kRed] * wR + s[P::kGreen] * wG + s[P::kBlue] * wB + 0.5), 0, P::kMax);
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

template <class P>
bool RemoveCast(const CDIB& in, CDIB& out, const std::vector<int> (&tables)[3], const CFilterParams& params)
{
    const std::vector<int>&red = tables[0], &green = tables[1], &blue = tables[2];
    const int width = in.GetWidth(), height = in.GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const auto* s = Row<P>(in, y);
        auto* d = Row<P>(out, y);
        for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
        {
            d[P::kRed] = static_cast<typename P::Sample>(red[s[P::kRed]]);
            d[P::kGreen] = static_cast<typename P::Sample>(green[s[P::kGreen]]);
            d[P::kBlue] = static_cast<typename P::Sample>(blue[s[P::kBlue]]);
            if constexpr (P::kStep == 4)
                d[3] = s[3];
        }
        if (!filtersupport::Report(params, y, height))
            return false;
    }
    return true;
}

// ---- saturation -----------------------------------------------------------------------

template <class P> bool Saturate(const CDIB& in, CDIB& out, const CSaturationParams& record)
{
    const double g = (record.saturation + 100) * 0.01;
    const int wR = static_cast<int>(79 * (1 - g)), wG = static_cast<int>(156 * (1 - g)),
              wB = static_cast<int>(21 * (1 - g));
    const int width = in.GetWidth(), height = in.GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const auto* s = Row<P>(in, y);
        auto* d = Row<P>(out, y);
        for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
        {
            // An arithmetic shift: rounding toward minus infinity for a negative sum.
            const int u = (wR * s[P::kRed] + wG * s[P::kGreen] + wB * s[P::kBlue]) >> 8;
            for (int c : {P::kRed, P::kGreen, P::kBlue})
                d[c] = static_cast<typename P::Sample>(std::clamp(static_cast<int>(u + g * s[c]), 0, P::kMax));
            if constexpr (P::kStep == 4)
                d[3] = s[3];
        }
        if (!filtersupport::Report(record, y, height))
            return false;
    }
    return true;
}

// ---- curves ---------------------------------------------------------------------------

template <class P>
bool MapCurves(const CDIB& in, CDIB& out, const std::vector<int> (&tables)[3], const CCurvesParams& record,
               int threads)
{
    const std::vector<int>&red = tables[0], &green = tables[1], &blue = tables[2];
    const int width = in.GetWidth(), height = in.GetHeight();
    const bool marking = record.showClipping != 0;
    std::atomic<bool> going{true};
    bool reported = false; // written by the calling thread only
    constexpr int kRowsARun = 8;
    kernels::ParallelForDynamic(0, height, threads, kRowsARun, [&](int y, int slot) {
        if (!going.load(std::memory_order_relaxed))
            return;
        const auto* s = Row<P>(in, y);
        auto* d = Row<P>(out, y);
        for (int x = 0; x < width; ++x, s += P::kStep, d += P::kStep)
        {
            const int r = s[P::kRed], gr = s[P::kGreen], b = s[P::kBlue];
            int R = red[r], G = green[gr], B = blue[b];
            if (marking)
            {
                if ((R == P::kMax && r != P::kMax) || (G == P::kMax && gr != P::kMax) || (B == P::kMax && b != P::kMax))
                    R = P::kMax, G = 0, B = 0;
                else if ((R == 0 && r != 0) || (G == 0 && gr != 0) || (B == 0 && b != 0))
                    R = 0, G = P::kMax, B = 0;
            }
            d[P::kRed] = static_cast<typename P::Sample>(R);
            d[P::kGreen] = static_cast<typename P::Sample>(G);
            d[P::kBlue] = static_cast<typename P::Sample>(B);
            if constexpr (P::kStep == 4)
                d[3] = s[3];
        }
        // Only the calling thread reports, so the callback never runs on two threads.
        if (slot == 0)
        {
            reported = true;
            if (!filtersupport::Report(record, y, height))
                going.store(false, std::memory_order_relaxed);
        }
    });
    // The workers may have taken every row of a small picture: the caller still
    // hears of the run once and may refuse its result.
    if (!reported && !filtersupport::Report(record, height - 1, height))
        return false;
    return going.load();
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
    filtersupport::SharedOutput out = filtersupport::ChooseOutput(input, params);
    if (out.picture.IsNull() || !out.picture->GetBits())
        return CDIBPtr();
    const bool done = IsWide(input) ? Mix<Pixel64>(*input, *out.picture, out.first, out.last, *record)
                                    : Mix<Pixel24>(*input, *out.picture, out.first, out.last, *record);
    return done ? out.picture : CDIBPtr();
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
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const bool done = IsWide(input) ? RemoveCast<Pixel64>(*input, *output, tables, params)
                                    : RemoveCast<Pixel24>(*input, *output, tables, params);
    return done ? output : CDIBPtr();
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
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const bool done = IsWide(input) ? Saturate<Pixel64>(*input, *output, *record)
                                    : Saturate<Pixel24>(*input, *output, *record);
    return done ? output : CDIBPtr();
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
            tables[c][static_cast<size_t>(i)] = std::clamp(curves[c][i] + record->masterCurve[i] - i, 0, size - 1);
    }
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const int threads = GetThreadCount();
    const bool done = IsWide(input) ? MapCurves<Pixel64>(*input, *output, tables, *record, threads)
                                    : MapCurves<Pixel24>(*input, *output, tables, *record, threads);
    return done ? output : CDIBPtr();
}
